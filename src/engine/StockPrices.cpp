// Item prices per unit and per unit, batch and expiry date, and rescaling the lines of an
// item's unit when its factor changes.
#include "common/ItemClaim.h"
#include "common/Messages.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"

namespace tallyra {

void TTStock::GetUnitPrices(std::string_view itemId, int16_t unitId, Currency& purchPrice, Currency& salesPrice) {
    try {
        const db::RecordSet rs = DBStockCon.Db().Query(
            "SELECT Cost, Price FROM Items_units WHERE Item_id = ? AND Unit_id = ?", {Variant(itemId), Variant(int(unitId))});
        purchPrice = rs.Empty() ? Currency() : rs.Value(0, 0).AsCurrency();
        salesPrice = rs.Empty() ? Currency() : rs.Value(0, 1).AsCurrency();
    } catch (const db::DbError&) {
        // A price that cannot be read keeps what the caller holds.
    }
}

void TTStock::GetItemPrices(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                            Currency& purchPrice, Currency& salesPrice) {
    // The batch's prices and the unit's, in one read; the unit's count only when the batch
    // has no price of its own (a batch with one price of its own keeps the other at 0).
    try {
        const Variant item{itemId}, unit{int(unitId)};
        const db::RecordSet rs = DBStockCon.Db().Query(
            "SELECT (SELECT Purch_Price FROM Items_prices WHERE Item_id = ? AND Unit_id = ? AND Batch_ID = ? AND "
            "Exp_Date = ?), (SELECT Sales_Price FROM Items_prices WHERE Item_id = ? AND Unit_id = ? AND Batch_ID = ? "
            "AND Exp_Date = ?), (SELECT Cost FROM Items_units WHERE Item_id = ? AND Unit_id = ?), (SELECT Price FROM "
            "Items_units WHERE Item_id = ? AND Unit_id = ?)",
            {item, unit, Variant(int(batchId)), Variant(int(expDate)), item, unit, Variant(int(batchId)),
             Variant(int(expDate)), item, unit, item, unit});
        auto price = [&](int column) {
            return rs.Value(0, column).IsNothing() ? Currency() : rs.Value(0, column).AsCurrency();
        };
        purchPrice = price(0);
        salesPrice = price(1);
        if (purchPrice == Currency() && salesPrice == Currency()) {
            purchPrice = price(2);
            salesPrice = price(3);
        }
    } catch (const db::DbError&) {
        // A price that cannot be read keeps what the caller holds.
    }
}

void TTStock::UpdateItemSalesPrice(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                                   Currency price) {
    WritePrices(itemId, unitId, batchId, expDate, std::nullopt, price);
}

void TTStock::UpdateItemCost(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                             Currency cost) {
    WritePrices(itemId, unitId, batchId, expDate, cost, std::nullopt);
}

void TTStock::UpdateItemPrices(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                               Currency purchPrice, Currency salesPrice) {
    WritePrices(itemId, unitId, batchId, expDate, purchPrice, salesPrice);
}

// One upsert: a new key takes 0 for the price it was not given; an existing key changes
// only the prices given. Under a claim of the item, and only while the item is there: a
// price saved as another session renames or deletes the item would stay under a code no
// item has.
void TTStock::WritePrices(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                          std::optional<Currency> purchPrice, std::optional<Currency> salesPrice) {
    std::string set;
    if (purchPrice) set = "Purch_Price = excluded.Purch_Price";
    if (salesPrice) set += std::string(set.empty() ? "" : ", ") + "Sales_Price = excluded.Sales_Price";
    try {
        db::TransactionGuard unit(DBStockCon.Db());
        if (!ClaimItem(DBStockCon.Db(), itemId, TItemClaim::Use)) return;
        DBStockCon.Db().Execute(
            "INSERT INTO Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Sales_Price, Purch_Price) "
            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (Item_id, Unit_id, Batch_ID, Exp_Date) DO UPDATE SET " + set,
            {Variant(itemId), Variant(int(unitId)), Variant(int(batchId)), Variant(int(expDate)),
             Variant(salesPrice.value_or(Currency())), Variant(purchPrice.value_or(Currency()))});
        unit.Commit();
    } catch (const db::DbError&) {
        // The price stays as it was; the connection keeps the database's message.
    }
}

namespace {

// The tables whose lines record quantities in base units as well as the unit factor, with
// their keys; the factor alone is recorded by the others.
struct RescaledTable {
    const char* name;
    const char* key;  // empty: only Unit_qty is rewritten
};
constexpr RescaledTable kRescaled[] = {
    {"Trans_b", "Store_id, Trans_type, Trans_id, Row_id"},
    {"Trans_POS_b", "Store_id, Trans_type, Cashier_id, Trans_id, Row_id"},
    {"Purchase_b", ""},
    {"Purchase_b_REQ", ""},
    {"Purchase_Offers_b", ""},
    {"Offers_b", ""},
    {"Imported_Data_b", ""},
};

std::vector<std::string> SplitKey(std::string_view key) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < key.size()) {
        size_t comma = key.find(',', start);
        if (comma == std::string_view::npos) comma = key.size();
        std::string part(key.substr(start, comma - start));
        part.erase(0, part.find_first_not_of(' '));
        parts.push_back(part);
        start = comma + 1;
    }
    return parts;
}

}  // namespace

bool TTStock::UpdateItemUnitQty(std::string_view itemId, int16_t iuUnitId, Currency oldUnitQty,
                                Currency newUnitQty) {
    if (oldUnitQty <= Currency() || newUnitQty <= Currency())
        return Refuse(kUnitQtyTag, EngineText(StockBadUnitFactorText()));
    try {
        db::Connection& db = DBStockCon.Db();
        db::TransactionGuard unit(db);
        const Variant item{itemId}, unitId{int(iuUnitId)}, factor{newUnitQty};
        for (const RescaledTable& table : kRescaled) {
            const std::string where = " WHERE Unit_id = ? AND Item_id = ?";
            if (*table.key == '\0') {
                db.Execute(std::string("UPDATE ") + table.name + " SET Unit_qty = ?" + where, {factor, unitId, item});
                continue;
            }
            // Base quantities are converted here, rounded once, so both engines store the
            // same value: (quantity / old factor) x new factor.
            const std::vector<std::string> key = SplitKey(table.key);
            const db::RecordSet lines =
                db.Query(std::string("SELECT ") + table.key + ", Qty_in, Qty_out FROM " + table.name + where,
                         {unitId, item});
            std::string update = std::string("UPDATE ") + table.name + " SET Qty_in = ?, Qty_out = ?, Unit_qty = ? WHERE ";
            for (size_t k = 0; k < key.size(); ++k) update += (k ? " AND " : "") + key[k] + " = ?";
            const int qtyIn = int(key.size()), qtyOut = qtyIn + 1;
            for (size_t r = 0; r < lines.RowCount(); ++r) {
                db::Params params{Variant(RescaleQuantity(lines.Value(r, qtyIn).AsCurrency(), oldUnitQty, newUnitQty)),
                                  Variant(RescaleQuantity(lines.Value(r, qtyOut).AsCurrency(), oldUnitQty, newUnitQty)),
                                  factor};
                for (int k = 0; k < int(key.size()); ++k) params.push_back(lines.Value(r, k));
                db.Execute(update, params);
            }
        }
        unit.Commit();
        return true;
    } catch (const db::DbError& e) {
        return RefuseDbError(kUnitQtyTag, e);
    } catch (const std::exception& e) {
        return Refuse(kUnitQtyTag, FailureShown(kUnitQtyTag, e));
    }
}

}  // namespace tallyra
