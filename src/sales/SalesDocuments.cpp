#include "sales/SalesDocuments.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "lib/Tx11AdoConnection.h"
#include "platform/db/Connection.h"

namespace tallyra {

namespace {

Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

// Raw units of 1/10^8 (a product of two four-decimal amounts) rounded to 1/10^4, halves
// away from zero; past the money range the Currency throws.
Currency RoundProducts(__int128 raw) {
    const __int128 half = 5000, unit = 10000;
    const __int128 rounded = raw >= 0 ? (raw + half) / unit : -((-raw + half) / unit);
    if (rounded > INT64_MAX || rounded < INT64_MIN) throw std::overflow_error("Money out of range");
    return Currency::FromRaw(int64_t(rounded));
}

}  // namespace

int32_t NextSalesInvoiceNumber(Tx11AdoConnection& conn) {
    const Variant next = conn.GetNextID("Trans_a", "Trans_ID", "Trans_type = 7", {});
    int64_t number = next.IsNothing() ? 1 : std::max<int64_t>(int64_t(next.AsFloat()), 1);
    // The postponed invoices (type 11) share the sequence: their numbers are skipped, in
    // one read of the ones at or above the candidate.
    const db::RecordSet held = conn.Db().Query(
        "Select Trans_ID From Trans_a Where Trans_type = 11 And Trans_ID >= ? Order By Trans_ID", {number});
    for (size_t r = 0; r < held.RowCount(); ++r) {
        const int64_t taken = held.Value(r, 0).AsInt64();
        if (taken > number) break;
        if (taken == number) ++number;
    }
    if (number > INT32_MAX) throw std::overflow_error("No sales invoice number is left");
    return int32_t(number);
}

Currency SalesLinePrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId) {
    const std::string item(itemId);
    const Currency sold = CurrencyOf(
        conn.DMax("Trans_b", "Price", "Item_id = ? And Unit_id = ? And Trans_type = 7", {item, int(unitId)}));
    if (sold != Currency()) return sold;
    return CurrencyOf(conn.DLookup("Items_units", "Price", "Item_id = ? And Unit_id = ?", {item, int(unitId)}));
}

Currency CustomerClassDiscount(Tx11AdoConnection& conn, int32_t custId) {
    const Variant cls = conn.DLookup("Customers", "Class_id", "Cust_id = ?", {custId});
    if (cls.IsNothing() || cls.AsInt() <= 0) return Currency();
    return CurrencyOf(conn.DLookup("Cust_class", "Disc", "Class_id = ?", {cls.AsInt()}));
}

TLineTax LineTax(Tx11AdoConnection& conn, std::string_view itemId, Currency price, double percent) {
    const Variant vat = conn.DLookup("Items", "Has_VAT", "Item_id = ?", {std::string(itemId)});
    if (vat.IsNothing() || !vat.AsBool()) return {};
    return {price.ToDouble() * percent / 100.0, percent};
}

bool LockSalesDocument(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId) {
    return db.Execute("Update Trans_a Set Deleted = Deleted Where Store_id = ? And Trans_type = ? And Trans_ID = ?",
                      {int(storeId), int(transType), transId}) > 0;
}

TSalesTotals SalesLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId) {
    const db::RecordSet lines = db.Query(
        "Select Qty, Price, Disc_a, TaxAmount From Trans_b Where Store_id = ? And Trans_type = ? And Trans_id = ? "
        "Order By Row_id",
        {int(storeId), int(transType), transId});
    __int128 exact = 0;   // Qty x (Price - Disc_a), in 1/10^8
    long double tax = 0;  // Qty x TaxAmount
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const Currency qty = CurrencyOf(lines.Value(r, 0)), price = CurrencyOf(lines.Value(r, 1)),
                       disc = CurrencyOf(lines.Value(r, 2));
        const Variant& lineTax = lines.Value(r, 3);
        exact += __int128(qty.Raw()) * (__int128(price.Raw()) - disc.Raw());
        if (!lineTax.IsNothing()) tax += (long double)qty.ToDouble() * lineTax.AsFloat();
    }
    const __int128 taxRaw = __int128(std::llroundl(tax * 1e8L));
    TSalesTotals totals;
    totals.itemsCost = RoundProducts(exact + taxRaw);
    totals.taxAmount = double(std::llroundl(tax * 1e4L)) / 1e4;
    return totals;
}

}  // namespace tallyra
