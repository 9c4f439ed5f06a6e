#include "schema/CatalogueVersion.h"

namespace tallyra::schema {
namespace {

// The row is made by the first change: a database copied from another keeps the copied row.
constexpr const char* kRaise =
    "INSERT INTO Catalogue_Version (Version_id, Version) VALUES (1, 1) "
    "ON CONFLICT (Version_id) DO UPDATE SET Version = Catalogue_Version.Version + 1";

constexpr const char* kServerFunction = "Catalogue_Version_Raise";

// One trigger per event, each only for rows that change what is offered. The server takes
// an insert or a delete once per statement instead: a copy of thousands of items raises the
// version once, not once per row.
struct TTrigger {
    const char* name;
    const char* event;
    const char* when;  // for each row when set, else once per statement on the server
};

constexpr const char* kChangesOffer =
    "OLD.Visible_inWebPage IS DISTINCT FROM NEW.Visible_inWebPage OR OLD.Is_asm IS DISTINCT FROM NEW.Is_asm OR "
    "OLD.Group_id IS DISTINCT FROM NEW.Group_id";

constexpr TTrigger kFileTriggers[] = {
    {"Items_catalogue_insert", "INSERT", "NEW.Visible_inWebPage <> 0 AND NEW.Is_asm = 0"},
    {"Items_catalogue_delete", "DELETE", "OLD.Visible_inWebPage <> 0 AND OLD.Is_asm = 0"},
    {"Items_catalogue_update", "UPDATE OF Visible_inWebPage, Is_asm, Group_id", kChangesOffer},
};

constexpr TTrigger kServerTriggers[] = {
    {"Items_catalogue_version", "INSERT OR DELETE", nullptr},
    {"Items_catalogue_update", "UPDATE OF Visible_inWebPage, Is_asm, Group_id", kChangesOffer},
};

}  // namespace

std::vector<std::string> CatalogueVersionStatements(db::EngineType engine) {
    std::vector<std::string> out;
    if (engine == db::EngineType::Sqlite) {
        for (const TTrigger& t : kFileTriggers) {
            out.push_back(std::string("DROP TRIGGER IF EXISTS ") + t.name);
            out.push_back(std::string("CREATE TRIGGER ") + t.name + " AFTER " + t.event + " ON Items WHEN " + t.when +
                          " BEGIN " + kRaise + "; END");
        }
        return out;
    }
    out.push_back(std::string("CREATE OR REPLACE FUNCTION ") + kServerFunction +
                  "() RETURNS trigger LANGUAGE plpgsql AS $body$\nBEGIN\n    " + kRaise +
                  ";\n    RETURN NULL;\nEND\n$body$");
    for (const TTrigger& t : kServerTriggers) {
        out.push_back(std::string("DROP TRIGGER IF EXISTS ") + t.name + " ON Items");
        out.push_back(std::string("CREATE TRIGGER ") + t.name + " AFTER " + t.event + " ON Items " +
                      (t.when ? std::string("FOR EACH ROW WHEN (") + t.when + ")" : "FOR EACH STATEMENT") +
                      " EXECUTE FUNCTION " + kServerFunction + "()");
    }
    return out;
}

std::vector<std::string> CatalogueVersionTriggerNames(db::EngineType engine) {
    std::vector<std::string> names;
    if (engine == db::EngineType::Sqlite)
        for (const TTrigger& t : kFileTriggers) names.emplace_back(t.name);
    else
        for (const TTrigger& t : kServerTriggers) names.emplace_back(t.name);
    return names;
}

}  // namespace tallyra::schema
