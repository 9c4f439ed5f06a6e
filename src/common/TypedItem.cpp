#include "common/TypedItem.h"

#include "lib/IntDates.h"
#include "platform/db/Connection.h"
#include "platform/rtl/DateTime.h"

namespace tallyra {

namespace {

Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

bool Flag(const Variant& v) { return !v.IsNothing() && v.AsInt() != 0; }

// The days an item's recent sales are summed over: the 30 days up to today.
struct TSalesDays {
    int32_t from = 0, to = 0;
};

TSalesDays LastMonthSalesDays() {
    const int32_t today = DateToInt(Now());
    return {IncIntDateDays(today, -30), today};
}

// A customer's class discount, read alone or beside a typed code.
constexpr const char* kClassDiscountSql =
    "SELECT c.Disc FROM Customers k JOIN Cust_class c ON c.Class_id = k.Class_id WHERE k.Cust_id = ? AND "
    "k.Class_id > 0";

// The item the code names comes first (t): with barcodes, the one item of that barcode,
// else the code itself; the rest is joined to it, so a missing item gives one row of
// Nulls. An item's unit that is Null reads as unit 0, as the unit lookups take it. The
// facts read only when asked stand as Null otherwise; each value is bound in the order its
// mark appears.
struct TTypedItemQuery {
    std::string sql;
    db::Params params;
};

TTypedItemQuery TypedItemQuery(std::string_view code, const TTypedItemRead& read) {
    TTypedItemQuery q;
    q.sql =
        "SELECT t.Barcodes, t.Item_id, i.Item_id, i.Unit_id, u.Price, u.Qty, u.Cost, i.Use_date, i.Is_asm, "
        "i.Name_a, i.Name_e, l.Name_a, l.Name_e, l.Item_id, u.Item_id, "
        "(SELECT SUM(Qty_in - Qty_out) FROM Items_stock WHERE Store_id = ? AND Item_id = i.Item_id), ";
    q.params.push_back(Variant(int(read.storeId)));
    q.sql += read.soldPrice ? "(SELECT MAX(Price) FROM Trans_b WHERE Item_id = i.Item_id AND Unit_id = "
                              "COALESCE(i.Unit_id, 0) AND Trans_type = 7), "
                            : "NULL, ";
    if (read.lastMonthSales) {
        // The invoices and the till are summed apart, so an item sold only at the till counts.
        const TSalesDays days = LastMonthSalesDays();
        for (const char* lines : {"Trans_b", "Trans_pos_b"}) {
            q.sql += std::string("(SELECT SUM(Qty_out - Qty_in) FROM ") + lines +
                     " WHERE Store_id = ? AND Trans_type = 7 AND Item_id = i.Item_id AND Trans_date >= ? AND "
                     "Trans_date <= ? AND Deleted = 0), ";
            q.params.insert(q.params.end(), {Variant(int(read.storeId)), Variant(days.from), Variant(days.to)});
        }
    } else {
        q.sql += "NULL, NULL, ";
    }
    if (read.customer) {
        q.sql += std::string("(") + kClassDiscountSql + ") ";
        q.params.push_back(Variant(*read.customer));
    } else {
        q.sql += "NULL ";
    }
    q.sql += ", i.Has_VAT ";
    q.sql += read.barcodes ? "FROM (SELECT COUNT(*) AS Barcodes, CASE WHEN COUNT(*) = 1 THEN MIN(Item_ID) ELSE "
                             "CAST(? AS TEXT) END AS Item_id FROM Items_Barcode WHERE Lower(BarCode) = Lower(?)) t "
                           : "FROM (SELECT 0 AS Barcodes, CAST(? AS TEXT) AS Item_id) t ";
    q.params.push_back(Variant(code));
    if (read.barcodes) q.params.push_back(Variant(code));
    q.sql +=
        "LEFT JOIN Items i ON i.Item_id = t.Item_id "
        "LEFT JOIN Items_units u ON u.Item_id = i.Item_id AND u.Unit_id = COALESCE(i.Unit_id, 0) "
        "LEFT JOIN LUnit l ON l.Item_id = COALESCE(i.Unit_id, 0)";
    return q;
}

}  // namespace

int32_t TTypedItem::UnitNumber() const { return unitId.IsNothing() ? 0 : int32_t(unitId.AsInt()); }

bool TTypedItem::UsesDates() const { return Flag(useDate); }

Currency TTypedItem::SalesLinePrice() const { return soldPrice != Currency() ? soldPrice : unitPrice; }

TTypedItem ReadTypedItem(db::Connection& db, std::string_view code, const TTypedItemRead& read) {
    TTypedItem typed;
    typed.code = std::string(code);
    typed.storeId = read.storeId;
    const TTypedItemQuery query = TypedItemQuery(code, read);
    const db::RecordSet rs = db.Query(query.sql, query.params);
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
    typed.lastMonthSales = CurrencyOf(at(17)) + CurrencyOf(at(18));
    typed.classDiscount = CurrencyOf(at(19));
    typed.hasVat = Flag(at(20));
    return typed;
}

Currency ReadClassDiscount(db::Connection& db, int32_t custId) {
    return CurrencyOf(db.Scalar(kClassDiscountSql, {Variant(custId)}));
}

}  // namespace tallyra
