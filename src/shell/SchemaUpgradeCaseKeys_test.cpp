// The upgrade of an older database whose unique names still compare letter case: indexes
// without twins move to lower(), a table already holding "Tea" and "TEA" keeps its old
// index and the twins are logged; the current database then costs no further work. A file
// database whose keys on lower() were computed by SQLite's ASCII-only lower() gets them
// computed again with every script's letters folded.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "platform/db/Conflict.h"
#include "platform/db/TextFold.h"
#include "platform/rtl/ProgramFolders.h"
#include "schema/SchemaCreation.h"
#include "shell/SchemaUpgrade.h"
#include "testing/DbFixture.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;

namespace {

class SchemaUpgradeCaseKeys : public tallyra::testing::DbTest {
protected:
    // As an older release made them: the same names, comparing letter case.
    void MakeCaseSensitive(const char* index, const char* table, const char* column) {
        Conn().ExecuteDirect(std::string("DROP INDEX ") + index);
        Conn().ExecuteDirect(std::string("CREATE UNIQUE INDEX ") + index + " ON " + table + " (" + column + ")");
    }
    static std::string LibraryLog() {
        std::ifstream log(Folders().libraryLog);
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }
    bool Refused(const std::string& sql) {
        try {
            Conn().Execute(sql);
        } catch (const db::DbError& e) {
            EXPECT_TRUE(db::IsUniqueViolation(e)) << e.what();
            return true;
        }
        return false;
    }
};

}  // namespace

TEST_P(SchemaUpgradeCaseKeys, ReplacesCaseSensitiveKeysAndKeepsTwins) {
    tallyra::testing::ProgramFolderScope program;
    schema::CreateSchema(Conn());
    MakeCaseSensitive("IGroups_Key_1", "IGroups", "Group_name");
    MakeCaseSensitive("Items_Key_2", "Items", "Name_e");
    Conn().Execute("INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (1, 'Tea', 'a'), (2, 'TEA', 'b')");
    Conn().Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('A1', 'ش', 'Apple', 1)");

    Tx11AdoConnection session;
    session.SetConnectParams(ConnectParams());
    session.Open();
    TUpgradeResult result = RunDBUpgrade(session);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Current) << result.error;

    // Items: no twins, so the names are now unique whatever their case.
    EXPECT_TRUE(Refused("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('A2', 'س', 'APPLE', 1)"));
    // IGroups keeps its old index: the twins stay, and another case still passes.
    EXPECT_FALSE(Refused("INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (3, 'tea', 'c')"));
    EXPECT_TRUE(Refused("INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (4, 'Tea', 'd')"));
    const std::string log = LibraryLog();
    EXPECT_NE(log.find("IGroups.Group_name holds texts that differ only in letter case: \"tea\" (2)"),
              std::string::npos)
        << log;

    // Once the twins are gone the next connection finishes the work.
    Conn().Execute("DELETE FROM IGroups WHERE Group_id IN (2, 3)");
    EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
    EXPECT_TRUE(Refused("INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (5, 'TEA', 'e')"));
}

// Before every script's capitals were folded, the file database filed "CAFÉ CRÈME" under
// "cafÉ crÈme" and took "Thé" beside "THÉ". After the upgrade the item is found and its
// twin refused by either spelling; the groups' twins keep an index comparing letter case
// (as any older database with twins does) and are logged. The server always folded them.
TEST_P(SchemaUpgradeCaseKeys, FileDatabaseKeysAreFoldedAgain) {
    tallyra::testing::ProgramFolderScope program;
    schema::CreateSchema(Conn());
    const char* rows[] = {
        "INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('C1', 'قهوة', 'CAFÉ CRÈME', 1)",
        "INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (1, 'Thé', 'a')",
        "INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (2, 'THÉ', 'b')",
    };
    if (IsPostgres()) {
        Conn().Execute(rows[0]);
    } else {
        // As an earlier release wrote them: through SQLite's own lower().
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(ConnectParams().path.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version = 0", nullptr, nullptr, nullptr), SQLITE_OK);
        for (const char* sql : rows) ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(raw);
    }

    Tx11AdoConnection session;
    session.SetConnectParams(ConnectParams());
    session.Open();
    const TUpgradeResult result = RunDBUpgrade(session);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Current) << result.error;

    EXPECT_EQ(Conn()
                  .Scalar("SELECT Item_id FROM Items WHERE lower(Name_e) = lower(?)", {std::string("café crème")})
                  .AsString(),
              "C1");
    EXPECT_TRUE(Refused("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('C2', 'ق', 'café crème', 1)"));
    if (IsPostgres()) return;
    EXPECT_EQ(Conn().Scalar("PRAGMA integrity_check").AsString(), "ok");
    EXPECT_EQ(Conn().Scalar("PRAGMA user_version").AsInt(), db::kFoldedKeysVersion);
    // The groups' twins stay apart; the same spelling is still refused.
    EXPECT_FALSE(Refused("INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (3, 'thé', 'c')"));
    EXPECT_TRUE(Refused("INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (4, 'THÉ', 'd')"));
    const std::string log = LibraryLog();
    EXPECT_NE(log.find("IGroups.Group_name holds texts that differ only in letter case: \"thé\" (2)"),
              std::string::npos)
        << log;
}

TALLYRA_DB_ENGINES(SchemaUpgradeCaseKeys);
