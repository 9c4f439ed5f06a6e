#pragma once
// The small routines through which screens read and write the database: one-line values
// with a fixed fall-back, next keys and document numbers, existence tests, opening a
// screen's dataset from a SQL text, and re-querying a dataset with the cursor put back.
//
// Every routine here works on the connection it is given; the session's own forms (the
// "...Main" routines in SessionSqlMain.h) pass the session's connection and its message
// dialog. SQL texts come from code with "?" for every value, and the values are bound:
//
//     Variant last;
//     DMaxOn(conn, "Trans_a", "Trans_date", last, "Store_id = ?", {storeId});
//
// The one-line reads never raise and never show anything: a failure leaves the
// database's message in the connection's ErrorMessage. The dataset openers show the
// message followed by the SQL. The cursor helpers log a failure to the library log and
// go on; the silent abort always passes through.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

// Shows an error message to the user of the calling session.
using TShowMsgSink = std::function<void(const std::string&)>;

// value := the first column of the first row of "Select " + expression + " From " + table
// [+ " Where (" + criteria + ")"] with its own type; the integer 0 when there is no row,
// the value is NULL or the statement fails. A closed connection leaves value as it was.
void SelectValueOn(Tx11AdoConnection& conn, std::string_view table, std::string_view expression, Variant& value,
                   std::string_view criteria = "", const db::Params& params = {});
// SelectValueOn with "Max (" + column + ") As The_Max_Value".
void DMaxOn(Tx11AdoConnection& conn, std::string_view table, std::string_view column, Variant& value,
            std::string_view criteria = "", const db::Params& params = {});
// value := the next key (Tx11AdoConnection::GetNextID); a closed connection leaves it as
// it was. A missing table raises db::DbError.
void GetNextIDOn(Tx11AdoConnection& conn, std::string_view table, std::string_view keyColumn, Variant& value,
                 std::string_view criteria = "", const db::Params& params = {});
// The sum as an amount rounded to four decimals; 0 when nothing matched or on failure.
Currency DSumOn(Tx11AdoConnection& conn, std::string_view table, std::string_view expression,
                std::string_view criteria = "", const db::Params& params = {});

// The next document number of a type: one more than the highest Trans_id of that
// Trans_type in the table, over all stores. It must be taken inside the unit of work that
// inserts the document (db::TransactionGuard on conn.Db()), which then holds the number
// until it commits, so two sessions never get the same one; outside a unit it throws
// db::DbError. 0 when the connection is closed.
int32_t GetNextTransIdOn(Tx11AdoConnection& conn, int16_t transType, std::string_view table);

// For a unit that numbers its documents on the server, in the statements that insert them:
// inside the unit, the lock GetNextTransIdOn takes for the type, sent with the unit's next
// statement, so others numbering the type wait only for the unit's last round trip. Then
// TransIdSql(type, table, 1) in the header's insert is the next number, and
// TransIdSql(type, table, 0) in the inserts after it is the number that header took.
void LockTransIdOn(Tx11AdoConnection& conn, int16_t transType, std::string_view table);
std::string TransIdSql(int16_t transType, std::string_view table, int step);

// Whether "SELECT " + columns + " FROM " + table [+ " WHERE " + criteria] has a row; false
// on any failure.
bool RecordExistsOn(Tx11AdoConnection& conn, std::string_view table, std::string_view columns,
                    std::string_view criteria = "", const db::Params& params = {});

// A new open dataset on the SQL; nullptr on failure, after showing the plain failure text
// when showError is set (the database's words and the statement go to the log).
std::unique_ptr<Tx60ADODataSet> OpenAdoDataSet(Tx11AdoConnection& conn, std::string_view sql, const db::Params& params,
                                               bool readOnly, bool showError, const TShowMsgSink& showMsg);

// Opens the SQL on the dataset the reference holds (closed first) or on a new one named
// keyName. On failure shows the plain failure text (the words and the statement to the
// log) and empties the reference. A closed connection does nothing. Never raises.
void OpenQueryOn(Tx11AdoConnection& conn, std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view keyName,
                 std::string_view sql, const db::Params& params, bool readOnly, const TShowMsgSink& showMsg);
// The same for a dataset the form holds itself: false (dataset closed) on failure or when
// the connection is closed.
bool OpenQueryOn(Tx11AdoConnection& conn, Tx60ADODataSet& dataSet, std::string_view sql, const db::Params& params,
                 bool readOnly, const TShowMsgSink& showMsg);
// Opens the SQL on the given dataset (closed first) or a new one and hands it back;
// nullptr on failure (the message shown when showError is set) or when the connection
// is closed. A dataset handed in is not handed back after a failure.
std::unique_ptr<Tx60ADODataSet> OpenDataSetOn(Tx11AdoConnection& conn, std::unique_ptr<Tx60ADODataSet> dataSet,
                                              std::string_view sql, const db::Params& params, bool readOnly,
                                              bool showError, const TShowMsgSink& showMsg);

// Cursor helpers; a null dataset does nothing. Locates match exactly and with case.
void CloseDataSetSafe(Tx60ADODataSet* dataSet);
bool LocateDataSetRecord(Tx60ADODataSet* dataSet, std::string_view keyFields, const Variant& keyValue);
void RequeryAndLocate(Tx60ADODataSet* dataSet, std::string_view keyFields, const Variant& keyValue);
// When masterChanged is set: re-queries the master and locates its key. Then re-queries
// the detail and locates its key, and clears masterChanged; after a failure the flag
// stays as it was.
void RequeryMasterDetail(Tx60ADODataSet* master, Tx60ADODataSet* detail, std::string_view masterKeys,
                         const Variant& masterValue, std::string_view detailKeys, const Variant& detailValue,
                         bool& masterChanged);
// Re-queries, then locates the two-column key ("Store_id;Trans_id").
void RefreshAndLocateKeys(Tx60ADODataSet* dataSet, std::string_view keyFields, const Variant& first,
                          const Variant& second);
// Reopens the SQL through OpenQueryOn, then locates the two-column key when it opened.
void ReopenAndLocateKeysOn(Tx11AdoConnection& conn, std::unique_ptr<Tx60ADODataSet>& dataSet,
                           std::string_view keyFields, const Variant& first, std::string_view sql,
                           const db::Params& params, std::string_view keyName, const Variant& second,
                           const TShowMsgSink& showMsg);

}  // namespace tallyra
