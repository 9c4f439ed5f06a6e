// The rule gate's check on the file database reads from the unit's keys through indexes
// whatever figures the file carries: a file that ANALYZE ran on (by a tool, or a shop's own
// upkeep) averages a column that names another document over all rows, where nearly every
// row holds the same nothing, and a planner trusting that would read a whole table for each
// key at every save.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>

#include "engine/RuleGateRules.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

namespace tallyra::testing {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A shop's history as ANALYZE finds it: sales invoices and till sales none of which was
// returned, vouchers that pay no invoice, every row of a kind alike in its reference columns.
void FillHistory(db::Connection& conn) {
    const auto numbers = [](int count) {
        return "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
               ") SELECT i FROM n";
    };
    db::TransactionGuard unit(conn);
    conn.Execute("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, book_id, Trans_date, Cust_id, Vendor_id) SELECT 1, "
                 "7, i, i, 20261201, 1 + i % 50, -1 FROM (" + numbers(3000) + ") q");
    conn.Execute("INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
                 "Qty, Qty_out, Price) SELECT 1, 7, a.Trans_ID, r.i, 'I' || ((a.Trans_ID * 7 + r.i) % 300), 20261201, "
                 "1, 1, 1, 1, 2 FROM Trans_a a CROSS JOIN (" + numbers(10) + ") r");
    conn.Execute("INSERT INTO Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Items_cost, Net_cost, "
                 "Amount_Cash, User_id, Deleted, Posted) SELECT 1 + i % 10, 1, 7, i, 20261201, 6, 6, 6, 2, 0, 0 FROM (" +
                 numbers(3000) + ") q");
    conn.Execute("INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Batch_id, "
                 "Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_out, Price, Deleted) SELECT 1, 7, a.Trans_id, "
                 "a.Cashier_id, r.i, 'I' || r.i, 0, a.Trans_date, 0, 1, 1, 1, 1, 2, 0 FROM Trans_pos_a a CROSS JOIN (" +
                 numbers(3) + ") r");
    conn.Execute("INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Debits, Credits, Pay_mode, Source_id, User_id, "
                 "Deleted, Posted) SELECT 3, i, 20261201, 0, 1, 0, 0, 2, 0, 0 FROM (" + numbers(3000) + ") q");
    unit.Commit();
    conn.ExecuteDirect("ANALYZE");
}

TEST(RuleGatePlans, EveryRuleReadsFromTheKeysThroughIndexesOnAFileWithFigures) {
    TestDatabase database(EngineParam::Sqlite);
    auto conn = database.Connect();
    schema::CreateSchema(*conn);
    FillHistory(*conn);
    conn->ExecuteDirect(
        "CREATE TEMP TABLE gate_keys (kind VARCHAR(12) NOT NULL, k1 INTEGER NOT NULL, k2 INTEGER NOT NULL, k3 "
        "INTEGER NOT NULL, k4 INTEGER NOT NULL, k5 INTEGER NOT NULL, t VARCHAR(40) NOT NULL, was NUMERIC(19, 4), "
        "PRIMARY KEY (kind, k1, k2, k3, k4, k5, t)) WITHOUT ROWID");
    // A line saved on invoice 5 of a customer and a till sale's payment, with the rest of the
    // kinds, so that every rule runs.
    conn->ExecuteDirect(
        "INSERT INTO gate_keys VALUES ('inv', 7, 5, 0, 0, 0, '', NULL), ('tb', 1, 7, 5, 11, 0, '', NULL), ('cust', 1, "
        "0, 0, 0, 0, '', 0), ('sale', 1, 2, 5, 0, 0, '', NULL), ('tillsale', 1, 2, 5, 0, 0, '', 0), ('pb', 1, 7, 2, "
        "5, 1, '', NULL), ('pinv', 1, 5, 0, 0, 0, '', 0), ('sheet', 1, 3, 0, 0, 0, '', NULL), ('adj', 1, 4, 0, 0, 0, "
        "'', NULL), ('ppv', 6, 0, 0, 0, 0, '', 0), ('bk', 1, 8, 0, 0, 0, '', NULL)");

    std::set<std::string> tables;
    for (const std::string& name : conn->TableNames()) tables.insert(Lower(name));
    const std::regex named(R"((?:FROM|JOIN)\s+(\w+)\s+(\w+))", std::regex::icase);
    const std::regex step(R"(^(?:SCAN|SEARCH) (\w+)(.*)$)");
    for (const gate::TFileCheckPart& part : gate::FileCheckParts(tables)) {
        SCOPED_TRACE(part.rule);
        // The names a business table goes by in the rule: its own and its aliases.
        std::set<std::string> business;
        for (std::sregex_iterator m(part.sql.begin(), part.sql.end(), named), end; m != end; ++m)
            if (tables.count(Lower((*m)[1])) && Lower((*m)[1]) != "gate_keys") {
                business.insert(Lower((*m)[1]));
                business.insert(Lower((*m)[2]));
            }
        const db::RecordSet plan = conn->Query("EXPLAIN QUERY PLAN " + part.sql);
        std::string steps, whole;
        for (size_t r = 0; r < plan.RowCount(); ++r) {
            const std::string detail = plan.Value(r, 3).AsString();
            steps += detail + "\n";
            std::smatch m;
            if (!std::regex_match(detail, m, step) || !business.count(Lower(m[1]))) continue;
            // A scan reads the table whole; so does an index the planner builds for the statement.
            if (detail.starts_with("SCAN") || m[2].str().find("AUTOMATIC") != std::string::npos)
                whole += detail + "\n";
        }
        EXPECT_EQ(whole, "") << steps;
        // And it runs as planned: nothing breaks in this history.
        EXPECT_EQ(conn->Query(part.sql).RowCount(), 0u);
    }
}

}  // namespace
}  // namespace tallyra::testing
