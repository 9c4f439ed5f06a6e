#pragma once
// The session's database connection with its one-line SQL helpers: look up one value,
// count, sum, maximum, minimum, the next key, run a batch, open a record set, test for a
// table or column, keep rows of the Settings table.
//
// The helpers take SQL pieces from code (table names, column expressions, criteria) and
// the values of the criteria bound: write "?" in the criteria and pass the values in
// params, never user input spliced into the text:
//
//     Variant name = conn.DLookup("Items", "Name_a", "Item_id = ?", {itemId});
//     int open = conn.DCount("Trans_a", "Store_id = ? And Posted = 0", {store});
//
// Where a literal must be built, QuoteText is the one quoting routine. Outside a unit of
// work the lookups and OpenRecordSet never raise: a failure gives a neutral value and keeps
// the database's message in ErrorMessage. Inside a unit they raise the failure, which ends
// the unit. GetNextID, ReadSetting and SaveSetting raise db::DbError.
//
// Engine code works inside a unit of work on Db() with db::TransactionGuard; GetNextID
// called inside a unit holds a lock on the numbered column until the unit ends, so two
// sessions never take the same number.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

class Tx60ADODataSet;

// The name of the lock GetNextID holds for a column counted within criteria: the same
// rows give the same name however the criteria are written ("(Trans_type = ?)" with 9,
// "Trans_type = 9"), other rows another name.
std::string NumberingLockKey(std::string_view table, std::string_view column, std::string_view criteria,
                             const db::Params& params);

class Tx11AdoConnection {
public:
    Tx11AdoConnection();
    ~Tx11AdoConnection();
    Tx11AdoConnection(const Tx11AdoConnection&) = delete;
    Tx11AdoConnection& operator=(const Tx11AdoConnection&) = delete;

    // The component's name, used in the library log's lines.
    std::string Name = "Conn";
    // Text of the most recent helper failure; overwritten on failure, never cleared.
    std::string ErrorMessage;

    // What the connection opens: the engine and its parameters (set before Open).
    void SetConnectParams(db::ConnectParams params) { params_ = std::move(params); }
    const db::ConnectParams& ConnectParams() const { return params_; }
    db::EngineType DatabaseType() const { return params_.engine; }
    // The engine's flag literals ("1" and "0" on both engines).
    std::string_view SqlTrue() const { return db::SqlTrue; }
    std::string_view SqlFalse() const { return db::SqlFalse; }

    // Opening raises db::DbError on failure. Open with a login sets the server login
    // (PostgreSQL "user" and "password"; the file database has none).
    void Open();
    void Open(std::string_view userId, std::string_view password);
    void Close();
    bool Connected() const { return open_; }
    void SetConnected(bool value);
    // Connection-use counter: one more at every open and at every open request on an open
    // connection, one less at every close, never below 0.
    int TotalUsers() const { return totalUsers_; }

    // The open connection, for statements with bound values and units of work; raises
    // db::DbError when the connection is closed.
    db::Connection& Db();

    // Shared: the connection is the pool's (db::ConnectionPool::Process()): Db() borrows
    // one when it needs it, and GiveBackShared() returns it (a session does so at the end
    // of each event), so an open shared connection holds none between events. Set before
    // Open, or on an own connection outside a unit of work (which is closed).
    void SetShared(bool shared);
    bool Shared() const { return shared_; }
    // Whether a database connection is held now (own, or borrowed and not given back).
    bool HoldsConnection() const { return db_ != nullptr; }
    void GiveBackShared();
    // From now on the connection is this object's own: the borrowed one is kept (or one is
    // opened at the next use of a connection that holds none).
    void KeepOwnConnection();
    // The connection's one quoting routine and literal builder.
    std::string QuoteText(std::string_view text) const;
    std::string Literal(const Variant& value) const;

    // "Select " + field + " From " + table [+ " Where (" + criteria + ")"]: the first
    // column of the first row with its own type; the integer 0 when there is no row, the
    // value is NULL or the statement fails; Empty when the connection is closed.
    Variant DLookup(std::string_view tableName, std::string_view fieldName, std::string_view criteria = "",
                    const db::Params& params = {});
    // The first row of a SELECT copied into data (one element per column). False when
    // nothing was copied; a column count that differs from data's size shows an error.
    bool DLookup(std::string_view sqlSelect, std::vector<Variant>& data, const db::Params& params = {});
    int32_t DCount(std::string_view tableName, std::string_view criteria = "", const db::Params& params = {});
    Variant DMax(std::string_view tableName, std::string_view fieldName, std::string_view criteria = "",
                 const db::Params& params = {});
    Variant DMin(std::string_view tableName, std::string_view fieldName, std::string_view criteria = "",
                 const db::Params& params = {});
    // The text "0" when the connection is closed.
    Variant DSum(std::string_view tableName, std::string_view fieldName, std::string_view criteria = "",
                 const db::Params& params = {});
    // One more than the highest value of the column (within the criteria): a float for
    // numeric columns, the text with its last character stepped for VARCHAR columns
    // ("A3" -> "A4", "A9" -> "A10", "" -> "1"). Other column types show "GetNextID error:
    // Unsupported field data type." and give Empty. A missing table or column raises.
    // Inside a unit it takes the numbering lock of the column and criteria
    // (NumberingLockKey), held to the unit's end: take it late, once the unit's other
    // locks and its postings are done, so that others numbering the same kind wait only
    // for the last writes and the commit.
    Variant GetNextID(std::string_view tableName, std::string_view fieldName, std::string_view criteria = "",
                      const db::Params& params = {});
    // Inside a unit: the numbering lock GetNextID takes for the column and criteria, sent
    // with the unit's next statement, without reading the highest number. For a unit whose
    // inserts compute the number on the server (one more than the highest) under it: others
    // numbering the same kind then wait only for the unit's last round trip. Outside a unit
    // it raises db::DbError.
    void LockNumbering(std::string_view tableName, std::string_view fieldName, std::string_view criteria = "",
                       const db::Params& params = {});
    // What the database connection has sent since GetNextID or LockNumbering last took a
    // number's lock inside a unit, the lock's own round trip included (not what was held back
    // before the lock, which travels ahead of it): read once that unit has ended, what others
    // numbering the same kind waited through. Meaningful on the connection that took the
    // number (a shared connection may have been given back since).
    db::Traffic SentSinceNumber() { return Db().Sent() - numberedAt_; }
    // The Arabic or English name column's value as text ("" when nothing is found). A
    // missing column shows an error and ends the action with the silent abort.
    std::string NameLookup(std::string_view tableName, std::string_view criteria, bool rightToLeft,
                           std::string_view arabicField = "Name_a", std::string_view englishField = "Name_e",
                           const db::Params& params = {});
    // Runs a ";"-separated batch statement by statement (a ";" inside quotes or comments
    // does not split) and stops at the first failure. The "?" of all statements take the
    // params in order. No unit of work of its own: inside the caller's unit it is part of
    // that unit, and a failure there raises, as the lookups do (false outside one).
    bool Exec(std::string_view sql, const db::Params& params = {});
    // An open dataset on the SQL, owned by the caller; nullptr on failure (ErrorMessage:
    // the message, a line break and the SQL) or when the connection is closed.
    std::unique_ptr<Tx60ADODataSet> OpenRecordSet(std::string_view sql, bool readOnly = true,
                                                  const db::Params& params = {});
    bool TableExists(std::string_view tableName);
    bool FieldExists(std::string_view tableName, std::string_view fieldName);

    // Settings rows located by Setting_id alone (the shared row first when several users
    // have one), values kept as text.
    void OpenSettingsTable();
    Variant ReadSetting(int settingId, const Variant& pDefault);
    void SaveSetting(int settingId, std::string_view settingName, const Variant& value);

    // Re-queries every dataset on this connection that is open and browsing.
    void Refresh();

    // Datasets on this connection register themselves (for Refresh).
    void AttachDataSet(Tx60ADODataSet* dataSet);
    void DetachDataSet(Tx60ADODataSet* dataSet);

private:
    Variant Aggregate(std::string_view expression, std::string_view tableName, std::string_view criteria,
                      const db::Params& params);
    void DoConnect();
    // A unit of work is open on the connection.
    bool InUnit() const;

    db::ConnectParams params_;
    std::unique_ptr<db::Connection> db_;
    bool open_ = false;
    bool shared_ = false;
    int totalUsers_ = 0;
    db::Traffic numberedAt_;
    std::vector<Tx60ADODataSet*> dataSets_;
};

}  // namespace tallyra
