// The business rules of the purchasing documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"
#include <cmath>
#include <map>
#include <tuple>

namespace tallyra {

namespace {

// What each live bought or postponed invoice's lines add up to, figured here apart from the
// screens, each figure on the whole line and rounded once, halves to even: the goods are the
// quantity times the cost; the discount the percent of the goods where the unit's amount is
// only the percent's rounding (it does not give the percent back), else the quantity times
// (cost less the unit's discount) short of the goods; the tax the quantity times the unit's
// tax taken to eight places.
struct TOwnLineSums {
    Currency items, tax;
};
// a x b / c, exactly, rounded once to the nearest 1/10,000, halves to even.
int64_t OwnDivRound(__int128 numerator, __int128 denominator) {
    __int128 q = numerator / denominator, rest = numerator % denominator;
    if (rest < 0) rest = -rest;
    const bool negative = (numerator < 0) != (denominator < 0);
    const __int128 twice = rest * 2, whole = denominator < 0 ? -denominator : denominator;
    if (twice > whole || (twice == whole && q % 2 != 0)) q += negative ? -1 : 1;
    return int64_t(q);
}
TOwnLineSums OwnLine(Currency qty, Currency cost, Currency disc, Currency percent, double unitTax) {
    const int64_t goods = OwnDivRound(__int128(qty.Raw()) * cost.Raw(), Currency::Scale);
    const bool byPercent = percent.Raw() > 0 && cost.Raw() > 0 &&
                           OwnDivRound(__int128(cost.Raw()) * percent.Raw(), 100 * Currency::Scale) == disc.Raw() &&
                           OwnDivRound(__int128(disc.Raw()) * 100 * Currency::Scale, cost.Raw()) != percent.Raw();
    const int64_t net = byPercent ? goods - OwnDivRound(__int128(goods) * percent.Raw(), 100 * Currency::Scale)
                                  : OwnDivRound(__int128(qty.Raw()) * (cost.Raw() - disc.Raw()), Currency::Scale);
    const int64_t taxEighths = int64_t(std::llround(unitTax * 1e8));
    const int64_t tax = OwnDivRound(__int128(qty.Raw()) * taxEighths, 100000000);
    return {Currency::FromRaw(net + tax), Currency::FromRaw(tax)};
}
std::map<std::tuple<int, int, int>, TOwnLineSums> InvoiceLineSums(db::Connection& conn) {
    std::map<std::tuple<int, int, int>, TOwnLineSums> sums;
    const db::RecordSet lines = conn.Query(
        "Select b.Store_id, b.Trans_type, b.Trans_id, b.Qty, b.Cost, b.Disc_a, b.TaxAmount, b.Disc_b From Trans_b b "
        "Join Trans_a a On a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id Where "
        "a.Trans_type In (5, 10) And a.Deleted = 0");
    const auto money = [&](size_t r, int c) { return lines.Value(r, c).IsNothing() ? Currency() : lines.Value(r, c).AsCurrency(); };
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const TOwnLineSums line = OwnLine(money(r, 3), money(r, 4), money(r, 5), money(r, 7),
                                          lines.Value(r, 6).IsNothing() ? 0.0 : lines.Value(r, 6).AsFloat());
        TOwnLineSums& sum = sums[{lines.Value(r, 0).AsInt(), lines.Value(r, 1).AsInt(), lines.Value(r, 2).AsInt()}];
        sum.items += line.items;
        sum.tax += line.tax;
    }
    return sums;
}

// Each live bought or postponed invoice's Items_cost and TaxAmount are the sums of its lines.
void HeadersEqualTheirLines(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    const char* rule = "purchase-invoice-header-equals-lines";
    if (!rules::HasTables(conn, {"Trans_a", "Trans_b"})) return;
    const db::RecordSet headers = conn.Query(
        "Select Store_id, Trans_type, Trans_ID, Items_cost, TaxAmount From Trans_a Where Trans_type In (5, 10) And "
        "Deleted = 0 Order By Store_id, Trans_type, Trans_ID");
    const auto sums = InvoiceLineSums(conn);
    for (size_t r = 0; r < headers.RowCount(); ++r) {
        const auto at = sums.find({headers.Value(r, 0).AsInt(), headers.Value(r, 1).AsInt(), headers.Value(r, 2).AsInt()});
        const TOwnLineSums lines = at == sums.end() ? TOwnLineSums{} : at->second;
        const Currency items = headers.Value(r, 3).IsNothing() ? Currency() : headers.Value(r, 3).AsCurrency();
        const Currency tax =
            Currency::FromDouble(headers.Value(r, 4).IsNothing() ? 0.0 : headers.Value(r, 4).AsFloat());
        if (items == lines.items && tax == lines.tax) continue;
        out.push_back({rule, "store_id " + headers.Value(r, 0).AsString() + ", trans_type " +
                                 headers.Value(r, 1).AsString() + ", trans_id " + headers.Value(r, 2).AsString() +
                                 ", items_cost " + items.ToString() + ", lines " + lines.items.ToString() +
                                 ", taxamount " + tax.ToString() + ", lines tax " + lines.tax.ToString()});
    }
}

}  // namespace

void AddPurchasingRules(std::vector<TBusinessRule>& rules) {
    rules.push_back({"purchase-return-within-bought", "purchasing", [](db::Connection& conn, auto& out) {
                         rules::ReturnedUnitsWithinLines(conn, "purchase-return-within-bought", 5, 6, out);
                     }});
    // The returns of an invoice credit at most what it charged for its goods (its net cost
    // without its extra cost); returned whole, exactly that.
    rules.push_back({"purchase-return-within-charge", "purchasing", [](db::Connection& conn, auto& out) {
                         rules::BreachesOf(
                             conn, "purchase-return-within-charge", {"Trans_a"},
                             std::string("Select a.Store_id, a.Trans_ID, Coalesce(a.Net_cost, 0) - "
                                         "Coalesce(a.Extra_cost, 0) As charged, Sum(ra.Items_cost) As credited From "
                                         "Trans_a a Join Trans_a ra On ra.Trans_type = 6 And ra.Deleted = 0 And "
                                         "ra.Store_id = a.Store_id And ra.Serial_id = a.Trans_ID Where a.Trans_type = "
                                         "5 And a.Deleted = 0 Group By a.Store_id, a.Trans_ID, a.Net_cost, "
                                         "a.Extra_cost Having Sum(") +
                                 rules::TenThousandths("ra.Items_cost") + ") > " +
                                 rules::TenThousandths("a.Net_cost") + " - " + rules::TenThousandths("a.Extra_cost") +
                                 " Order By a.Store_id, a.Trans_ID",
                             out);
                     }});
    rules.push_back({"purchase-invoice-header-equals-lines", "purchasing", HeadersEqualTheirLines});
    // A released invoice takes its vouchers with it: no live vendor voucher names a
    // postponed invoice that is no longer one.
    rules.push_back({"purchase-released-invoice-vouchers", "purchasing", [](db::Connection& conn, auto& out) {
                         rules::BreachesOf(
                             conn, "purchase-released-invoice-vouchers", {"Vouchers", "Trans_a"},
                             "Select v.Trans_type, v.Trans_id, v.Source_id From Vouchers v Where v.Deleted = 0 And "
                             "v.Trans_type In (5, 6, 7) And v.Source_type = 10 And Not Exists (Select 1 From Trans_a "
                             "a Where a.Trans_type = 10 And a.Trans_ID = v.Source_id) Order By v.Trans_type, "
                             "v.Trans_id",
                             out);
                     }});
    // A live purchase order holds each item once, in whatever unit.
    rules.push_back({"purchase-order-item-once", "purchasing", [](db::Connection& conn, auto& out) {
                         rules::BreachesOf(conn, "purchase-order-item-once", {"Purchase_a", "Purchase_b"},
                                           "Select b.Store_id, b.Trans_id, b.Item_id, Count(*) As lines From "
                                           "Purchase_b b Join Purchase_a a On a.Store_id = b.Store_id And a.Trans_id = "
                                           "b.Trans_id And a.Trans_Type = b.Trans_Type Where b.Trans_Type = 1 And "
                                           "a.Deleted = 0 Group By b.Store_id, b.Trans_id, b.Item_id Having Count(*) > "
                                           "1 Order By b.Store_id, b.Trans_id, b.Item_id",
                                           out);
                     }});
}

}  // namespace tallyra
