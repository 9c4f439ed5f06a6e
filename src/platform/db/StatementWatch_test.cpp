#include "platform/db/StatementWatch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using namespace tallyra::db;

namespace {

class Watched : public tallyra::testing::DbTest {};

// The watch hears every writing statement of its thread before it runs, those a unit holds
// back for its commit too, and knows whether a unit is open; reads pass unheard, another
// thread's statements too, and nothing is heard once its scope ends.
TEST_P(Watched, HearsThisThreadsWritesAsTheyAreGiven) {
    Conn().ExecuteDirect("CREATE TABLE Watched (Id INTEGER PRIMARY KEY, Qty INTEGER)");
    std::vector<bool> inUnit;
    {
        StatementWatch watch([&](Connection& c, std::string_view) { inUnit.push_back(c.InTransaction()); });
        Conn().Execute("INSERT INTO Watched VALUES (?, ?)", {1, 5});
        Conn().Query("SELECT Qty FROM Watched");
        {
            TransactionGuard unit(Conn());
            Conn().Execute("UPDATE Watched SET Qty = Qty - 1 WHERE Id = ?", {1});
            Conn().ExecuteLater("UPDATE Watched SET Qty = Qty - 1 WHERE Id = ?", {1});
            unit.Commit();
        }
        std::thread other([&] { Conn().Execute("UPDATE Watched SET Qty = 0"); });
        other.join();
    }
    Conn().Execute("DELETE FROM Watched");
    EXPECT_EQ(inUnit, (std::vector<bool>{false, true, true}));
}

// A statement the watch stops (here by throwing) is never run, and the unit it was in rolls
// back whole: what the unit wrote before it is gone too.
TEST_P(Watched, AUnitStoppedHalfwayLeavesNothing) {
    Conn().ExecuteDirect("CREATE TABLE Watched (Id INTEGER PRIMARY KEY, Qty INTEGER)");
    int seen = 0;
    try {
        StatementWatch watch([&](Connection& c, std::string_view) {
            if (c.InTransaction() && ++seen == 2) throw std::runtime_error("stopped");
        });
        TransactionGuard unit(Conn());
        Conn().Execute("INSERT INTO Watched VALUES (?, ?)", {1, 5});
        Conn().Execute("INSERT INTO Watched VALUES (?, ?)", {2, 5});
        unit.Commit();
        FAIL() << "the unit ended";
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Conn().Scalar("SELECT Count(*) FROM Watched").AsInt64(), 0);
}

TALLYRA_DB_ENGINES(Watched);

}  // namespace
