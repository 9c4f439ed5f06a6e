/*
 * Works out what may come back from an invoice and what it is worth, for sales and purchases
 * alike; the side passed in names the document types and the amount column. A return header points
 * at its invoice through Serial_id and its lines at the invoice's row through Return_id, and the
 * queries here follow those two links. A line is read with its charged unit value, checked against
 * what other returns took, then the return's items and net cost are summed so that remainders and
 * rounding settle over all returns of the invoice.
 */
#include "engine/InvoiceReturns.h"

#include <algorithm>
#include <string>

#include "engine/Items.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// A null column counts as zero.
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }
double FloatOf(const Variant& v) { return v.IsNothing() ? 0.0 : v.AsFloat(); }

std::string AmountColumn(const TReturnSide& side) { return side.amount == TLineAmount::Cost ? "Cost" : "Price"; }

// The base units an invoice line moved and the base units its returns took back: a sale
// takes out (Qty_out) and gets back (Qty_in), a purchase the other way round.
const char* MovedColumn(const TReturnSide& side) { return side.amount == TLineAmount::Cost ? "Qty_in" : "Qty_out"; }
const char* ReturnedColumn(const TReturnSide& side) { return side.amount == TLineAmount::Cost ? "Qty_out" : "Qty_in"; }

// With items of 100, a net cost of 95 and an extra cost of 5, charge is 90: the lines' 100 less a
// header discount of 10.
struct TGoods {
    Currency items, charge;  // the invoice's Items_cost, and its net cost less its extra cost
};

// Reads three neighbouring columns in the order Items_cost, Net_cost, Extra_cost. Both callers'
// selects keep that order and pass the first one's index, 12 or 4, so a column inserted before
// them moves that index.
TGoods GoodsOf(const db::RecordSet& rs, size_t row, size_t column) {
    return {CurrencyOf(rs.Value(row, column)),
            CurrencyOf(rs.Value(row, column + 1)) - CurrencyOf(rs.Value(row, column + 2))};
}

// The return (of that alias) has a line or a charge.
std::string TakesSomethingBack(const std::string& r) {
    // A return header with no lines and a zero net cost therefore does not hold its invoice. The
    // alias is pasted into the SQL, so it has to be the caller's own fixed name, and not l, which
    // the inner select uses.
    return "(" + r + ".Net_cost <> 0 Or Exists (Select 1 From Trans_b l Where l.Store_id = " + r +
           ".Store_id And l.Trans_type = " + r + ".Trans_type And l.Trans_id = " + r + ".Trans_ID))";
}

}  // namespace

// The same day is allowed, and an invoice that is absent or deleted gives false.
bool ReturnPrecedesInvoice(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t invoice,
                           int32_t returnDate) {
    const Variant day = db.Scalar(
        "Select Trans_date From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ? And Deleted = 0",
        {int(storeId), int(side.invoiceType), invoice});
    return !day.IsNothing() && returnDate < day.AsInt();
}

bool ReturnDatedBefore(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t invoice, int32_t date) {
    return !db.Query(
                  "Select 1 From Trans_a r Where r.Store_id = ? And r.Trans_type = ? And r.Serial_id = ? And "
                  "r.Deleted = 0 And r.Trans_date < ? And " +
                      TakesSomethingBack("r") + " Limit 1",
                  {int(storeId), int(side.returnType), invoice, date})
                .Empty();
}

bool InvoiceHasReturn(db::Connection& db, const TReturnSide& side, int32_t invoice) {
    return !db.Query("Select 1 From Trans_a r Where r.Trans_type = ? And r.Serial_id = ? And r.Deleted = 0 And " +
                         TakesSomethingBack("r") + " Limit 1",
                     {int(side.returnType), invoice})
                .Empty();
}

TBiText ReturnBeforeInvoiceText() {
    return {"لا يمكن أن يكون تاريخ المرتجع قبل تاريخ الفاتورة التي يرجعها.",
            "A return cannot be dated before the invoice it returns."};
}

TBiText InvoiceAfterReturnText() {
    return {"يوجد مرتجع لهذه الفاتورة مؤرخ قبل هذا التاريخ: تبقى الفاتورة بتاريخها.",
            "A return is dated before this date: the invoice keeps its date."};
}

// The line's gross for one paid unit, scaled by charge / items so that each line bears its share
// of the header's discount. A line of 30 for 3 units, on an invoice with items of 100 and a charge
// of 90, gives 30 x 90 / (100 x 3) = 9 a unit. Without a paid quantity the value is zero.
Currency ChargedUnitValue(Currency lineGross, Currency paidQty, Currency itemsCost, Currency goodsCharge) {
    if (paidQty <= Currency()) return Currency();
    // An invoice without a positive items cost has nothing to share by, so the line's own gross is
    // divided by its quantity.
    const bool shared = itemsCost > Currency();
    // Goods charged at nothing are given back at nothing.
    if (shared && goodsCharge <= Currency()) return Currency();
    // gross x charge / (items x qty), exact in 128 bits and cut toward zero.
    const __int128 numerator =
        __int128(lineGross.Raw()) * (shared ? goodsCharge.Raw() : Currency::Scale) * Currency::Scale;
    // Each raw figure carries one Scale, so three above and two below leave a raw amount.
    // Unshared, Scale takes the place of both charge and items and cancels out. The checks above
    // keep this divisor above zero.
    const __int128 denominator = __int128(shared ? itemsCost.Raw() : Currency::Scale) * paidQty.Raw();
    return Currency::FromRaw(int64_t(numerator / denominator));
}

// Gives nothing for a row number below 1 or a line that is missing or deleted.
std::optional<TInvoiceLine> InvoiceLineToReturn(db::Connection& db, const TReturnSide& side, int16_t storeId,
                                                int32_t invoice, int32_t row) {
    if (row <= 0) return std::nullopt;
    const db::RecordSet rs = db.Query(
        std::string("Select b.Item_id, b.Batch_id, b.Exp_date, b.Unit_id, b.Unit_qty, b.Qty, b.Bonus_Qty, b.") +
            MovedColumn(side) + ", b." + ReturnedColumn(side) + ", b." + AmountColumn(side) +
            ", b.TaxAmount, b.Disc_a, a.Items_cost, a.Net_cost, a.Extra_cost, b.Disc_b From Trans_b b Join Trans_a a "
            "On a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id Where b.Store_id = "
            "? And b.Trans_type = ? And b.Trans_id = ? And b.Row_id = ? And b.Deleted = 0",
        {int(storeId), int(side.invoiceType), invoice, row});
    if (rs.Empty()) return std::nullopt;
    TInvoiceLine line;
    line.item = TrimCopy(rs.Value(0, 0).AsString());
    line.batch = rs.Value(0, 1).IsNothing() ? 0 : rs.Value(0, 1).AsInt();
    line.expiry = rs.Value(0, 2).IsNothing() ? 0 : rs.Value(0, 2).AsInt();
    line.unit = int16_t(rs.Value(0, 3).IsNothing() ? 0 : rs.Value(0, 3).AsInt());
    line.unitQty = CurrencyOf(rs.Value(0, 4));
    line.qty = CurrencyOf(rs.Value(0, 5));
    line.bonus = CurrencyOf(rs.Value(0, 6));
    line.moved = CurrencyOf(rs.Value(0, 7));
    line.returned = CurrencyOf(rs.Value(0, 8));
    const TGoods goods = GoodsOf(rs, 0, 12);
    // Priced with the discount percent too, as ReturnItemsCost does: the two must agree, or the
    // remainder worked out there is wrong.
    line.unitValue = ChargedUnitValue(
        LineGross(line.qty, CurrencyOf(rs.Value(0, 9)), FloatOf(rs.Value(0, 10)), CurrencyOf(rs.Value(0, 11)),
                  CurrencyOf(rs.Value(0, 15))),
        line.qty, goods.items, goods.charge);
    return line;
}

// Leaves out just the one return row being edited, so its old quantity is not counted against its
// new one; other rows of the same return still count.
TReturnedUnits UnitsReturnedElsewhere(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t invoice,
                                      int32_t invoiceRow, int32_t returnNumber, int32_t returnRow) {
    const db::RecordSet rs = db.Query(
        "Select Coalesce(Sum(b.Qty), 0), Coalesce(Sum(b.Bonus_Qty), 0) From Trans_b b Join Trans_a a On a.Store_id "
        "= b.Store_id And a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id Where b.Trans_type = ? And "
        "b.Deleted = 0 And a.Deleted = 0 And a.Store_id = ? And a.Serial_id = ? And b.Return_id = ? And Not "
        "(b.Trans_id = ? And b.Row_id = ?)",
        {int(side.returnType), int(storeId), invoice, invoiceRow, returnNumber, returnRow});
    // The coalesced sums yield one row even when nothing was returned.
    return {CurrencyOf(rs.Value(0, 0)), CurrencyOf(rs.Value(0, 1))};
}

// Bonus is tested first, so a line over on both reports Bonus. Reaching the limit exactly is
// allowed: of 10 paid units with 6 back elsewhere, 4 pass and 5 give Paid.
TReturnExcess ReturnExcess(const TInvoiceLine& line, const TReturnedUnits& elsewhere, Currency paid, Currency bonus) {
    if (bonus + elsewhere.bonus > line.bonus) return TReturnExcess::Bonus;
    if (paid + elsewhere.paid > line.qty) return TReturnExcess::Paid;
    return TReturnExcess::None;
}

// Applies only where both sold figures are whole: 1.5 back from 3 is refused, 1.5 back from 2.5 is
// not.
bool PartOfAWholeUnit(Currency soldQty, Currency soldBonus, Currency paid, Currency bonus) {
    const auto whole = [](Currency qty) { return qty.Raw() % Currency::Scale == 0; };
    return whole(soldQty) && whole(soldBonus) && !(whole(paid) && whole(bonus));
}

TBiText WholeUnitsReturnText() {
    return {"هذا السطر بيع بوحدات كاملة، فيرجع بوحدات كاملة.",
            "This line was sold in whole units and comes back in whole units."};
}

// The sum of the return's own lines, plus the remainder lost to cut unit values once the invoice's
// whole paid quantity is back.
Currency ReturnItemsCost(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t returnNumber,
                         int32_t invoice) {
    Currency items = DocumentLineTotals(db, storeId, side.returnType, returnNumber, side.amount).itemsCost;
    const db::RecordSet lines = db.Query(
        "Select b.Qty, b." + AmountColumn(side) +
            ", b.TaxAmount, b.Disc_a, a.Items_cost, a.Net_cost, a.Extra_cost, b.Disc_b From Trans_b b Join Trans_a a "
            "On a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id Where b.Store_id = "
            "? And b.Trans_type = ? And b.Trans_id = ? And b.Deleted = 0 Order By b.Row_id",
        {int(storeId), int(side.invoiceType), invoice});
    if (lines.Empty()) return items;
    // Counts every live return of the invoice, this one included, so its lines must be stored
    // before the call.
    const Currency back = CurrencyOf(db.Scalar(
        "Select Coalesce(Sum(b.Qty), 0) From Trans_b b Join Trans_a r On r.Store_id = b.Store_id And r.Trans_type = "
        "b.Trans_type And r.Trans_ID = b.Trans_id Where b.Trans_type = ? And b.Deleted = 0 And r.Deleted = 0 And "
        "r.Store_id = ? And r.Serial_id = ?",
        {int(side.returnType), int(storeId), invoice}));
    // The join repeats the invoice header on each row, so the first row is enough.
    const TGoods goods = GoodsOf(lines, 0, 4);
    Currency bought, valued;
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const Currency qty = CurrencyOf(lines.Value(r, 0));
        bought += qty;
        const Currency gross =
            LineGross(qty, CurrencyOf(lines.Value(r, 1)), FloatOf(lines.Value(r, 2)), CurrencyOf(lines.Value(r, 3)),
                      CurrencyOf(lines.Value(r, 7)));
        valued += qty * ChargedUnitValue(gross, qty, goods.items, goods.charge);
    }
    // Three units charged at 10 are worth 3.3333 each, 9.9999 together; the return that completes
    // them gets the missing 0.0001. Bonus units play no part in the test.
    if (bought > Currency() && back >= bought && goods.charge > valued) items += goods.charge - valued;
    return items;
}

// Rounds the running total of all the invoice's returns and subtracts what the others credited, so
// rounding differences do not pile up. To the nearest whole unit, two returns of 3.40 give 3, then
// 7 - 3 = 4.
Currency ReturnNetCost(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t returnNumber,
                       int32_t invoice, Currency value, const TAppSetupDataRec& settings) {
    // A return without an invoice has no others to settle with and is rounded alone.
    if (invoice <= 0) return RoundAmount(settings, value);
    const db::RecordSet before = db.Query(
        "Select Coalesce(Sum(Items_cost), 0) + Coalesce(Sum(Extra_cost), 0), Coalesce(Sum(Net_cost), 0) From Trans_a "
        "Where Trans_type = ? And Store_id = ? And Serial_id = ? And Deleted = 0 And Trans_ID <> ?",
        {int(side.returnType), int(storeId), invoice, returnNumber});
    const Currency valued = CurrencyOf(before.Value(0, 0)), credited = CurrencyOf(before.Value(0, 1));
    // The rounding never lifts the returns past what their invoice charged: an invoice left
    // unrounded (the cash customer's) is given back in full at what it took, not a unit more.
    const Variant charged =
        db.Scalar("Select Net_cost From Trans_a Where Trans_type = ? And Store_id = ? And Trans_ID = ?",
                  {int(side.invoiceType), int(storeId), invoice});
    Currency total = RoundAmount(settings, valued + value);
    // The cap holds only while the unrounded total is within the invoice's net cost. With 6.80
    // charged in the example above, 7 becomes 6.80 and the second return gives 3.80.
    if (!charged.IsNothing() && valued + value <= CurrencyOf(charged)) total = std::min(total, CurrencyOf(charged));
    return total - credited;
}

}  // namespace tallyra
