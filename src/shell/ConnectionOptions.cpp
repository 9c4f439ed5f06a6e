#include "shell/ConnectionOptions.h"

#include <optional>

#include "common/Messages.h"
#include "lib/LibraryDialogs.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"

namespace tallyra {
namespace {

constexpr std::string_view kLocate =
    "SELECT Option_name, Option_data FROM Options WHERE User_id = ? AND lower(Option_name) = lower(?)";

void CheckName(std::string_view optionName) {
    // The server refuses a longer name and the file database would keep it: both refuse.
    if (Utf16Length(optionName) > kOptionNameMax)
        throw db::DbError("The option name \"" + std::string(optionName) + "\" is longer than " +
                          std::to_string(kOptionNameMax) + " characters");
}

struct Located {
    bool found = false;
    std::string name;
    Variant data;
};

// The option's row; nullopt when the table cannot be read (the message is shown).
std::optional<Located> Locate(db::Connection& db, std::string_view optionName, int32_t userId) {
    try {
        db::RecordSet rs = db.Query(kLocate, {userId, std::string(optionName)});
        Located row;
        if (!rs.Empty()) {
            row.found = true;
            row.name = rs.Value(0, 0).AsString();
            row.data = rs.Value(0, 1);
        }
        return row;
    } catch (const db::DbError& e) {
        ShowError(FailureShown("OpenOptionsTable", e));
        return std::nullopt;
    }
}

// Both routines read and write in one unit that holds the table's lock, so two sessions
// adding the same option take turns instead of one failing on the key. Work gets the row
// (found or not) and runs inside the unit.
template <class Work>
void InOptionsUnit(Tx11AdoConnection& conn, std::string_view optionName, int32_t userId, Work work) {
    if (!conn.Connected()) return;
    CheckName(optionName);
    db::Connection& db = conn.Db();
    db::TransactionGuard unit(db);
    db.LockForUnit("Options");
    std::optional<Located> row = Locate(db, optionName, userId);
    if (!row) return;
    work(db, *row);
    unit.Commit();
}

void InsertOption(db::Connection& db, std::string_view optionName, const Variant& value, int32_t userId) {
    db.Execute("INSERT INTO Options (User_id, Option_name, Option_data) VALUES (?, ?, ?)",
               {userId, std::string(optionName), value.AsString()});
}

}  // namespace

void ReadConnOption(Tx11AdoConnection& conn, std::string_view optionName, const Variant& pDefault, Variant& value,
                    int32_t userId) {
    InOptionsUnit(conn, optionName, userId, [&](db::Connection& db, const Located& row) {
        if (row.found) {
            value = row.data.IsNull() ? Variant(std::string()) : row.data;
            return;
        }
        value = pDefault;
        InsertOption(db, optionName, pDefault, userId);
    });
}

void SaveConnOption(Tx11AdoConnection& conn, std::string_view optionName, const Variant& value, int32_t userId) {
    InOptionsUnit(conn, optionName, userId, [&](db::Connection& db, const Located& row) {
        if (row.found) {
            db.Execute("UPDATE Options SET Option_data = ? WHERE User_id = ? AND Option_name = ?",
                       {value.AsString(), userId, row.name});
        } else {
            InsertOption(db, optionName, value, userId);
        }
    });
}

}  // namespace tallyra
