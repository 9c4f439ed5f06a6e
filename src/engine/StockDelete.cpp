// Deleting a stock document: its rows stay, flagged Deleted, and their effects are
// reversed. The header is claimed first by a conditional statement, so that of two
// sessions deleting the same document one reverses it and the other is told it is gone;
// the whole deletion is one unit, so a refused line leaves every row as it was.
#include <algorithm>
#include <functional>

#include <stdexcept>

#include "engine/CashLedgerss.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"

namespace tallyra {

namespace {

Currency Money(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

TBiText StockNotSupportedText() { return {"Not Supported Yet.", "Not Supported Yet."}; }
TBiText DocumentDeletedText() { return {"هذا المستند محذوف بالفعل.", "This document is already deleted."}; }
TBiText DocumentMissingText() { return {"هذا المستند غير موجود.", "This document does not exist."}; }
TBiText DocumentPostedText() {
    return {"لا يمكن التعديل أو الحذف لأن هذه الحركة محولة إلى فاتورة مبيعات.",
            "Editing or deleteing is not allowed because this transaction is converted to sales invoice."};
}

std::vector<TTStock::DocumentLine> TTStock::LiveLines(int32_t storeId, int32_t transType, int32_t transId) {
    const db::RecordSet rs = DBStockCon.Db().Query(
        "SELECT Store_id, Item_id, Batch_id, Exp_date, Unit_id, Unit_qty, Qty_in, Qty_out, Trans_date, Row_id "
        "FROM Trans_b WHERE Store_id = ? AND Trans_type = ? AND Trans_id = ? AND Deleted = 0 ORDER BY Row_id",
        {Variant(storeId), Variant(transType), Variant(transId)});
    std::vector<DocumentLine> lines;
    for (size_t r = 0; r < rs.RowCount(); ++r)
        lines.push_back({int16_t(rs.Value(r, 0).AsInt()), rs.Value(r, 1).AsString(), rs.Value(r, 2).AsInt(),
                         rs.Value(r, 3).AsInt(), rs.Value(r, 8).AsInt(), rs.Value(r, 9).AsInt(),
                         int16_t(rs.Value(r, 4).AsInt()), Money(rs.Value(r, 5)), Money(rs.Value(r, 6)),
                         Money(rs.Value(r, 7))});
    return lines;
}

// Flags the header (a transfer's in every store) when it is live; an open booking only.
bool TTStock::ClaimDocument(int32_t storeId, int32_t transType, int32_t transId, bool allStores) {
    const db::Params key{Variant(storeId), Variant(transType), Variant(transId)};
    const char* where = "Store_id = ? AND Trans_type = ? AND Trans_ID = ?";
    if (DBStockCon.Db().Scalar(std::string("SELECT 1 FROM Trans_a WHERE ") + where, key).IsNothing())
        return Refuse(kDeleteTag, EngineText(DocumentMissingText()));
    const int64_t claimed =
        allStores ? DBStockCon.Db().Execute(
                        "UPDATE Trans_a SET Deleted = 1 WHERE Trans_type = ? AND Trans_ID = ? AND Deleted = 0",
                        {Variant(transType), Variant(transId)})
                  : DBStockCon.Db().Execute(std::string("UPDATE Trans_a SET Deleted = 1 WHERE ") + where +
                                                " AND Deleted = 0" + (transType == 9 ? " AND Posted = 0" : ""),
                                            key);
    if (claimed == 0) {
        // Live and still not claimed: a booking already turned into an invoice.
        const bool deleted =
            DBStockCon.Db().Scalar(std::string("SELECT Deleted FROM Trans_a WHERE ") + where, key).AsInt() != 0;
        return Refuse(kDeleteTag, EngineText(deleted ? DocumentDeletedText() : DocumentPostedText()));
    }
    return true;
}

bool TTStock::ReverseLine(int32_t transType, const DocumentLine& l) {
    const std::string store = std::to_string(l.store);
    const bool in = l.qtyIn > Currency(), out = l.qtyOut > Currency();
    switch (transType) {
        case 1:
        case 5:
        case 8:
            if (!DoAddToStock(store, l.item, l.batch, l.exp, l.unit, l.unitQty, -l.qtyIn, Currency())) return false;
            PostLedgerDate(store, l.item, l.date, -l.qtyIn, Currency());
            return true;
        case 2:
        case 6:
        case 7:
            if (!DoOuTfrxomStock(store, l.item, l.batch, l.exp, l.unit, l.unitQty, -l.qtyOut)) return false;
            PostLedgerDate(store, l.item, l.date, Currency(), -l.qtyOut);
            return true;
        case 3:
            if (in) {
                if (!DoAddToStock(store, l.item, l.batch, l.exp, l.unit, l.unitQty, -l.qtyIn, Currency())) return false;
                PostLedgerDate(store, l.item, l.date, -l.qtyIn, Currency());
            }
            if (out) {
                if (!DoOuTfrxomStock(store, l.item, l.batch, l.exp, l.unit, l.unitQty, -l.qtyOut)) return false;
                PostLedgerDate(store, l.item, l.date, Currency(), -l.qtyOut);
            }
            return true;
        case 9:
            if (!DoReserveStock(store, l.item, l.batch, l.exp, l.unit, l.unitQty, -l.qtyOut)) return false;
            PostLedgerDate(store, l.item, l.date, Currency(), -l.qtyOut);
            return true;
        default:
            return false;
    }
}

// The party's month loses the document's net amount: a purchase its credit, a purchase
// return its debit, a sale its debit, a sales return its credit.
bool TTStock::ReverseParty(int32_t storeId, int32_t transType, int32_t transId) {
    const bool vendor = transType == 5 || transType == 6;
    const db::RecordSet rs = DBStockCon.Db().Query(
        std::string("SELECT ") + (vendor ? "Vendor_id" : "Cust_id") +
            ", Trans_date, Net_cost FROM Trans_a WHERE Store_id = ? AND Trans_type = ? AND Trans_ID = ?",
        {Variant(storeId), Variant(transType), Variant(transId)});
    if (rs.Empty()) return Refuse(kDeleteTag, EngineText(DocumentMissingText()));
    const int32_t party = rs.Value(0, 0).IsNothing() ? 0 : rs.Value(0, 0).AsInt();
    const int32_t date = rs.Value(0, 1).AsInt();
    const Currency net = -Money(rs.Value(0, 2));
    const bool debit = transType == 6 || transType == 7;
    const Currency debits = debit ? net : Currency(), credits = debit ? Currency() : net;
    const bool ok =
        vendor ? CashAdm->UpdateVendorLedger(party, party, date, date, debits, credits, false)
               : CashAdm->UpdateCustLedger(Currency(party), Currency(party), date, date, debits, credits, false);
    if (!ok) return Refuse(kDeleteTag, CashAdm->ErrorMessage());
    return true;
}

// The lines of an adjustment made by adapting a stocktaking carry the day of the
// adaptation, but their movements went to the month that was counted; 0 for any other
// document.
int32_t TTStock::CountedDate(int32_t storeId, int32_t transType, int32_t transId) {
    if (transType != 3) return 0;
    const Variant counted = DBStockCon.Db().Scalar(
        "SELECT Trans_date FROM Stock_a WHERE Posted = 1 AND V_Trans_type = 3 AND V_Serial_id = ? AND "
        "V_Store_id = ? ORDER BY Trans_id LIMIT 1",
        {Variant(transId), Variant(storeId)});
    return !counted.IsNothing() && IsValidIntDate(counted.AsInt()) ? counted.AsInt() : 0;
}

bool TTStock::DeleteDocument(int32_t storeId, int32_t transType, int32_t transId) {
    if (!ClaimDocument(storeId, transType, transId, false)) return false;
    const int32_t counted = CountedDate(storeId, transType, transId);
    std::vector<DocumentLine> lines = LiveLines(storeId, transType, transId);
    // The lines whose removal gives goods back go first (an adjustment's issues before its
    // receipts): a month is held to what the document's removal leaves, not to half of it.
    std::stable_partition(lines.begin(), lines.end(), [](const DocumentLine& l) { return l.qtyOut > l.qtyIn; });
    for (DocumentLine& line : lines) {
        if (counted) line.date = counted;
        if (!ReverseLine(transType, line)) return false;
    }
    DBStockCon.Db().Execute(
        "UPDATE Trans_b SET Deleted = 1 WHERE Store_id = ? AND Trans_type = ? AND Trans_id = ? AND Deleted = 0",
        {Variant(storeId), Variant(transType), Variant(transId)});
    if (transType >= 5 && transType <= 8) return ReverseParty(storeId, transType, transId);
    return true;
}

// The sending store's lines: out of the receiving store, back into the sending one.
bool TTStock::DeleteTransfer(int32_t storeId, int32_t tStoreId, int32_t transId) {
    if (!ClaimDocument(storeId, 4, transId, true)) return false;
    const std::string from = std::to_string(storeId), to = std::to_string(tStoreId);
    for (const DocumentLine& l : LiveLines(storeId, 4, transId)) {
        if (!DoAddToStock(to, l.item, l.batch, l.exp, l.unit, l.unitQty, -l.qtyOut, Currency())) return false;
        PostLedgerDate(to, l.item, l.date, -l.qtyOut, Currency());
        if (!DoOuTfrxomStock(from, l.item, l.batch, l.exp, l.unit, l.unitQty, -l.qtyOut)) return false;
        PostLedgerDate(from, l.item, l.date, Currency(), -l.qtyOut);
        DBStockCon.Db().Execute(
            "UPDATE Trans_b SET Deleted = 1 WHERE Store_id IN (?, ?) AND Trans_type = 4 AND Trans_id = ? AND "
            "Row_id = ?",
            {Variant(storeId), Variant(tStoreId), Variant(transId), Variant(l.row)});
    }
    return true;
}

bool TTStock::RunDeletion(const std::function<bool()>& deletion) {
    try {
        db::TransactionGuard unit(DBStockCon.Db());
        if (!deletion()) return false;
        unit.Commit();
        return true;
    } catch (const TStockError&) {
        return false;
    } catch (const std::overflow_error&) {
        return RefuseOverflow(kDeleteTag);
    } catch (const db::DbError& e) {
        return RefuseDbError(kDeleteTag, e);
    }
}

bool TTStock::DelTransaction(int32_t storeId, int32_t transType, int32_t transId) {
    if (transType < 1 || transType > 9 || transType == 4) {
        ErrorMsg = EngineText(StockNotSupportedText());
        return false;
    }
    return RunDeletion([&] { return DeleteDocument(storeId, transType, transId); });
}

bool TTStock::DelTransaction4(int32_t storeId, int32_t tStoreId, int32_t transType, int32_t transId) {
    if (transType != 4) return false;
    return RunDeletion([&] { return DeleteTransfer(storeId, tStoreId, transId); });
}

}  // namespace tallyra
