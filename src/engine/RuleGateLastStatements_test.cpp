// The rule gate holds what a unit sends with its COMMIT, plans a check ahead without
// touching the units after it, and records every inserted row a rule reads whatever trigger
// the server calls for it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/RuleGate.h"
#include "engine/RuleGateTestSupport.h"
#include "platform/db/QueryBatch.h"

namespace tallyra::testing {
namespace {

constexpr const char* kKitStock =
    "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) VALUES (1, 'K1', 7, "
    "20251231, 5, 0, 0)";
constexpr const char* kKitRefusal = "kit-holds-no-stock: Kit K1 would hold stock of its own in store 1.";

class RuleGateLastStatements : public RuleGateTest {
protected:
    void SetUp() override {
        RuleGateTest::SetUp();
        if (IsSkipped()) return;
        AddItem(Conn(), "K1", true);
    }

    // Work in one unit, then its last statements sent with its commit: "committed", the
    // gate's refusal ("rule: English"), or "failed: <error>" for any other error.
    std::string CommitWith(db::Connection& c, const std::function<void(db::Connection&)>& work,
                           const std::vector<std::string>& last) {
        try {
            db::TransactionGuard unit(c);
            if (work) work(c);
            db::QueryBatch batch(c);
            for (const std::string& sql : last) batch.Add(sql);
            unit.Commit(batch);
            return "committed";
        } catch (const TRuleBreachError& e) {
            return e.Rule() + ": " + e.Message().english;
        } catch (const std::exception& e) {
            return std::string("failed: ") + e.what();
        }
    }
    int Count(const std::string& sql) { return Conn().Scalar(sql).AsInt(); }
    void ExpectKitStockRefused(db::Connection& c, const char* where) {
        try {
            db::TransactionGuard unit(c);
            c.Execute(kKitStock);
            unit.Commit();
            ADD_FAILURE() << where << ": a kit's own stock was committed";
        } catch (const TRuleBreachError& e) {
            EXPECT_EQ(e.Rule(), "kit-holds-no-stock") << where;
        }
    }
};

void SoldTenAt100(db::Connection& c) {
    c.Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Deleted) VALUES (1, 7, 5, 1, 'A1', 0, 20240310, 0, 1, "
        "1, 10, 0, 10, 100, 0)");
}

// --- The statements sent with the commit -------------------------------------------------

// A last statement that fails ends the unit in its own words, not as a rule's breach, with
// nothing of the unit written; the connection's next unit is held as ever.
TEST_P(RuleGateLastStatements, ALastStatementThatFailsEndsTheUnitInItsOwnWordsAndWritesNothing) {
    const std::string got = CommitWith(
        Session(), [](db::Connection& c) { c.Execute("UPDATE Items SET Name_e = 'renamed' WHERE Item_id = 'A1'"); },
        {"INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('A1', 2, 6, 0, 0)"});
    EXPECT_EQ(got.rfind("failed: ", 0), 0u) << got;
    EXPECT_EQ(Conn().Scalar("SELECT Name_e FROM Items WHERE Item_id = 'A1'").AsString() == "renamed", false);
    // A failing statement ahead of a breaking one: the failure is told, nothing is written.
    const std::string both = CommitWith(
        Session(), nullptr,
        {"INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('A1', 2, 6, 0, 0)", kKitStock});
    EXPECT_EQ(both.rfind("failed: ", 0), 0u) << both;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'"), 0);
    ExpectKitStockRefused(Session(), "the unit after");
    EXPECT_TRUE(Audited(Conn()));
}

// A nested unit that commits with last statements leaves them to the outermost commit's
// check: the whole unit is refused and nothing of it is written.
TEST_P(RuleGateLastStatements, ANestedUnitsLastStatementsAreHeldAtTheOutermostCommit) {
    try {
        db::TransactionGuard outer(Session());
        Session().Execute("UPDATE Items SET Name_e = 'outer' WHERE Item_id = 'A1'");
        {
            db::TransactionGuard inner(Session());
            db::QueryBatch batch(Session());
            const size_t answer = batch.Add(std::string(kKitStock) + " RETURNING Batch_id");
            inner.Commit(batch);
            EXPECT_EQ(batch.Scalar(answer).AsInt(), 7);
        }
        outer.Commit();
        ADD_FAILURE() << "a kit's own stock was committed from a nested unit's last statement";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule() + ": " + e.Message().english, kKitRefusal);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'"), 0);
    EXPECT_NE(Conn().Scalar("SELECT Name_e FROM Items WHERE Item_id = 'A1'").AsString(), "outer");
    // Both nested and outermost with last statements.
    try {
        db::TransactionGuard outer(Session());
        {
            db::TransactionGuard inner(Session());
            db::QueryBatch batch(Session());
            batch.Add("UPDATE Items SET Name_e = 'inner' WHERE Item_id = 'A1' RETURNING Name_e");
            inner.Commit(batch);
        }
        db::QueryBatch batch(Session());
        batch.Add(std::string(kKitStock) + " RETURNING Batch_id");
        outer.Commit(batch);
        ADD_FAILURE() << "committed";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule(), "kit-holds-no-stock");
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'"), 0);
    EXPECT_TRUE(Audited(Conn()));
}

// A batch run once in the unit and given more afterwards, and a batch whose statements the
// server cannot take in a pipeline (a command among them): its last statements are held.
TEST_P(RuleGateLastStatements, LastStatementsAfterAnEarlierRunOrBesideACommandAreHeld) {
    try {
        db::TransactionGuard unit(Session());
        db::QueryBatch batch(Session());
        const size_t first = batch.Add("SELECT Name_e FROM Items WHERE Item_id = 'A1'");
        batch.Run();
        EXPECT_FALSE(batch.Failed(first));
        batch.Add(std::string(kKitStock) + " RETURNING Batch_id");
        unit.Commit(batch);
        ADD_FAILURE() << "committed after an earlier run";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule() + ": " + e.Message().english, kKitRefusal);
    }
    // The server takes a command in turn, not in the pipeline; the file database has none.
    const std::string command =
        Conn().Engine() == db::EngineType::Postgres ? "SET LOCAL statement_timeout = '30s'" : "SELECT 1";
    EXPECT_EQ(CommitWith(Session(), nullptr, {command, kKitStock}), kKitRefusal);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'"), 0);
    // A sound batch beside a command commits, and answers.
    EXPECT_EQ(CommitWith(Session(), nullptr,
                         {command, "UPDATE Items SET Name_e = 'Kit one' WHERE Item_id = 'K1' RETURNING Name_e"}),
              "committed");
    EXPECT_EQ(Conn().Scalar("SELECT Name_e FROM Items WHERE Item_id = 'K1'").AsString(), "Kit one");
    EXPECT_TRUE(Audited(Conn()));
}

// The unit's commit checks run, and the gate after them, whatever the last statements.
TEST_P(RuleGateLastStatements, ACommitCheckAndTheGateBothHoldAUnitWithLastStatements) {
    int checked = 0;
    EXPECT_EQ(
        CommitWith(Session(), [&](db::Connection& c) { c.CheckAtCommit("review", [&] { ++checked; }); }, {kKitStock}),
        kKitRefusal);
    EXPECT_EQ(checked, 1);
    // A commit check that refuses: the unit ends with its refusal, not the gate's.
    const std::string got = CommitWith(
        Session(),
        [&](db::Connection& c) { c.CheckAtCommit("review", [] { throw db::DbError("refused by its check"); }); },
        {kKitStock});
    EXPECT_EQ(got, "failed: refused by its check");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'"), 0);
    ExpectKitStockRefused(Session(), "the unit after");
    EXPECT_TRUE(Audited(Conn()));
}

// --- A check planned ahead ---------------------------------------------------------------

const std::vector<TGateKey> kBookingKeys{{"bk", {1, -1}, ""}, {"tb", {1, 9, -1, 1}, ""}};

// With the gate off nothing is planned nor run; inside a unit the unit goes on as it was,
// its keys kept for its commit.
TEST_P(RuleGateLastStatements, ACheckPlannedAheadWithTheGateOffOrInAUnitLeavesTheUnitsAsTheyWere) {
    {
        TRuleGateOff off(Session());
        PlanRuleCheckAhead(Session(), kBookingKeys);
        EXPECT_FALSE(Session().InTransaction());
    }
    ExpectKitStockRefused(Session(), "after a plan with the gate off");
    try {
        db::TransactionGuard unit(Session());
        Session().Execute(kKitStock);
        PlanRuleCheckAhead(Session(), kBookingKeys);
        EXPECT_TRUE(Session().InTransaction());
        unit.Commit();
        ADD_FAILURE() << "a unit that planned ahead inside itself committed a kit's own stock";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule(), "kit-holds-no-stock");
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'"), 0);
    EXPECT_TRUE(Audited(Conn()));
}

// Keys that name a breach already standing: planning ahead says nothing of it (no unit of
// the caller brought it), and the units after are judged as ever.
TEST_P(RuleGateLastStatements, ACheckPlannedAheadOverAStandingBreachThrowsNothingAndTheNextUnitIsHeld) {
    {
        TRuleGateOff off(Session());
        db::TransactionGuard unit(Session());
        Session().Execute(kKitStock);
        unit.Commit();
    }
    EXPECT_NO_THROW(PlanRuleCheckAhead(Session(), {{"kitstock", {1, 0, 0, 0, 0}, "K1"}}));
    EXPECT_FALSE(Session().InTransaction());
    EXPECT_NO_THROW(PlanRuleCheckAhead(Session(), {{"kitstock", {1, 0, 0, 0, 0}, "K1"}}));
    EXPECT_EQ(Refusal([](db::Connection& c) { c.Execute("UPDATE Items SET Name_e = 'x' WHERE Item_id = 'A1'"); }), "");
    EXPECT_EQ(Refusal([](db::Connection& c) {
                  c.Execute(
                      "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
                      "VALUES (2, 'K1', 8, 20251231, 5, 0, 0)");
              }),
              "kit-holds-no-stock: Kit K1 would hold stock of its own in store 2.");
    TRuleGateOff off(Session());
    Conn().Execute("DELETE FROM Items_stock WHERE Item_id = 'K1'");
    EXPECT_TRUE(Audited(Conn()));
}

// A connection whose first work is a plan ahead: it puts the gate on for good, and its next
// unit, and one on a database whose triggers an earlier program made, is held.
TEST_P(RuleGateLastStatements, AConnectionsFirstWorkAPlanAheadPutsTheGateOnForGood) {
    std::unique_ptr<db::Connection> fresh = OpenAnother();
    ArmRuleGate(*fresh);
    PlanRuleCheckAhead(*fresh, kBookingKeys);
    EXPECT_FALSE(fresh->InTransaction());
    ExpectKitStockRefused(*fresh, "the fresh connection's first unit");
    if (Conn().Engine() == db::EngineType::Postgres) {
        // The triggers renamed as an earlier program's were: a new connection's plan ahead
        // installs this program's, and they stay.
        const db::RecordSet current = Conn().Query(
            "SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE t.tgname LIKE "
            "'tallyra\\_gate\\_%'");
        ASSERT_GT(current.RowCount(), 0u);
        for (size_t r = 0; r < current.RowCount(); ++r)
            Conn().ExecuteDirect("ALTER TRIGGER " + current.Value(r, 0).AsString() + " ON " +
                                 current.Value(r, 1).AsString() + " RENAME TO tallyra_gate_0_" + std::to_string(r));
        std::unique_ptr<db::Connection> later = OpenAnother();
        ArmRuleGate(*later);
        PlanRuleCheckAhead(*later, kBookingKeys);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM pg_trigger WHERE tgname LIKE 'tallyra\\_gate\\_0\\_%'"), 0);
        ExpectKitStockRefused(*later, "after a plan ahead that installed");
        ExpectKitStockRefused(Session(), "the session's connection");
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Items_stock WHERE Item_id = 'K1'"), 0);
    EXPECT_TRUE(Audited(Conn()));
}

// --- Every inserted row a rule reads is recorded ----------------------------------------

// Rows a statement inserts together, some of an everyday kind and one a rule reads: the
// one is recorded and its breach refused, whichever way the unit sends it.
TEST_P(RuleGateLastStatements, AnInsertedRowOfARecordedKindAmongEverydayRowsIsHeld) {
    const std::string lines =
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Deleted) VALUES (1, 7, 5, 1, 'A1', 0, 20240310, 0, 1, 1, 1, "
        "0, 1, 100, 0), (1, 7, 5, 2, 'A1', 0, 14450927, 0, 1, 1, 1, 0, 1, 100, 0), (1, 7, 5, 3, 'A1', 0, 20240310, 0, "
        "1, 1, 1, 0, 1, 100, 0)";
    const std::string dated =
        "document-dated-gregorian: Document 5 would be dated 27/9/1445 as typed in another "
        "calendar, where the Gregorian day is kept.";
    EXPECT_EQ(Refusal([&](db::Connection& c) { c.Execute(lines); }), dated);
    EXPECT_EQ(CommitWith(Session(), nullptr, {lines}), dated);
    // A till sale inserted paid more than its goods.
    const char* sale =
        "INSERT INTO Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Items_cost, Net_cost, "
        "Amount_Cash, Deleted) VALUES (1, 7, 1, 1, 20240310, 20, 20, 30, 0)";
    EXPECT_EQ(Refusal([&](db::Connection& c) { c.Execute(sale); }),
              "pos-paid-for-goods-kept: Sale 1 would be paid 30.00 for the goods it keeps, worth 20.00.");
    EXPECT_EQ(CommitWith(Session(), nullptr, {sale}),
              "pos-paid-for-goods-kept: Sale 1 would be paid 30.00 for the goods it keeps, worth 20.00.");
    // A return line inserted alone, taking back more than its invoice line sold.
    {
        TRuleGateOff off(Session());
        db::TransactionGuard unit(Session());
        SoldTenAt100(Session());
        Session().Execute(
            "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Items_cost, Serial_id, "
            "Cust_id, Posted, Deleted) VALUES (1, 8, 7, 20240310, 1100, 1100, 5, 12, 0, 0)");
        unit.Commit();
    }
    const char* returned =
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Return_id, Deleted) VALUES (1, 8, 7, 1, 'A1', 0, 20240310, 0, "
        "1, 1, 11, 11, 0, 100, 1, 0)";
    const std::string over = Refusal([&](db::Connection& c) { c.Execute(returned); });
    EXPECT_NE(over, "");
    EXPECT_EQ(CommitWith(Session(), nullptr, {returned}), over);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 8"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_pos_a"), 0);
    TRuleGateOff off(Session());
    Conn().Execute("DELETE FROM Trans_b");
    Conn().Execute("DELETE FROM Trans_a");
    EXPECT_TRUE(Audited(Conn()));
}

TALLYRA_DB_ENGINES(RuleGateLastStatements);

}  // namespace
}  // namespace tallyra::testing
