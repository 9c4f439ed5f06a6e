// The keys the gate records and the rules it checks over them (see RuleGate.h). Each rule
// is the business-rule audit's rule written again, driven from the touched keys so that a
// unit pays only for what it touched; quantities and amounts compare a little above their
// last decimal, as the file database keeps them as binary fractions.
#include "engine/RuleGateRules.h"

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>
#include <string_view>

namespace tallyra::gate {

namespace {

// A lookup by a column that names another document (a return's invoice, a refund's sale,
// a voucher's invoice): nearly every row holds the same nothing there, so a file's figures,
// which average over all rows, make its index look useless, and the file database would
// read the whole table for each key. The file database is told the lookup finds few rows;
// the server, whose figures know the common value, is given the bare condition. A hinted
// condition holds no hinted one.
constexpr std::string_view kFew = "likelihood(", kFewEnd = ", 0.000001)";
std::string Seek(const std::string& condition) { return std::string(kFew) + condition + std::string(kFewEnd); }

// A derived table whose columns the query above names many times over (a figure split into
// its parts and rounded names each of its factors a score of times): the file database
// otherwise writes the table's expressions into every place they are named, at every level,
// and a purchase line's sums came to some 9,000 steps that each statement writing a line or
// a header compiled with the gate's trigger (9 ms on a connection's first use of it, under
// the write lock). Kept whole (a table that has an offset is never merged into the query
// above), each figure is worked once a row. The server merges alike and is given the offset
// alone (it takes no negative limit): merged, the purchase invoices' rule took 6.8 ms to
// plan, at every connection's first check, where it takes 1.5.
constexpr std::string_view kKeptWhole = " LIMIT -1 OFFSET 0", kKeptWholeOnServer = " OFFSET 0";

// An expression each engine writes its own way: the file database reads the first, and the
// second as a comment; the server is given the second alone. Neither holds a comment.
constexpr std::string_view kFileForm = "/*file*/ ", kServerForm = " /*server ", kFormEnd = " */";
std::string ByEngine(const std::string& file, const std::string& server) {
    return "(" + std::string(kFileForm) + file + std::string(kServerForm) + server + std::string(kFormEnd) + ")";
}

// The invoice a return, a booking or an offer made into an invoice belongs to.
constexpr const char* kReturnedInvoiceType = "CASE {r}.Trans_type WHEN 6 THEN 5 ELSE 7 END";
constexpr const char* kLineHeaderSerial =
    "(SELECT h.Serial_id FROM Trans_a h WHERE h.Store_id = {r}.Store_id AND h.Trans_type = {r}.Trans_type AND "
    "h.Trans_ID = {r}.Trans_id)";

// A line's tax as its invoice charges it: its quantity times its unit's tax to four decimals.
constexpr const char* kLineTax = "b.Qty * ROUND(CAST(COALESCE(b.TaxAmount, 0) AS NUMERIC), 4)";

// Stock is kept in base units: a line that moves stock moves its quantity (with its bonus)
// times its unit's factor. An invoice's line counts what came back in its other column, so
// the side that moved is the larger; an adjustment is typed in base units. The condition
// over a line (alias `b`, or a trigger's row) and its unit (`u`) that it moves another amount.
std::string LineFactorBreach(const std::string& b, const std::string& bonus) {
    const std::string in = "COALESCE(" + b + ".Qty_in, 0)", out = "COALESCE(" + b + ".Qty_out, 0)";
    const std::string larger = "(CASE WHEN ABS(" + in + ") >= ABS(" + out + ") THEN " + in + " ELSE " + out + " END)";
    const std::string both = "(" + in + " + " + out + ")";
    const std::string base = "(COALESCE(" + b + ".Qty, 0) + " + bonus + ") * u.Qty";
    return b + ".Deleted = 0 AND " + b + ".Trans_type <> 3 AND ABS(" + both + ") >= 0.00005 AND ABS(" + both + " - " +
           base + ") >= 0.00005 AND ABS(" + larger + " - " + base + ") >= 0.00005";
}

std::string LineFactorPart(const char* bonus, const std::string& from) {
    const std::string in = "COALESCE(b.Qty_in, 0)", out = "COALESCE(b.Qty_out, 0)";
    const std::string base = std::string("(COALESCE(b.Qty, 0) + ") + bonus + ") * u.Qty";
    return "SELECT b.Item_id AS v1, (" + in + " + " + out + ") AS v2, " + base + " AS v3, u.Qty AS v4 " + from +
           " JOIN Items_units u ON u.Item_id = b.Item_id AND u.Unit_id = b.Unit_id WHERE " +
           LineFactorBreach("b", bonus);
}

// The lines of the touched invoices of a type that their live returns take back more of
// than they hold (or more of their bonus). Read from the returns: an invoice without any,
// the everyday case, reads none of its lines.
std::string ReturnedUnitsSql(int invoiceType, int returnType) {
    const std::string type = std::to_string(invoiceType), back = std::to_string(returnType);
    return "SELECT b.Trans_id AS v1, b.Row_id AS v2, b.Qty AS v3, y.returned AS v4 FROM (SELECT ra.Store_id, "
           "ra.Serial_id AS invoice, r.Return_id, SUM(COALESCE(r.Qty, 0)) AS returned, SUM(COALESCE(r.Bonus_Qty, "
           "0)) AS bonus_returned FROM gate_keys k JOIN Trans_a ra ON ra.Trans_type = " +
           back + " AND " + Seek("ra.Serial_id = k.k2") +
           " AND ra.Deleted = 0 JOIN Trans_b r ON r.Store_id = ra.Store_id AND r.Trans_type = ra.Trans_type AND "
           "r.Trans_id = ra.Trans_ID AND r.Deleted = 0 WHERE k.kind = 'inv' AND k.k1 = " +
           type +
           " GROUP BY ra.Store_id, ra.Serial_id, r.Return_id) y JOIN Trans_b b ON b.Store_id = y.Store_id AND "
           "b.Trans_type = " +
           type +
           " AND b.Trans_id = y.invoice AND b.Row_id = y.Return_id AND b.Deleted = 0 WHERE y.returned > "
           "COALESCE(b.Qty, 0) + 0.00005 OR y.bonus_returned > COALESCE(b.Bonus_Qty, 0) + 0.00005";
}

// The sales invoices the unit touched (an invoice, a return of it, a line of either).
constexpr const char* kTouchedSalesInvoices = "(SELECT DISTINCT k2 FROM gate_keys WHERE kind = 'inv' AND k1 = 7)";

// Live sales returns' live lines (r) of the touched invoices, each with the invoice line it
// takes back (s) and that line's invoice (i).
std::string ReturnedSaleLines() {
    return "Trans_a i JOIN Trans_b s ON s.Store_id = i.Store_id AND s.Trans_type = 7 AND s.Trans_id = i.Trans_ID "
           "JOIN Trans_a h ON h.Store_id = s.Store_id AND h.Trans_type = 8 AND " +
           Seek("h.Serial_id = s.Trans_id") +
           std::string(
               " AND h.Deleted = 0 JOIN Trans_b r ON r.Store_id = h.Store_id AND r.Trans_type = 8 AND "
               "r.Trans_id = h.Trans_ID AND r.Return_id = s.Row_id AND r.Deleted = 0 WHERE i.Trans_type = 7 AND "
               "i.Trans_ID IN ") +
           kTouchedSalesInvoices;
}

// What the invoice charges now for one paid unit of line s: the line's gross over its paid
// units, times the share of the items cost that the invoice's goods charge (net cost less
// extra cost) is. The gross is its units at the price less the discount, and the line's tax,
// each rounded once on the whole line to four decimals as the invoice added them up: a unit
// tax rounded before it is multiplied leaves up to half a hundredth short on every unit.
constexpr const char* kChargedEach =
    "CASE WHEN s.Qty > 0 THEN (ROUND(CAST(s.Qty * (s.Price - COALESCE(s.Disc_a, 0)) AS NUMERIC), 4) + "
    "ROUND(CAST(s.Qty * COALESCE(s.TaxAmount, 0) AS NUMERIC), 4)) / s.Qty ELSE 0 END * CASE WHEN i.Items_cost > 0 "
    "THEN (COALESCE(i.Net_cost, 0) - COALESCE(i.Extra_cost, 0)) * 1.0 / i.Items_cost ELSE 1 END";

std::string Over(const char* sql, const std::string& row) {
    std::string text = sql;
    for (size_t at = text.find("{l}"); at != std::string::npos; at = text.find("{l}", at + row.size()))
        text.replace(at, 3, row);
    return text;
}

// Statements built once and kept for the program's life: the records point into them.
const char* Kept(std::string sql) {
    static std::deque<std::string> kept;
    return kept.emplace_back(std::move(sql)).c_str();
}

// A monthly ledger whose months may not close below nothing: its balance over a row
// ("{l}"), the column of its account (a store, a till, a custodian) and of its item where
// it has them.
struct TMonthLedger {
    const char* rule;
    const char* table;
    const char* kind;
    const char* account;  // an integer column, or none
    const char* item;     // a text column, or none
    const char* balance;
    // Whether a month may close short while no later month rests on it (stock: the last
    // month's shortfall is goods still to come).
    bool lastMayBeShort;
    // The months the rule leaves alone, over the month "l", or none.
    const char* except;
    std::string values;  // v1 to v4 over the month "l"
    TBiText text;
    std::array<bool, 4> amounts;
};

// The months of the same account as the month "m" of the ledger, in alias x.
std::string SameAccount(const TMonthLedger& ledger, const std::string& x, const std::string& m) {
    std::string sql;
    if (ledger.account) sql += x + "." + ledger.account + " = " + m + "." + ledger.account + " AND ";
    if (ledger.item) sql += x + "." + ledger.item + " = " + m + "." + ledger.item + " AND ";
    return sql;
}

// A month's key, with the balance it stood at before the unit's first touch: its own, or
// for a month the unit adds, the one it carries on from. A month changed or gone is still
// stored as it was, and is its own balance: the server read it back at each of a posting's
// rows.
TKeyRecord MonthKey(const TMonthLedger& ledger) {
    const char* account = ledger.account ? Kept(std::string("{r}.") + ledger.account) : nullptr;
    const char* item = ledger.item ? Kept(std::string("{r}.") + ledger.item) : nullptr;
    const char* was = Kept("(SELECT " + Over(ledger.balance, "x") + " FROM " + ledger.table + " x WHERE " +
                           SameAccount(ledger, "x", "{r}") +
                           "(x.Year_id < {r}.Year_id OR (x.Year_id = {r}.Year_id AND x.Month_id <= {r}.Month_id)) "
                           "ORDER BY x.Year_id DESC, x.Month_id DESC LIMIT 1)");
    // A month as stored is the latest of its account up to itself.
    TKeyRecord record{ledger.kind, {account, "{r}.Year_id", "{r}.Month_id"}, item, was};
    record.wasOfRow = Kept(Over(ledger.balance, "{r}"));
    // Only a month short after the change, or short before it, can be left shorter than it
    // stood: a posting that keeps the month above nothing (nearly every one) records nothing,
    // and the check has no month to read back. A month opened takes over the balance of the
    // one before it, the figure it is held to. A posting's upsert offers its month as if
    // opening it (at the closing before it less what it takes, short wherever no month
    // before it holds that much), and both engines fire an insert's triggers before they
    // find the month stored: an insert of a month stored already opens nothing (the upsert's
    // update is recorded as an update, or the insert fails), and names nothing.
    const std::string isShort = Over(ledger.balance, "{r}") + " < -0.00005";
    record.when = Kept("NOT EXISTS (SELECT 1 FROM " + std::string(ledger.table) + " x WHERE " +
                       SameAccount(ledger, "x", "{r}") + "x.Year_id = {r}.Year_id AND x.Month_id = {r}.Month_id) AND (" +
                       isShort + " OR COALESCE(" + was + ", 0) < -0.00005)");
    record.whenWas = Kept(isShort);
    record.whenUpdated = Kept(isShort);
    return record;
}

// A month the unit leaves short, or shorter than it stood.
std::string ShortMonthSql(const TMonthLedger& ledger) {
    std::string on = "l.Year_id = k.k2 AND l.Month_id = k.k3";
    if (ledger.account) on += std::string(" AND l.") + ledger.account + " = k.k1";
    if (ledger.item) on += std::string(" AND l.") + ledger.item + " = k.t";
    const std::string balance = Over(ledger.balance, "l");
    std::string sql = "SELECT " + ledger.values + " FROM gate_keys k JOIN " + ledger.table + " l ON " + on +
                      " WHERE k.kind = '" + ledger.kind + "' AND " + balance + " < -0.00005 AND " + balance +
                      " < COALESCE(k.was, 0) - 0.00005";
    if (ledger.except) sql += std::string(" AND NOT (") + ledger.except + ")";
    if (ledger.lastMayBeShort)
        sql += std::string(" AND EXISTS (SELECT 1 FROM ") + ledger.table + " n WHERE " + SameAccount(ledger, "n", "l") +
               "(n.Year_id > l.Year_id OR (n.Year_id = l.Year_id AND n.Month_id > l.Month_id)))";
    return sql;
}

const std::vector<TMonthLedger>& MonthLedgers() {
    // A month as a user reads it: 3/2024.
    const std::string month = "CAST(l.Month_id AS VARCHAR(2)) || '/' || CAST(l.Year_id AS VARCHAR(4))";
    const char* boxBalance = "{l}.End_debits - {l}.End_credits";
    static const std::vector<TMonthLedger> ledgers{
        {"stock-month-not-negative",
         "Items_ledger",
         "stockmonth",
         "Store_id",
         "Item_id",
         "{l}.Qty_end",
         true,
         // A kit's months log its own movements only: its parts hold its stock.
         "EXISTS (SELECT 1 FROM Items i WHERE i.Item_id = l.Item_id AND i.Is_asm <> 0)",
         "l.Item_id AS v1, l.Store_id AS v2, " + month + " AS v3, l.Qty_end AS v4",
         {"سيُغلق مخزون الصنف @1 في المخزن @2 شهر @3 على @4.",
          "The stock of item @1 in store @2 would close month @3 at @4."},
         {false, false, false, true}},
        {"cash-box-month-not-negative",
         "Cash_ledger",
         "cashmonth",
         nullptr,
         nullptr,
         boxBalance,
         false,
         nullptr,
         month + " AS v1, l.End_debits - l.End_credits AS v2, NULL AS v3, NULL AS v4",
         {"سيُغلق الصندوق شهر @1 على @2.", "The cash box would close month @1 at @2."},
         {false, true, false, false}},
        {"till-month-not-negative",
         "POS_Cash_ledger",
         "tillmonth",
         "POS_id",
         nullptr,
         boxBalance,
         false,
         nullptr,
         "l.POS_id AS v1, " + month + " AS v2, l.End_debits - l.End_credits AS v3, NULL AS v4",
         {"سيُغلق صندوق نقطة البيع @1 شهر @2 على @3.", "Till @1 would close month @2 at @3."},
         {false, false, true, false}},
        // The custody box hands out no cash it does not hold, nor a custodian more than he
        // was given: money in is each one's debit side.
        {"custody-box-month-not-negative",
         "cCash_ledger",
         "custodybox",
         nullptr,
         nullptr,
         boxBalance,
         false,
         nullptr,
         month + " AS v1, l.End_debits - l.End_credits AS v2, NULL AS v3, NULL AS v4",
         {"سيُغلق صندوق العهد شهر @1 على @2.", "The custody box would close month @1 at @2."},
         {false, true, false, false}},
        {"custody-custodian-month-not-negative",
         "cCust_ledger",
         "custodian",
         "Cust_id",
         nullptr,
         boxBalance,
         false,
         nullptr,
         "l.Cust_id AS v1, " + month + " AS v2, l.End_debits - l.End_credits AS v3, NULL AS v4",
         {"سيُغلق حساب عهدة الموظف @1 شهر @2 على @3.", "Custodian @1 would close month @2 at @3."},
         {false, false, true, false}},
    };
    return ledgers;
}

// How far a till sale (alias a) breaks being paid for the goods it keeps: its cash and card
// beyond its net less what its live returns took back, or, once a return refunded anything,
// what it keeps beyond what it still holds; nothing for a sale that is gone.
std::string TillSaleExcess(const std::string& a) {
    const std::string back =
        "(SELECT COALESCE(SUM(h.Items_cost), 0) FROM Trans_pos_a h WHERE h.Trans_type = 8 AND "
        "h.Deleted = 0 AND h.Rej_Store_id = " +
        a + ".Store_id AND h.Rej_Cashier_id = " + a + ".Cashier_id AND " + Seek("h.Rej_Trans_id = " + a + ".Trans_id") +
        ")";
    const std::string kept = "(COALESCE(" + a + ".Net_cost, 0) - " + back + ")";
    const std::string owed = "(CASE WHEN " + kept + " > 0 THEN " + kept + " ELSE 0 END)";
    const std::string paid = "(COALESCE(" + a + ".Amount_Cash, 0) + COALESCE(" + a + ".Amount_Credit, 0))";
    return "(CASE WHEN " + a + ".Deleted <> 0 THEN 0 WHEN " + paid + " > " + owed + " + 0.00005 THEN " + paid + " - " +
           owed + " WHEN COALESCE(" + a + ".AmountRejected, 0) > 0.00005 AND " + kept + " > " + paid +
           " + 0.00005 THEN " + kept + " - " + paid + " ELSE 0 END)";
}

// A sale's key with how far it broke that before the unit's first touch; the sale's
// columns over the row "{r}".
TKeyRecord TillSaleKey(const char* store, const char* cashier, const char* trans, const char* when) {
    return {"tillsale",
            {store, cashier, trans},
            nullptr,
            Kept("(SELECT " + TillSaleExcess("x") + " FROM Trans_pos_a x WHERE x.Store_id = " + store +
                 " AND x.Trans_type = 7 AND x.Cashier_id = " + cashier + " AND x.Trans_id = " + trans + ")"),
            when};
}

// What a stock row holds, over the row "{l}".
constexpr const char* kStockHeld =
    "(ABS(COALESCE({l}.Qty_in, 0)) + ABS(COALESCE({l}.Qty_out, 0)) + ABS(COALESCE({l}.Qty_book, 0)))";

// An item's base unit, with the factor it had before the unit's first touch.
TKeyRecord BaseUnitKey() {
    return {"baseunit",
            {},
            "{r}.Item_id",
            "(SELECT u.Qty FROM Items i JOIN Items_units u ON u.Item_id = i.Item_id AND u.Unit_id = i.Unit_id WHERE "
            "i.Item_id = {r}.Item_id)"};
}

// The stocktaking sheets the unit touched: a sheet or its count, or the adjustment a sheet
// was adapted into (its header or a line).
constexpr const char* kTouchedSheets =
    "(SELECT s.Store_id, s.Trans_id FROM gate_keys k JOIN Stock_a s ON s.Store_id = k.k1 AND s.Trans_id = k.k2 "
    "WHERE k.kind = 'sheet' UNION SELECT s.Store_id, s.Trans_id FROM gate_keys k JOIN Stock_a s ON s.V_Store_id = "
    "k.k1 AND s.V_Serial_id = k.k2 WHERE k.kind = 'adj')";

// The lines of a live purchase order ("{l}") beyond one for each item.
constexpr const char* kOrderRepeats =
    "(SELECT COUNT(*) - COUNT(DISTINCT COALESCE(d.Item_id, '')) FROM Purchase_b d WHERE d.Store_id = {l}.Store_id "
    "AND d.Trans_id = {l}.Trans_id AND d.Trans_Type = 1 AND {l}.Deleted = 0)";

// An order's lines ("po") with the repeats they held before the unit's first touch, and its
// header ("poh") with whether it was live then. Each reads its own table only: a database
// may hold one without the other.
TKeyRecord OrderLinesKey() {
    return {"po",
            {"{r}.Store_id", "{r}.Trans_id"},
            nullptr,
            "(SELECT COUNT(*) - COUNT(DISTINCT COALESCE(d.Item_id, '')) FROM Purchase_b d WHERE d.Store_id = "
            "{r}.Store_id AND d.Trans_id = {r}.Trans_id AND d.Trans_Type = 1)",
            "{r}.Trans_Type = 1"};
}
TKeyRecord OrderHeaderKey() {
    return {"poh",
            {"{r}.Store_id", "{r}.Trans_id"},
            nullptr,
            "CASE WHEN {r}.Deleted = 0 THEN 1 ELSE 0 END",
            "{r}.Trans_Type = 1"};
}

// A date as a user reads it: 5/3/2024.
std::string ShownDate(const std::string& date) {
    const auto part = [&](const std::string& of, int width) {
        return "CAST(" + of + " AS VARCHAR(" + std::to_string(width) + "))";
    };
    return part("(" + date + ") % 100", 2) + " || '/' || " + part("((" + date + ") / 100) % 100", 2) + " || '/' || " +
           part("(" + date + ") / 10000", 4);
}

// An amount in ten-thousandths, a whole number on both engines.
std::string Raw(const std::string& amount) { return "CAST(ROUND(COALESCE(" + amount + ", 0) * 10000) AS NUMERIC)"; }

// A whole quotient and the rest it leaves of a positive divisor d (the rest of the
// dividend's sign), rounded once to the nearest whole, halves to even.
std::string RoundedQuotient(const std::string& quotient, const std::string& rest, const std::string& d) {
    const std::string twiceRest = "(2 * ABS(" + rest + "))";
    return "(" + quotient + " + CASE WHEN " + twiceRest + " > " + d + " OR (" + twiceRest + " = " + d + " AND " +
           quotient + " % 2 <> 0) THEN CASE WHEN " + rest + " < 0 THEN -1 ELSE 1 END ELSE 0 END)";
}

// a x b / d for whole a and b and a power of ten d, rounded once to the nearest whole, halves
// to even: figured over whole numbers so that both engines round alike. The product of the
// largest amounts in ten-thousandths runs past a 64-bit whole number, which the file
// database turns into a binary fraction, so each factor is split at d into its high and low
// parts and no part figured is larger than the result or d squared.
std::string MulDivRound(const std::string& a, const std::string& b, const std::string& d) {
    const auto high = [&](const std::string& x) { return "((" + x + " - " + x + " % " + d + ") / " + d + ")"; };
    const auto low = [&](const std::string& x) { return "(" + x + " % " + d + ")"; };
    const std::string lows = "(" + low(a) + " * " + low(b) + ")";
    const std::string quotient = "(" + high(a) + " * " + high(b) + " * " + d + " + " + high(a) + " * " + low(b) +
                                 " + " + low(a) + " * " + high(b) + " + " + high(lows) + ")";
    return RoundedQuotient(quotient, "(" + lows + " % " + d + ")", d);
}

// Whether a unit discount d of a cost c, both in ten-thousandths and d the percent p (in
// ten-thousandths of a percent) of c rounded, gives p back: d x 1,000,000 / c rounded once,
// halves to even, is p when c x p - d x 1,000,000 lies within half of c. That difference is
// small, so it is figured from c's parts at 1,000,000 without the large products.
std::string GivesPercentBack(const std::string& d, const std::string& c, const std::string& p) {
    const std::string cHigh = "((" + c + " - " + c + " % 1000000) / 1000000)";
    const std::string apart =
        "ABS((" + cHigh + " * " + p + " - " + d + ") * 1000000 + (" + c + " % 1000000) * " + p + ")";
    return "(2 * " + apart + " < " + c + " OR (2 * " + apart + " = " + c + " AND " + p + " % 2 = 0))";
}

// What the lines (b, over the condition) of bought and postponed invoices add up to, in
// ten-thousandths, each figure on the whole line and rounded once, halves to even: the goods
// the quantity times the cost; less the percent of the goods where the unit's discount is
// only the percent's rounding (it does not give the percent back), else the quantity times
// the cost less the unit's discount; the tax the quantity times the unit's tax taken to
// eight places.
std::string PurchaseLineSums(const std::string& lines) {
    const std::string raw =
        "SELECT b.Store_id, b.Trans_type, b.Trans_id, " + Raw("b.Qty") + " AS q, " + Raw("b.Cost") + " AS c, " +
        Raw("b.Disc_a") + " AS d, " + Raw("b.Disc_b") +
        " AS p, CAST(ROUND(CAST(COALESCE(b.TaxAmount, 0) AS NUMERIC) * 100000000) AS NUMERIC) AS te FROM Trans_b b "
        "WHERE b.Trans_type IN (5, 10) AND " +
        lines + std::string(kKeptWhole);
    const std::string figured =
        "SELECT r.Store_id, r.Trans_type, r.Trans_id, r.p, " + MulDivRound("r.q", "r.c", "10000") +
        " AS goods, CASE WHEN r.p > 0 AND r.c > 0 THEN CASE WHEN " + MulDivRound("r.c", "r.p", "1000000") +
        " = r.d AND NOT " + GivesPercentBack("r.d", "r.c", "r.p") + " THEN 1 ELSE 0 END ELSE 0 END AS by_percent, " +
        MulDivRound("r.q", "(r.c - r.d)", "10000") + " AS plain, " + MulDivRound("r.q", "r.te", "100000000") +
        " AS tax FROM (" + raw + ") r" + std::string(kKeptWhole);
    return "SELECT f.Store_id, f.Trans_type, f.Trans_id, SUM(CASE WHEN f.by_percent = 1 THEN f.goods - " +
           MulDivRound("f.goods", "f.p", "1000000") + " ELSE f.plain END + f.tax) AS items, SUM(f.tax) AS tax FROM (" +
           figured + ") f GROUP BY f.Store_id, f.Trans_type, f.Trans_id";
}

// Each live bought or postponed invoice (a, over the condition; its lines b over theirs)
// with its header's items cost and its header's and lines' figures in ten-thousandths, and
// how far apart they stand.
std::string PurchaseHeaderDrift(const std::string& headers, const std::string& lines) {
    return "SELECT x.*, ABS(x.hi - x.li) + ABS(x.ht - x.lt) AS drift FROM (SELECT a.Store_id, a.Trans_type, "
           "a.Trans_ID, a.Items_cost, " +
           Raw("a.Items_cost") + " AS hi, " + Raw("a.TaxAmount") +
           " AS ht, COALESCE(s.items, 0) AS li, COALESCE(s.tax, 0) AS lt FROM Trans_a a LEFT JOIN (" +
           PurchaseLineSums(lines) +
           ") s ON s.Store_id = a.Store_id AND s.Trans_type = a.Trans_type AND s.Trans_id = a.Trans_ID WHERE "
           "a.Trans_type IN (5, 10) AND a.Deleted = 0 AND " +
           headers + ") x";
}

// A bought or postponed invoice's number in its store (releasing a postponed one keeps it),
// with how far its headers stood from their lines before the unit's first touch.
TKeyRecord PurchaseInvoiceKey(const char* id, const char* otherTable) {
    const auto same = [&](const std::string& alias) {
        return alias + ".Store_id = {r}.Store_id AND " + alias + ".Trans_id = {r}." + id;
    };
    return {"pinv",
            {"{r}.Store_id", Kept(std::string("{r}.") + id)},
            nullptr,
            Kept("(SELECT SUM(d.drift) FROM (" + PurchaseHeaderDrift(same("a"), same("b")) + ") d)"),
            // Figured at the number's first touch only: an invoice's every line touches it.
            Kept(std::string("{r}.Trans_type IN (5, 10) AND NOT EXISTS (SELECT 1 FROM gate_keys g WHERE g.kind = "
                             "'pinv' AND g.k1 = {r}.Store_id AND g.k2 = {r}.") +
                 id + ")"),
            {otherTable}};
}

// A postponed purchase invoice's number: the live vendor vouchers that name it as one (with
// how many did before the unit's first touch), and the postponed invoices of the number
// (with how many there were). Each reads its own table only.
TKeyRecord PostponedVouchersKey() {
    return {"ppv",
            {"{r}.Source_id"},
            nullptr,
            Kept("(SELECT COUNT(*) FROM Vouchers x WHERE x.Deleted = 0 AND x.Trans_type IN (5, 6, 7) AND "
                 "x.Source_type = 10 AND " +
                 Seek("x.Source_id = {r}.Source_id") + ")"),
            "{r}.Trans_type IN (5, 6, 7) AND {r}.Source_type = 10"};
}
TKeyRecord PostponedInvoiceKey() {
    return {"ppi",
            {"{r}.Trans_ID"},
            nullptr,
            "(SELECT COUNT(*) FROM Trans_a x WHERE x.Trans_type = 10 AND x.Trans_ID = {r}.Trans_ID)",
            "{r}.Trans_type = 10"};
}

// An end of day ("eodh": its amount before the unit's first touch, nothing when there was
// none) and the lines it counts ("eodl": what they came to, nothing when there were none).
TKeyRecord EndOfDayKey() {
    return {"eodh",
            {"{r}.POS_id", "{r}.CheckOut_id"},
            nullptr,
            "(SELECT COALESCE(x.Amount, 0) FROM POS_CheckOut x WHERE x.POS_id = {r}.POS_id AND x.CheckOut_id = "
            "{r}.CheckOut_id)"};
}
TKeyRecord EndOfDayLinesKey() {
    return {"eodl",
            {"{r}.POS_id", "{r}.CheckOut_id"},
            nullptr,
            "(SELECT SUM(COALESCE(x.Amount, 0)) FROM POS_CheckOut_Lines x WHERE x.POS_id = {r}.POS_id AND "
            "x.CheckOut_id = {r}.CheckOut_id)"};
}

// A till's card or cheque voucher as it stood before the unit's first touch: what it took
// ("pcv", nothing for a voucher that was none) and whether it was handed over ("pco"); and
// what the ends of day counted of it ("pcl", nothing when none did).
constexpr const char* kTillVoucherAt =
    "FROM POS_Vouchers x WHERE x.POS_id = {r}.POS_id AND x.Trans_type = {r}.Trans_type AND x.Trans_id = "
    "{r}.Trans_id AND x.Pay_mode IN (1, 2))";
std::vector<TKeyRecord> TillCardVoucherKeys() {
    return {{"pcv",
             {"{r}.POS_id", "{r}.Trans_type", "{r}.Trans_id"},
             nullptr,
             Kept(std::string("(SELECT CASE WHEN x.Deleted = 0 THEN COALESCE(x.Credits, 0) - COALESCE(x.Debits, 0) "
                              "ELSE 0 END ") +
                  kTillVoucherAt),
             "{r}.Pay_mode IN (1, 2)"},
            {"pco",
             {"{r}.POS_id", "{r}.Trans_type", "{r}.Trans_id"},
             nullptr,
             Kept(std::string("(SELECT x.Out_Of_Box ") + kTillVoucherAt),
             "{r}.Pay_mode IN (1, 2)"}};
}
TKeyRecord TillVoucherCountedKey() {
    return {"pcl",
            {"{r}.POS_id", "{r}.Voucher_type", "{r}.Voucher_id"},
            nullptr,
            "(SELECT SUM(COALESCE(x.Amount, 0)) FROM POS_CheckOut_Lines x WHERE x.POS_id = {r}.POS_id AND "
            "x.Voucher_type = {r}.Voucher_type AND x.Voucher_id = {r}.Voucher_id)"};
}

// How far the ends of day miscounted a till voucher: of a card or cheque voucher, what they
// counted beyond what it took, or once it is handed over, apart from it; of any other, all
// they counted. Over whether it is a card voucher, what it took, whether it was handed over
// and what was counted.
std::string MiscountedBy(const std::string& card, const std::string& took, const std::string& out,
                         const std::string& counted) {
    const std::string c = "COALESCE(" + counted + ", 0)";
    return "(CASE WHEN " + card + " = 0 THEN ABS(" + c + ") WHEN COALESCE(" + out + ", 0) <> 0 THEN ABS(" + c + " - (" +
           took + ")) WHEN ABS(" + c + ") > ABS(" + took + ") THEN ABS(" + c + ") - ABS(" + took + ") ELSE 0 END)";
}

// The document tables whose dates are kept as Gregorian days, the whole-number columns that
// name a row, the one that is its number as a user knows it, and its dates.
struct TDatedTable {
    const char* table;
    std::vector<const char*> key;
    const char* number;
    std::vector<const char*> dates;
};
const std::vector<TDatedTable>& DatedTables() {
    static const std::vector<TDatedTable> tables{
        {"Trans_a", {"Store_id", "Trans_type", "Trans_ID"}, "Trans_ID", {"Trans_date"}},
        {"Trans_b", {"Store_id", "Trans_type", "Trans_id", "Row_id"}, "Trans_id", {"Trans_date"}},
        {"Trans_pos_a", {"Store_id", "Trans_type", "Cashier_id", "Trans_id"}, "Trans_id", {"Trans_date"}},
        {"Trans_pos_b", {"Store_id", "Trans_type", "Cashier_id", "Trans_id", "Row_id"}, "Trans_id", {"Trans_date"}},
        {"Purchase_a", {"Store_id", "Trans_Type", "Trans_id"}, "Trans_id", {"Trans_date"}},
        {"Purchase_a_REQ", {"Store_id", "Trans_id"}, "Trans_id", {"Trans_date"}},
        {"Offers_a", {"Store_id", "Trans_id"}, "Trans_id", {"Trans_date"}},
        {"Stock_a", {"Store_id", "Trans_id"}, "Trans_id", {"Trans_date"}},
        {"Vouchers", {"Trans_type", "Trans_id"}, "Trans_id", {"Trans_date", "Check_date"}},
        {"POS_Vouchers", {"POS_id", "Trans_type", "Trans_id"}, "Trans_id", {"Trans_date", "Check_date"}},
    };
    return tables;
}

// How many of a row's ("{l}") dates are stored as typed in a calendar whose years fall
// below 1900 (a Hijri date), where a Gregorian day is kept.
std::string UngregorianDates(const TDatedTable& table, const std::string& row) {
    std::string sql;
    for (const char* date : table.dates) {
        const std::string column = row + "." + date;
        sql += (sql.empty() ? "(" : " + ") + std::string("CASE WHEN ") + column + " > 0 AND " + column +
               " < 19000000 THEN 1 ELSE 0 END";
    }
    return sql + ")";
}

// A row of a dated table that holds such a date, with how many it held before the unit's
// first touch.
TKeyRecord UngregorianKey(const TDatedTable& table) {
    TKeyRecord record{"dated"};
    std::string same;
    for (size_t i = 0; i < table.key.size(); ++i) {
        record.keys[i] = Kept(std::string("{r}.") + table.key[i]);
        same += std::string(same.empty() ? "" : " AND ") + "x." + table.key[i] + " = {r}." + table.key[i];
    }
    record.text = Kept(std::string("'") + table.table + "'");
    record.was = Kept("(SELECT " + UngregorianDates(table, "x") + " FROM " + table.table + " x WHERE " + same + ")");
    record.when = Kept(UngregorianDates(table, "{r}") + " > 0");
    record.wasOfRow = Kept(UngregorianDates(table, "{r}"));
    return record;
}

// An asset rule held asset by asset: how far an asset ("{a}", its number) breaks it, nothing
// when it keeps it, figured as it stood at the unit's first touch of the asset through any
// table the rule reads; a unit is refused only for an asset it leaves breaking the rule
// further than it stood. The values name the breach over the asset.
struct TAssetRule {
    const char* rule;
    const char* kind;
    std::vector<const char*> tables;
    std::string breach;
    std::string values;  // v1 to v4 over the asset "{a}"
    TBiText text;
    std::array<bool, 4> amounts;
};

std::string OverAsset(const std::string& sql, const std::string& asset) {
    std::string text = sql;
    for (size_t at = text.find("{a}"); at != std::string::npos; at = text.find("{a}", at + asset.size()))
        text.replace(at, 3, asset);
    return text;
}

const std::vector<TAssetRule>& AssetRules() {
    // The asset's lowest value: its salvage value or the lowest of its schedule.
    const std::string lowest =
        "(SELECT CASE WHEN MIN(t.Cur_Val) < x.Value_salvage THEN MIN(t.Cur_Val) ELSE x.Value_salvage END FROM Assets "
        "x LEFT JOIN Trans_1 t ON t.Asset_id = x.Asset_id WHERE x.Asset_id = {a} GROUP BY x.Value_salvage)";
    // The last period of the schedule (t) with its asset (x).
    const std::string lastPeriod =
        "FROM Assets x JOIN Trans_1 t ON t.Asset_id = x.Asset_id WHERE x.Asset_id = {a} AND t.Trans_id = (SELECT "
        "MAX(y.Trans_id) FROM Trans_1 y WHERE y.Asset_id = x.Asset_id)";
    const std::string confirmed = "SELECT 1 FROM Trans_4 r WHERE r.Asset_id = x.Asset_id AND r.Locked <> 0";
    const std::string climbing = "FROM Trans_1 t WHERE t.Asset_id = {a} AND t.Amount < -0.00005";
    // A period (n) dated on or before the one before it (p).
    const std::string backDated =
        "FROM Trans_1 p JOIN Trans_1 n ON n.Asset_id = p.Asset_id AND n.Trans_id = "
        "p.Trans_id + 1 WHERE p.Asset_id = {a} AND n.Trans_date <= p.Trans_date";
    // The days the asset moved: its check-outs and check-ins and its confirmed removals.
    const std::string moves =
        "(SELECT Date_out AS d FROM Trans_3 WHERE Asset_id = {a} UNION ALL SELECT Date_in FROM "
        "Trans_3 WHERE Asset_id = {a} UNION ALL SELECT Trans_Date FROM Trans_4 WHERE Asset_id = "
        "{a} AND Locked <> 0)";
    // Two check-outs (c1 the earlier) whose spans share a day; an open one runs for good. The
    // latest pair is the one named, most likely the one the unit made.
    const std::string overlapping =
        "FROM Trans_3 c1 JOIN Trans_3 c2 ON c2.Asset_id = c1.Asset_id AND c2.Trans_id > c1.Trans_id WHERE "
        "c1.Asset_id = {a} AND c1.Date_out < CASE WHEN COALESCE(c2.Date_in, 0) = 0 THEN 99999999 ELSE c2.Date_in END "
        "AND c2.Date_out < CASE WHEN COALESCE(c1.Date_in, 0) = 0 THEN 99999999 ELSE c1.Date_in END";
    const std::string latest = " ORDER BY c2.Trans_id DESC, c1.Trans_id DESC LIMIT 1";
    static const std::vector<TAssetRule> rules{
        // No asset is worth less than nothing.
        {"asset-value-not-below-zero",
         "assetvalue",
         {"Assets", "Trans_1"},
         "CASE WHEN " + lowest + " < 0 THEN -" + lowest + " ELSE 0 END",
         "{a} AS v1, " + lowest + " AS v2, NULL AS v3, NULL AS v4",
         {"ستنزل قيمة الأصل @1 إلى @2، دون الصفر.", "The value of asset @1 would fall to @2, below nothing."},
         {false, true, false, false}},
        // A schedule ends at the salvage value of what remains, and, without a confirmed
        // removal, takes the cost down to it; a removal confirmed on or after its last period
        // leaves a schedule that has run out.
        {"asset-schedule-ends-at-salvage",
         "assetend",
         {"Assets", "Trans_1", "Trans_4"},
         "COALESCE((SELECT ABS(t.Cur_Val - x.Value_salvage) + CASE WHEN EXISTS (" + confirmed +
             ") THEN 0 ELSE ABS(x.Value_start - t.Total - x.Value_salvage) END " + lastPeriod + " AND NOT EXISTS (" +
             confirmed + " AND r.Trans_Date >= t.Trans_date)), 0)",
         "{a} AS v1, (SELECT t.Cur_Val " + lastPeriod +
             ") AS v2, (SELECT x.Value_salvage FROM Assets x WHERE "
             "x.Asset_id = {a}) AS v3, (SELECT x.Value_start - t.Total " +
             lastPeriod + ") AS v4",
         {"سينتهي جدول إهلاك الأصل @1 عند @2 وينزل بتكلفته إلى @4، وقيمته النهائية @3.",
          "The depreciation schedule of asset @1 would end at @2 and take its cost down to @4, where its salvage "
          "value is @3."},
         {false, true, true, true}},
        // Nor does a schedule climb back: no period books a negative amount.
        {"asset-schedule-never-climbs-back",
         "assetclimb",
         {"Trans_1"},
         "(SELECT COALESCE(SUM(-t.Amount), 0) " + climbing + ")",
         "{a} AS v1, (SELECT MIN(t.Trans_id) " + climbing + ") AS v2, (SELECT t.Amount " + climbing +
             " ORDER BY t.Trans_id LIMIT 1) AS v3, NULL AS v4",
         {"ستقيد الفترة @2 من جدول إهلاك الأصل @1 مبلغ @3، فترتفع قيمته من جديد.",
          "Period @2 of the depreciation schedule of asset @1 would book @3, raising its value again."},
         {false, false, true, false}},
        // A schedule's periods follow one another, each dated after the one before it.
        {"asset-schedule-dated-forward",
         "assetdated",
         {"Trans_1"},
         "(SELECT COUNT(*) " + backDated + ")",
         "{a} AS v1, (SELECT MIN(n.Trans_id) " + backDated + ") AS v2, (SELECT " + ShownDate("n.Trans_date") + " " +
             backDated + " ORDER BY n.Trans_id LIMIT 1) AS v3, (SELECT " + ShownDate("p.Trans_date") + " " + backDated +
             " ORDER BY n.Trans_id LIMIT 1) AS v4",
         {"ستُؤرَّخ الفترة @2 من جدول إهلاك الأصل @1 بيوم @3، وليس بعد الفترة التي قبلها (@4).",
          "Period @2 of the depreciation schedule of asset @1 would be dated @3, not after the period before it "
          "(@4)."},
         {}},
        // A sale ends an asset's life: nothing it went through comes after the day it was sold.
        {"asset-sold-after-its-moves",
         "assetsold",
         {"Assets", "Trans_3", "Trans_4"},
         "(SELECT COUNT(*) FROM Assets x, " + moves +
             " m WHERE x.Asset_id = {a} AND x.Status_id = 2 AND m.d > x.Sell_date)",
         "{a} AS v1, " + ShownDate("(SELECT x.Sell_date FROM Assets x WHERE x.Asset_id = {a})") + " AS v2, " +
             ShownDate("(SELECT MAX(m.d) FROM " + moves + " m)") + " AS v3, NULL AS v4",
         {"سيُباع الأصل @1 يوم @2، قبل آخر حركة له يوم @3.",
          "Asset @1 would be sold on @2, before its last move on @3."},
         {}},
        // An asset is with one employee at a time: no two of its check-outs share a day (a
        // hand-over on the day of a check-in is none).
        {"asset-one-check-out-a-day",
         "assetout",
         {"Trans_3"},
         "(SELECT COUNT(*) " + overlapping + ")",
         "{a} AS v1, (SELECT c1.Trans_id " + overlapping + latest + ") AS v2, (SELECT c2.Trans_id " + overlapping +
             latest + ") AS v3, NULL AS v4",
         {"ستتداخل العهدتان @2 و@3 للأصل @1، والأصل لدى موظف واحد في كل وقت.",
          "Check-outs @2 and @3 of asset @1 would overlap, where an asset is with one employee at a time."},
         {}},
    };
    return rules;
}

// The asset's key of a rule, recorded by a row of one of its tables ("{r}") as the rule stood
// before the unit's first touch of the asset.
TKeyRecord AssetRuleKey(const TAssetRule& rule, const char* table) {
    std::vector<const char*> reads;
    for (const char* other : rule.tables)
        if (std::string(other) != table) reads.push_back(other);
    return {rule.kind,
            {"{r}.Asset_id"},
            nullptr,
            Kept("(" + OverAsset(rule.breach, "{r}.Asset_id") + ")"),
            Kept(std::string("NOT EXISTS (SELECT 1 FROM gate_keys g WHERE g.kind = '") + rule.kind +
                 "' AND g.k1 = {r}.Asset_id)"),
            reads};
}

// The assets the unit left breaking the rule further than they stood.
std::string AssetRuleSql(const TAssetRule& rule) {
    return "SELECT " + OverAsset(rule.values, "ka.asset") + " FROM (SELECT k.k1 AS asset, k.was AS was, " +
           OverAsset(rule.breach, "k.k1") + " AS now FROM gate_keys k WHERE k.kind = '" + rule.kind +
           "') ka WHERE ka.now > 0.00005 AND ka.now > COALESCE(ka.was, 0) + 0.00005";
}

// What a voucher ("{r}") pays towards the invoice it names, of the types given: nothing once
// deleted.
std::string VoucherPays(const std::string& row, const char* types, const char* in, const char* out) {
    return "(CASE WHEN " + row + ".Deleted = 0 AND " + row + ".Trans_type IN (" + types + ") THEN COALESCE(" + row +
           "." + in + ", 0) - COALESCE(" + row + "." + out + ", 0) ELSE 0 END)";
}

// A voucher row ("{r}") that may raise what its invoice is paid: it pays more towards the
// invoice than the voucher as stored before the change (nothing for a new one, nor for one
// that named another invoice or was of another type), or it is a voucher as stored that
// takes something off (changed or gone, it may raise what is paid). An invoice whose
// vouchers the unit only lowered cannot come to be paid beyond its net by them, and is not
// summed.
//
// The voucher as stored is, to a changed or a gone row, the row as it was: one taking
// something off may raise what is paid. An update that keeps the voucher's number compares
// it with the row as it was; one that renumbers it may raise what the invoice is paid
// whatever it pays (the number it takes was another voucher's, which goes unrecorded where
// the file database replaces it), and is summed.
TKeyRecord PaidRaisedKey(const char* invoiceType, const char* types, const char* in, const char* out) {
    const std::string pays = VoucherPays("{r}", types, in, out);
    const auto raises = [&](const std::string& stored) {
        return "(CASE WHEN " + pays + " < 0 THEN " + pays + " >= " + stored + " ELSE " + pays + " > " + stored +
               " END)";
    };
    // A new voucher's number is stored as another voucher only where the file database
    // replaces that one (its deletion recorded by no trigger); the server refuses the row, or
    // makes it an update of the one stored, whose own trigger records it.
    const std::string stored =
        ByEngine("COALESCE((SELECT " + VoucherPays("x", types, in, out) +
                     " FROM Vouchers x WHERE x.Trans_type = {r}.Trans_type AND x.Trans_id = {r}.Trans_id AND "
                     "x.Source_id = {r}.Source_id), 0)",
                 "0");
    const std::string was =
        "(CASE WHEN {o}.Source_id = {r}.Source_id THEN " + VoucherPays("{o}", types, in, out) + " ELSE 0 END)";
    TKeyRecord record{
        "paidup", {invoiceType, "{r}.Source_id"}, nullptr, nullptr, Kept("{r}.Source_id > 0 AND " + raises(stored))};
    record.whenWas = Kept("{r}.Source_id > 0 AND " + pays + " < 0");
    record.whenUpdated = Kept(
        "{r}.Source_id > 0 AND ({o}.Trans_type <> {r}.Trans_type OR {o}.Trans_id <> "
        "{r}.Trans_id OR " +
        raises(was) + ")");
    return record;
}

// An invoice's header ("{r}") that may leave it paid beyond its net: live, where before the
// change it was not live at a net as high (a new invoice, one brought back, its net
// lowered, its number changed).
// The header as it was (changed or gone) leaves nothing of its own to check: what the
// invoice comes to is the new row's to name. An update's new row was stored as the row as
// it was where it keeps its number (a renumbered one is held as a new invoice).
TKeyRecord NetLoweredKey() {
    TKeyRecord record{"invnet",
                      {"{r}.Trans_type", "{r}.Trans_ID"},
                      nullptr,
                      nullptr,
                      "{r}.Trans_type IN (5, 7) AND {r}.Deleted = 0 AND NOT EXISTS (SELECT 1 FROM Trans_a x WHERE "
                      "x.Store_id = {r}.Store_id AND x.Trans_type = {r}.Trans_type AND x.Trans_ID = {r}.Trans_ID AND "
                      "x.Deleted = 0 AND x.Net_cost <= {r}.Net_cost)"};
    record.whenWas = "FALSE";
    record.whenUpdated =
        "{r}.Trans_type IN (5, 7) AND {r}.Deleted = 0 AND NOT COALESCE({o}.Store_id = {r}.Store_id AND "
        "{o}.Trans_type = {r}.Trans_type AND {o}.Trans_ID = {r}.Trans_ID AND {o}.Deleted = 0 AND {o}.Net_cost <= "
        "{r}.Net_cost, FALSE)";
    return record;
}

// What the live vouchers of the types given pay towards invoice a, in ten-thousandths: one
// plain reading of the index of the vouchers that pay a document, which holds all it needs.
// The server keeps amounts to four decimals exactly, and adds them as they are: turning
// each of an invoice's thousands of vouchers into ten-thousandths took it as long again as
// reading them.
std::string InvoicePaid(const char* types, const char* in, const char* out) {
    const std::string in_ = in, out_ = out;
    return "(SELECT " +
           ByEngine("SUM(" + Raw(in) + " - " + Raw(out) + ")",
                    "SUM(COALESCE(" + in_ + ", 0) - COALESCE(" + out_ + ", 0)) * 10000") +
           " FROM Vouchers v WHERE " + Seek("v.Source_id = a.Trans_ID") + " AND v.Trans_type IN (" + types +
           ") AND v.Deleted = 0)";
}

// A line of booking `h` that holds stock.
constexpr const char* kHoldingLineOf =
    "b.Store_id = h.Store_id AND b.Trans_type = 9 AND b.Trans_id = h.Trans_ID AND b.Deleted = 0 AND b.Qty_out <> 0";

std::vector<TGateRule> MakeRules() {
    std::vector<TGateRule> rules;
    // A debt raised beyond its limit; a limit lowered under a standing debt stops nothing
    // that does not raise it.
    rules.push_back(
        {"customer-debt-within-credit-limit",
         {"Customers", "Cust_ledger"},
         "SELECT c.Cust_id AS v1, l.End_debits - l.End_credits AS v2, c.Max_credits AS v3, k.was AS v4 FROM "
         "gate_keys k JOIN Customers c ON c.Cust_id = k.k1 JOIN Cust_ledger l ON l.Cust_id = c.Cust_id WHERE "
         "k.kind = 'cust' AND c.Max_credits > 0 AND NOT EXISTS (SELECT 1 FROM Cust_ledger n WHERE n.Cust_id = "
         "l.Cust_id AND (n.Year_id > l.Year_id OR (n.Year_id = l.Year_id AND n.Month_id > l.Month_id))) AND "
         "l.End_debits - l.End_credits > c.Max_credits + 0.00005 AND l.End_debits - l.End_credits > "
         "COALESCE(k.was, 0) + 0.00005",
         {"سيصبح على العميل @1 مبلغ @2 وحد ائتمانه @3.", "Customer @1 would owe @2 against a credit limit of @3."},
         {false, true, true, false}});
    // What an invoice's live vouchers pay towards it, read from the vouchers themselves. The
    // rules that hold a sum of amounts to a total add them in ten-thousandths: added as
    // binary fractions, parts of the largest amounts land a little beyond their whole.
    rules.push_back(
        {"invoice-paid-within-net",
         {"Trans_a", "Vouchers"},
         "SELECT x.Trans_ID AS v1, x.Net_cost AS v2, ROUND(x.paid / 10000.0, 4) AS v3, x.Trans_type AS v4 FROM "
         "(SELECT a.Trans_type, a.Trans_ID, a.Net_cost, CASE a.Trans_type WHEN 7 THEN " +
             InvoicePaid("0, 1, 2", "v.Credits", "v.Debits") + " WHEN 5 THEN " +
             InvoicePaid("5, 6, 7", "v.Debits", "v.Credits") +
             " END AS paid FROM (SELECT DISTINCT k1, k2 FROM gate_keys WHERE kind = 'invnet' OR kind = 'paidup') k "
             "JOIN Trans_a a ON a.Trans_type = k.k1 AND a.Trans_ID = k.k2 WHERE a.Deleted = 0) x WHERE x.paid > " +
             Raw("x.Net_cost"),
         {"ستصبح الفاتورة @1 مدفوعة @3 من صافيها @2.", "Invoice @1 would be paid @3 of its net @2."},
         {false, true, true, false}});
    rules.push_back(
        {"purchase-return-within-charge",
         {"Trans_a"},
         "SELECT x.Trans_ID AS v1, ROUND(x.charged / 10000.0, 4) AS v2, ROUND(x.credited / 10000.0, 4) AS v3, NULL "
         "AS v4 FROM (SELECT a.Trans_ID, " +
             Raw("a.Net_cost") + " - " + Raw("a.Extra_cost") + " AS charged, (SELECT SUM(" + Raw("ra.Items_cost") +
             ") FROM Trans_a ra WHERE ra.Trans_type = 6 AND ra.Deleted = 0 AND ra.Store_id = a.Store_id AND " +
             Seek("ra.Serial_id = a.Trans_ID") +
             ") AS credited FROM gate_keys k JOIN Trans_a a ON a.Trans_type = 5 AND "
             "a.Trans_ID = k.k2 WHERE k.kind = 'inv' AND k.k1 = 5 AND a.Deleted = 0) x WHERE x.credited > "
             "x.charged",
         {"ستصبح مرتجعات فاتورة الشراء @1 بقيمة @3 من @2 حُسبت فيها.",
          "The returns of purchase invoice @1 would credit @3 of the @2 it charged."},
         {false, true, true, false}});
    rules.push_back({"purchase-return-within-bought",
                     {"Trans_a", "Trans_b"},
                     ReturnedUnitsSql(5, 6),
                     {"ستُرجع مرتجعات فاتورة الشراء @1 من السطر @2 أكثر مما فيه (@4 من @3).",
                      "The returns of purchase invoice @1 would take back @4 of the @3 its line @2 holds."},
                     {false, false, true, true}});
    rules.push_back({"sales-return-within-sold",
                     {"Trans_a", "Trans_b"},
                     ReturnedUnitsSql(7, 8),
                     {"ستُرجع مرتجعات فاتورة المبيعات @1 من السطر @2 أكثر مما فيه (@4 من @3).",
                      "The returns of sales invoice @1 would take back @4 of the @3 its line @2 holds."},
                     {false, false, true, true}});
    // In base units too: a return in a larger unit than the line sold in takes back no more
    // pieces than left with it.
    rules.push_back(
        {"sales-return-within-invoice-line",
         {"Trans_a", "Trans_b"},
         // From the returns of the touched invoices to the lines they take back.
         "SELECT s.Trans_id AS v1, s.Row_id AS v2, s.Qty_out AS v3, SUM(r.Qty_in) AS v4 FROM gate_keys k JOIN "
         "Trans_a h ON h.Trans_type = 8 AND " +
             Seek("h.Serial_id = k.k2") +
             " AND h.Deleted = 0 JOIN Trans_b r ON r.Store_id = h.Store_id AND r.Trans_type = 8 AND r.Trans_id = "
             "h.Trans_ID AND r.Deleted = 0 JOIN Trans_b s ON s.Store_id = h.Store_id AND s.Trans_type = 7 AND "
             "s.Trans_id = h.Serial_id AND s.Row_id = r.Return_id WHERE k.kind = 'inv' AND k.k1 = 7 GROUP BY "
             "s.Store_id, s.Trans_id, s.Row_id, s.Qty_out HAVING SUM(r.Qty_in) > 0.00005 + COALESCE(s.Qty_out, 0)",
         {"ستُرجع مرتجعات فاتورة المبيعات @1 من السطر @2 بالوحدة الأساسية أكثر مما بيع فيه (@4 من @3).",
          "The returns of sales invoice @1 would take back @4 base units of the @3 its line @2 sold."},
         {false, false, true, true}});
    rules.push_back(
        {"sales-return-within-invoice",
         {"Trans_a"},
         "SELECT x.Trans_ID AS v1, x.Net_cost AS v2, ROUND(x.credited / 10000.0, 4) AS v3, NULL AS v4 FROM (SELECT "
         "i.Trans_ID, i.Net_cost, (SELECT SUM(" +
             Raw("h.Net_cost") +
             ") FROM Trans_a h WHERE h.Trans_type = 8 AND h.Deleted = 0 AND h.Store_id = i.Store_id AND " +
             Seek("h.Serial_id = i.Trans_ID") +
             ") AS credited FROM gate_keys k JOIN Trans_a i ON i.Trans_type = 7 AND i.Trans_ID = k.k2 "
             "WHERE k.kind = 'inv' AND k.k1 = 7) x WHERE x.credited > " +
             Raw("x.Net_cost"),
         {"ستصبح مرتجعات فاتورة المبيعات @1 بقيمة @3 من @2 حُسبت فيها.",
          "The returns of sales invoice @1 would credit @3 of the @2 it charged."},
         {false, true, true, false}});
    // A bought or postponed invoice's header states what its lines add up to, figured on
    // each whole line and rounded once; one that stood apart before the unit is only held
    // to standing no further apart.
    // Each of the store and the number is sought in the touched ones, so that the headers and
    // the lines are read through their own keys (store, type, number) rather than all of them.
    const auto touchedInvoice = [](const std::string& alias) {
        return alias + ".Store_id IN (SELECT k1 FROM gate_keys WHERE kind = 'pinv') AND " + alias +
               ".Trans_id IN (SELECT k2 FROM gate_keys WHERE kind = 'pinv') AND EXISTS (SELECT 1 FROM gate_keys t "
               "WHERE "
               "t.kind = 'pinv' AND t.k1 = " +
               alias + ".Store_id AND t.k2 = " + alias + ".Trans_id)";
    };
    rules.push_back(
        {"purchase-invoice-header-equals-lines",
         {"Trans_a", "Trans_b"},
         "SELECT d.Trans_ID AS v1, d.Items_cost AS v2, ROUND(d.li / 10000.0, 4) AS v3, ROUND((d.ht - d.lt) / 10000.0, "
         "4) AS v4 FROM (SELECT y.*, SUM(y.drift) OVER (PARTITION BY y.Store_id, y.Trans_ID) AS total FROM (" +
             PurchaseHeaderDrift(touchedInvoice("a"), touchedInvoice("b")) +
             ") y) d JOIN gate_keys k ON k.kind = 'pinv' AND k.k1 = d.Store_id AND k.k2 = d.Trans_ID WHERE d.drift > "
             "0 AND d.total > COALESCE(k.was, 0)",
         {"سيُجمل رأس فاتورة الشراء @1 مبلغ @2 وسطورها تبلغ @3، وضريبته تزيد على ضريبتها بمقدار @4.",
          "Purchase invoice @1 would total @2 where its lines come to @3, its tax stated @4 beyond theirs."},
         {false, true, true, true}});
    // An invoice an offer or a booking became charges, item by item, the tax its source booked.
    rules.push_back(
        {"converted-invoice-keeps-source-tax",
         {"Trans_a", "Trans_b", "Offers_a", "Offers_b"},
         std::string("SELECT t.invoice AS v1, t.Item_id AS v2, SUM(t.booked) AS v3, SUM(t.charged) AS v4 FROM (SELECT "
                     "h.Store_id, h.Serial_id AS invoice, b.Item_id, ") +
             kLineTax + " AS booked, 0 AS charged FROM gate_keys k JOIN Trans_a h ON h.Trans_type = 9 AND " +
             Seek("h.Serial_id = k.k2") +
             " JOIN Trans_b b ON b.Store_id = h.Store_id AND b.Trans_type = 9 AND b.Trans_id = h.Trans_ID WHERE k.kind "
             "= 'inv' AND k.k1 = 7 AND h.Posted <> 0 AND b.Deleted = 0 UNION ALL SELECT h.Store_id, h.Invoice_id, "
             "b.Item_id, " +
             kLineTax +
             ", 0 FROM gate_keys k JOIN Offers_a h ON h.Invoice_id = k.k2 JOIN Offers_b b ON b.Store_id = h.Store_id "
             "AND b.Trans_id = h.Trans_id WHERE k.kind = 'inv' AND k.k1 = 7 AND h.Posted <> 0 UNION ALL SELECT "
             "b.Store_id, b.Trans_id, b.Item_id, 0, " +
             kLineTax +
             " FROM gate_keys k JOIN Trans_a a ON a.Trans_type = 7 AND a.Trans_ID = k.k2 JOIN Trans_b b ON "
             "b.Store_id = a.Store_id AND b.Trans_type = 7 AND b.Trans_id = a.Trans_ID WHERE k.kind = 'inv' AND k.k1 "
             "= 7 AND a.Serial_id > 0 AND a.Deleted = 0 AND b.Deleted = 0) t GROUP BY t.Store_id, t.invoice, "
             "t.Item_id HAVING ABS(SUM(t.booked) - SUM(t.charged)) > 0.00005",
         {"ستفرض الفاتورة @1 على الصنف @2 ضريبة @4 والمستند المحوَّل منها فرض @3.",
          "Invoice @1 would charge tax @4 on item @2 where the document it was made from charged @3."},
         {false, false, true, true}});
    rules.push_back(
        {"line-base-quantity-by-unit-factor",
         {"Trans_b", "Trans_pos_b", "Items_units"},
         LineFactorPart("COALESCE(b.Bonus_Qty, 0)",
                        "FROM gate_keys k JOIN Trans_b b ON b.Store_id = k.k1 AND b.Trans_type = k.k2 AND b.Trans_id "
                        "= k.k3 AND b.Row_id = k.k4 AND k.kind = 'tb'") +
             " UNION ALL " +
             LineFactorPart("0",
                            "FROM gate_keys k JOIN Trans_pos_b b ON b.Store_id = k.k1 AND b.Trans_type = k.k2 AND "
                            "b.Cashier_id = k.k3 AND b.Trans_id = k.k4 AND b.Row_id = k.k5 AND k.kind = 'pb'") +
             " UNION ALL " +
             LineFactorPart("COALESCE(b.Bonus_Qty, 0)",
                            "FROM gate_keys k JOIN Trans_b b ON b.Item_id = k.t AND b.Unit_id = k.k1 AND k.kind = "
                            "'iu'"),
         {"سيُحرّك سطر للصنف @1 من المخزون @2 بالوحدة الأساسية وعامل وحدته يجعلها @3.",
          "A line of item @1 would move @2 base units of stock where its unit's factor makes it @3."},
         {false, true, true, false}});
    rules.push_back(
        {"pos-refund-within-sale",
         {"Trans_pos_a"},
         "SELECT x.Trans_id AS v1, x.taken AS v2, x.refunded AS v3, NULL AS v4 FROM (SELECT s.Trans_id, "
         "COALESCE(s.Amount_Cash, "
         "0) + COALESCE(s.Amount_Credit, 0) + COALESCE(s.AmountRejected, 0) AS taken, (SELECT SUM(h.Net_cost) FROM "
         "Trans_pos_a h WHERE h.Trans_type = 8 AND h.Deleted = 0 AND h.Rej_Store_id = s.Store_id AND h.Rej_Cashier_id "
         "= s.Cashier_id AND " +
             Seek("h.Rej_Trans_id = s.Trans_id") +
             ") AS refunded FROM gate_keys k JOIN Trans_pos_a s ON "
             "s.Store_id = k.k1 AND s.Trans_type = 7 AND s.Cashier_id = k.k2 AND s.Trans_id = k.k3 WHERE k.kind = "
             "'sale') x WHERE x.refunded > x.taken + 0.00005",
         {"ستُرد مرتجعات البيع @1 مبلغ @3 وما قُبض فيه @2.", "The returns of sale @1 would refund @3 where it took @2."},
         {false, true, true, false}});
    rules.push_back(
        {"cancelled-booking-holds-no-stock",
         {"Trans_a", "Trans_b"},
         // From the booking to its lines: a booking that is no cancelled one, the everyday
         // case, reads none of them (read the other way, the server read every line of a
         // checkout and its header for each).
         "SELECT h.Trans_ID AS v1, h.DeliveryStatus_id AS v2, (SELECT SUM(b.Qty_out) FROM Trans_b b WHERE " +
             std::string(kHoldingLineOf) +
             ") AS v3, NULL AS v4 FROM gate_keys k JOIN Trans_a h ON h.Store_id = k.k1 AND h.Trans_type = 9 AND "
             "h.Trans_ID = k.k2 WHERE k.kind = 'bk' AND h.DeliveryStatus_id IN (1, 2) AND h.Deleted = 0 AND "
             "COALESCE(h.Posted, 0) = 0 AND (SELECT 1 FROM Trans_b b WHERE " +
             kHoldingLineOf + " LIMIT 1) = 1",
         {"سيبقى الحجز الملغى @1 حاجزاً @3 من المخزون.", "Cancelled booking @1 would still hold @3 of stock."},
         {false, false, true, false}});
    // The paid units a line's returns took back credit at most what the invoice charges for
    // them; an invoice with returns keeps what it charged for the goods they took back.
    rules.push_back({"sales-return-credit-within-charge",
                     {"Trans_a", "Trans_b"},
                     "SELECT s.Trans_id AS v1, s.Row_id AS v2, SUM(r.Qty * r.Price) AS v3, SUM(r.Qty * " +
                         std::string(kChargedEach) + ") AS v4 FROM " + ReturnedSaleLines() +
                         " GROUP BY s.Store_id, s.Trans_id, s.Row_id HAVING SUM(r.Qty * r.Price) > 0.00005 + SUM(r.Qty "
                         "* " +
                         kChargedEach + ")",
                     {"ستُحسب لمرتجعات السطر @2 من فاتورة المبيعات @1 قيمة @3 وما تحسبه الفاتورة لها @4.",
                      "The returns of line @2 of sales invoice @1 would credit @3 where the invoice charges @4 for "
                      "them."},
                     {false, false, true, true}});
    // Once every paid unit has come back, the invoice's whole goods charge (net cost less
    // extra cost) as the books kept it, however its lines' figures were rounded.
    const std::string keptCharge =
        "CASE WHEN COALESCE(n.sold, 0) > 0 AND COALESCE(u.back, 0) > COALESCE(n.sold, 0) - 0.00005 THEN u.goods "
        "ELSE COALESCE(u.charged, 0) END";
    rules.push_back(
        {"sales-invoice-with-return-keeps-header",
         {"Trans_a", "Trans_b"},
         "SELECT c.Serial_id AS v1, c.credited AS v2, " + keptCharge +
             " AS v3, NULL AS v4 FROM (SELECT h.Store_id, h.Serial_id, SUM(h.Items_cost) AS credited FROM Trans_a h "
             "WHERE h.Trans_type = 8 AND h.Deleted = 0 AND " +
             Seek(std::string("h.Serial_id IN ") + kTouchedSalesInvoices) +
             " GROUP BY h.Store_id, h.Serial_id) c LEFT JOIN (SELECT h.Store_id, h.Serial_id, SUM(r.Qty * " +
             kChargedEach +
             ") AS charged, SUM(r.Qty) AS back, COALESCE(i.Net_cost, 0) - COALESCE(i.Extra_cost, 0) AS goods FROM " +
             ReturnedSaleLines() +
             " GROUP BY h.Store_id, h.Serial_id, i.Net_cost, i.Extra_cost) u ON u.Store_id = c.Store_id AND "
             "u.Serial_id = c.Serial_id LEFT JOIN (SELECT Store_id, Trans_id, SUM(Qty) AS sold FROM Trans_b WHERE "
             "Trans_type = 7 AND Deleted = 0 AND Trans_id IN " +
             kTouchedSalesInvoices +
             " GROUP BY Store_id, Trans_id) n ON n.Store_id = c.Store_id AND n.Trans_id = c.Serial_id WHERE "
             "c.credited > 0.00005 + " +
             keptCharge,
         {"ستُحسب لمرتجعات فاتورة المبيعات @1 قيمة بضاعة @2 والفاتورة تحسب لها الآن @3.",
          "The returns of sales invoice @1 would credit @2 for goods the invoice now charges @3 for."},
         {false, true, true, false}});
    // A till return takes back no more of a sale's line than it sold; a return line or a sale
    // line the unit touched holds its sale to it.
    rules.push_back(
        {"pos-return-within-sale-line",
         {"Trans_pos_a", "Trans_pos_b"},
         "SELECT s.Trans_id AS v1, s.Row_id AS v2, s.Qty_out AS v3, SUM(r.Qty_in) AS v4 FROM (SELECT DISTINCT CASE "
         "WHEN k.k2 = 7 THEN k.k1 ELSE h.Rej_Store_id END AS st, CASE WHEN k.k2 = 7 THEN k.k3 ELSE h.Rej_Cashier_id "
         "END AS ca, CASE WHEN k.k2 = 7 THEN k.k4 ELSE h.Rej_Trans_id END AS tr FROM gate_keys k LEFT JOIN Trans_pos_a "
         "h ON k.k2 = 8 AND h.Store_id = k.k1 AND h.Trans_type = 8 "
         "AND h.Cashier_id = k.k3 AND h.Trans_id = k.k4 WHERE k.kind = 'pb' AND k.k2 IN (7, 8) UNION SELECT k1, k2, "
         "k3 FROM gate_keys WHERE kind = 'sale') t JOIN Trans_pos_b s ON s.Store_id = t.st AND s.Trans_type = 7 AND "
         "s.Cashier_id = t.ca AND s.Trans_id = t.tr JOIN Trans_pos_a h ON h.Rej_Store_id = s.Store_id AND "
         "h.Trans_type = 8 AND h.Rej_Cashier_id = s.Cashier_id AND " +
             Seek("h.Rej_Trans_id = s.Trans_id") +
             " AND h.Deleted = 0 JOIN Trans_pos_b r ON r.Store_id = h.Store_id AND r.Trans_type = 8 AND r.Cashier_id = "
             "h.Cashier_id AND "
             "r.Trans_id = h.Trans_id AND r.Return_id = s.Row_id AND r.Deleted = 0 GROUP BY s.Store_id, s.Cashier_id, "
             "s.Trans_id, s.Row_id, s.Qty_out HAVING SUM(r.Qty_in) > 0.00005 + COALESCE(s.Qty_out, 0)",
         {"ستُرجع مرتجعات البيع @1 من السطر @2 أكثر مما بيع فيه (@4 من @3).",
          "The returns of sale @1 would take back @4 of the @3 its line @2 sold."},
         {false, false, true, true}});
    for (const TMonthLedger& ledger : MonthLedgers())
        rules.push_back({ledger.rule, {ledger.table}, ShortMonthSql(ledger), ledger.text, ledger.amounts});
    // Stock is counted in the base unit, one piece to one piece.
    rules.push_back(
        {"base-unit-factor-one",
         {"Items", "Items_units"},
         "SELECT i.Item_id AS v1, u.Qty AS v2, NULL AS v3, NULL AS v4 FROM gate_keys k JOIN Items i ON i.Item_id = k.t "
         "JOIN Items_units u ON u.Item_id = i.Item_id AND u.Unit_id = i.Unit_id WHERE k.kind = 'baseunit' AND "
         "ABS(COALESCE(u.Qty, 0) - 1) >= 0.00005 AND ABS(COALESCE(u.Qty, 0) - 1) > ABS(COALESCE(k.was, 1) - 1) + "
         "0.00005",
         {"ستُعدّ الوحدة الأساسية للصنف @1 بعامل @2 وعاملها واحد.",
          "The base unit of item @1 would count @2 pieces where it counts one."},
         {false, true, false, false}});
    // A kit is its parts: its own stock rows hold nothing, nor does an item made a kit keep any.
    rules.push_back(
        {"kit-holds-no-stock",
         {"Items", "Items_stock"},
         "SELECT s.Item_id AS v1, s.Store_id AS v2, NULL AS v3, NULL AS v4 FROM gate_keys k JOIN Items_stock s ON "
         "s.Store_id = k.k1 AND s.Batch_id = k.k2 AND s.Exp_date = k.k3 AND s.Item_id = k.t JOIN Items i ON i.Item_id "
         "= s.Item_id WHERE k.kind = 'kitstock' AND i.Is_asm <> 0 AND " +
             Over(kStockHeld, "s") +
             " > COALESCE(k.was, 0) + 0.00005 UNION ALL SELECT s.Item_id, s.Store_id, NULL, NULL FROM gate_keys k "
             "JOIN Items i ON i.Item_id = k.t JOIN Items_stock s ON s.Item_id = i.Item_id WHERE k.kind = 'kit' AND "
             "i.Is_asm <> 0 AND COALESCE(k.was, 0) = 0 AND " +
             Over(kStockHeld, "s") + " >= 0.00005",
         {"سيحمل الصنف المجمّع @1 مخزوناً خاصاً به في المخزن @2.", "Kit @1 would hold stock of its own in store @2."},
         {}});
    // A till sale is paid for the goods it keeps and never for those brought back.
    rules.push_back(
        {"pos-paid-for-goods-kept",
         {"Trans_pos_a"},
         "SELECT s.Trans_id AS v1, COALESCE(s.Amount_Cash, 0) + COALESCE(s.Amount_Credit, 0) AS v2, "
         "COALESCE(s.Net_cost, 0) - (SELECT COALESCE(SUM(h.Items_cost), 0) FROM Trans_pos_a h WHERE h.Trans_type = 8 "
         "AND h.Deleted = 0 AND h.Rej_Store_id = s.Store_id AND h.Rej_Cashier_id = s.Cashier_id AND " +
             Seek("h.Rej_Trans_id = s.Trans_id") +
             ") AS v3, NULL AS v4 FROM gate_keys k JOIN Trans_pos_a s ON s.Store_id = k.k1 AND s.Trans_type = 7 "
             "AND s.Cashier_id = k.k2 AND s.Trans_id = k.k3 WHERE k.kind = 'tillsale' AND " +
             TillSaleExcess("s") + " > COALESCE(k.was, 0) + 0.00005",
         {"سيُدفع في البيع @1 مبلغ @2 عن بضاعة يبقى منها ما قيمته @3.",
          "Sale @1 would be paid @2 for the goods it keeps, worth @3."},
         {false, true, true, false}});
    // An asset's pieces go only with a removal confirmed in the same unit that names it: once
    // it has removals, what its quantity lost is what the removals confirmed with it take.
    rules.push_back(
        {"asset-pieces-go-by-confirmed-removal",
         {"Assets", "Trans_4"},
         "SELECT x.Asset_id AS v1, x.dropped AS v2, x.confirmed AS v3, NULL AS v4 FROM (SELECT a.Asset_id, "
         "COALESCE(ka.was, a.Qty) - a.Qty AS dropped, COALESCE((SELECT SUM(COALESCE(CASE WHEN r.Locked <> 0 THEN "
         "r.Removed_Qty END, 0) - COALESCE(kr.was, 0)) FROM gate_keys kr LEFT JOIN Trans_4 r ON r.Asset_id = kr.k2 AND "
         "r.Trans_id = kr.k1 WHERE kr.kind = 'removal' AND kr.k2 = a.Asset_id), 0) AS confirmed FROM Assets a LEFT "
         "JOIN gate_keys ka ON ka.kind = 'asset' AND ka.k1 = a.Asset_id WHERE a.Asset_id IN (SELECT k1 FROM gate_keys "
         "WHERE kind = 'asset' UNION SELECT k2 FROM gate_keys WHERE kind = 'removal')) x WHERE ABS(x.dropped - "
         "x.confirmed) > 0.00005 AND (EXISTS (SELECT 1 FROM gate_keys WHERE kind = 'removal') OR EXISTS (SELECT 1 FROM "
         "Trans_4 r WHERE r.Asset_id = x.Asset_id AND r.Locked <> 0))",
         {"سيفقد الأصل @1 عدد @2 والاستبعادات المؤكدة معه تأخذ @3.",
          "Asset @1 would lose @2 pieces where the removals confirmed with it take @3."},
         {false, true, true, false}});
    for (const TAssetRule& rule : AssetRules())
        rules.push_back({rule.rule, rule.tables, AssetRuleSql(rule), rule.text, rule.amounts});
    // A live purchase order holds each item once, in whatever unit; one that held an item
    // twice before the unit may still be delivered against, but gains no further repeat.
    // The repeats an order may keep: none once it is restored; the ones its lines held before
    // the unit; all it holds when the unit left its lines alone.
    const std::string repeats = Over(kOrderRepeats, "a");
    rules.push_back(
        {"purchase-order-item-once",
         {"Purchase_a", "Purchase_b"},
         "SELECT b.Trans_id AS v1, b.Item_id AS v2, COUNT(*) AS v3, NULL AS v4 FROM (SELECT DISTINCT k.k1, k.k2 FROM "
         "gate_keys k WHERE k.kind = 'po' OR k.kind = 'poh') o JOIN Purchase_a a ON a.Store_id = o.k1 AND a.Trans_id "
         "= o.k2 AND a.Trans_Type = 1 JOIN Purchase_b b ON b.Store_id = a.Store_id AND b.Trans_id = a.Trans_id AND "
         "b.Trans_Type = 1 WHERE a.Deleted = 0 AND " +
             repeats +
             " > CASE WHEN EXISTS (SELECT 1 FROM gate_keys h WHERE h.kind = 'poh' AND h.k1 = o.k1 AND h.k2 = o.k2 AND "
             "h.was = 0) THEN 0 ELSE COALESCE((SELECT p.was FROM gate_keys p WHERE p.kind = 'po' AND p.k1 = o.k1 AND "
             "p.k2 = o.k2), " +
             repeats + ") END GROUP BY b.Store_id, b.Trans_id, b.Item_id HAVING COUNT(*) > 1",
         {"سيحمل أمر الشراء @1 الصنف @2 في @3 أسطر.", "Purchase order @1 would hold item @2 on @3 lines."},
         {}});
    // An item counted at exactly the balance the sheet shows is no difference: the adjustment
    // the sheet was adapted into moves none of it.
    rules.push_back(
        {"stocktaking-at-balance-moves-nothing",
         {"Stock_a", "Stock_b", "Trans_b"},
         std::string("SELECT c.Trans_id AS v1, c.Item_id AS v2, c.counted AS v3, SUM(t.Qty_in - t.Qty_out) AS v4 FROM "
                     "Stock_a a JOIN (SELECT b.Store_id, b.Trans_id, b.Item_id, b.Batch_id, b.Exp_date, SUM(b.Qty * "
                     "b.Unit_qty) AS counted, MIN(b.Qty_Stock) AS low, MAX(b.Qty_Stock) AS high FROM ") +
             kTouchedSheets +
             " x JOIN Stock_b b ON b.Store_id = x.Store_id AND b.Trans_id = x.Trans_id GROUP BY b.Store_id, "
             "b.Trans_id, b.Item_id, "
             "b.Batch_id, b.Exp_date) c ON c.Store_id = a.Store_id AND c.Trans_id = a.Trans_id JOIN Trans_b t ON "
             "t.Trans_type = 3 AND t.Store_id = a.V_Store_id AND t.Trans_id = a.V_Serial_id AND t.Item_id = c.Item_id "
             "AND t.Batch_id = c.Batch_id AND t.Exp_date = c.Exp_date WHERE a.Posted <> 0 AND ABS(c.high - c.low) < "
             "0.00005 AND ABS(c.counted - c.low) < 0.00005 GROUP BY c.Store_id, c.Trans_id, c.Item_id, c.Batch_id, "
             "c.Exp_date, c.counted HAVING ABS(SUM(t.Qty_in - t.Qty_out)) >= 0.00005",
         {"ستُحرّك تسوية سند الجرد @1 من الصنف @2 كمية @4 وقد عُدّ على رصيده @3.",
          "The adjustment of stocktaking sheet @1 would move @4 of item @2, counted at its balance of @3."},
         {false, false, true, true}});
    // The adjustment an adapted sheet made stands in the counted day, header and lines alike.
    const std::string adapted =
        std::string(" FROM ") + kTouchedSheets +
        " x JOIN Stock_a s ON s.Store_id = x.Store_id AND s.Trans_id = x.Trans_id JOIN Trans_a a ON a.Store_id = "
        "s.V_Store_id AND a.Trans_type = 3 AND a.Trans_ID = s.V_Serial_id ";
    const std::string sheetIsAdapted = "s.Posted = 1 AND s.V_Trans_type = 3 AND s.Trans_date <> 0";
    rules.push_back(
        {"stocktaking-adjustment-dated-as-counted",
         {"Stock_a", "Trans_a", "Trans_b"},
         "SELECT s.Trans_id AS v1, a.Trans_ID AS v2, " + ShownDate("s.Trans_date") + " AS v3, " +
             ShownDate("a.Trans_date") + " AS v4" + adapted + "WHERE " + sheetIsAdapted +
             " AND a.Trans_date <> s.Trans_date UNION ALL SELECT s.Trans_id, a.Trans_ID, " + ShownDate("s.Trans_date") +
             ", " + ShownDate("b.Trans_date") + adapted +
             "JOIN Trans_b b ON b.Store_id = a.Store_id AND b.Trans_type = 3 AND b.Trans_id = a.Trans_ID WHERE " +
             sheetIsAdapted + " AND b.Deleted = 0 AND b.Trans_date <> s.Trans_date",
         {"ستُؤرَّخ التسوية @2 لسند الجرد @1 بيوم @4 وقد جرى الجرد يوم @3.",
          "The adjustment @2 of stocktaking sheet @1 would be dated @4 where the sheet was counted on @3."},
         {}});
    // A released invoice takes its vouchers with it: no live vendor voucher names a
    // postponed invoice that is no longer one. The vouchers and the invoices of a touched
    // number as they stood are the recorded ones, or as they stand where the unit left
    // their table alone.
    rules.push_back(
        {"purchase-released-invoice-vouchers",
         {"Vouchers", "Trans_a"},
         "SELECT v.Trans_id AS v1, v.Source_id AS v2, NULL AS v3, NULL AS v4 FROM (SELECT n.id, (SELECT COUNT(*) FROM "
         "Vouchers x WHERE x.Deleted = 0 AND x.Trans_type IN (5, 6, 7) AND x.Source_type = 10 AND " +
             Seek("x.Source_id = n.id") +
             ") AS vouchers, (SELECT COUNT(*) FROM Trans_a x WHERE x.Trans_type = 10 AND x.Trans_ID = n.id) AS "
             "invoices FROM "
             "(SELECT DISTINCT k1 AS id FROM gate_keys WHERE kind = 'ppv' OR kind = 'ppi') n) t LEFT JOIN gate_keys kv "
             "ON "
             "kv.kind = 'ppv' AND kv.k1 = t.id LEFT JOIN gate_keys ki ON ki.kind = 'ppi' AND ki.k1 = t.id JOIN "
             "Vouchers v "
             "ON " +
             Seek("v.Source_id = t.id") +
             " AND v.Deleted = 0 AND v.Trans_type IN (5, 6, 7) AND v.Source_type = 10 WHERE "
             "t.invoices = 0 AND t.vouchers > CASE WHEN COALESCE(ki.was, t.invoices) = 0 THEN COALESCE(kv.was, "
             "t.vouchers) ELSE 0 END",
         {"سيبقى سند المورد @1 مسجلاً على فاتورة الشراء المؤجلة @2 وهي لم تعد مؤجلة.",
          "Vendor voucher @1 would still name postponed purchase invoice @2, which is no longer one."},
         {}});
    // An end of day hands over what its lines count, and its lines belong to it: one that
    // stood apart from them before the unit is only held to standing no further apart.
    {
        const auto breach = [](const std::string& exists, const std::string& amount, const std::string& lines) {
            return "((" + exists + " = 1 AND ABS(COALESCE(" + amount + ", 0) - COALESCE(" + lines +
                   ", 0)) > 0.00005) OR (" + exists + " = 0 AND " + lines + " IS NOT NULL))";
        };
        const auto apart = [](const std::string& exists, const std::string& amount, const std::string& lines) {
            return "CASE WHEN " + exists + " = 1 THEN ABS(COALESCE(" + amount + ", 0) - COALESCE(" + lines +
                   ", 0)) ELSE ABS(COALESCE(" + lines + ", 0)) END";
        };
        rules.push_back(
            {"pos-end-of-day-total-is-its-lines",
             {"POS_CheckOut", "POS_CheckOut_Lines"},
             "SELECT e.CheckOut_id AS v1, e.POS_id AS v2, COALESCE(e.amount, 0) AS v3, COALESCE(e.lines, 0) AS v4 FROM "
             "(SELECT s.*, CASE WHEN s.h_kind IS NULL THEN s.header ELSE CASE WHEN s.h_was IS NULL THEN 0 ELSE 1 END "
             "END AS header_was, CASE WHEN s.h_kind IS NULL THEN s.amount ELSE s.h_was END AS amount_was, CASE WHEN "
             "s.l_kind IS NULL THEN s.lines ELSE s.l_was END AS lines_was FROM (SELECT t.POS_id, t.CheckOut_id, CASE "
             "WHEN h.POS_id IS NULL THEN 0 ELSE 1 END AS header, h.Amount AS amount, (SELECT SUM(COALESCE(l.Amount, "
             "0)) FROM POS_CheckOut_Lines l WHERE l.POS_id = t.POS_id AND l.CheckOut_id = t.CheckOut_id) AS lines, "
             "kh.kind AS h_kind, kh.was AS h_was, kl.kind AS l_kind, kl.was AS l_was FROM (SELECT DISTINCT k1 AS "
             "POS_id, k2 AS CheckOut_id FROM gate_keys WHERE kind = 'eodh' OR kind = 'eodl') t LEFT JOIN POS_CheckOut "
             "h ON h.POS_id = t.POS_id AND h.CheckOut_id = t.CheckOut_id LEFT JOIN gate_keys kh ON kh.kind = 'eodh' "
             "AND kh.k1 = t.POS_id AND kh.k2 = t.CheckOut_id LEFT JOIN gate_keys kl ON kl.kind = 'eodl' AND kl.k1 = "
             "t.POS_id AND kl.k2 = t.CheckOut_id) s) e WHERE " +
                 breach("e.header", "e.amount", "e.lines") + " AND (NOT " +
                 breach("e.header_was", "e.amount_was", "e.lines_was") + " OR " +
                 apart("e.header", "e.amount", "e.lines") + " > 0.00005 + " +
                 apart("e.header_was", "e.amount_was", "e.lines_was") + ")",
             {"ستُسلِّم نهاية اليوم @1 لنقطة البيع @2 مبلغ @3 وسطورها تعدّ @4.",
              "End of day @1 of till @2 would hand over @3 where its lines count @4."},
             {false, false, true, true}});
    }
    // What the ends of day counted of a till's card or cheque voucher is never more than it
    // took, and all of it once it is handed over; of any other voucher, nothing. A voucher
    // miscounted before the unit is only held to being miscounted no further.
    {
        const std::string now = MiscountedBy("c.card", "c.took", "c.out_now", "c.counted");
        const std::string was =
            MiscountedBy("CASE WHEN c.v_kind IS NULL THEN c.card WHEN c.v_was IS NULL THEN 0 ELSE 1 END",
                         "CASE WHEN c.v_kind IS NULL THEN c.took ELSE COALESCE(c.v_was, 0) END",
                         "CASE WHEN c.v_kind IS NULL THEN c.out_now ELSE c.o_was END",
                         "CASE WHEN c.l_kind IS NULL THEN c.counted ELSE c.l_was END");
        rules.push_back(
            {"pos-card-voucher-counted-as-handed-over",
             {"POS_Vouchers", "POS_CheckOut_Lines"},
             "SELECT c.Voucher_id AS v1, c.POS_id AS v2, COALESCE(c.took, 0) AS v3, COALESCE(c.counted, 0) AS v4 FROM "
             "(SELECT t.POS_id, t.Voucher_type, t.Voucher_id, CASE WHEN v.POS_id IS NULL THEN 0 ELSE 1 END AS card, "
             "CASE WHEN v.Deleted = 0 THEN COALESCE(v.Credits, 0) - COALESCE(v.Debits, 0) ELSE 0 END AS took, "
             "v.Out_Of_Box AS out_now, (SELECT SUM(COALESCE(l.Amount, 0)) FROM POS_CheckOut_Lines l WHERE l.POS_id "
             "= t.POS_id AND l.Voucher_type = t.Voucher_type AND l.Voucher_id = t.Voucher_id) AS counted, kv.kind AS "
             "v_kind, kv.was AS v_was, ko.was AS o_was, kl.kind AS l_kind, kl.was AS l_was FROM (SELECT DISTINCT k1 "
             "AS POS_id, k2 AS Voucher_type, k3 AS Voucher_id FROM gate_keys WHERE kind = 'pcv' OR kind = 'pcl') t "
             "LEFT JOIN POS_Vouchers v ON v.POS_id = t.POS_id AND v.Trans_type = t.Voucher_type AND v.Trans_id = "
             "t.Voucher_id AND v.Pay_mode IN (1, 2) LEFT JOIN gate_keys kv ON kv.kind = 'pcv' AND kv.k1 = t.POS_id AND "
             "kv.k2 = t.Voucher_type AND kv.k3 = t.Voucher_id LEFT JOIN gate_keys ko ON ko.kind = 'pco' AND ko.k1 = "
             "t.POS_id AND ko.k2 = t.Voucher_type AND ko.k3 = t.Voucher_id LEFT JOIN gate_keys kl ON kl.kind = 'pcl' "
             "AND kl.k1 = t.POS_id AND kl.k2 = t.Voucher_type AND kl.k3 = t.Voucher_id) c WHERE " +
                 now + " > 0.00005 AND " + now + " > 0.00005 + " + was,
             {"ستعدّ نهايات اليوم لنقطة البيع @2 من السند @1 مبلغ @4 وما قبضه ببطاقة أو شيك @3.",
              "The ends of day of till @2 would count @4 of voucher @1, which took @3 by card or cheque."},
             {false, false, true, true}});
    }
    // Every date is stored as a Gregorian day, whatever calendar it was typed or picked in;
    // a row that held such a date before the unit gains no further one.
    for (const TDatedTable& table : DatedTables()) {
        std::string same;
        for (size_t i = 0; i < table.key.size(); ++i)
            same += std::string(" AND d.") + table.key[i] + " = k.k" + std::to_string(i + 1);
        std::string shown = "NULL";
        for (auto date = table.dates.rbegin(); date != table.dates.rend(); ++date) {
            const std::string column = std::string("d.") + *date;
            shown = "CASE WHEN " + column + " > 0 AND " + column + " < 19000000 THEN " + ShownDate(column) + " ELSE " +
                    shown + " END";
        }
        rules.push_back({"document-dated-gregorian",
                         {table.table},
                         std::string("SELECT d.") + table.number + " AS v1, " + shown +
                             " AS v2, NULL AS v3, NULL AS v4 FROM gate_keys k JOIN " + table.table + " d ON k.t = '" +
                             table.table + "'" + same + " WHERE k.kind = 'dated' AND " + UngregorianDates(table, "d") +
                             " > COALESCE(k.was, 0)",
                         {"سيُؤرَّخ المستند @1 بيوم @2 كما كُتب بتقويم آخر، والمحفوظ هو اليوم الميلادي.",
                          "Document @1 would be dated @2 as typed in another calendar, where the Gregorian day is "
                          "kept."},
                         {}});
    }
    // Most invoices and till sales have no returns, and most invoices were made from no
    // offer or booking: the rules that start from those find nothing, and each cost the
    // server's check the start of a plan of a dozen steps at every save of a line (0.84 ->
    // 0.23 ms the check of a sales invoice's line). Each runs only where its guard finds what
    // it starts from.
    const auto liveReturnsOf = [](int invoiceType, int returnType) {
        return "EXISTS (SELECT 1 FROM gate_keys k JOIN Trans_a h ON h.Trans_type = " + std::to_string(returnType) +
               " AND h.Serial_id = k.k2 AND h.Deleted = 0 WHERE k.kind = 'inv' AND k.k1 = " +
               std::to_string(invoiceType) + ")";
    };
    const std::string convertedSale =
        "EXISTS (SELECT 1 FROM gate_keys k WHERE k.kind = 'inv' AND k.k1 = 7 AND (EXISTS (SELECT 1 FROM Trans_a h "
        "WHERE h.Trans_type = 9 AND h.Serial_id = k.k2) OR EXISTS (SELECT 1 FROM Offers_a h WHERE h.Invoice_id = "
        "k.k2) OR EXISTS (SELECT 1 FROM Trans_a a WHERE a.Trans_type = 7 AND a.Trans_ID = k.k2 AND a.Serial_id > "
        "0)))";
    const std::map<std::string, std::string> guarded{
        {"purchase-return-within-charge", liveReturnsOf(5, 6)},
        {"purchase-return-within-bought", liveReturnsOf(5, 6)},
        {"sales-return-within-sold", liveReturnsOf(7, 8)},
        {"sales-return-within-invoice-line", liveReturnsOf(7, 8)},
        {"sales-return-within-invoice", liveReturnsOf(7, 8)},
        {"sales-return-credit-within-charge", liveReturnsOf(7, 8)},
        {"sales-invoice-with-return-keeps-header", liveReturnsOf(7, 8)},
        {"converted-invoice-keeps-source-tax", convertedSale},
        // A till's return written or a sale's returns touched, or a sale's line of a sale
        // with live returns: a scan's line of a sale without any holds it to nothing.
        {"pos-return-within-sale-line",
         "EXISTS (SELECT 1 FROM gate_keys k WHERE k.kind = 'sale' OR (k.kind = 'pb' AND k.k2 = 8)) OR EXISTS "
         "(SELECT 1 FROM gate_keys k JOIN Trans_pos_a h ON h.Rej_Store_id = k.k1 AND h.Rej_Cashier_id = k.k3 AND "
         "h.Rej_Trans_id = k.k4 AND h.Trans_type = 8 AND h.Deleted = 0 WHERE k.kind = 'pb' AND k.k2 = 7)"},
    };
    size_t named = 0;
    for (TGateRule& rule : rules)
        if (const auto guard = guarded.find(rule.name); guard != guarded.end()) {
            rule.guard = guard->second;
            ++named;
        }
    // A guard left without its rule (one renamed) would leave the rule to run unguarded,
    // unseen: every test that checks a unit fails instead.
    if (named != guarded.size()) throw std::logic_error("a rule guard names no rule");
    return rules;
}

// A booking cancelled that may still hold stock: only such a header can breach, and the
// everyday booking's records nothing. (Its lines record their booking whatever it is: a
// line cannot tell its header's state without reading it at every row.)
constexpr const char* kCancelledBooking =
    "{r}.Trans_type = 9 AND {r}.DeliveryStatus_id IN (1, 2) AND {r}.Deleted = 0 AND COALESCE({r}.Posted, 0) = 0";

// A line as written (or as it stood) that moves another amount than its unit's factor makes
// it: only such a line can leave the unit breaking the rule, the rows that change a factor
// being held by their own record. On the file database a line in agreement records nothing,
// and the check reads none of them back. The server records every line, all of a
// statement's added lines in one statement after it: tested at each row, the unit's factor
// was a statement of the server's for every line, under the booking-number lock for a
// checkout's thirty.
TKeyRecord LineFactorKey() {
    TKeyRecord record{"tb", {"{r}.Store_id", "{r}.Trans_type", "{r}.Trans_id", "{r}.Row_id"}};
    record.when =
        Kept(ByEngine("EXISTS (SELECT 1 FROM Items_units u WHERE u.Item_id = {r}.Item_id AND u.Unit_id = "
                      "{r}.Unit_id AND " +
                          LineFactorBreach("{r}", "COALESCE({r}.Bonus_Qty, 0)") + ")",
                      "TRUE"));
    record.reads = {"Items_units"};
    return record;
}

// The keys of the document rules, recorded by the tables that name them.
std::vector<TRecordedTable> DocumentRecords() {
    return {
        {"Trans_a",
         {{"inv", {"{r}.Trans_type", "{r}.Trans_ID"}, nullptr, nullptr, "{r}.Trans_type IN (5, 7)"},
          {"inv",
           {kReturnedInvoiceType, "{r}.Serial_id"},
           nullptr,
           nullptr,
           "{r}.Trans_type IN (6, 8, 9) AND {r}.Serial_id > 0"},
          {"bk", {"{r}.Store_id", "{r}.Trans_ID"}, nullptr, nullptr, kCancelledBooking},
          {"adj", {"{r}.Store_id", "{r}.Trans_ID"}, nullptr, nullptr, "{r}.Trans_type = 3"},
          PurchaseInvoiceKey("Trans_ID", "Trans_b"),
          PostponedInvoiceKey(),
          NetLoweredKey()},
         // What its vouchers paid, kept on the invoice as they are posted: the rules read
         // the vouchers themselves.
         {"Amount"}},
        {"Trans_b",
         {{"inv", {"{r}.Trans_type", "{r}.Trans_id"}, nullptr, nullptr, "{r}.Trans_type IN (5, 7)"},
          {"inv", {kReturnedInvoiceType, kLineHeaderSerial}, nullptr, nullptr, "{r}.Trans_type IN (6, 8)"},
          LineFactorKey(),
          {"bk", {"{r}.Store_id", "{r}.Trans_id"}, nullptr, nullptr, "{r}.Trans_type = 9"},
          {"adj", {"{r}.Store_id", "{r}.Trans_id"}, nullptr, nullptr, "{r}.Trans_type = 3"},
          PurchaseInvoiceKey("Trans_id", "Trans_a")}},
        {"Trans_pos_a",
         {{"sale",
           {"{r}.Rej_Store_id", "{r}.Rej_Cashier_id", "{r}.Rej_Trans_id"},
           nullptr,
           nullptr,
           "{r}.Trans_type = 8"},
          // A sale's own scans change nothing its returns hold it to; a sale something was
          // returned from is held to them whatever changes it.
          {"sale",
           {"{r}.Store_id", "{r}.Cashier_id", "{r}.Trans_id"},
           nullptr,
           nullptr,
           "{r}.Trans_type = 7 AND COALESCE({r}.AmountRejected, 0) <> 0"}}},
        {"Trans_pos_b", {{"pb", {"{r}.Store_id", "{r}.Trans_type", "{r}.Cashier_id", "{r}.Trans_id", "{r}.Row_id"}}}},
        {"Vouchers",
         {PaidRaisedKey("7", "0, 1, 2", "Credits", "Debits"), PaidRaisedKey("5", "5, 6, 7", "Debits", "Credits"),
          PostponedVouchersKey()}},
        {"Cust_ledger",
         {{"cust",
           {"{r}.Cust_id"},
           nullptr,
           "COALESCE((SELECT l.End_debits - l.End_credits FROM Cust_ledger l WHERE l.Cust_id = {r}.Cust_id ORDER BY "
           "l.Year_id DESC, l.Month_id DESC LIMIT 1), 0)"}}},
        {"Offers_a", {{"inv", {"7", "{r}.Invoice_id"}, nullptr, nullptr, "{r}.Invoice_id > 0"}}},
        {"Items_units", {{"iu", {"{r}.Unit_id"}, "{r}.Item_id"}, BaseUnitKey()}},
        {"Purchase_a", {OrderHeaderKey()}},
        {"Purchase_b", {OrderLinesKey()}},
        {"Stock_a", {{"sheet", {"{r}.Store_id", "{r}.Trans_id"}}}},
        {"Stock_b", {{"sheet", {"{r}.Store_id", "{r}.Trans_id"}}}},
        {"POS_CheckOut", {EndOfDayKey()}},
        {"POS_CheckOut_Lines", {EndOfDayLinesKey(), TillVoucherCountedKey()}},
        {"POS_Vouchers", TillCardVoucherKeys()},
    };
}

// A record added to a table's, the table recorded anew where it was not.
void RecordIn(std::vector<TRecordedTable>& tables, const char* table, TKeyRecord record) {
    const auto at = std::find_if(tables.begin(), tables.end(),
                                 [&](const TRecordedTable& t) { return std::string(t.table) == table; });
    if (at != tables.end())
        at->records.push_back(std::move(record));
    else
        tables.push_back({table, {std::move(record)}});
}

}  // namespace

const std::vector<TRecordedTable>& RecordedTables() {
    static const std::vector<TRecordedTable> tables = [] {
        std::vector<TRecordedTable> out = DocumentRecords();
        for (const TMonthLedger& ledger : MonthLedgers()) out.push_back({ledger.table, {MonthKey(ledger)}});
        out.push_back({"Items",
                       {BaseUnitKey(),
                        {"kit",
                         {},
                         "{r}.Item_id",
                         "(SELECT CASE WHEN x.Is_asm <> 0 THEN 1 ELSE 0 END FROM Items x WHERE x.Item_id = "
                         "{r}.Item_id)"}}});
        TKeyRecord kitStock{"kitstock",
                            {"{r}.Store_id", "{r}.Batch_id", "{r}.Exp_date"},
                            "{r}.Item_id",
                            Kept("(SELECT " + Over(kStockHeld, "x") +
                                 " FROM Items_stock x WHERE x.Store_id = {r}.Store_id AND x.Item_id = {r}.Item_id AND "
                                 "x.Batch_id = {r}.Batch_id AND x.Exp_date = {r}.Exp_date)")};
        kitStock.wasOfRow = Kept(Over(kStockHeld, "{r}"));
        // Only a kit's rows can break the rule, and those of an item the unit touched, which
        // it may have made a kit (or one no more, and again): the rows of any other item
        // hold what they may. A stock row is written by every posting of goods.
        kitStock.when =
            "(EXISTS (SELECT 1 FROM Items x WHERE x.Item_id = {r}.Item_id AND x.Is_asm <> 0) OR EXISTS (SELECT 1 FROM "
            "gate_keys g WHERE g.kind = 'kit' AND g.k1 = 0 AND g.k2 = 0 AND g.k3 = 0 AND g.k4 = 0 AND g.k5 = 0 AND "
            "g.t = {r}.Item_id))";
        kitStock.reads = {"Items"};
        out.push_back({"Items_stock", {kitStock}});
        out.push_back(
            {"Assets",
             {{"asset", {"{r}.Asset_id"}, nullptr, "(SELECT x.Qty FROM Assets x WHERE x.Asset_id = {r}.Asset_id)"}}});
        out.push_back({"Trans_4",
                       {{"removal",
                         {"{r}.Trans_id", "{r}.Asset_id"},
                         nullptr,
                         "(SELECT CASE WHEN x.Locked <> 0 THEN x.Removed_Qty ELSE 0 END FROM Trans_4 x WHERE "
                         "x.Asset_id = {r}.Asset_id AND x.Trans_id = {r}.Trans_id)"}}});
        for (const TAssetRule& rule : AssetRules())
            for (const char* table : rule.tables) RecordIn(out, table, AssetRuleKey(rule, table));
        // Each dated document row with a date in another calendar.
        for (const TDatedTable& dated : DatedTables()) RecordIn(out, dated.table, UngregorianKey(dated));
        // A paid sale's own changes and its returns' hold it to the goods it keeps, with the
        // sale as it stood.
        for (TRecordedTable& table : out)
            if (std::string(table.table) == "Trans_pos_a") {
                table.records.push_back(TillSaleKey("{r}.Store_id", "{r}.Cashier_id", "{r}.Trans_id",
                                                    "{r}.Trans_type = 7 AND (COALESCE({r}.Amount_Cash, 0) <> 0 OR "
                                                    "COALESCE({r}.Amount_Credit, 0) <> 0 OR "
                                                    "COALESCE({r}.AmountRejected, 0) <> 0)"));
                table.records.push_back(TillSaleKey("{r}.Rej_Store_id", "{r}.Rej_Cashier_id", "{r}.Rej_Trans_id",
                                                    "{r}.Trans_type = 8 AND {r}.Rej_Trans_id IS NOT NULL"));
            }
        return out;
    }();
    return tables;
}

std::string ForTheServer(const std::string& written) {
    // Each engine's own form first: the file's dropped, the server's taken out of its comment.
    std::string sql;
    size_t taken = 0;
    for (size_t at = written.find(kFileForm); at != std::string::npos; at = written.find(kFileForm, taken)) {
        const size_t server = written.find(kServerForm, at), end = written.find(kFormEnd, server);
        sql.append(written, taken, at - taken);
        sql.append(written, server + kServerForm.size(), end - server - kServerForm.size());
        taken = end + kFormEnd.size();
    }
    sql.append(written, taken, std::string::npos);
    std::string out;
    size_t done = 0;
    for (size_t at = sql.find(kFew); at != std::string::npos; at = sql.find(kFew, done)) {
        const size_t end = sql.find(kFewEnd, at);
        out.append(sql, done, at - done);
        out += "(" + sql.substr(at + kFew.size(), end - at - kFew.size()) + ")";
        done = end + kFewEnd.size();
    }
    out.append(sql, done, std::string::npos);
    for (size_t at = out.find(kKeptWhole); at != std::string::npos; at = out.find(kKeptWhole, at))
        out.replace(at, kKeptWhole.size(), kKeptWholeOnServer);
    return out;
}

const std::vector<TGateRule>& GateRules() {
    static const std::vector<TGateRule> rules = MakeRules();
    return rules;
}

}  // namespace tallyra::gate
