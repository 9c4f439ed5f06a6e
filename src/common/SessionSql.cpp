/*
 * Reads single values, takes document numbers, and opens, re-queries and positions datasets on the
 * connection or dataset the caller passes in. Value reads hand their SQL pieces to the connection.
 * The openers all go through TryOpen, which hands back the user's text and leaves showing it to
 * the caller. The cursor helpers run their steps through Guarded, so a failed step skips those
 * after it. Table, column and criteria texts are joined into the SQL as they are.
 */
#include "common/SessionSql.h"

#include "common/Messages.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Abort.h"

namespace tallyra {
namespace {

void Show(const TShowMsgSink& showMsg, const std::string& text) {
    if (showMsg)
        showMsg(text);
    else
        ShowError(text);
}

// Runs a cursor step; a failure is logged and ends the steps, the silent abort passes.
template <typename Step>
bool Guarded(std::string_view what, Tx60ADODataSet* dataSet, Step step) {
    try {
        step();
        return true;
    } catch (const SilentAbort&) {
        // Stays above the general handler, because handlers are tried in order and that one logs
        // and swallows whatever std::exception reaches it.
        throw;
    } catch (const std::exception& e) {
        WriteDebugLog(std::string(what) + " " + (dataSet ? dataSet->Name : std::string()) + ": " + e.what());
        return false;
    }
}

// Opens the dataset on the connection. On failure, Message is what the user reads; the
// database's words and the statement go to the log.
bool TryOpen(Tx11AdoConnection& conn, Tx60ADODataSet& dataSet, std::string_view sql, const db::Params& params,
             bool readOnly, std::string& message) {
    try {
        dataSet.Close();
        dataSet.SetConnection(&conn);
        dataSet.CommandText = std::string(sql);
        dataSet.Parameters = params;
        dataSet.ReadOnly = readOnly;
        dataSet.Open();
        return true;
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        message = FailureShown("OpenRecordset(" + std::string(sql) + ")", e);
        // An open that failed part way is undone here. A second failure while closing is only
        // logged and does not replace the message.
        if (dataSet.Active()) Guarded("Close", &dataSet, [&] { dataSet.Close(); });
        return false;
    }
}

std::unique_ptr<Tx60ADODataSet> NewDataSet(Tx11AdoConnection& conn, std::string_view name) {
    auto dataSet = std::make_unique<Tx60ADODataSet>(&conn);
    dataSet->Name = std::string(name);
    return dataSet;
}

}  // namespace

void SelectValueOn(Tx11AdoConnection& conn, std::string_view table, std::string_view expression, Variant& value,
                   std::string_view criteria, const db::Params& params) {
    if (!conn.Connected()) return;
    value = conn.DLookup(table, expression, criteria, params);
}

void DMaxOn(Tx11AdoConnection& conn, std::string_view table, std::string_view column, Variant& value,
            std::string_view criteria, const db::Params& params) {
    // A column of Trans_id gives Max (Trans_id) As The_Max_Value. Max over no rows is one row
    // holding NULL, which ends as the integer 0.
    SelectValueOn(conn, table, "Max (" + std::string(column) + ") As The_Max_Value", value, criteria, params);
}

void GetNextIDOn(Tx11AdoConnection& conn, std::string_view table, std::string_view keyColumn, Variant& value,
                 std::string_view criteria, const db::Params& params) {
    if (!conn.Connected()) return;
    Variant next = conn.GetNextID(table, keyColumn, criteria, params);
    if (!next.IsEmpty()) value = std::move(next);
}

Currency DSumOn(Tx11AdoConnection& conn, std::string_view table, std::string_view expression, std::string_view criteria,
                const db::Params& params) {
    return conn.DSum(table, expression, criteria, params).AsCurrency();
}

int32_t GetNextTransIdOn(Tx11AdoConnection& conn, int16_t transType, std::string_view table) {
    // Tested before the transaction, so a closed connection gives 0 instead of the exception.
    if (!conn.Connected()) return 0;
    // Outside a transaction nothing would hold the number between reading it and inserting the
    // document, and another session could take the same one.
    if (!conn.Db().InTransaction())
        throw db::DbError("A document number is taken inside the unit of work that inserts the document");
    // Each type counts by itself: if type 5 has 7 as its highest number the result is 8, and a
    // type without documents starts at 1.
    return conn.GetNextID(table, "Trans_id", "(Trans_type = ?)", {int(transType)}).AsInt();
}

void LockTransIdOn(Tx11AdoConnection& conn, int16_t transType, std::string_view table) {
    // Table, column and condition have to match those in GetNextTransIdOn, so that both ways of
    // numbering wait for the same lock.
    conn.LockNumbering(table, "Trans_id", "(Trans_type = ?)", {int(transType)});
}

std::string TransIdSql(int16_t transType, std::string_view table, int step) {
    // COALESCE covers a type with no documents, where MAX is NULL: step 1 then gives 1. With 7 as
    // the highest, step 1 gives 8, and once that header is inserted step 0 gives 8 again for its
    // lines.
    return "(SELECT COALESCE(MAX(Trans_id), 0) + " + std::to_string(step) + " FROM " + std::string(table) +
           " WHERE Trans_type = " + std::to_string(transType) + ")";
}

bool RecordExistsOn(Tx11AdoConnection& conn, std::string_view table, std::string_view columns,
                    std::string_view criteria, const db::Params& params) {
    std::string sql = "SELECT " + std::string(columns) + " FROM " + std::string(table);
    if (!criteria.empty()) sql += " WHERE " + std::string(criteria);
    sql += " LIMIT 1";
    try {
        std::unique_ptr<Tx60ADODataSet> rs = conn.OpenRecordSet(sql, true, params);
        return rs && !rs->IsEmpty();
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        conn.ErrorMessage = e.what();
        return false;
    }
}

std::unique_ptr<Tx60ADODataSet> OpenAdoDataSet(Tx11AdoConnection& conn, std::string_view sql, const db::Params& params,
                                               bool readOnly, bool showError, const TShowMsgSink& showMsg) {
    auto dataSet = NewDataSet(conn, "OpenAdoDataSet");
    std::string message;
    if (TryOpen(conn, *dataSet, sql, params, readOnly, message)) return dataSet;
    if (showError) Show(showMsg, message);
    return nullptr;
}

void OpenQueryOn(Tx11AdoConnection& conn, std::unique_ptr<Tx60ADODataSet>& dataSet, std::string_view keyName,
                 std::string_view sql, const db::Params& params, bool readOnly, const TShowMsgSink& showMsg) {
    if (!conn.Connected()) return;
    // keyName names a new dataset only. One that is reused keeps its Name and its address, so
    // pointers to it stay valid after a successful reopen.
    if (!dataSet) dataSet = NewDataSet(conn, keyName);
    std::string message;
    if (TryOpen(conn, *dataSet, sql, params, readOnly, message)) return;
    Show(showMsg, message);
    // Destroys the dataset, so a raw pointer to it must not be used after a failed open.
    dataSet.reset();
}

bool OpenQueryOn(Tx11AdoConnection& conn, Tx60ADODataSet& dataSet, std::string_view sql, const db::Params& params,
                 bool readOnly, const TShowMsgSink& showMsg) {
    if (!conn.Connected()) return false;
    std::string message;
    if (TryOpen(conn, dataSet, sql, params, readOnly, message)) return true;
    Show(showMsg, message);
    return false;
}

std::unique_ptr<Tx60ADODataSet> OpenDataSetOn(Tx11AdoConnection& conn, std::unique_ptr<Tx60ADODataSet> dataSet,
                                              std::string_view sql, const db::Params& params, bool readOnly,
                                              bool showError, const TShowMsgSink& showMsg) {
    // dataSet was moved in, so this return destroys it, as the failure return below does.
    if (!conn.Connected()) return nullptr;
    if (!dataSet) dataSet = NewDataSet(conn, "OpenDataSet");
    std::string message;
    if (TryOpen(conn, *dataSet, sql, params, readOnly, message)) return dataSet;
    if (showError) Show(showMsg, message);
    return nullptr;
}

void CloseDataSetSafe(Tx60ADODataSet* dataSet) {
    if (dataSet) Guarded("CloseDataSetSafe", dataSet, [&] { dataSet->Close(); });
}

bool LocateDataSetRecord(Tx60ADODataSet* dataSet, std::string_view keyFields, const Variant& keyValue) {
    bool found = false;
    if (dataSet) Guarded("LocateDataSetRecord", dataSet, [&] { found = dataSet->Locate(keyFields, keyValue); });
    return found;
}

void RequeryAndLocate(Tx60ADODataSet* dataSet, std::string_view keyFields, const Variant& keyValue) {
    if (!dataSet) return;
    Guarded("RequeryAndLocate", dataSet, [&] {
        dataSet->Requery();
        // Skipped when Requery raises. Its result is dropped, so a key that has gone is not
        // reported.
        dataSet->Locate(keyFields, keyValue);
    });
}

void RequeryMasterDetail(Tx60ADODataSet* master, Tx60ADODataSet* detail, std::string_view masterKeys,
                         const Variant& masterValue, std::string_view detailKeys, const Variant& detailValue,
                         bool& masterChanged) {
    // One guard spans both datasets: a master failure also skips the detail and the clearing of
    // the flag.
    Guarded("RequeryMasterDetail", master, [&] {
        if (masterChanged && master) {
            master->Requery();
            master->Locate(masterKeys, masterValue);
        }
        if (detail) {
            detail->Requery();
            detail->Locate(detailKeys, detailValue);
        }
        // Reached when no step raised, even if a Locate found nothing or the master is null.
        masterChanged = false;
    });
}

void RefreshAndLocateKeys(Tx60ADODataSet* dataSet, std::string_view keyFields, const Variant& first,
                          const Variant& second) {
    if (!dataSet) return;
    Guarded("RefreshAndLocateKeys", dataSet, [&] {
        dataSet->Requery();
        // The values pair with the fields by position: Store_id;Trans_id with 2 and 7 looks for
        // store 2, number 7.
        dataSet->Locate(keyFields, std::vector<Variant>{first, second});
    });
}

void ReopenAndLocateKeysOn(Tx11AdoConnection& conn, std::unique_ptr<Tx60ADODataSet>& dataSet,
                           std::string_view keyFields, const Variant& first, std::string_view sql,
                           const db::Params& params, std::string_view keyName, const Variant& second,
                           const TShowMsgSink& showMsg) {
    OpenQueryOn(conn, dataSet, keyName, sql, params, false, showMsg);
    if (!dataSet) return;
    Guarded("ReopenAndLocateKeys", dataSet.get(), [&] {
        dataSet->Locate(keyFields, std::vector<Variant>{first, second});
    });
}

}  // namespace tallyra
