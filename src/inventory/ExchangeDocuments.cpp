// The stock-document family of the exchange texts: root ItemTransfer, one Transfer per
// document header, one R per line.
#include "engine/LedgerMonths.h"
#include "engine/Stock.h"
#include "inventory/ExchangeXml.h"
#include "inventory/Export_Import_Vouchers.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "shell/MainModule.h"

namespace tallyra {

using namespace exchange;

namespace {

struct TDocumentQuery {
    int16_t type = 0;
    int32_t store = 0;
    int16_t toStore = 0;
    int32_t number = 0;  // 0: every document of the store and type
    bool filterTarget = false;
    bool typeAttr = true;  // the transfer export writes no Trans_type
};

// Posted documents belong to another document now, and deleted ones have had their stock
// taken back: neither travels, nor does a line flagged deleted.
std::string ExportDocuments(std::string& errorMsg, const TDocumentQuery& q) {
    TXmlWriter w;
    return RunExport(errorMsg, w, [&] {
        db::Connection& db = UniMainModule().Conn.Db();
        db::TransactionGuard unit(db, db::TxMode::Read);
        std::string sql =
            "Select Trans_ID, Trans_date, Remarks From Trans_a Where Trans_type = ? And Posted = 0 And Deleted = 0 "
            "And Store_id = ?";
        db::Params params{int(q.type), q.store};
        if (q.filterTarget) {
            sql += " And TStore_id = ?";
            params.push_back(int(q.toStore));
        }
        if (q.number != 0) {
            sql += " And Trans_ID = ?";
            params.push_back(q.number);
        }
        const db::RecordSet headers = db.Query(sql + " Order By Trans_ID", params);
        if (headers.Empty()) return;
        w.Begin("ItemTransfer");
        for (size_t h = 0; h < headers.RowCount(); ++h) {
            const Variant& number = headers.Value(h, 0);
            w.Begin("Transfer");
            w.Attr("FromStock", std::to_string(q.store));
            w.Attr("ToStock", std::to_string(q.toStore));
            if (q.typeAttr) w.Attr("Trans_type", std::to_string(q.type));
            w.Attr("trans_date", ValueText(headers.Value(h, 1)));
            w.Attr("Remarks", ValueText(headers.Value(h, 2)));
            w.Attr("Trans_Id", ValueText(number));
            const db::RecordSet lines = db.Query(
                "Select Row_id, Item_id, Batch_id, Exp_date, Qty, Unit_id, Unit_qty, Cost, Price From Trans_b "
                "Where Trans_id = ? And Trans_type = ? And Store_id = ? And Deleted = 0 Order By Row_id",
                {number, int(q.type), q.store});
            static const char* const names[] = {"Row_id",  "Item_id",  "Batch_ID", "Exp_Date", "Qty",
                                                "Unit_id", "Unit_qty", "Cost",     "Price"};
            for (size_t r = 0; r < lines.RowCount(); ++r) {
                w.Begin("R");
                for (int c = 0; c < 9; ++c) w.Attr(names[c], ValueText(lines.Value(r, c)));
                w.End();
            }
            w.End();
        }
        unit.Commit();
    });
}

void AppendId(std::string& ids, const std::string& id) { ids = ids.empty() ? id : ids + ", " + id; }

// Every document of the text becomes a new one of `type` in the text's FromStock store
// (with ToStock as its target when withTarget), numbered after the highest of the type over
// all stores, user 1. With stock, each line's base quantity (Qty x Unit_qty) is its Qty_in
// and is posted to the store's stock and the month of trans_date.
void ImportDocuments(TImportRun& run, const std::string& xml, int16_t type, bool withTarget, TTStock* stock,
                     std::string& ids) {
    const TXmlReading doc(xml);
    const pugi::xml_node root = doc.RootNamed("ItemTransfer");
    for (pugi::xml_node t = root.first_child(); t; t = t.next_sibling()) {
        if (t.type() != pugi::node_element) continue;
        run.at = t;
        const int64_t store = Int(t, "FromStock");
        const int64_t date = Int(t, "trans_date");
        const int64_t exported = Int(t, "Trans_Id");
        const int number = run.conn.GetNextID("Trans_a", "Trans_id", "Trans_type = ?", {int(type)}).AsInt();
        if (withTarget) {
            run.Exec(
                "Insert Into Trans_a (Trans_ID, Trans_type, Store_id, TStore_id, Trans_date, User_id) "
                "Values (?, ?, ?, ?, ?, 1)",
                {number, int(type), store, Int(t, "ToStock"), date});
        } else {
            run.Exec("Insert Into Trans_a (Trans_ID, Trans_type, Store_id, Trans_date, User_id) Values (?, ?, ?, ?, 1)",
                     {number, int(type), store, date});
        }
        AppendId(ids, std::to_string(exported));
        for (pugi::xml_node r = t.first_child(); r; r = r.next_sibling()) {
            if (r.type() != pugi::node_element) continue;
            run.at = r;
            const std::string item = Key(r, "Item_id");
            const int64_t batch = Int(r, "Batch_ID"), expiry = Int(r, "Exp_Date");
            const Currency qty = Money(r, "Qty"), unitQty = Money(r, "Unit_qty");
            const int64_t unit = Int(r, "Unit_id");
            if (run.Query("Select Count(*) From Items Where Item_id = ?", {item}).Value(0, 0).AsInt() == 0)
                Refuse({"العنصر " + Where(r) + ": الصنف \"" + item + "\" غير موجود في هذه المنشأة.",
                        "Element " + Where(r) + ": the item \"" + item + "\" is no item of this installation."});
            const Currency base = stock ? qty * unitQty : Currency();
            run.Exec(
                "Insert Into Trans_b (Trans_id, Trans_type, Store_id, Row_id, Item_id, Batch_id, Exp_date, Qty, "
                "Unit_id, "
                "Unit_qty, Cost, Price, Trans_date, Qty_in) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {number, int(type), store, Int(r, "Row_id"), item, batch, expiry, qty, unit, unitQty, Money(r, "Cost"),
                 Money(r, "Price"), date, base});
            if (!stock) continue;
            const std::string storeText = std::to_string(store);
            if (!stock->DoAddToStock(storeText, item, int32_t(batch), int32_t(expiry), int16_t(unit), unitQty, base,
                                     Currency()))
                Refuse({"العنصر " + Where(r) + ": " + stock->ErrorMsg, "Element " + Where(r) + ": " + stock->ErrorMsg});
            stock->DoUpdateItemLedger(storeText, item, ledger::MonthOfDate(date).year, ledger::MonthOfDate(date).month, base,
                                      Currency());
        }
    }
}

}  // namespace

std::string TExpVoucher::Trans_Export_Rec_gen(int16_t Trans_type, int32_t Store_ID, int16_t ToStore_Id,
                                              int32_t Trans_Id) {
    ErrorMsg.clear();
    return ExportDocuments(ErrorMsg, {.type = Trans_type,
                                      .store = Store_ID,
                                      .toStore = ToStore_Id,
                                      .number = Trans_Id,
                                      .filterTarget = Trans_type == 4});
}

std::string TExpVoucher::ItemTransfer_Export_Rec_gen(int16_t ToStore_Id, int32_t FromStor_ID, int32_t Trans_Id) {
    ErrorMsg.clear();
    return ExportDocuments(ErrorMsg, {.type = 4,
                                      .store = FromStor_ID,
                                      .toStore = ToStore_Id,
                                      .number = Trans_Id,
                                      .filterTarget = true,
                                      .typeAttr = false});
}

bool TImportVoucher::Trans_Import_Rec(int16_t Trans_type, const std::string& XmlStr, std::string& IdList,
                                      bool AddToStock) {
    ErrorMsg.clear();
    if (IsBlank(XmlStr)) return true;
    TUniMainModule& m = UniMainModule();
    std::string ids = IdList;
    const bool ok = RunImport(m.Conn, ErrorMsg, "Trans_Import_Rec", [&](TImportRun& run) {
        ImportDocuments(run, XmlStr, Trans_type, Trans_type == 4, AddToStock ? m.Stock.get() : nullptr, ids);
    });
    if (ok) IdList = ids;
    return ok;
}

bool TImportVoucher::ItemTransfer_Import_Rec(Tx11AdoConnection& Conn, const std::string& XmlStr, std::string& IdList,
                                             const std::string& Trans_type) {
    ErrorMsg.clear();
    if (IsBlank(XmlStr)) return true;
    std::string ids = IdList;
    const bool ok = RunImport(Conn, ErrorMsg, "ItemTransfer_Import_Rec", [&](TImportRun& run) {
        ImportDocuments(run, XmlStr, int16_t(IntArgument("Trans_type", Trans_type)), true, nullptr, ids);
    });
    if (ok) IdList = ids;
    return ok;
}

}  // namespace tallyra
