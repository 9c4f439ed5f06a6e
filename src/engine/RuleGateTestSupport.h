#pragma once
// The rule gate's tests: a firm of customer 12 and item A1 (with a carton of 6), units of work
// on the session's connection, and the gate's refusal of them.
#include <functional>
#include <optional>
#include <string>

#include "engine/RuleGate.h"
#include "engine/StockTestSupport.h"
#include "platform/db/Transaction.h"

namespace tallyra::testing {

class RuleGateTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        AddCustomer(Conn(), 12);
        AddItem(Conn(), "A1");
        Conn().Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('A1', 2, 6, 0, 0)");
    }
    db::Connection& Session() { return conn.Db(); }
    // Runs work in one unit on the session's connection; the gate's refusal, or nothing when
    // it committed.
    std::optional<TRuleBreachError> Breach(const std::function<void(db::Connection&)>& work) {
        try {
            db::TransactionGuard unit(Session());
            work(Session());
            unit.Commit();
        } catch (const TRuleBreachError& e) {
            return e;
        }
        return std::nullopt;
    }
    // The refusal's rule and English words, or "" when it committed.
    std::string Refusal(const std::function<void(db::Connection&)>& work) {
        const auto e = Breach(work);
        return e ? e->Rule() + ": " + e->Message().english : "";
    }
};

}  // namespace tallyra::testing
