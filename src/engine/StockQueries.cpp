// Read-only questions the screens ask about stock: would a movement be covered, balances,
// recent sales, net bonus of a batch, and the stocktaking figures. Every value is bound;
// a failing read gives 0.
#include <cmath>

#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/TypedItem.h"
#include "engine/Stock.h"
#include "engine/StockShelfMoves.h"
#include "engine/StockSql.h"
#include "lib/Tx11AdoConnection.h"

namespace tallyra {

namespace {

Currency Money(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

// Whole units, halves to the even number.
Currency RoundEven(Currency c) {
    const int64_t raw = c.Raw(), scale = Currency::Scale;
    int64_t whole = raw / scale, rest = raw % scale;
    if (rest < 0) rest = -rest;
    const int sign = raw < 0 ? -1 : 1;
    if (rest * 2 > scale || (rest * 2 == scale && whole % 2 != 0)) whole += sign;
    return Currency::FromInt64(whole);
}

}  // namespace

bool TTStock::UseExpireDate() const { return SetupData && SetupData->UseExpireDate; }

bool TTStock::ValidateItemStock(std::string_view itemId, int32_t storeId, int32_t batchId, int32_t expDate,
                                int32_t transType, Currency qtyIn, Currency qtyOut, bool showMsg) {
    if ((transType < 1 || transType > 8) && transType != 11) return false;
    if (qtyIn == Currency() && qtyOut == Currency()) return true;
    const auto refuse = [&](std::string_view code, std::string_view amountItem) {
        if (!showMsg) return false;
        const Currency amount = GetCurrentItemAmount(amountItem, storeId, batchId, expDate);
        ShowErrorAbort(std::string(kValidateStockTag) + "\r\n" +
                       FillEngineText(StockBalanceText(), code, ItemName(code), amount.ToString()));
    };
    try {
        // A kit holds no stock of its own: whatever moves, moves its parts.
        if (IsKit(itemId)) {
            for (const KitPart& part : KitParts(itemId))
                if (!ValidateItemStock(part.item, storeId, batchId, expDate, transType, qtyIn * part.qty,
                                       qtyOut * part.qty, false))
                    return refuse(itemId, part.item);
            return true;
        }
        const db::RecordSet rs = DBStockCon.Db().Query(
            std::string("SELECT Qty_in, Qty_out FROM Items_stock WHERE ") + std::string(kStockRowWhere),
            StockKeyParams(int16_t(storeId), itemId, batchId, expDate));
        if (rs.Empty()) return false;
        if (Money(rs.Value(0, 0)) + qtyIn >= Money(rs.Value(0, 1)) + qtyOut) return true;
    } catch (const db::DbError&) {
        return false;
    }
    return refuse(itemId, itemId);
}

Currency TTStock::GetCurItemQty(std::string_view itemId, int32_t storeId) {
    if (itemId.empty() || !ItemExists(itemId)) return Currency();
    if (IsKit(itemId)) return GetCurrentQuantity(storeId, itemId, 0, 0);
    return Money(DBStockCon.DLookup("Items_stock", "SUM(Qty_in - Qty_out)", "Store_id = ? AND Item_id = ?",
                                    {Variant(storeId), Variant(itemId)}));
}

// By the rule of a typed code's read (common/TypedItem.h), in one statement.
Currency TTStock::GetLastMonthItemConsumedQty(std::string_view itemId, int32_t storeId) {
    try {
        if (itemId.empty()) return Currency();
        const TTypedItem item =
            ReadTypedItem(DBStockCon.Db(), itemId, {.storeId = int16_t(storeId), .lastMonthSales = true});
        return item.exists ? item.lastMonthSales : Currency();
    } catch (const std::exception&) {
        return Currency();
    }
}

Currency TTStock::GetCurrentQuantity(int32_t storeId, std::string_view itemId, int32_t batchId, int32_t expDate) {
    try {
        if (itemId.empty()) return Currency();
        // The item, whether it is a kit or dated, and its balance in the store over all its
        // rows, in one read: most items need no more.
        const db::RecordSet item = DBStockCon.Db().Query(
            "SELECT Is_asm, Use_Date, (SELECT SUM(Qty_in - Qty_out) FROM Items_stock WHERE Store_id = ? AND Item_id = "
            "Items.Item_id) FROM Items WHERE Item_id = ?",
            {Variant(storeId), Variant(itemId)});
        if (item.Empty()) return Currency();
        // The same facts a typed code brings, so that both answer by one rule.
        TTypedItem read;
        read.itemId = std::string(itemId);
        read.exists = true;
        read.isKit = !item.Value(0, 0).IsNothing() && item.Value(0, 0).AsInt() != 0;
        read.useDate = item.Value(0, 1);
        read.storeBalance = item.Value(0, 2);
        read.storeId = int16_t(storeId);  // stores are numbered as small integers
        return GetCurrentQuantity(read, batchId, expDate);
    } catch (const std::exception&) {
        return Currency();
    }
}

// The item's balance over all the store's rows answers, unless the item is a kit or a
// dated item's batch is asked for.
Currency TTStock::GetCurrentQuantity(const TTypedItem& typed, int32_t batchId, int32_t expDate) {
    try {
        if (!typed.exists) return Currency();
        const bool byBatch = UseExpireDate() && (batchId != 0 || expDate != 0) && typed.UsesDates();
        if (!typed.isKit && !byBatch) return Money(typed.storeBalance);
        std::vector<std::string> path;
        return StoreQuantity(typed.storeId, typed.itemId, batchId, expDate, path).value_or(Currency());
    } catch (const std::exception&) {
        return Currency();
    }
}

std::optional<Currency> TTStock::StoreQuantity(int32_t storeId, const std::string& itemId, int32_t batchId,
                                               int32_t expDate, std::vector<std::string>& path) {
    if (IsKit(itemId))
        return KitsAllowed(itemId, path, [&](const std::string& part) {
            return StoreQuantity(storeId, part, batchId, expDate, path);
        });
    std::string criteria = "Store_id = ? AND Item_id = ?";
    db::Params params{Variant(storeId), Variant(itemId)};
    if (UseExpireDate() && (batchId != 0 || expDate != 0) &&
        DBStockCon.DLookup("Items", "Use_Date", "Item_id = ?", {Variant(itemId)}).AsInt() != 0) {
        if (batchId > 0) criteria += " AND Batch_id = ?", params.push_back(Variant(batchId));
        if (expDate > 0) criteria += " AND Exp_date = ?", params.push_back(Variant(expDate));
    }
    return Money(DBStockCon.Db().Scalar("SELECT SUM(Qty_in - Qty_out) FROM Items_stock WHERE " + criteria, params));
}

int32_t TTStock::GetLastItemBonus(std::string_view itemId, int32_t batchId, int32_t expDate) {
    const auto bonus = [&](int type) {
        const Currency sum =
            Money(DBStockCon.DLookup("Trans_b", "SUM(Bonus_Qty)",
                                     "Trans_type = ? AND Deleted = 0 AND Item_id = ? AND Batch_id = ? AND Exp_date = ?",
                                     {Variant(type), Variant(itemId), Variant(batchId), Variant(expDate)}));
        return int32_t(RoundEven(sum).Trunc());
    };
    return bonus(5) + bonus(8) - bonus(6) - bonus(7);
}

Currency TTStock::Get_Item_Data(int16_t storeId, int32_t transId, std::string_view itemId, int32_t batchId, int32_t expDate) {
    std::string criteria = "Store_id = ? AND Item_id = ?";
    db::Params params{Variant(int(storeId)), Variant(itemId)};
    if (UseExpireDate()) {
        criteria += " AND Batch_id = ? AND Exp_date = ?";
        params.push_back(Variant(batchId));
        params.push_back(Variant(expDate));
    }
    // What the shelf holds: an open booking's goods stay there until they leave.
    std::vector<Variant> row(2);
    if (!DBStockCon.DLookup("SELECT SUM(Qty_in), SUM(Qty_out - Qty_book) FROM Items_stock WHERE " + criteria, row,
                            params))
        return Currency();
    const Currency now = Money(row[0]) - Money(row[1]);
    // A sheet counts its own day's shelf: what documents dated after it moved was not there
    // yet, or still there, when it was counted.
    const Variant day = DBStockCon.Db().Scalar("SELECT Trans_date FROM Stock_a WHERE Store_id = ? AND Trans_id = ?",
                                               {Variant(int(storeId)), Variant(transId)});
    if (day.IsNothing() || day.AsInt() <= 0) return now;
    return now - ShelfMovedAfter(DBStockCon.Db(), storeId, itemId, batchId, expDate, day.AsInt());
}

Currency TTStock::ClacItemQty(int32_t transId, int32_t storeId, std::string_view itemId, int32_t batchId,
                              int32_t expDate) {
    std::string criteria = "Trans_id = ? AND Store_id = ? AND Item_id = ?";
    db::Params params{Variant(transId), Variant(storeId), Variant(itemId)};
    if (UseExpireDate()) {
        criteria += " AND Batch_id = ? AND Exp_date = ?";
        params.push_back(Variant(batchId));
        params.push_back(Variant(expDate));
    }
    return Money(DBStockCon.DLookup("Stock_b", "SUM(Unit_qty * Qty)", criteria, params));
}

void TTStock::GetItemData(int16_t storeId, int32_t transId, std::string_view itemId, int32_t batchId, int32_t expDate,
                          Currency& qtyStock, Currency& qty, Currency& difference) {
    qtyStock = Get_Item_Data(storeId, transId, itemId, batchId, expDate);
    qty = qtyStock - ClacItemQty(transId, storeId, itemId, batchId, expDate);
    difference = Currency();
}

}  // namespace tallyra
