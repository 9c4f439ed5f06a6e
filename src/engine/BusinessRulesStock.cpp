// The business rules of the stock documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

#include <string>

namespace tallyra {

void AddStockRules(std::vector<TBusinessRule>& rules) {
    // An item counted at exactly the balance the sheet shows is no difference: the
    // adjustment its adaptation wrote moves none of it. Quantities compare to the fourth
    // decimal, as money columns hold them.
    rules.push_back({"stocktaking-at-balance-moves-nothing", "stock",
                     [](db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
                         rules::BreachesOf(
                             conn, "stocktaking-at-balance-moves-nothing", {"Stock_a", "Stock_b", "Trans_b"},
                             "SELECT c.Store_id, c.Trans_id, c.Item_id, c.Batch_id, c.Exp_date, c.counted, "
                             "SUM(t.Qty_in - t.Qty_out) AS moved FROM Stock_a a JOIN (SELECT Store_id, Trans_id, "
                             "Item_id, Batch_id, Exp_date, SUM(Qty * Unit_qty) AS counted, MIN(Qty_Stock) AS low, "
                             "MAX(Qty_Stock) AS high FROM Stock_b GROUP BY Store_id, Trans_id, Item_id, Batch_id, "
                             "Exp_date) c ON c.Store_id = a.Store_id AND c.Trans_id = a.Trans_id JOIN Trans_b t ON "
                             "t.Trans_type = 3 AND t.Store_id = a.V_Store_id AND t.Trans_id = a.V_Serial_id AND "
                             "t.Item_id = c.Item_id AND t.Batch_id = c.Batch_id AND t.Exp_date = c.Exp_date "
                             "WHERE a.Posted <> 0 AND ABS(c.high - c.low) < 0.00005 AND ABS(c.counted - c.low) < "
                             "0.00005 GROUP BY c.Store_id, c.Trans_id, c.Item_id, c.Batch_id, c.Exp_date, c.counted "
                             "HAVING ABS(SUM(t.Qty_in - t.Qty_out)) >= 0.00005",
                             out);
                     }});
    // Goods are taken only once they are there: no month of an item's stock in a store closes
    // below nothing while a later month of it rests on that balance (a return or a lowered
    // receipt dated before the issue that took the goods). A kit's months log its own
    // movements only: its parts hold its stock.
    rules.push_back({"stock-month-not-negative", "stock", [](db::Connection& conn, auto& out) {
                         rules::BreachesOf(
                             conn, "stock-month-not-negative", {"Items", "Items_ledger"},
                             "SELECT l.Store_id, l.Item_id, l.Year_id, l.Month_id, l.Qty_end FROM "
                             "Items_ledger l JOIN Items i ON i.Item_id = l.Item_id WHERE COALESCE(i.Is_asm, 0) = 0 "
                             "AND l.Qty_end < -0.00005 AND EXISTS (SELECT 1 FROM Items_ledger n WHERE "
                             "n.Store_id = l.Store_id AND n.Item_id = l.Item_id AND (n.Year_id > "
                             "l.Year_id OR (n.Year_id = l.Year_id AND n.Month_id > l.Month_id))) "
                             "ORDER BY l.Store_id, l.Item_id, l.Year_id, l.Month_id",
                             out);
                     }});
    // A kit is its parts: every movement of one moves its parts, so its own rows hold nothing.
    rules.push_back({"kit-holds-no-stock", "stock", [](db::Connection& conn, auto& out) {
                         rules::BreachesOf(conn, "kit-holds-no-stock", {"Items", "Items_stock"},
                                           "SELECT s.Store_id, s.Item_id, s.Batch_id, s.Exp_date, s.Qty_in, "
                                           "s.Qty_out, s.Qty_book FROM Items_stock s JOIN Items i ON i.Item_id = "
                                           "s.Item_id WHERE i.Is_asm <> 0 AND (ABS(COALESCE(s.Qty_in, 0)) >= 0.00005 "
                                           "OR ABS(COALESCE(s.Qty_out, 0)) >= 0.00005 OR "
                                           "ABS(COALESCE(s.Qty_book, 0)) >= 0.00005) ORDER BY s.Store_id, s.Item_id",
                                           out);
                     }});
    // Stock is counted in the item's base unit, one piece to one piece: every other factor
    // is the number of base units in a unit, so the base unit's own factor is 1.
    rules.push_back({"base-unit-factor-one", "stock", [](db::Connection& conn, auto& out) {
                         rules::BreachesOf(conn, "base-unit-factor-one", {"Items", "Items_units"},
                                           "SELECT i.Item_id, i.Unit_id, u.Qty AS factor FROM Items i JOIN "
                                           "Items_units u ON u.Item_id = i.Item_id AND u.Unit_id = i.Unit_id WHERE "
                                           "ABS(COALESCE(u.Qty, 0) - 1) >= 0.00005 ORDER BY i.Item_id",
                                           out);
                     }});
    // Stock is kept in base units: a line that moves stock moves its quantity (with its
    // bonus) times the factor this installation gives its unit, whatever the line recorded
    // as its factor. A line that moves nothing (a transfer brought without its postings)
    // has no base quantity to compare.
    rules.push_back({"line-base-quantity-by-unit-factor", "stock", [](db::Connection& conn, auto& out) {
                         // An invoice's line moves stock one way and its other column counts
                         // what came back later (a return against it), so there the side that
                         // moved is the larger one; a line that moves both ways moved the two
                         // together. An adjustment (type 3) is typed in base units, its unit
                         // only labelling the line, so it has no factor to hold it to.
                         const std::string qtyIn = "COALESCE(b.Qty_in, 0)", qtyOut = "COALESCE(b.Qty_out, 0)";
                         const std::string larger =
                             "(CASE WHEN ABS(" + qtyIn + ") >= ABS(" + qtyOut + ") THEN " + qtyIn + " ELSE " + qtyOut + " END)";
                         const std::string both = "(" + qtyIn + " + " + qtyOut + ")";
                         const auto lines = [&](const char* table, const char* bonus) {
                             const std::string base = std::string("(COALESCE(b.Qty, 0) + ") + bonus + ") * u.Qty";
                             return std::string("SELECT '") + table +
                                    "' AS lines, b.Store_id, b.Trans_type, b.Trans_id, b.Row_id, b.Item_id, "
                                    "b.Unit_id, b.Qty, " +
                                    bonus + " AS bonus, u.Qty AS factor, " + both + " AS base FROM " + table +
                                    " b JOIN Items_units u ON u.Item_id = b.Item_id AND u.Unit_id = b.Unit_id WHERE "
                                    "b.Deleted = 0 AND b.Trans_type <> 3 AND ABS(" +
                                    both + ") >= 0.00005 AND ABS(" + both + " - " + base + ") >= 0.00005 AND ABS(" +
                                    larger + " - " + base + ") >= 0.00005";
                         };
                         rules::BreachesOf(conn, "line-base-quantity-by-unit-factor",
                                           {"Trans_b", "Trans_pos_b", "Items_units"},
                                           lines("Trans_b", "COALESCE(b.Bonus_Qty, 0)") + " UNION ALL " +
                                               lines("Trans_pos_b", "0") + " ORDER BY 1, 2, 3, 4, 5",
                                           out);
                     }});
    // The adjustment an adapted stocktaking made stands in the counted month, header and
    // lines alike, as its ledger posting does.
    rules.push_back({"stocktaking-adjustment-dated-as-counted", "stock", [](db::Connection& conn, auto& out) {
                         const std::string adapted =
                             "FROM Stock_a s JOIN Trans_a a ON a.Store_id = s.V_Store_id AND a.Trans_type = 3 AND "
                             "a.Trans_ID = s.V_Serial_id ";
                         rules::BreachesOf(conn, "stocktaking-adjustment-dated-as-counted",
                                           {"Stock_a", "Trans_a", "Trans_b"},
                                           "SELECT s.Store_id, s.Trans_id AS sheet, a.Trans_ID AS adjustment, "
                                           "s.Trans_date AS counted, a.Trans_date AS dated " +
                                               adapted +
                                               "WHERE s.Posted = 1 AND s.V_Trans_type = 3 AND s.Trans_date <> 0 AND "
                                               "a.Trans_date <> s.Trans_date "
                                               "UNION ALL SELECT s.Store_id, s.Trans_id, a.Trans_ID, s.Trans_date, "
                                               "b.Trans_date " +
                                               adapted +
                                               "JOIN Trans_b b ON b.Store_id = a.Store_id AND b.Trans_type = 3 AND "
                                               "b.Trans_id = a.Trans_ID WHERE s.Posted = 1 AND s.V_Trans_type = 3 AND "
                                               "s.Trans_date <> 0 AND b.Deleted = 0 AND b.Trans_date <> s.Trans_date",
                                           out);
                     }});
}

}  // namespace tallyra
