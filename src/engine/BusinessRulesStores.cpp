// The business rules every document shares: its store and its dates (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

namespace {

// A document table, the key columns that name one of its rows, and its date columns.
struct TDatedTable {
    const char* table;
    const char* key;
    std::vector<const char*> dates;
};

// The documents whose dates the ledgers and the period reports read.
const std::vector<TDatedTable>& DatedTables() {
    static const std::vector<TDatedTable> tables{
        {"Trans_a", "Store_id, Trans_type, Trans_ID", {"Trans_date"}},
        {"Trans_b", "Store_id, Trans_type, Trans_id, Row_id", {"Trans_date"}},
        {"Trans_pos_a", "Store_id, Trans_type, Cashier_id, Trans_id", {"Trans_date"}},
        {"Trans_pos_b", "Store_id, Trans_type, Cashier_id, Trans_id, Row_id", {"Trans_date"}},
        {"Purchase_a", "Store_id, Trans_Type, Trans_id", {"Trans_date"}},
        {"Purchase_a_REQ", "Store_id, Trans_id", {"Trans_date"}},
        {"Offers_a", "Store_id, Trans_id", {"Trans_date"}},
        {"Stock_a", "Store_id, Trans_id", {"Trans_date"}},
        {"Vouchers", "Trans_type, Trans_id", {"Trans_date", "Check_date"}},
        {"POS_Vouchers", "POS_id, Trans_type, Trans_id", {"Trans_date", "Check_date"}},
    };
    return tables;
}

}  // namespace

void AddStoreRules(std::vector<TBusinessRule>& rules) {
    // Every date is stored as a Gregorian day, whatever calendar it was typed or picked in:
    // a date of a year below 1900 is a Hijri date stored as typed, which files its postings
    // under a month no Gregorian period holds.
    rules.push_back({"document-dated-gregorian", "stock", [](db::Connection& conn, auto& out) {
                         for (const TDatedTable& t : DatedTables())
                             for (const char* date : t.dates)
                                 rules::BreachesOf(conn, "document-dated-gregorian", {t.table},
                                                   std::string("SELECT '") + t.table + "' AS document, " + t.key +
                                                       ", " + date + " FROM " + t.table + " WHERE " + date +
                                                       " > 0 AND " + date + " < 19000000",
                                                   out);
                     }});
}

}  // namespace tallyra
