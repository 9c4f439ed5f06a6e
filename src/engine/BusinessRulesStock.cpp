// The business rules of the stock documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddStockRules(std::vector<TBusinessRule>& rules) {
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
