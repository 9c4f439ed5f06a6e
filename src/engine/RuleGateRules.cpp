// The keys the gate records and the rules it checks over them (see RuleGate.h). Each rule
// is the business-rule audit's rule written again, driven from the touched keys so that a
// unit pays only for what it touched; quantities and amounts compare a little above their
// last decimal, as the file database keeps them as binary fractions.
#include "engine/RuleGateRules.h"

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
                     {}});
    rules.push_back({"sales-return-within-sold",
                     {"Trans_a", "Trans_b"},
                     ReturnedUnitsSql(7, 8),
                     {"ستُرجع مرتجعات فاتورة المبيعات @1 من السطر @2 أكثر مما فيه (@4 من @3).",
                      "The returns of sales invoice @1 would take back @4 of the @3 its line @2 holds."},
                     {}});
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
    return rules;
}

}  // namespace

const std::vector<TRecordedTable>& RecordedTables() {
    static const std::vector<TRecordedTable> tables{
        {"Trans_a",
         {{"inv", {"{r}.Trans_type", "{r}.Trans_ID"}, nullptr, nullptr, "{r}.Trans_type IN (5, 7)"},
          {"inv", {kReturnedInvoiceType, "{r}.Serial_id"}, nullptr, nullptr,
           "{r}.Trans_type IN (6, 8, 9) AND {r}.Serial_id > 0"},
          {"bk", {"{r}.Store_id", "{r}.Trans_ID"}, nullptr, nullptr, "{r}.Trans_type = 9"}}},
        {"Trans_b",
         {{"inv", {"{r}.Trans_type", "{r}.Trans_id"}, nullptr, nullptr, "{r}.Trans_type IN (5, 7)"},
          {"inv", {kReturnedInvoiceType, kLineHeaderSerial}, nullptr, nullptr, "{r}.Trans_type IN (6, 8)"},
          {"tb", {"{r}.Store_id", "{r}.Trans_type", "{r}.Trans_id", "{r}.Row_id"}},
          {"bk", {"{r}.Store_id", "{r}.Trans_id"}, nullptr, nullptr, "{r}.Trans_type = 9"}}},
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
        {"Items_units", {{"iu", {"{r}.Unit_id"}, "{r}.Item_id"}}},
    };
    return tables;
}

const std::vector<TGateRule>& GateRules() {
    static const std::vector<TGateRule> rules = MakeRules();
    return rules;
}

}  // namespace tallyra::gate
