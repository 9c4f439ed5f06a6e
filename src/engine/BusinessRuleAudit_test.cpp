/*
 * Checks the list of rules for repeated names, unknown areas and absent checks, then runs the
 * breach query helper on a small table to pin its output text and its handling of a missing table.
 */
#include "engine/BusinessRuleAudit.h"

#include <set>

#include "testing/DbFixture.h"

namespace tallyra {
namespace {

TEST(BusinessRules, NamesAreUniqueAndEachRuleHasAnArea) {
    std::set<std::string> names;
    for (const TBusinessRule& r : BusinessRules()) {
        EXPECT_TRUE(names.insert(r.name).second) << r.name << " is named twice";
        EXPECT_TRUE(std::set<std::string>({"sales", "pos", "purchasing", "stock", "money", "custody"}).count(r.area))
            << r.name << " has the unknown area " << r.area;
        // An empty std::function converts to false, and calling one throws.
        EXPECT_TRUE(r.check) << r.name;
    }
}

class BusinessRuleQueries : public testing::DbTest {};

TEST_P(BusinessRuleQueries, EveryRowIsABreachAndAMissingTableHoldsNone) {
    Conn().ExecuteDirect("CREATE TABLE t (Trans_id INTEGER, charged INTEGER, credited INTEGER)");
    // Only the first row is a breach: 30 is above 10, while 5 is not.
    Conn().Execute("INSERT INTO t VALUES (7, 10, 30), (8, 10, 5)");
    std::vector<TBusinessRuleBreach> out;
    rules::BreachesOf(Conn(), "return-within-charge", {"t"},
                      "SELECT Trans_id, charged, credited FROM t WHERE credited > charged", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(DescribeBreaches(out), "return-within-charge: trans_id 7, charged 10, credited 30\n");
    // One absent table is enough to skip the query, so out keeps just the earlier breach.
    rules::BreachesOf(Conn(), "other", {"t", "no_such_table"}, "SELECT * FROM no_such_table", out);
    EXPECT_EQ(out.size(), 1u);
}

TALLYRA_DB_ENGINES(BusinessRuleQueries);

}  // namespace
}  // namespace tallyra
