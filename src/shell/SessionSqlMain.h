#pragma once
// The SQL helpers on the calling session's connection: each takes UniMainModule().Conn and
// shows its messages in the session's error box (ShowMsg), so a screen never names a
// connection. Failure rules are those of the "...On" routines (common/SessionSql.h) and
// of Tx11AdoConnection; values are bound ("?" in the text, the values in params):
//
//     int open = DCountMain("Trans_a", "Store_id = ? And Posted = 0", {UniMainModule().CurrStore_id});
//     OpenQueryMain(db1, "Vendor_Edit", "Select * From Vendors Where Vendor_id = ?", {id}, false);
//
// A document number is taken inside the unit of work that inserts the document:
//
//     db::TransactionGuard unit(UniMainModule().Conn.Db());
//     int32_t number = GetNextTransId(5, "Trans_a");
//     ... insert the header with that number ...
//     unit.Commit();
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/SessionSql.h"

namespace tallyra {

Variant DLookupMain(std::string_view table, std::string_view expression, std::string_view criteria = "",
                    const db::Params& params = {});
int32_t DCountMain(std::string_view table, std::string_view criteria = "", const db::Params& params = {});
Currency DSumMain(std::string_view table, std::string_view expression, std::string_view criteria = "",
                  const db::Params& params = {});
// value := the highest value (the integer 0 for none or on failure); a closed connection
// leaves it as it was.
void DMaxMain(std::string_view table, std::string_view column, Variant& value, std::string_view criteria = "",
              const db::Params& params = {});
Variant GetNextIDMain(std::string_view table, std::string_view keyColumn, std::string_view criteria = "",
                      const db::Params& params = {});
// Every statement of the ";"-separated batch ran.
bool ExecMain(std::string_view sql, const db::Params& params = {});
// The same, under the name the return, payment and adjustment screens use.
bool RunSqlMain(std::string_view sql, const db::Params& params = {});
// The next document number of the type (see above); 0 when the connection is closed.
int32_t GetNextTransId(int16_t transType, std::string_view table);
int32_t GetNextTransIdForField(const TField& typeField, std::string_view table);
bool RecordExistsMain(std::string_view table, std::string_view columns, std::string_view criteria = "",
                      const db::Params& params = {});

void OpenQueryMain(std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view keyName, std::string_view sql,
                   const db::Params& params, bool readOnly);
bool OpenQueryMain(Tx60ADODataSet& dataSet, std::string_view sql, const db::Params& params, bool readOnly);
// OpenQueryMain for the readers that walk a table once (the settings). Every dataset here
// holds its rows after Open, so where the cursor lives changes nothing the caller sees.
void OpenServerQueryMain(std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view keyName, std::string_view sql,
                         const db::Params& params, bool readOnly);
std::unique_ptr<Tx60ADODataSet> OpenDataSetMain(std::unique_ptr<Tx60ADODataSet> dataSet, std::string_view sql,
                                                const db::Params& params, bool readOnly, bool showError);
// OpenDataSetMain that always shows a failure.
std::unique_ptr<Tx60ADODataSet> OpenPickerDataSet(std::unique_ptr<Tx60ADODataSet> dataSet, std::string_view sql,
                                                  const db::Params& params, bool readOnly);
// Called by the data forms after a save; nothing listens, so it only answers true.
bool NotifyDatasetChanged(Tx60ADODataSet& dataSet, std::string_view keyText, bool flag);
void ReopenAndLocateKeys(std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view keyFields, const Variant& first,
                         std::string_view sql, const db::Params& params, std::string_view keyName,
                         const Variant& second);

}  // namespace tallyra
