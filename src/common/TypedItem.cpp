#include "common/TypedItem.h"

#include "platform/db/Connection.h"

namespace tallyra {

namespace {

Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

bool Flag(const Variant& v) { return !v.IsNothing() && v.AsInt() != 0; }

// The item the code names comes first (t): with barcodes, the one item of that barcode,
// else the code itself; the rest is joined to it, so a missing item gives one row of
// Nulls. An item's unit that is Null reads as unit 0, as the unit lookups take it.
std::string TypedItemSql(const TTypedItemRead& read) {
    std::string sql =
        "SELECT t.Barcodes, t.Item_id, i.Item_id, i.Unit_id, u.Price, u.Qty, u.Cost, i.Use_date, i.Is_asm, "
        "i.Name_a, i.Name_e, l.Name_a, l.Name_e, l.Item_id, u.Item_id, "
        "(SELECT SUM(Qty_in - Qty_out) FROM Items_stock WHERE Store_id = ? AND Item_id = i.Item_id), ";
    sql += read.soldPrice ? "(SELECT MAX(Price) FROM Trans_b WHERE Item_id = i.Item_id AND Unit_id = "
                            "COALESCE(i.Unit_id, 0) AND Trans_type = 7) "
                          : "NULL ";
    sql += read.barcodes ? "FROM (SELECT COUNT(*) AS Barcodes, CASE WHEN COUNT(*) = 1 THEN MIN(Item_ID) ELSE "
                           "CAST(? AS TEXT) END AS Item_id FROM Items_Barcode WHERE Lower(BarCode) = Lower(?)) t "
                         : "FROM (SELECT 0 AS Barcodes, CAST(? AS TEXT) AS Item_id) t ";
    sql +=
        "LEFT JOIN Items i ON i.Item_id = t.Item_id "
        "LEFT JOIN Items_units u ON u.Item_id = i.Item_id AND u.Unit_id = COALESCE(i.Unit_id, 0) "
        "LEFT JOIN LUnit l ON l.Item_id = COALESCE(i.Unit_id, 0)";
    return sql;
}

}  // namespace

int32_t TTypedItem::UnitNumber() const { return unitId.IsNothing() ? 0 : int32_t(unitId.AsInt()); }

bool TTypedItem::UsesDates() const { return Flag(useDate); }

Currency TTypedItem::SalesLinePrice() const { return soldPrice != Currency() ? soldPrice : unitPrice; }

TTypedItem ReadTypedItem(db::Connection& db, std::string_view code, const TTypedItemRead& read) {
    TTypedItem typed;
    typed.code = std::string(code);
    typed.storeId = read.storeId;
    db::Params params{Variant(int(read.storeId)), Variant(code)};
    if (read.barcodes) params.push_back(Variant(code));
    const db::RecordSet rs = db.Query(TypedItemSql(read), params);
    auto at = [&](int column) -> const Variant& { return rs.Value(0, column); };
    typed.barcodeItems = at(0).IsNothing() ? 0 : at(0).AsInt();
    typed.itemId = at(1).IsNothing() ? typed.code : at(1).AsString();
    typed.exists = !at(2).IsNothing();
    // The names of unit 0 when no item has the code, as the line shows them then.
    typed.unitNameA = at(11);
    typed.unitNameE = at(12);
    if (!typed.exists) return typed;
    typed.unitId = at(3);
    typed.unitPrice = CurrencyOf(at(4));
    typed.unitQty = CurrencyOf(at(5));
    typed.unitCost = CurrencyOf(at(6));
    typed.useDate = at(7);
    typed.isKit = Flag(at(8));
    typed.nameA = at(9);
    typed.nameE = at(10);
    typed.unitKnown = !at(13).IsNothing();
    typed.itemHasUnit = !at(14).IsNothing();
    typed.storeBalance = at(15);
    typed.soldPrice = CurrencyOf(at(16));
    return typed;
}

}  // namespace tallyra
