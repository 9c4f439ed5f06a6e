/*
 * Turns changes to a document's lines into stock and item ledger postings, and works out the
 * lines' money. The line postings read current values for what is to stand and old values for what
 * was posted before, so they have to run while the dataset still keeps both. MoveDocumentDate
 * instead works from the stored rows and shifts a whole document to a new day. On the money side
 * LineGross and DocumentLineTotals both go through LineMoney, so a line and its document's totals
 * follow the same rounding.
 */
#include "engine/DocumentLines.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/Messages.h"
#include "common/TypedItem.h"
#include "engine/Items.h"
#include "engine/LedgerMonths.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

bool Changed(const TField& f) { return !(f.Value() == f.OldValue()); }

Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

namespace {

// The line's quantity into or out of its store's stock row alone.
void PostStockRow(TTStock& stock, Tx60ADODataSet& line, bool out, Currency qty, bool stored) {
    if (qty == Currency()) return;
    auto f = [&](const char* name) -> TField& { return line.FieldByName(name); };
    // A reversal has to use the unit size the quantity was posted with, so stored takes Unit_qty
    // from the old values and is passed on for the other fields.
    const Currency unitQty = (stored ? f("Unit_qty").OldValue() : f("Unit_qty").Value()).AsCurrency();
    if (out)
        PostOutFromFields(stock, f("Store_id"), f("Item_id"), f("Batch_id"), f("Exp_date"), f("Unit_id"), unitQty, qty,
                          stored);
    else  // a cost of 0: a line never rewrites the unit's cost here
        PostAddFromFields(stock, f("Store_id"), f("Item_id"), f("Batch_id"), f("Exp_date"), f("Unit_id"), unitQty, qty,
                          Currency(), stored);
}

// The line's quantity into the item ledger month of its date alone.
void PostLineLedger(TTStock& stock, Tx60ADODataSet& line, bool out, Currency qty, bool stored) {
    if (qty == Currency()) return;
    auto f = [&](const char* name) -> TField& { return line.FieldByName(name); };
    PostItemLedgerFromFields(stock, f("Store_id"), f("Item_id"), f("Trans_date"), out ? Currency() : qty,
                             out ? qty : Currency(), stored);
}

}  // namespace

// qty is signed: a negative one takes back on the side it was posted to, so undoing an issue of 5
// is an issue of -5 and not a receipt.
void PostInOrOut(TTStock& stock, Tx60ADODataSet& line, bool out, Currency qty, bool stored) {
    PostStockRow(stock, line, out, qty, stored);
    PostLineLedger(stock, line, out, qty, stored);
}

void PostDocumentLine(TTStock& stock, Tx60ADODataSet& line, const std::string& qtyColumn, bool out) {
    TField& column = line.FieldByName(qtyColumn);
    const Currency q = column.AsCurrency();
    const Currency stored = column.OldValue().IsNothing() ? Currency() : column.OldValue().AsCurrency();
    const Currency q0 = stored > Currency() ? stored : Currency();
    auto changed = [&](const char* name) { return Changed(line.FieldByName(name)); };
    const bool moved = changed("Item_id") || changed("Batch_id") || changed("Exp_date") || changed("Store_id") ||
                       changed("Trans_date");
    // Same place and day: going from 5 to 8 posts 3, and from 8 to 5 posts -3, so an unchanged
    // quantity posts nothing. A line with no earlier quantity takes this way too, since there is
    // nothing to bring back.
    if (q0 == Currency() || !moved) {
        PostInOrOut(stock, line, out, q - q0, false);
        return;
    }
    // The stock rows: an issue takes the new quantity first, so that a short store refuses
    // before anything moves. The ledger months: what gives back goes first, so that a later
    // month is held to the line as it ends, never to both postings at once.
    if (out) {
        PostStockRow(stock, line, true, q, false);
        PostStockRow(stock, line, true, -q0, true);
        // Say 5 came in during March, this line issued them there, and it now moves to April.
        // Giving March its 5 back first lets April issue them; the other way round April would
        // stand at -5 in between.
        PostLineLedger(stock, line, true, -q0, true);
        PostLineLedger(stock, line, true, q, false);
    } else {
        PostStockRow(stock, line, false, -q0, true);
        PostStockRow(stock, line, false, q, false);
        // For a receipt the new posting is the one that gives. If 5 received and issued in April
        // are now received in March, posting March first opens April at 5; taking April's away
        // first would leave it at -5.
        PostLineLedger(stock, line, false, q, false);
        PostLineLedger(stock, line, false, -q0, true);
    }
}

void ReverseDocumentLine(TTStock& stock, Tx60ADODataSet& line, const std::string& qtyColumn, bool out) {
    // Takes the stored quantity with the stored fields, so an edit still open on the line does not
    // change what is given back.
    PostInOrOut(stock, line, out, -line.FieldByName(qtyColumn).OldValue().AsCurrency(), true);
}

std::string LineBalanceText(TTStock& stock, Tx60ADODataSet& line, int16_t storeId, const TTypedItem* typed) {
    const bool editing = line.State() == TDataSetState::dsEdit || line.State() == TDataSetState::dsInsert;
    // While a first line is being inserted the dataset can still count as empty although its
    // fields can be read, so emptiness alone does not end the method.
    if (!line.Active() || (line.IsEmpty() && !editing)) return {};
    const std::string item = TrimCopy(line.FieldByName("Item_id").AsString());
    if (item.empty()) return {};
    const int32_t batch = line.FieldByName("Batch_id").AsInteger(), expiry = line.FieldByName("Exp_date").AsInteger();
    // The typed item may belong to what the line held before, so it serves only while its item and
    // store match; otherwise the balance is asked for by store and item.
    if (typed && typed->itemId == item && typed->storeId == storeId)
        return stock.GetCurrentQuantity(*typed, batch, expiry).ToString();
    return stock.GetCurrentQuantity(storeId, item, batch, expiry).ToString();
}

void MoveDocumentDate(TTStock& stock, db::Connection& db, int16_t storeId, int32_t transType, int32_t transId,
                      int32_t newDate) {
    // Each line's postings leave its own month for the new date's month.
    const db::RecordSet months = db.Query(
        "Select Item_id, Trans_date, Sum(Qty_in), Sum(Qty_out) From Trans_b Where Store_id = ? And Trans_type = ? "
        "And Trans_id = ? And Deleted = 0 Group By Item_id, Trans_date",
        {int(storeId), transType, transId});
    const std::string store = std::to_string(storeId);
    auto ledger = [&](const std::string& item, int32_t date, Currency in, Currency out) {
        try {
            stock.DoUpdateItemLedgerOn(store, item, date, in, out);
        } catch (const TStockError&) {
            ShowTranslatedError(stock.ErrorMessage());
        }
    };
    // A receipt moved later, or an issue earlier, may leave a day between short: every row
    // the lines move is held from the earlier of the two days.
    const db::RecordSet rows = db.Query(
        "Select Distinct Item_id, Batch_id, Exp_date, Trans_date From Trans_b Where Store_id = ? And Trans_type = ? "
        "And Trans_id = ? And Deleted = 0 And Trans_date <> ?",
        {int(storeId), transType, transId, newDate});
    for (size_t r = 0; r < rows.RowCount(); ++r)
        stock.HoldStockFrom(storeId, rows.Value(r, 0).AsString(), rows.Value(r, 1).AsInt(), rows.Value(r, 2).AsInt(),
                            std::min(rows.Value(r, 3).AsInt(), newDate));
    for (size_t r = 0; r < months.RowCount(); ++r) {
        const int32_t date = months.Value(r, 1).AsInt();
        if (ledger::MonthOfDate(date).Period() == ledger::MonthOfDate(newDate).Period()) continue;
        const std::string item = months.Value(r, 0).AsString();
        const Currency in = months.Value(r, 2).AsCurrency(), out = months.Value(r, 3).AsCurrency();
        // The month that gains first: the one that loses is held to the lines' new place.
        if (in >= out) {
            // With 8 in and 3 out moving from March to April, April gets 8 and 3 and March gets -8
            // and -3; the two sides are moved apart, not as a net 5.
            ledger(item, newDate, in, out);
            ledger(item, date, -in, -out);
        } else {
            ledger(item, date, -in, -out);
            ledger(item, newDate, in, out);
        }
    }
    // Comes last because both queries go by the dates the lines had before.
    db.Execute("Update Trans_b Set Trans_date = ? Where Store_id = ? And Trans_type = ? And Trans_id = ?",
               {newDate, int(storeId), transType, transId});
}

Currency LineUnitTax(double taxAmount) { return Currency::FromDouble(taxAmount); }

bool DiscountIsPercent(Currency amount, Currency discAmount, Currency discPercent) {
    if (discPercent <= Currency() || amount <= Currency()) return false;
    // The percent leads only when the unit's discount is its rounding and cannot give it back.
    // 3.333 percent of 9.99 rounds to 0.3330, which gives back 3.3333, so the percent leads. 5
    // percent of 10 is 0.50 and gives back 5, so the amount serves as well.
    return MulDiv(amount, discPercent, Currency(100)) == discAmount && MulDiv(discAmount, Currency(100), amount) != discPercent;
}

namespace {

// Qty x a unit's float tax, rounded once: the tax is taken to eight places first (a percent
// of a 4-place price has at most six, so nothing it holds is lost), and the product is exact.
Currency LineTaxOf(Currency qty, double unitTax) {
    constexpr double kEighthPlaces = 1e8;
    // Three units taxed at 0.333333 come to 0.999999, rounded to 1.0000; rounding the unit's tax
    // to 0.3333 first would give 0.9999.
    const double scaled = std::nearbyint(unitTax * kEighthPlaces);
    // Casting a double beyond the 64-bit range, or one that is not a number, is undefined in C++,
    // so such a tax goes through FromDouble instead.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return qty * Currency::FromDouble(unitTax);
    return MulDiv(qty, Currency::FromRaw(int64_t(scaled)), Currency::FromRaw(int64_t(kEighthPlaces)));
}

}  // namespace

TLineMoney LineMoney(const TLineInput& line) {
    TLineMoney money;
    money.goods = line.qty * line.amount;
    // For 100 units at 9.99 with 3.333 percent the discount is 999 x 3.333 / 100 = 33.2967. Going
    // by the rounded 0.3330 a unit would make it 33.30, the rounding error multiplied by the
    // quantity.
    if (DiscountIsPercent(line.amount, line.discAmount, line.discPercent))
        money.discount = MulDiv(money.goods, line.discPercent, Currency(100));
    else
        // Qty x (amount - discount) in one product, as the line's net always was.
        money.discount = money.goods - (line.amount - line.discAmount) * line.qty;
    money.tax = line.unitTax == 0 ? Currency() : LineTaxOf(line.qty, line.unitTax);
    return money;
}

Currency LineGross(Currency qty, Currency amount, double taxAmount, Currency disc, Currency discPercent) {
    return LineMoney({.qty = qty, .amount = amount, .discAmount = disc, .discPercent = discPercent, .unitTax = taxAmount})
        .Gross();
}

THeaderDiscount HeaderDiscountOf(Currency itemsBefore, Currency items, const THeaderDiscount& before) {
    if (items <= Currency()) return {};
    // An amount that the percent does not reproduce counts as typed. On 300, a discount of 10 has
    // the percent 3.3333, which gives 9.9999, so the amount leads: with the items at 600 it grows
    // to 20 and the percent is worked out from it again. Where the two agree, or there were no
    // items before, the percent is kept and the amount follows.
    const bool amountTyped =
        itemsBefore > Currency() && MulDiv(itemsBefore, before.percent, Currency(100)) != before.amount;
    if (!amountTyped) return {MulDiv(items, before.percent, Currency(100)), before.percent};
    const Currency amount = MulDiv(before.amount, items, itemsBefore);
    return {amount, MulDiv(amount, Currency(100), items)};
}

// A NaN fails each of these comparisons, so it is refused as well.
bool TaxInRange(double amount, double percent) { return amount >= 0 && percent >= 0 && percent <= 100; }

TBiText TaxOutOfRangeText() {
    return {"الضريبة غير صحيحة: النسبة من 0 إلى 100 والقيمة لا تقل عن 0.",
            "Invalid tax: the percent runs from 0 to 100 and the amount is not below 0."};
}

TLineTotals DocumentLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId,
                               TLineAmount amount) {
    return DocumentLineTotals(db, storeId, transType, transId, TLineTotalsOf{.amount = amount});
}

TLineTotals DocumentLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId,
                               const TLineTotalsOf& of) {
    db::Params key{int(storeId), int(transType), transId};
    std::string sql = std::string("Select Qty, ") + (of.amount == TLineAmount::Cost ? "Cost" : "Price") +
                      ", Disc_a, Disc_b, TaxAmount From " + std::string(of.table) +
                      " Where Store_id = ? And Trans_type = ? And Trans_id = ?";
    // A negative cashierId means all cashiers; 0 is a cashier of its own.
    if (of.cashierId >= 0) {
        sql += " And Cashier_id = ?";
        key.push_back(int(of.cashierId));
    }
    return DocumentLineTotals(db.Query(sql + " Order By Row_id", key), of);
}

TLineTotals DocumentLineTotals(const db::RecordSet& lines, const TLineTotalsOf& of) {
    const int qtyAt = lines.FieldIndex("Qty"), eachAt = lines.FieldIndex(of.amount == TLineAmount::Cost ? "Cost" : "Price"),
              discAt = lines.FieldIndex("Disc_a"), percentAt = lines.FieldIndex("Disc_b"),
              taxAt = lines.FieldIndex("TaxAmount");
    // The lambda hands out references, so the null it gives for a column the query did not select
    // has to outlive the call, hence static.
    auto value = [&](size_t r, int at) -> const Variant& {
        static const Variant none = Variant();
        return at < 0 ? none : lines.Value(r, at);
    };
    Currency items, tax;
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const TLineMoney line = LineMoney({.qty = CurrencyOf(value(r, qtyAt)),
                                           .amount = CurrencyOf(value(r, eachAt)),
                                           .discAmount = CurrencyOf(value(r, discAt)),
                                           .discPercent = CurrencyOf(value(r, percentAt)),
                                           .unitTax = value(r, taxAt).IsNothing() ? 0.0 : value(r, taxAt).AsFloat()});
        items += of.taxInItemsCost ? line.Gross() : line.Net();
        tax += line.tax;
    }
    TLineTotals totals;
    totals.itemsCost = items;
    // The tax is added up as Currency and becomes a double only here, so no binary rounding
    // gathers from line to line.
    totals.taxAmount = tax.ToDouble();
    return totals;
}

}  // namespace tallyra
