// The stock-document family of the exchange texts: root ItemTransfer, one Transfer per
// document header, one R per line.
#include <limits>
#include <span>

#include "common/Messages.h"
#include "common/StoreRights.h"
#include "engine/LedgerMonths.h"
#include "engine/Stock.h"
#include "inventory/ExchangeXml.h"
#include "inventory/Export_Import_Vouchers.h"
#include "lib/IntDates.h"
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

[[noreturn]] void RefuseAt(const pugi::xml_node& node, const std::string& arabic, const std::string& english) {
    Refuse({"العنصر " + Where(node) + ": " + arabic, "Element " + Where(node) + ": " + english});
}

TBiText NoVoucherText() { return {"الملف لا يحوي أي سند.", "The file holds no voucher."}; }

// A batch or expiry kept in a 32-bit column: a larger value would be cut into another one.
bool FitsBatchColumn(int64_t value) { return value >= 0 && value <= std::numeric_limits<int32_t>::max(); }

// The header values every stock voucher's own save insists on.
void CheckHeader(TImportRun& run, const pugi::xml_node& t, int64_t store, int64_t toStore, bool withTarget,
                 int64_t date) {
    auto isStore = [&](int64_t id) {
        return run.Query("Select Count(*) From Stores Where Store_id = ?", {id}).Value(0, 0).AsInt() > 0;
    };
    if (!isStore(store))
        RefuseAt(t, "المستودع " + std::to_string(store) + " غير موجود في هذه المنشأة.",
                 "the store " + std::to_string(store) + " is no store of this installation.");
    if (withTarget && !isStore(toStore))
        RefuseAt(t, "المستودع " + std::to_string(toStore) + " غير موجود في هذه المنشأة.",
                 "the store " + std::to_string(toStore) + " is no store of this installation.");
    // A day of the calendar the documents are kept in: 20240231 is none.
    if (date > std::numeric_limits<int32_t>::max() || !IsCalendarIntDate(int32_t(date)))
        RefuseAt(t, "التاريخ " + std::to_string(date) + " غير صحيح.",
                 "the date " + std::to_string(date) + " is no date.");
}

// The line values the voucher screen's line save insists on: an item of this installation
// that is no kit, one of its units with the factor this installation gives it, a quantity
// of at least 1, a batch and an expiry its columns hold.
void CheckLine(TImportRun& run, TTStock& items, const pugi::xml_node& r, const std::string& item, int64_t unit,
               Currency unitQty, Currency qty, int64_t batch, int64_t expiry) {
    if (!items.ItemExists(item))
        RefuseAt(r, "الصنف \"" + item + "\" غير موجود في هذه المنشأة.",
                 "the item \"" + item + "\" is no item of this installation.");
    if (run.Query("Select Count(*) From Items Where Item_id = ? And Is_asm <> 0", {item}).Value(0, 0).AsInt() > 0)
        RefuseAt(r, "الصنف \"" + item + "\" صنف مجمع لا يدخل في سند.",
                 "the item \"" + item + "\" is a kit, which no voucher holds.");
    if (unit <= 0 || unit > std::numeric_limits<int16_t>::max() || !items.IsItemUnit(item, int16_t(unit)) ||
        unitQty <= Currency())
        RefuseAt(r, "الوحدة " + std::to_string(unit) + " غير معرفة للصنف \"" + item + "\".",
                 "the unit " + std::to_string(unit) + " is not defined for the item \"" + item + "\".");
    // Stock is counted by this installation's factor: a line counted by another would post
    // one quantity now and the rebuild another.
    const Currency here = run.Query("Select Qty From Items_units Where Item_id = ? And Unit_id = ?", {item, unit})
                              .Value(0, 0)
                              .AsCurrency();
    if (unitQty != here)
        RefuseAt(r,
                 "الوحدة " + std::to_string(unit) + " للصنف \"" + item + "\" تساوي " + unitQty.ToString() +
                     " في الملف و" + here.ToString() + " في هذه المنشأة.",
                 "the unit " + std::to_string(unit) + " of the item \"" + item + "\" holds " + unitQty.ToString() +
                     " in the file and " + here.ToString() + " in this installation.");
    if (qty < Currency(1))
        RefuseAt(r, "الكمية " + qty.ToString() + " غير صحيحة.", "the quantity " + qty.ToString() + " is invalid.");
    if (!FitsBatchColumn(batch) || !FitsBatchColumn(expiry) || !IsValidExpiryDate(int32_t(expiry)))
        RefuseAt(r, "رقم التشغيلة أو تاريخ الانتهاء غير صحيح.", "the batch number or expiry date is invalid.");
}

// Whether this installation keeps the item by batch and expiry, as its voucher screens
// decide it: the firm's setting (when the import posts with the session's stock) and the
// item's own flag.
bool KeptByBatches(TImportRun& run, const TTStock* stock, const std::string& item) {
    if (stock && stock->SetupData && !stock->SetupData->UseExpireDate) return false;
    return run.Query("Select Use_date From Items Where Item_id = ?", {item}).Value(0, 0).AsBool();
}

// A document brought once is held: the same text read again would post its stock twice.
// The imported document keeps the exporter's number in Serial_id, in the exporter's store.
void CheckNotImported(TImportRun& run, const pugi::xml_node& t, int16_t type, int64_t store, int64_t exported) {
    const db::RecordSet held = run.Query(
        "Select Trans_ID From Trans_a Where Trans_type = ? And Store_id = ? And Serial_id = ? And Deleted = 0",
        {int(type), store, exported});
    if (held.Empty()) return;
    const std::string number = held.Value(0, 0).AsString(), source = std::to_string(exported),
                      storeText = std::to_string(store);
    RefuseAt(t, "المستند " + source + " من المستودع " + storeText + " مستورد من قبل برقم " + number + "؛ لم يُكتب شيء.",
             "document " + source + " of store " + storeText + " was imported before as number " + number +
                 "; nothing was written.");
}

// Every document of the text becomes a new one of `type` in the text's FromStock store
// (with ToStock as its target when withTarget), numbered after the highest of the type over
// all stores, user 1, with the exporter's number in Serial_id. With stock, each line's base
// quantity (Qty x Unit_qty) is its Qty_in and is posted to the store's stock and the month
// of trans_date. Every value is checked before it is written; the first bad one refuses
// the whole text. With usersStores (a user's import) each document's store is one of the
// user's.
void ImportDocuments(TImportRun& run, const TXmlReading& doc, int16_t type, bool withTarget, TTStock* stock,
                     std::string& ids, bool usersStores) {
    const pugi::xml_node root = doc.RootNamed("ItemTransfer");
    TTStock items(run.conn);
    bool any = false;
    for (pugi::xml_node t = root.first_child(); t; t = t.next_sibling()) {
        if (t.type() != pugi::node_element) continue;
        any = true;
        run.at = t;
        const int64_t store = Int(t, "FromStock");
        const int64_t toStore = withTarget ? Int(t, "ToStock") : 0;
        const int64_t date = Int(t, "trans_date");
        const int64_t exported = Int(t, "Trans_Id");
        CheckHeader(run, t, store, toStore, withTarget, date);
        // A user brings documents only into a store he works in, as he saves them there.
        if (usersStores)
            if (const auto refused = FirstStoreNotAllowed(std::span<const int64_t>(&store, 1)))
                RefuseAt(t, StoreNotAllowedText(*refused), StoreNotAllowedText(*refused));
        // The numbering holds its lock until the unit ends, so two imports of one text at
        // once are told apart here.
        const int number = run.conn.GetNextID("Trans_a", "Trans_id", "Trans_type = ?", {int(type)}).AsInt();
        CheckNotImported(run, t, type, store, exported);
        if (withTarget) {
            run.Exec(
                "Insert Into Trans_a (Trans_ID, Trans_type, Store_id, TStore_id, Trans_date, User_id, Serial_id) "
                "Values (?, ?, ?, ?, ?, 1, ?)",
                {number, int(type), store, toStore, date, exported});
        } else {
            run.Exec(
                "Insert Into Trans_a (Trans_ID, Trans_type, Store_id, Trans_date, User_id, Serial_id) Values (?, ?, "
                "?, ?, 1, ?)",
                {number, int(type), store, date, exported});
        }
        AppendId(ids, std::to_string(exported));
        for (pugi::xml_node r = t.first_child(); r; r = r.next_sibling()) {
            if (r.type() != pugi::node_element) continue;
            run.at = r;
            const std::string item = Key(r, "Item_id");
            int64_t batch = Int(r, "Batch_ID"), expiry = Int(r, "Exp_Date");
            const Currency qty = Money(r, "Qty"), unitQty = Money(r, "Unit_qty");
            const int64_t unit = Int(r, "Unit_id");
            CheckLine(run, items, r, item, unit, unitQty, qty, batch, expiry);
            // An item kept here without batches comes without the file's batch and expiry: its
            // stock in a batch row no screen of this installation can choose would be lost to it.
            if (!KeptByBatches(run, stock, item)) batch = expiry = 0;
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
                RefuseAt(r, stock->ErrorMsg, stock->ErrorMsg);
            stock->DoUpdateItemLedgerOn(storeText, item, int32_t(date), base, Currency());
        }
    }
    if (!any) Refuse(NoVoucherText());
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
    // A file is chosen to bring vouchers: one that holds none says so.
    if (IsBlank(XmlStr)) {
        ErrorMsg = NoVoucherText().Text(IsArabicSession());
        return false;
    }
    TUniMainModule& m = UniMainModule();
    std::string ids = IdList;
    const bool ok =
        RunImport(m.Conn, ErrorMsg, "Trans_Import_Rec", XmlStr, [&](TImportRun& run, const TXmlReading& doc) {
            ImportDocuments(run, doc, Trans_type, Trans_type == 4, AddToStock ? m.Stock.get() : nullptr, ids, true);
        });
    if (ok) IdList = ids;
    return ok;
}

bool TImportVoucher::ItemTransfer_Import_Rec(Tx11AdoConnection& Conn, const std::string& XmlStr, std::string& IdList,
                                             const std::string& Trans_type) {
    ErrorMsg.clear();
    if (IsBlank(XmlStr)) return true;
    std::string ids = IdList;
    const bool ok =
        RunImport(Conn, ErrorMsg, "ItemTransfer_Import_Rec", XmlStr, [&](TImportRun& run, const TXmlReading& doc) {
            ImportDocuments(run, doc, int16_t(IntArgument("Trans_type", Trans_type)), true, nullptr, ids, false);
        });
    if (ok) IdList = ids;
    return ok;
}

}  // namespace tallyra
