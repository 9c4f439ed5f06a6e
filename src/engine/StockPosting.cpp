// Posting stock in and out and reserving it, with kits; the readers of document-line
// fields; moving a document's lines to another store.
//
// Each balance changes by one conditional statement, so the check and the change are one
// step for the database: two sessions taking the last unit cannot both succeed, and no
// posting is lost between a read and a write.
#include <algorithm>

#include <stdexcept>

#include "common/Messages.h"
#include "engine/LedgerMonths.h"
#include "engine/Stock.h"
#include "engine/PurchaseOrderDelivery.h"
#include "engine/StockSql.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Transaction.h"

namespace tallyra {

namespace {

std::string_view TagOf(int kind) {
    static constexpr std::string_view tags[] = {kAddToStockTag, kOutFromStockTag, kReserveStockTag};
    return tags[kind];
}

const Variant& ValueOf(const TField& field, bool useOldValues) {
    return useOldValues ? field.OldValue() : field.Value();
}

TBiText ChooseBatchText() {
    return {"اختر الشحنة: الصنف (@1 - @2) مسجل بالشحنات، ورصيده في شحنات هذا المخزن (@3).",
            "Choose a batch: item (@1 - @2) is kept by batches; this store's batches hold (@3) of it."};
}

// The item's balance over the store's batches (rows of a batch other than 0).
Currency BatchesBalance(db::Connection& db, int16_t store, const std::string& item) {
    const Variant v = db.Scalar(
        "SELECT ROUND(SUM(Qty_in - Qty_out), 4) FROM Items_stock WHERE Store_id = ? AND Item_id = ? AND Batch_id <> 0",
        {Variant(int(store)), Variant(item)});
    return v.IsNothing() ? Currency() : v.AsCurrency();
}

}  // namespace

bool TTStock::DoAddToStock(std::string_view storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                           int16_t unitId, Currency, Currency qtyIn, Currency cost) {
    return RunPosting(Posting::Add, storeId, itemId, batchId, expDate, unitId, qtyIn, cost);
}

bool TTStock::DoOuTfrxomStock(std::string_view storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                              int16_t unitId, Currency, Currency qtyOut) {
    return RunPosting(Posting::Take, storeId, itemId, batchId, expDate, unitId, qtyOut, Currency());
}

bool TTStock::DoReserveStock(std::string_view storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                             int16_t unitId, Currency, Currency qty) {
    return RunPosting(Posting::Reserve, storeId, itemId, batchId, expDate, unitId, qty, Currency());
}

bool TTStock::ReserveStock(const TField& storeId, const TField& itemId, const TField& batchId, const TField& expDate,
                           const TField& unitId, Currency unitQty, Currency qty, bool useOldValues) {
    return DoReserveStock(ValueOf(storeId, useOldValues).AsString(), ValueOf(itemId, useOldValues).AsString(),
                          ValueOf(batchId, useOldValues).AsInt(), ValueOf(expDate, useOldValues).AsInt(),
                          int16_t(ValueOf(unitId, useOldValues).AsInt()), unitQty, qty);
}

bool TTStock::RunPosting(Posting kind, std::string_view storeText, std::string_view itemId, int32_t batchId,
                         int32_t expDate, int16_t unitId, Currency qty, Currency cost) {
    if (qty == Currency()) return true;
    const std::string_view tag = TagOf(int(kind));
    const std::optional<int16_t> store = StoreNumberFromText(storeText);
    if (!store) return Refuse(tag, FillEngineText(StockBadStoreText(), storeText));
    try {
        // Most takes are of an item that is no kit, from a store that holds enough: one
        // conditional statement, which needs neither a savepoint nor to ask first what the
        // item is. Anything else (a kit, a short store) takes the full way below.
        if (kind == Posting::Take &&
            PostRow(kind, {*store, std::string(itemId), batchId, expDate}, qty, TakeMayWait(itemId))) {
            if (qty > Currency()) NoteLowered({*store, std::string(itemId), batchId, expDate}, std::string(itemId));
            return true;
        }
        db::TransactionGuard unit(DBStockCon.Db());
        std::vector<std::string> path;
        // A refusal anywhere (a kit's later part included) returns before the commit, so
        // the guard undoes every row this posting changed.
        if (!Post(kind, {*store, std::string(itemId), batchId, expDate}, unitId, qty, cost, path)) return false;
        unit.Commit();
        return true;
    } catch (const TStockError&) {
        return false;  // a later day fell short: the text is in ErrorMsg
    } catch (const std::overflow_error&) {
        return RefuseOverflow(tag);
    } catch (const db::DbError& e) {
        return RefuseDbError(tag, e);
    }
}

bool TTStock::Post(Posting kind, const StockKey& key, int16_t unitId, Currency qty, Currency cost,
                   std::vector<std::string>& path) {
    const std::string_view tag = TagOf(int(kind));
    const bool kit = IsKit(key.item);
    if (kit && std::find(path.begin(), path.end(), key.item) != path.end())
        return Refuse(tag, FillEngineText(StockKitCycleText(), key.item));
    // A kit holds no stock of its own: every posting moves its parts alone, so a kit that
    // comes back (a return, a deleted sale) puts back the parts its sale took, once.
    if (!kit) {
        if (!PostRow(kind, key, qty)) {
            RefuseRow(kind, key);
            return false;
        }
        // What lowers the row is held on the later days as the unit commits.
        if (kind == Posting::Add ? qty < Currency() : qty > Currency())
            NoteLowered(key, path.empty() ? key.item : path.front());
    }
    if (kind == Posting::Add && cost > Currency())
        DBStockCon.Db().Execute("UPDATE Items_units SET Cost = ? WHERE Item_id = ? AND Unit_id = ?",
                                {Variant(cost), Variant(key.item), Variant(int(unitId))});
    if (!kit) return true;
    PathStep step(path, key.item);
    for (const KitPart& part : KitParts(key.item)) {
        if (part.qty < Currency()) return Refuse(tag, FillEngineText(StockNegativePartText(), key.item, part.item));
        if (part.qty == Currency()) continue;
        if (!Post(kind, {key.store, part.item, key.batch, key.exp}, unitId, qty * part.qty, cost, path))
            return false;
    }
    return true;
}

TTStock::TakesAtCommit::TakesAtCommit(TTStock& stock, std::string itemId) : stock_(stock) {
    stock_.takesAtCommitItem_ = std::move(itemId);
    stock_.takesAtCommitDepth_ = stock_.DBStockCon.Db().TransactionDepth();
}

TTStock::TakesAtCommit::~TakesAtCommit() {
    stock_.takesAtCommitItem_.clear();
    stock_.takesAtCommitDepth_ = 0;
}

bool TTStock::TakeMayWait(std::string_view itemId) {
    db::Connection& db = DBStockCon.Db();
    // The file database answers every statement at once: nothing would wait.
    if (db.Engine() != db::EngineType::Postgres || takesAtCommitItem_.empty()) return false;
    const int depth = db.TransactionDepth();
    return depth > 0 && depth == takesAtCommitDepth_ && itemId == takesAtCommitItem_;
}

bool TTStock::PostRow(Posting kind, const StockKey& key, Currency qty, bool atCommit) {
    db::Connection& db = DBStockCon.Db();
    db::Params params;
    const auto keyed = [&](std::initializer_list<Variant> before, std::initializer_list<Variant> after) {
        params.assign(before);
        for (Variant& v : StockKeyParams(key.store, key.item, key.batch, key.exp)) params.push_back(std::move(v));
        params.insert(params.end(), after);
        return params;
    };
    switch (kind) {
        case Posting::Take: {
            static constexpr std::string_view take =
                "UPDATE Items_stock SET Qty_out = ROUND(Qty_out + ?, 4) WHERE Store_id = ? AND Item_id = ? "
                "AND Batch_id = ? AND Exp_date = ? AND ROUND(Qty_in - Qty_out - ?, 4) >= 0 AND NOT EXISTS "
                "(SELECT 1 FROM Items WHERE Items.Item_id = Items_stock.Item_id AND Is_asm <> 0)";
            if (!atCommit) return db.Execute(take, keyed({Variant(qty)}, {Variant(qty)})) > 0;
            // The row is read again for the refusal once the unit is over.
            return db.ExecuteLaterChangingRow(take, keyed({Variant(qty)}, {Variant(qty)}), [this, key] {
                RefuseRow(Posting::Take, key);
                ShowTranslatedError(ErrorMessage());
            });
        }
        case Posting::Reserve:
            return db.Execute(kReserveRowSql, keyed({Variant(qty), Variant(qty)}, {Variant(qty)})) > 0;
        case Posting::Add:
            break;
    }
    if (qty < Currency())
        return db.Execute(
                   "UPDATE Items_stock SET Qty_in = ROUND(Qty_in + ?, 4) WHERE Store_id = ? AND Item_id = ? AND "
                   "Batch_id = ? AND Exp_date = ? AND ROUND(Qty_in + ? - Qty_out, 4) >= 0",
                   keyed({Variant(qty)}, {Variant(qty)})) > 0;
    // Only a positive quantity may create the row.
    return db.Execute(
               "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
               "VALUES (?, ?, ?, ?, ?, 0, 0) ON CONFLICT (Store_id, Item_id, Batch_id, Exp_date) DO UPDATE SET "
               "Qty_in = ROUND(Items_stock.Qty_in + excluded.Qty_in, 4) WHERE "
               "ROUND(Items_stock.Qty_in + excluded.Qty_in - Items_stock.Qty_out, 4) >= 0",
               keyed({}, {Variant(qty)})) > 0;
}

// The row was left unchanged, so its balance is read once, now, for the message.
void TTStock::RefuseRow(Posting kind, const StockKey& key) {
    const std::string_view tag = TagOf(int(kind));
    if (kind != Posting::Add &&
        DBStockCon.Db()
            .Scalar(std::string("SELECT 1 FROM Items_stock WHERE ") + std::string(kStockRowWhere),
                    StockKeyParams(key.store, key.item, key.batch, key.exp))
            .IsNothing()) {
        // An item kept by batches has no row without one: the user is to choose a batch,
        // which "out of stock" beside a full shelf would not tell him.
        const Currency inBatches = key.batch == 0 ? BatchesBalance(DBStockCon.Db(), key.store, key.item) : Currency();
        if (inBatches > Currency())
            Refuse(tag, FillEngineText(ChooseBatchText(), key.item, ItemName(key.item), inBatches.ToString()));
        else
            Refuse(tag, EngineText(StockOutOfStockText()));
        return;
    }
    std::vector<std::string> path;
    const Currency amount = ItemAmount(key, path).value_or(Currency());
    Refuse(tag, FillEngineText(StockBalanceText(), key.item, ItemName(key.item), amount.ToString()));
}

bool TTStock::AddToStockFromFields(const TField& storeId, const TField& itemId, const TField& batchId,
                                   const TField& expDate, const TField& unitId, Currency unitQty, Currency qtyIn,
                                   Currency cost, bool useOldValues) {
    return DoAddToStock(ValueOf(storeId, useOldValues).AsString(), ValueOf(itemId, useOldValues).AsString(),
                        ValueOf(batchId, useOldValues).AsInt(), ValueOf(expDate, useOldValues).AsInt(),
                        int16_t(ValueOf(unitId, useOldValues).AsInt()), unitQty, qtyIn, cost);
}

bool TTStock::AddToStockForStore(int16_t storeId, const TField& itemId, const TField& batchId, const TField& expDate,
                                 const TField& unitId, Currency unitQty, Currency qtyIn, Currency cost,
                                 bool useOldValues) {
    return DoAddToStock(std::to_string(storeId), ValueOf(itemId, useOldValues).AsString(),
                        ValueOf(batchId, useOldValues).AsInt(), ValueOf(expDate, useOldValues).AsInt(),
                        int16_t(ValueOf(unitId, useOldValues).AsInt()), unitQty, qtyIn, cost);
}

bool TTStock::OutFromStockFromFields(const TField& storeId, const TField& itemId, const TField& batchId,
                                     const TField& expDate, const TField& unitId, Currency unitQty, Currency qtyOut,
                                     bool useOldValues) {
    return DoOuTfrxomStock(ValueOf(storeId, useOldValues).AsString(), ValueOf(itemId, useOldValues).AsString(),
                           ValueOf(batchId, useOldValues).AsInt(), ValueOf(expDate, useOldValues).AsInt(),
                           int16_t(ValueOf(unitId, useOldValues).AsInt()), unitQty, qtyOut);
}

bool TTStock::OutFromStockForStore(int16_t storeId, const TField& itemId, const TField& batchId,
                                   const TField& expDate, const TField& unitId, Currency unitQty, Currency qtyOut,
                                   bool useOldValues) {
    return DoOuTfrxomStock(std::to_string(storeId), ValueOf(itemId, useOldValues).AsString(),
                           ValueOf(batchId, useOldValues).AsInt(), ValueOf(expDate, useOldValues).AsInt(),
                           int16_t(ValueOf(unitId, useOldValues).AsInt()), unitQty, qtyOut);
}

void TTStock::UpdateItemLedgerFromFields(const TField& storeId, const TField& itemId, const TField& transDate,
                                         Currency qtyIn, Currency qtyOut, bool useOldValues) {
    PostLedgerDate(ValueOf(storeId, useOldValues).AsString(), ValueOf(itemId, useOldValues).AsString(),
                   ValueOf(transDate, useOldValues).AsInt(), qtyIn, qtyOut);
}

void TTStock::UpdateItemLedgerForStore(int16_t storeId, const TField& itemId, const TField& transDate,
                                       Currency qtyIn, Currency qtyOut, bool useOldValues) {
    PostLedgerDate(std::to_string(storeId), ValueOf(itemId, useOldValues).AsString(),
                   ValueOf(transDate, useOldValues).AsInt(), qtyIn, qtyOut);
}

void TTStock::DoUpdateItemLedgerOn(const std::string& storeId, const std::string& itemId, int32_t date,
                                   Currency qtyIn, Currency qtyOut) {
    PostLedgerDate(storeId, itemId, date, qtyIn, qtyOut);
}

// A date that is no yyyymmdd would file the posting under month 0.
void TTStock::PostLedgerDate(const std::string& storeId, const std::string& itemId, int32_t date, Currency qtyIn,
                             Currency qtyOut) {
    if (!IsValidIntDate(date)) RefuseLedger(FillBiText(StockBadDateText(), std::to_string(date)));
    const ledger::TMonth month = ledger::MonthOfDate(date);
    UpdateItemLedgerOn(storeId, itemId, month.year, month.month, qtyIn, qtyOut, date);
}

bool TTStock::StockTransferTrans(int16_t storeId, int16_t tStoreId, int16_t transType, int32_t transId) {
    return MoveDocument(false, storeId, tStoreId, transType, transId);
}

bool TTStock::OStockTransferTrans(int16_t storeId, int16_t tStoreId, int16_t transType, int32_t transId) {
    return MoveDocument(true, storeId, tStoreId, transType, transId);
}

// A receiving document leaves Store_id (its additions removed) and reaches TStore_id; an
// issue document is taken from TStore_id and given back to Store_id. Stock and ledger
// move in one savepoint: any refusal leaves the whole document where it was. Lines flagged
// Deleted gave their quantities back when they were deleted: they have nothing to move.
bool TTStock::MoveDocument(bool issued, int16_t storeId, int16_t tStoreId, int16_t transType, int32_t transId) {
    try {
        db::TransactionGuard unit(DBStockCon.Db());
        std::unique_ptr<Tx60ADODataSet> lines = DBStockCon.OpenRecordSet(
            "SELECT Store_id, Item_id, Batch_id, Exp_date, Unit_id, Unit_qty, Qty_in, Qty_out, Trans_date, Deleted, "
            "Row_id, Trans_id, Trans_type FROM Trans_b WHERE Store_id = ? AND Trans_type = ? AND Trans_id = ? "
            "AND Deleted = 0 ORDER BY Row_id",
            true, {Variant(int(storeId)), Variant(int(transType)), Variant(transId)});
        if (!lines) return Refuse(kStockTransferTag, DBStockCon.ErrorMessage);
        TField& item = lines->FieldByName("Item_id");
        TField& batch = lines->FieldByName("Batch_id");
        TField& exp = lines->FieldByName("Exp_date");
        TField& unitId = lines->FieldByName("Unit_id");
        TField& unitQty = lines->FieldByName("Unit_qty");
        TField& date = lines->FieldByName("Trans_date");
        TField& qtyField = lines->FieldByName(issued ? "Qty_out" : "Qty_in");
        // Away from the old place, then into the new one.
        const int16_t from = issued ? tStoreId : storeId;
        const int16_t to = issued ? storeId : tStoreId;
        for (int pass = 0; pass < 2; ++pass) {
            const int16_t store = pass == 0 ? from : to;
            for (lines->First(); !lines->Eof(); lines->Next()) {
                Currency q = qtyField.AsCurrency();
                if (issued == (pass == 1)) q = -q;
                const bool ok = issued ? OutFromStockForStore(store, item, batch, exp, unitId, unitQty.AsCurrency(),
                                                              q, false)
                                       : AddToStockForStore(store, item, batch, exp, unitId, unitQty.AsCurrency(), q,
                                                            Currency(), false);
                if (!ok) return false;
                if (issued)
                    UpdateItemLedgerForStore(store, item, date, Currency(), q, false);
                else
                    UpdateItemLedgerForStore(store, item, date, q, Currency(), false);
            }
        }
        unit.Commit();
        return true;
    } catch (const TStockError&) {
        return false;
    } catch (const std::overflow_error&) {
        return RefuseOverflow(kStockTransferTag);
    } catch (const db::DbError& e) {
        return RefuseDbError(kStockTransferTag, e);
    }
}

bool TTStock::DoUpdatePurchaseOrder(int32_t storeId, int32_t transId, std::string_view itemId, Currency qty) {
    try {
        db::TransactionGuard unit(DBStockCon.Db());
        const int64_t changed = AddPurchaseOrderDelivery(DBStockCon.Db(), storeId, transId, itemId, qty);
        if (changed == 0) return Refuse(kUpdatePurchaseOrderTag, EngineText(StockPurchaseOrderText()));
        unit.Commit();
        return true;
    } catch (const db::DbError& e) {
        return RefuseDbError(kUpdatePurchaseOrderTag, e);
    }
}

}  // namespace tallyra
