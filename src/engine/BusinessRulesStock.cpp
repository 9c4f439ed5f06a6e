// The business rules of the stock documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

#include <string>

namespace tallyra {

namespace {

// Each stock row's first day whose closing, the running sum of its lines' movements by date,
// falls below nothing.
const std::string& StockDayNotNegativeSql() {
    static const std::string sql =
        // Every item as the base items it stands for: itself, or a kit's parts by quantity.
        "WITH RECURSIVE exploded (item, part, per, depth) AS (SELECT Item_id, Item_id, CAST(1 AS NUMERIC), 0 FROM "
        "Items UNION ALL SELECT e.item, m.Asm_id, CAST(e.per * m.Qty AS NUMERIC), e.depth + 1 FROM exploded e "
        "JOIN Items k ON k.Item_id = e.part AND k.Is_asm <> 0 JOIN Items_asm m ON m.Item_id = e.part WHERE "
        "e.depth < 8), "
        "bases AS (SELECT e.item, e.part, e.per FROM exploded e JOIN Items p ON p.Item_id = e.part WHERE "
        "COALESCE(p.Is_asm, 0) = 0), "
        // Each live line's movement of its own store (a transfer's receiving store apart).
        "moved (store_id, item_id, batch_id, exp_date, day, net) AS ("
        "SELECT b.Store_id, b.Item_id, b.Batch_id, b.Exp_date, COALESCE(b.Trans_date, 0), CASE "
        "WHEN b.Trans_type IN (1, 5, 8) THEN COALESCE(b.Qty_in, 0) "
        "WHEN b.Trans_type = 3 THEN COALESCE(b.Qty_in, 0) - COALESCE(b.Qty_out, 0) "
        "WHEN b.Trans_type IN (2, 4, 6, 7) THEN -COALESCE(b.Qty_out, 0) "
        "WHEN b.Trans_type = 9 AND a.Deleted = 0 AND a.Posted = 0 THEN -COALESCE(b.Qty_out, 0) ELSE 0 END "
        "FROM Trans_b b LEFT JOIN Trans_a a ON a.Store_id = b.Store_id AND a.Trans_type = b.Trans_type AND "
        "a.Trans_ID = b.Trans_id WHERE b.Deleted = 0 "
        "UNION ALL SELECT a.TStore_id, b.Item_id, b.Batch_id, b.Exp_date, COALESCE(b.Trans_date, 0), "
        "COALESCE(b.Qty_out, 0) FROM Trans_b b JOIN Trans_a a ON a.Store_id = b.Store_id AND a.Trans_type = 4 AND "
        "a.Trans_ID = b.Trans_id WHERE b.Trans_type = 4 AND b.Deleted = 0 AND a.TStore_id IS NOT NULL "
        "UNION ALL SELECT p.Store_id, p.Item_id, p.Batch_id, p.Exp_date, COALESCE(p.Trans_date, 0), CASE "
        "p.Trans_type WHEN 8 THEN COALESCE(p.Qty_in, 0) WHEN 7 THEN -COALESCE(p.Qty_out, 0) ELSE 0 END "
        "FROM Trans_pos_b p WHERE p.Deleted = 0), "
        "daily AS (SELECT m.store_id, x.part AS item_id, m.batch_id, m.exp_date, m.day, SUM(x.per * m.net) AS net "
        "FROM moved m JOIN bases x ON x.item = m.item_id GROUP BY m.store_id, x.part, m.batch_id, m.exp_date, "
        "m.day), "
        "closings AS (SELECT store_id, item_id, batch_id, exp_date, day, SUM(net) OVER (PARTITION BY store_id, "
        "item_id, batch_id, exp_date ORDER BY day ROWS UNBOUNDED PRECEDING) AS closing FROM daily) "
        "SELECT store_id, item_id, batch_id, exp_date, day AS short_on, closing FROM (SELECT c.*, ROW_NUMBER() "
        "OVER (PARTITION BY store_id, item_id, batch_id, exp_date ORDER BY day) AS nth FROM closings c WHERE "
        "ROUND(c.closing, 4) < -0.00005) s WHERE nth = 1 ORDER BY store_id, item_id, batch_id, exp_date";
    return sql;
}

}  // namespace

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
    // Goods are taken only once they are there, day by day: a store's stock of an item, batch
    // and expiry, summed from its documents' lines in the order of their dates, closes no day
    // below nothing (today and the days after it included). The first such day of each row is
    // named. A kit's lines count on its parts (a part of a part as well); a transfer's lines
    // in its receiving store too; an open booking holds what it reserves.
    rules.push_back({"stock-day-not-negative", "stock", [](db::Connection& conn, auto& out) {
                         rules::BreachesOf(conn, "stock-day-not-negative",
                                           {"Items", "Items_asm", "Trans_a", "Trans_b", "Trans_pos_b"},
                                           StockDayNotNegativeSql(), out);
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
