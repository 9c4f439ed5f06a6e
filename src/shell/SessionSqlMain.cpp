/*
 * Forwards each SQL helper to the connection of whichever session is calling. Conn() looks that
 * session up on every call, so nothing here holds a connection between calls. Single values and
 * statements go straight to the connection or to an "...On" routine. The helpers that open or
 * reopen a dataset also pass SessionShowMsg(), through which a failure reaches the user. Code that
 * calls these must therefore run where UniMainModule() yields its session.
 */
#include "shell/SessionSqlMain.h"

#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "shell/MainModule.h"

namespace tallyra {
namespace {

// Keep this a lookup and not a stored reference: a cached connection would let one session run its
// SQL on another's.
Tx11AdoConnection& Conn() { return UniMainModule().Conn; }

const TShowMsgSink& SessionShowMsg() {
    // One sink serves the whole process because it holds no session; being static, it outlives the
    // reference handed out.
    static const TShowMsgSink sink = [](const std::string& text) { ShowMsg(nullptr, text); };
    return sink;
}

}  // namespace

Variant DLookupMain(std::string_view table, std::string_view expression, std::string_view criteria,
                    const db::Params& params) {
    return Conn().DLookup(table, expression, criteria, params);
}

int32_t DCountMain(std::string_view table, std::string_view criteria, const db::Params& params) {
    return Conn().DCount(table, criteria, params);
}

Currency DSumMain(std::string_view table, std::string_view expression, std::string_view criteria,
                  const db::Params& params) {
    return DSumOn(Conn(), table, expression, criteria, params);
}

void DMaxMain(std::string_view table, std::string_view column, Variant& value, std::string_view criteria,
              const db::Params& params) {
    DMaxOn(Conn(), table, column, value, criteria, params);
}

Variant GetNextIDMain(std::string_view table, std::string_view keyColumn, std::string_view criteria,
                      const db::Params& params) {
    // With 5 as the highest Trans_id stored, the answer is 6.
    return Conn().GetNextID(table, keyColumn, criteria, params);
}

bool ExecMain(std::string_view sql, const db::Params& params) { return Conn().Exec(sql, params); }

bool RunSqlMain(std::string_view sql, const db::Params& params) { return ExecMain(sql, params); }

int32_t GetNextTransId(int16_t transType, std::string_view table) { return GetNextTransIdOn(Conn(), transType, table); }

int32_t GetNextTransIdForField(const TField& typeField, std::string_view table) {
    // The cast narrows to 16 bits, so the field must hold a value from -32768 to 32767, as a
    // SMALLINT column does.
    return GetNextTransId(int16_t(FieldAsInt(typeField)), table);
}

bool RecordExistsMain(std::string_view table, std::string_view columns, std::string_view criteria,
                      const db::Params& params) {
    return RecordExistsOn(Conn(), table, columns, criteria, params);
}

void OpenQueryMain(std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view keyName, std::string_view sql,
                   const db::Params& params, bool readOnly) {
    // There is no result to test: after a failed open, a pointer that came in empty is still
    // empty, and callers check that.
    OpenQueryOn(Conn(), dataSet, keyName, sql, params, readOnly, SessionShowMsg());
}

bool OpenQueryMain(Tx60ADODataSet& dataSet, std::string_view sql, const db::Params& params, bool readOnly) {
    // This overload works on a dataset the caller already has, so the outcome comes back as the
    // result instead of through a pointer.
    return OpenQueryOn(Conn(), dataSet, sql, params, readOnly, SessionShowMsg());
}

void OpenServerQueryMain(std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view keyName, std::string_view sql,
                         const db::Params& params, bool readOnly) {
    OpenQueryMain(dataSet, keyName, sql, params, readOnly);
}

bool NotifyDatasetChanged(Tx60ADODataSet&, std::string_view, bool) { return true; }

std::unique_ptr<Tx60ADODataSet> OpenDataSetMain(std::unique_ptr<Tx60ADODataSet> dataSet, std::string_view sql,
                                                const db::Params& params, bool readOnly, bool showError) {
    // Ownership goes in and comes back: the caller's pointer is empty after the call, so the
    // result must be kept. Null is accepted for the incoming dataset, and null comes back when the
    // open fails.
    return OpenDataSetOn(Conn(), std::move(dataSet), sql, params, readOnly, showError, SessionShowMsg());
}

std::unique_ptr<Tx60ADODataSet> OpenPickerDataSet(std::unique_ptr<Tx60ADODataSet> dataSet, std::string_view sql,
                                                  const db::Params& params, bool readOnly) {
    return OpenDataSetMain(std::move(dataSet), sql, params, readOnly, true);
}

void ReopenAndLocateKeys(std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view keyFields, const Variant& first,
                         std::string_view sql, const db::Params& params, std::string_view keyName,
                         const Variant& second) {
    // The values pair with the ";"-separated keyFields by position: "Store_id;Trans_id" with first
    // 1 and second 5 lands on the row of store 1, number 5.
    ReopenAndLocateKeysOn(Conn(), dataSet, keyFields, first, sql, params, keyName, second, SessionShowMsg());
}

}  // namespace tallyra
