// The keys the gate records and the rules it checks over them (see RuleGate.h). Each rule
// is the business-rule audit's rule written again, driven from the touched keys so that a
// unit pays only for what it touched; quantities and amounts compare a little above their
// last decimal, as the file database keeps them as binary fractions.
#include "engine/RuleGateRules.h"

#include <deque>

namespace tallyra::gate {

namespace {

// The invoice a return, a booking or an offer made into an invoice belongs to.
constexpr const char* kReturnedInvoiceType = "CASE {r}.Trans_type WHEN 6 THEN 5 ELSE 7 END";
constexpr const char* kLineHeaderSerial =
    "(SELECT h.Serial_id FROM Trans_a h WHERE h.Store_id = {r}.Store_id AND h.Trans_type = {r}.Trans_type AND "
    "h.Trans_ID = {r}.Trans_id)";

// A line's tax as its invoice charges it: its quantity times its unit's tax to four decimals.
constexpr const char* kLineTax = "b.Qty * ROUND(CAST(COALESCE(b.TaxAmount, 0) AS NUMERIC), 4)";

std::string LineFactorPart(const char* bonus, const std::string& from) {
    // Stock is kept in base units: a line that moves stock moves its quantity (with its bonus)
    // times its unit's factor. An invoice's line counts what came back in its other column, so
    // the side that moved is the larger; an adjustment is typed in base units.
    const std::string in = "COALESCE(b.Qty_in, 0)", out = "COALESCE(b.Qty_out, 0)";
    const std::string larger = "(CASE WHEN ABS(" + in + ") >= ABS(" + out + ") THEN " + in + " ELSE " + out + " END)";
    const std::string both = "(" + in + " + " + out + ")";
    const std::string base = std::string("(COALESCE(b.Qty, 0) + ") + bonus + ") * u.Qty";
    return "SELECT b.Item_id AS v1, " + both + " AS v2, " + base + " AS v3, u.Qty AS v4 " + from +
           " JOIN Items_units u ON u.Item_id = b.Item_id AND u.Unit_id = b.Unit_id WHERE b.Deleted = 0 AND "
           "b.Trans_type <> 3 AND ABS(" +
           both + ") >= 0.00005 AND ABS(" + both + " - " + base + ") >= 0.00005 AND ABS(" + larger + " - " + base +
           ") >= 0.00005";
}

std::string ReturnedUnitsSql(int invoiceType, int returnType) {
    const std::string back = std::to_string(returnType);
    const auto returned = [&](const char* column) {
        return std::string("(SELECT SUM(COALESCE(r.") + column +
               ", 0)) FROM Trans_a ra JOIN Trans_b r ON r.Store_id = ra.Store_id AND r.Trans_type = ra.Trans_type "
               "AND r.Trans_id = ra.Trans_ID AND r.Deleted = 0 WHERE ra.Trans_type = " +
               back +
               " AND ra.Deleted = 0 AND ra.Store_id = b.Store_id AND ra.Serial_id = b.Trans_id AND r.Return_id = "
               "b.Row_id)";
    };
    return "SELECT y.Trans_id AS v1, y.Row_id AS v2, y.Qty AS v3, y.returned AS v4 FROM (SELECT b.Trans_id, "
           "b.Row_id, b.Qty, COALESCE(b.Bonus_Qty, 0) AS bonus, " +
           returned("Qty") + " AS returned, " + returned("Bonus_Qty") +
           " AS bonus_returned FROM gate_keys k JOIN Trans_b b ON b.Trans_type = k.k1 AND b.Trans_id = k.k2 WHERE "
           "k.kind = 'inv' AND k.k1 = " +
           std::to_string(invoiceType) +
           " AND b.Deleted = 0) y WHERE y.returned > COALESCE(y.Qty, 0) + 0.00005 OR y.bonus_returned > y.bonus + "
           "0.00005";
}

// The sales invoices the unit touched (an invoice, a return of it, a line of either).
constexpr const char* kTouchedSalesInvoices = "(SELECT DISTINCT k2 FROM gate_keys WHERE kind = 'inv' AND k1 = 7)";

// Live sales returns' live lines (r) of the touched invoices, each with the invoice line it
// takes back (s) and that line's invoice (i).
std::string ReturnedSaleLines() {
    return std::string("Trans_a i JOIN Trans_b s ON s.Store_id = i.Store_id AND s.Trans_type = 7 AND s.Trans_id = "
                       "i.Trans_ID JOIN Trans_a h ON h.Store_id = s.Store_id AND h.Trans_type = 8 AND h.Serial_id = "
                       "s.Trans_id AND h.Deleted = 0 JOIN Trans_b r ON r.Store_id = h.Store_id AND r.Trans_type = 8 AND "
                       "r.Trans_id = h.Trans_ID AND r.Return_id = s.Row_id AND r.Deleted = 0 WHERE i.Trans_type = 7 AND "
                       "i.Trans_ID IN ") +
           kTouchedSalesInvoices;
}

// What the invoice charges now for one paid unit of line s: its price with its tax (to four
// decimals) less its discount, times the share of the items cost that the invoice's goods
// charge (net cost less extra cost) is.
constexpr const char* kChargedEach =
    "(s.Price + ROUND(CAST(COALESCE(s.TaxAmount, 0) AS NUMERIC), 4) - COALESCE(s.Disc_a, 0)) * CASE WHEN "
    "i.Items_cost > 0 THEN (COALESCE(i.Net_cost, 0) - COALESCE(i.Extra_cost, 0)) * 1.0 / i.Items_cost ELSE 1 END";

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
// for a month the unit adds, the one it carries on from.
TKeyRecord MonthKey(const TMonthLedger& ledger) {
    const char* account = ledger.account ? Kept(std::string("{r}.") + ledger.account) : nullptr;
    const char* item = ledger.item ? Kept(std::string("{r}.") + ledger.item) : nullptr;
    const char* was = Kept("(SELECT " + Over(ledger.balance, "x") + " FROM " + ledger.table + " x WHERE " +
                           SameAccount(ledger, "x", "{r}") +
                           "(x.Year_id < {r}.Year_id OR (x.Year_id = {r}.Year_id AND x.Month_id <= {r}.Month_id)) "
                           "ORDER BY x.Year_id DESC, x.Month_id DESC LIMIT 1)");
    return {ledger.kind, {account, "{r}.Year_id", "{r}.Month_id"}, item, was};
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
        {"stock-month-not-negative", "Items_ledger", "stockmonth", "Store_id", "Item_id", "{l}.Qty_end", true,
         // A kit's months log its own movements only: its parts hold its stock.
         "EXISTS (SELECT 1 FROM Items i WHERE i.Item_id = l.Item_id AND i.Is_asm <> 0)",
         "l.Item_id AS v1, l.Store_id AS v2, " + month + " AS v3, l.Qty_end AS v4",
         {"سيُغلق مخزون الصنف @1 في المخزن @2 شهر @3 على @4.",
          "The stock of item @1 in store @2 would close month @3 at @4."},
         {false, false, false, true}},
        {"cash-box-month-not-negative", "Cash_ledger", "cashmonth", nullptr, nullptr, boxBalance, false, nullptr,
         month + " AS v1, l.End_debits - l.End_credits AS v2, NULL AS v3, NULL AS v4",
         {"سيُغلق الصندوق شهر @1 على @2.", "The cash box would close month @1 at @2."},
         {false, true, false, false}},
        {"till-month-not-negative", "POS_Cash_ledger", "tillmonth", "POS_id", nullptr, boxBalance, false, nullptr,
         "l.POS_id AS v1, " + month + " AS v2, l.End_debits - l.End_credits AS v3, NULL AS v4",
         {"سيُغلق صندوق نقطة البيع @1 شهر @2 على @3.", "Till @1 would close month @2 at @3."},
         {false, false, true, false}},
        // The custody box hands out no cash it does not hold, nor a custodian more than he
        // was given: money in is each one's debit side.
        {"custody-box-month-not-negative", "cCash_ledger", "custodybox", nullptr, nullptr, boxBalance, false, nullptr,
         month + " AS v1, l.End_debits - l.End_credits AS v2, NULL AS v3, NULL AS v4",
         {"سيُغلق صندوق العهد شهر @1 على @2.", "The custody box would close month @1 at @2."},
         {false, true, false, false}},
        {"custody-custodian-month-not-negative", "cCust_ledger", "custodian", "Cust_id", nullptr, boxBalance,
         false, nullptr, "l.Cust_id AS v1, " + month + " AS v2, l.End_debits - l.End_credits AS v3, NULL AS v4",
         {"سيُغلق حساب عهدة الموظف @1 شهر @2 على @3.", "Custodian @1 would close month @2 at @3."},
         {false, false, true, false}},
    };
    return ledgers;
}

// How far a till sale (alias a) breaks being paid for the goods it keeps: its cash and card
// beyond its net less what its live returns took back, or, once a return refunded anything,
// what it keeps beyond what it still holds; nothing for a sale that is gone.
std::string TillSaleExcess(const std::string& a) {
    const std::string back = "(SELECT COALESCE(SUM(h.Items_cost), 0) FROM Trans_pos_a h WHERE h.Trans_type = 8 AND "
                             "h.Deleted = 0 AND h.Rej_Store_id = " + a + ".Store_id AND h.Rej_Cashier_id = " + a +
                             ".Cashier_id AND h.Rej_Trans_id = " + a + ".Trans_id)";
    const std::string kept = "(COALESCE(" + a + ".Net_cost, 0) - " + back + ")";
    const std::string owed = "(CASE WHEN " + kept + " > 0 THEN " + kept + " ELSE 0 END)";
    const std::string paid = "(COALESCE(" + a + ".Amount_Cash, 0) + COALESCE(" + a + ".Amount_Credit, 0))";
    return "(CASE WHEN " + a + ".Deleted <> 0 THEN 0 WHEN " + paid + " > " + owed + " + 0.00005 THEN " + paid +
           " - " + owed + " WHEN COALESCE(" + a + ".AmountRejected, 0) > 0.00005 AND " + kept + " > " + paid +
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
    return {"baseunit", {}, "{r}.Item_id",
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
    return {"po", {"{r}.Store_id", "{r}.Trans_id"}, nullptr,
            "(SELECT COUNT(*) - COUNT(DISTINCT COALESCE(d.Item_id, '')) FROM Purchase_b d WHERE d.Store_id = "
            "{r}.Store_id AND d.Trans_id = {r}.Trans_id AND d.Trans_Type = 1)",
            "{r}.Trans_Type = 1"};
}
TKeyRecord OrderHeaderKey() {
    return {"poh", {"{r}.Store_id", "{r}.Trans_id"}, nullptr, "CASE WHEN {r}.Deleted = 0 THEN 1 ELSE 0 END",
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
    // What an invoice's live vouchers pay towards it, read from the vouchers themselves.
    rules.push_back(
        {"invoice-paid-within-net",
         {"Trans_a", "Vouchers"},
         "SELECT x.Trans_ID AS v1, x.Net_cost AS v2, x.paid AS v3, x.Trans_type AS v4 FROM (SELECT a.Trans_type, "
         "a.Trans_ID, a.Net_cost, (SELECT SUM(CASE WHEN a.Trans_type = 7 THEN COALESCE(v.Credits, 0) - "
         "COALESCE(v.Debits, 0) ELSE COALESCE(v.Debits, 0) - COALESCE(v.Credits, 0) END) FROM Vouchers v WHERE "
         "v.Deleted = 0 AND v.Source_id = a.Trans_ID AND ((a.Trans_type = 7 AND v.Trans_type IN (0, 1, 2)) OR "
         "(a.Trans_type = 5 AND v.Trans_type IN (5, 6, 7)))) AS paid FROM gate_keys k JOIN Trans_a a ON "
         "a.Trans_type = k.k1 AND a.Trans_ID = k.k2 WHERE k.kind = 'inv' AND a.Deleted = 0) x WHERE x.paid > "
         "COALESCE(x.Net_cost, 0) + 0.00005",
         {"ستصبح الفاتورة @1 مدفوعة @3 من صافيها @2.", "Invoice @1 would be paid @3 of its net @2."},
         {false, true, true, false}});
    rules.push_back(
        {"purchase-return-within-charge",
         {"Trans_a"},
         "SELECT x.Trans_ID AS v1, x.charged AS v2, x.credited AS v3, NULL AS v4 FROM (SELECT a.Trans_ID, COALESCE(a.Net_cost, "
         "0) - COALESCE(a.Extra_cost, 0) AS charged, (SELECT SUM(ra.Items_cost) FROM Trans_a ra WHERE ra.Trans_type = "
         "6 AND ra.Deleted = 0 AND ra.Store_id = a.Store_id AND ra.Serial_id = a.Trans_ID) AS credited FROM "
         "gate_keys k JOIN Trans_a a ON a.Trans_type = 5 AND a.Trans_ID = k.k2 WHERE k.kind = 'inv' AND k.k1 = 5 "
         "AND a.Deleted = 0) x WHERE x.credited > x.charged + 0.00005",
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
         std::string("SELECT s.Trans_id AS v1, s.Row_id AS v2, s.Qty_out AS v3, SUM(r.Qty_in) AS v4 FROM Trans_b s "
                     "JOIN Trans_a h ON h.Store_id = s.Store_id AND h.Trans_type = 8 AND h.Serial_id = s.Trans_id AND "
                     "h.Deleted = 0 JOIN Trans_b r ON r.Store_id = h.Store_id AND r.Trans_type = 8 AND r.Trans_id = "
                     "h.Trans_ID AND r.Return_id = s.Row_id AND r.Deleted = 0 WHERE s.Trans_type = 7 AND "
                     "s.Trans_id IN ") +
             kTouchedSalesInvoices +
             " GROUP BY s.Store_id, s.Trans_id, s.Row_id, s.Qty_out HAVING SUM(r.Qty_in) > 0.00005 + "
             "COALESCE(s.Qty_out, 0)",
         {"ستُرجع مرتجعات فاتورة المبيعات @1 من السطر @2 بالوحدة الأساسية أكثر مما بيع فيه (@4 من @3).",
          "The returns of sales invoice @1 would take back @4 base units of the @3 its line @2 sold."},
         {false, false, true, true}});
    rules.push_back(
        {"sales-return-within-invoice",
         {"Trans_a"},
         "SELECT x.Trans_ID AS v1, x.Net_cost AS v2, x.credited AS v3, NULL AS v4 FROM (SELECT i.Trans_ID, i.Net_cost, (SELECT "
         "SUM(h.Net_cost) FROM Trans_a h WHERE h.Trans_type = 8 AND h.Deleted = 0 AND h.Store_id = i.Store_id AND "
         "h.Serial_id = i.Trans_ID) AS credited FROM gate_keys k JOIN Trans_a i ON i.Trans_type = 7 AND i.Trans_ID = "
         "k.k2 WHERE k.kind = 'inv' AND k.k1 = 7) x WHERE x.credited > COALESCE(x.Net_cost, 0) + 0.00005",
         {"ستصبح مرتجعات فاتورة المبيعات @1 بقيمة @3 من @2 حُسبت فيها.",
          "The returns of sales invoice @1 would credit @3 of the @2 it charged."},
         {false, true, true, false}});
    // An invoice an offer or a booking became charges, item by item, the tax its source booked.
    rules.push_back(
        {"converted-invoice-keeps-source-tax",
         {"Trans_a", "Trans_b", "Offers_a", "Offers_b"},
         std::string("SELECT t.invoice AS v1, t.Item_id AS v2, SUM(t.booked) AS v3, SUM(t.charged) AS v4 FROM (SELECT "
                     "h.Store_id, h.Serial_id AS invoice, b.Item_id, ") +
             kLineTax +
             " AS booked, 0 AS charged FROM gate_keys k JOIN Trans_a h ON h.Trans_type = 9 AND h.Serial_id = k.k2 "
             "JOIN Trans_b b ON b.Store_id = h.Store_id AND b.Trans_type = 9 AND b.Trans_id = h.Trans_ID WHERE k.kind "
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
         "SELECT x.Trans_id AS v1, x.taken AS v2, x.refunded AS v3, NULL AS v4 FROM (SELECT s.Trans_id, COALESCE(s.Amount_Cash, "
         "0) + COALESCE(s.Amount_Credit, 0) + COALESCE(s.AmountRejected, 0) AS taken, (SELECT SUM(h.Net_cost) FROM "
         "Trans_pos_a h WHERE h.Trans_type = 8 AND h.Deleted = 0 AND h.Rej_Store_id = s.Store_id AND h.Rej_Cashier_id "
         "= s.Cashier_id AND h.Rej_Trans_id = s.Trans_id) AS refunded FROM gate_keys k JOIN Trans_pos_a s ON "
         "s.Store_id = k.k1 AND s.Trans_type = 7 AND s.Cashier_id = k.k2 AND s.Trans_id = k.k3 WHERE k.kind = "
         "'sale') x WHERE x.refunded > x.taken + 0.00005",
         {"ستُرد مرتجعات البيع @1 مبلغ @3 وما قُبض فيه @2.", "The returns of sale @1 would refund @3 where it took @2."},
         {false, true, true, false}});
    rules.push_back(
        {"cancelled-booking-holds-no-stock",
         {"Trans_a", "Trans_b"},
         "SELECT h.Trans_ID AS v1, h.DeliveryStatus_id AS v2, SUM(b.Qty_out) AS v3, NULL AS v4 FROM gate_keys k JOIN Trans_a h "
         "ON h.Store_id = k.k1 AND h.Trans_type = 9 AND h.Trans_ID = k.k2 JOIN Trans_b b ON b.Store_id = h.Store_id "
         "AND b.Trans_type = 9 AND b.Trans_id = h.Trans_ID WHERE k.kind = 'bk' AND h.DeliveryStatus_id IN (1, 2) AND "
         "h.Deleted = 0 AND COALESCE(h.Posted, 0) = 0 AND b.Deleted = 0 AND b.Qty_out <> 0 GROUP BY h.Trans_ID, "
         "h.DeliveryStatus_id",
         {"سيبقى الحجز الملغى @1 حاجزاً @3 من المخزون.", "Cancelled booking @1 would still hold @3 of stock."},
         {}});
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
        "CASE WHEN COALESCE(s.sold, 0) > 0 AND COALESCE(u.back, 0) > COALESCE(s.sold, 0) - 0.00005 THEN u.goods "
        "ELSE COALESCE(u.charged, 0) END";
    rules.push_back(
        {"sales-invoice-with-return-keeps-header",
         {"Trans_a", "Trans_b"},
         "SELECT c.Serial_id AS v1, c.credited AS v2, " + keptCharge +
             " AS v3, NULL AS v4 FROM (SELECT h.Store_id, h.Serial_id, SUM(h.Items_cost) AS credited FROM Trans_a h "
             "WHERE h.Trans_type = 8 AND h.Deleted = 0 AND h.Serial_id IN " +
             kTouchedSalesInvoices +
             " GROUP BY h.Store_id, h.Serial_id) c LEFT JOIN (SELECT h.Store_id, h.Serial_id, SUM(r.Qty * " +
             kChargedEach +
             ") AS charged, SUM(r.Qty) AS back, COALESCE(i.Net_cost, 0) - COALESCE(i.Extra_cost, 0) AS goods FROM " +
             ReturnedSaleLines() +
             " GROUP BY h.Store_id, h.Serial_id, i.Net_cost, i.Extra_cost) u ON u.Store_id = c.Store_id AND "
             "u.Serial_id = c.Serial_id LEFT JOIN (SELECT Store_id, Trans_id, SUM(Qty) AS sold FROM Trans_b WHERE "
             "Trans_type = 7 AND Deleted = 0 AND Trans_id IN " +
             kTouchedSalesInvoices +
             " GROUP BY Store_id, Trans_id) s ON s.Store_id = c.Store_id AND s.Trans_id = c.Serial_id WHERE "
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
         "END AS ca, CASE WHEN k.k2 = 7 THEN k.k4 ELSE h.Rej_Trans_id END AS tr FROM gate_keys k LEFT JOIN Trans_pos_a h ON k.k2 = 8 AND h.Store_id = k.k1 AND h.Trans_type = 8 "
         "AND h.Cashier_id = k.k3 AND h.Trans_id = k.k4 WHERE k.kind = 'pb' AND k.k2 IN (7, 8) UNION SELECT k1, k2, "
         "k3 FROM gate_keys WHERE kind = 'sale') t JOIN Trans_pos_b s ON s.Store_id = t.st AND s.Trans_type = 7 AND "
         "s.Cashier_id = t.ca AND s.Trans_id = t.tr JOIN Trans_pos_a h ON h.Rej_Store_id = s.Store_id AND "
         "h.Trans_type = 8 AND h.Rej_Cashier_id = s.Cashier_id AND h.Rej_Trans_id = s.Trans_id AND h.Deleted = 0 "
         "JOIN Trans_pos_b r ON r.Store_id = h.Store_id AND r.Trans_type = 8 AND r.Cashier_id = h.Cashier_id AND "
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
         "AND h.Deleted = 0 AND h.Rej_Store_id = s.Store_id AND h.Rej_Cashier_id = s.Cashier_id AND h.Rej_Trans_id = "
         "s.Trans_id) AS v3, NULL AS v4 FROM gate_keys k JOIN Trans_pos_a s ON s.Store_id = k.k1 AND s.Trans_type = 7 "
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
                     "b.Unit_qty) AS counted, MIN(b.Qty_Stock) AS low, MAX(b.Qty_Stock) AS high FROM Stock_b b JOIN ") +
             kTouchedSheets +
             " x ON x.Store_id = b.Store_id AND x.Trans_id = b.Trans_id GROUP BY b.Store_id, b.Trans_id, b.Item_id, "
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
             " AND a.Trans_date <> s.Trans_date UNION ALL SELECT s.Trans_id, a.Trans_ID, " +
             ShownDate("s.Trans_date") + ", " + ShownDate("b.Trans_date") + adapted +
             "JOIN Trans_b b ON b.Store_id = a.Store_id AND b.Trans_type = 3 AND b.Trans_id = a.Trans_ID WHERE " +
             sheetIsAdapted + " AND b.Deleted = 0 AND b.Trans_date <> s.Trans_date",
         {"ستُؤرَّخ التسوية @2 لسند الجرد @1 بيوم @4 وقد جرى الجرد يوم @3.",
          "The adjustment @2 of stocktaking sheet @1 would be dated @4 where the sheet was counted on @3."},
         {}});
    return rules;
}

// The keys of the document rules, recorded by the tables that name them.
std::vector<TRecordedTable> DocumentRecords() {
    return {
        {"Trans_a",
         {{"inv", {"{r}.Trans_type", "{r}.Trans_ID"}, nullptr, nullptr, "{r}.Trans_type IN (5, 7)"},
          {"inv", {kReturnedInvoiceType, "{r}.Serial_id"}, nullptr, nullptr,
           "{r}.Trans_type IN (6, 8, 9) AND {r}.Serial_id > 0"},
          {"bk", {"{r}.Store_id", "{r}.Trans_ID"}, nullptr, nullptr, "{r}.Trans_type = 9"},
          {"adj", {"{r}.Store_id", "{r}.Trans_ID"}, nullptr, nullptr, "{r}.Trans_type = 3"}}},
        {"Trans_b",
         {{"inv", {"{r}.Trans_type", "{r}.Trans_id"}, nullptr, nullptr, "{r}.Trans_type IN (5, 7)"},
          {"inv", {kReturnedInvoiceType, kLineHeaderSerial}, nullptr, nullptr, "{r}.Trans_type IN (6, 8)"},
          {"tb", {"{r}.Store_id", "{r}.Trans_type", "{r}.Trans_id", "{r}.Row_id"}},
          {"bk", {"{r}.Store_id", "{r}.Trans_id"}, nullptr, nullptr, "{r}.Trans_type = 9"},
          {"adj", {"{r}.Store_id", "{r}.Trans_id"}, nullptr, nullptr, "{r}.Trans_type = 3"}}},
        {"Trans_pos_a",
         {{"sale", {"{r}.Rej_Store_id", "{r}.Rej_Cashier_id", "{r}.Rej_Trans_id"}, nullptr, nullptr,
           "{r}.Trans_type = 8"},
          // A sale's own scans change nothing its returns hold it to; a sale something was
          // returned from is held to them whatever changes it.
          {"sale", {"{r}.Store_id", "{r}.Cashier_id", "{r}.Trans_id"}, nullptr, nullptr,
           "{r}.Trans_type = 7 AND COALESCE({r}.AmountRejected, 0) <> 0"}}},
        {"Trans_pos_b", {{"pb", {"{r}.Store_id", "{r}.Trans_type", "{r}.Cashier_id", "{r}.Trans_id", "{r}.Row_id"}}}},
        {"Vouchers",
         {{"inv", {"7", "{r}.Source_id"}, nullptr, nullptr, "{r}.Trans_type IN (0, 1, 2) AND {r}.Source_id > 0"},
          {"inv", {"5", "{r}.Source_id"}, nullptr, nullptr, "{r}.Trans_type IN (5, 6, 7) AND {r}.Source_id > 0"}}},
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
    };
}

}  // namespace

const std::vector<TRecordedTable>& RecordedTables() {
    static const std::vector<TRecordedTable> tables = [] {
        std::vector<TRecordedTable> out = DocumentRecords();
        for (const TMonthLedger& ledger : MonthLedgers()) out.push_back({ledger.table, {MonthKey(ledger)}});
        out.push_back({"Items",
                       {BaseUnitKey(),
                        {"kit", {}, "{r}.Item_id",
                         "(SELECT CASE WHEN x.Is_asm <> 0 THEN 1 ELSE 0 END FROM Items x WHERE x.Item_id = "
                         "{r}.Item_id)"}}});
        out.push_back({"Items_stock",
                       {{"kitstock",
                         {"{r}.Store_id", "{r}.Batch_id", "{r}.Exp_date"},
                         "{r}.Item_id",
                         Kept("(SELECT " + Over(kStockHeld, "x") +
                              " FROM Items_stock x WHERE x.Store_id = {r}.Store_id AND x.Item_id = {r}.Item_id AND "
                              "x.Batch_id = {r}.Batch_id AND x.Exp_date = {r}.Exp_date)")}}});
        out.push_back(
            {"Assets", {{"asset", {"{r}.Asset_id"}, nullptr, "(SELECT x.Qty FROM Assets x WHERE x.Asset_id = {r}.Asset_id)"}}});
        out.push_back({"Trans_4",
                       {{"removal",
                         {"{r}.Trans_id", "{r}.Asset_id"},
                         nullptr,
                         "(SELECT CASE WHEN x.Locked <> 0 THEN x.Removed_Qty ELSE 0 END FROM Trans_4 x WHERE "
                         "x.Asset_id = {r}.Asset_id AND x.Trans_id = {r}.Trans_id)"}}});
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

const std::vector<TGateRule>& GateRules() {
    static const std::vector<TGateRule> rules = MakeRules();
    return rules;
}

}  // namespace tallyra::gate
