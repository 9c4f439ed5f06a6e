// Two tills on one database, their actions released together, several rounds, the stock,
// money and POS audits after each: sales saved at once on two terminals, the last unit
// scanned at both, one sale paid from two sessions of its terminal, a line changed while
// another session pays the sale, and a scan that waits for its item's rename or deletion.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "common/DateTexts.h"
#include "masterdata/ItemCodes.h"
#include "platform/db/Transaction.h"
#include "pos/PosTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

constexpr int kRounds = 4;

class PosRaces : public tallyra::testing::WithOtherSession<tallyra::testing::PosTest> {
protected:
    void PrepareOther(TScreenSession& other) override {
        other.Module().SetupData.POSNo = 2;
        tallyra::testing::InstallShippedLayouts(other);
    }
    // The other session at this session's terminal, on this session's sale.
    TPosInvoice& OtherOnSameTill(TPosInvoice& mine) {
        Other().Module().SetupData.POSNo = 1;
        TPosInvoice& theirs = Other().Open<TPosInvoice>();
        Other().Ui().Run([&] { theirs.OpenOn(mine.CurrentNumber()); });
        EXPECT_EQ(theirs.CurrentNumber(), mine.CurrentNumber());
        return theirs;
    }
    // On the server, until a statement of this test's database waits for a lock, asked on
    // watcher (a connection no waiting statement uses); at once on the file database, whose
    // writers wait in turn for its write lock.
    static void UntilAStatementWaits(db::Connection& watcher) {
        if (watcher.Engine() != db::EngineType::Postgres) return;
        for (int tries = 0; tries < 2000; ++tries) {
            if (watcher
                    .Scalar("Select Count(*) From pg_locks l Join pg_database d On d.oid = l.database "
                            "Where Not l.granted And d.datname = current_database()")
                    .AsInt() > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the scan never waited";
    }
    // A line of A1 scanned into this session's sale, which the other session then shows.
    TPosInvoice& SaleSharedWithOther(TPosInvoice& mine) {
        Scan(mine, "A1");
        EXPECT_EQ(TakeMessage(), "");
        return OtherOnSameTill(mine);
    }
};

}  // namespace

TEST_P(PosRaces, TwoTillsSellAtOnceUnderTheirOwnNumbers) {
    Receive("A1", 100);
    Receive("A4", 100);
    auto& f = Till();
    auto& g = Other().Open<TPosInvoice>();
    std::set<int> numbers{f.CurrentNumber(), g.CurrentNumber()};
    EXPECT_EQ(numbers.size(), 2u);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TypeCell(Ui(), f, "Item_id", "A1");
        TypeCell(Other().Ui(), g, "Item_id", "A4");
        Race([&] { Ui().Key(f.G, "Enter"); }, [&] { Other().Ui().Key(g.G, "Enter"); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        // Each pays and moves on to a new sale, numbered at once on both tills.
        Race([&] { Ui().Key(f.G, "F11"); }, [&] { Other().Ui().Key(g.G, "F11"); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        EXPECT_TRUE(numbers.insert(f.CurrentNumber()).second);
        EXPECT_TRUE(numbers.insert(g.CurrentNumber()).second);
        ExpectSound();
    }
    EXPECT_EQ(Count("Trans_pos_a", "Cashier_id = 1 And Items_cost = 3 And Amount_Cash = 3"), kRounds);
    EXPECT_EQ(Count("Trans_pos_a", "Cashier_id = 2 And Items_cost = 2 And Amount_Cash = 2"), kRounds);
    EXPECT_EQ(Box(1, TodayIntDate() / 100), Currency(3 * kRounds));
    EXPECT_EQ(Box(2, TodayIntDate() / 100), Currency(2 * kRounds));
}

TEST_P(PosRaces, TheLastUnitScannedAtTwoTillsIsSoldOnce) {
    auto& f = Till();
    auto& g = Other().Open<TPosInvoice>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Receive("A6", 1);
        TypeCell(Ui(), f, "Item_id", "A6");
        TypeCell(Other().Ui(), g, "Item_id", "A6");
        Race([&] { Ui().Key(f.G, "Enter"); }, [&] { Other().Ui().Key(g.G, "Enter"); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_NE(a.empty(), b.empty()) << a << " / " << b;
        EXPECT_EQ(a.empty() ? b : a, std::string(kOutFromStockTag) +
                                         "\r\nBalance of item (A6 - Pepsi 330 ) is (0) disallow operation to be "
                                         "completed. ");
        // The refused till keeps its typed line; nothing of it was written.
        if (!a.empty()) Ui().Key(f.G, "z", false, true);
        if (!b.empty()) Other().Ui().Key(g.G, "z", false, true);
        EXPECT_EQ(StockOf("A6"), Currency());
        EXPECT_EQ(Count("Trans_pos_b", "Item_id = 'A6'"), round + 1);
        ExpectSound();
        if (f.db2.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd2);
        if (g.db2.State() != TDataSetState::dsInsert) Other().Ui().Click(g.btnAdd2);
    }
}

TEST_P(PosRaces, OneSalePaidFromTwoSessionsOfItsTerminalIsPaidOnce) {
    Receive("A1", 100);
    auto& f = Till();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int sale = f.CurrentNumber();
        auto& g = SaleSharedWithOther(f);
        Race([&] { Ui().Key(f.G, "F11"); }, [&] { Other().Ui().Key(g.G, "F9"); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_NE(a.empty(), b.empty()) << a << " / " << b;
        EXPECT_EQ(Count("POS_Vouchers", "Source_id = ?", {sale}), 1);
        EXPECT_EQ(Sale("Amount_Cash + Amount_Credit", sale).AsCurrency(), Currency(3));
        ExpectSound();
        if (!a.empty()) Ui().Click(f.btnCancel);
        if (!b.empty()) Other().Ui().Click(g.btnCancel);
        if (f.CurrentNumber() == sale) Ui().Run([&] { f.AddHeader(); });
        Other().Ui().CloseForm(g);
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
    }
    // Voucher numbers of the terminal are distinct.
    EXPECT_EQ(Db().Scalar("Select Count(Distinct Trans_id) From POS_Vouchers Where POS_id = 1").AsInt(), kRounds);
}

TEST_P(PosRaces, ALineChangedWhileTheSaleIsPaidIsRefused) {
    Receive("A1", 100);
    auto& f = Till();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int sale = f.CurrentNumber();
        auto& g = SaleSharedWithOther(f);
        TypeCell(Ui(), f, "Item_id", "A1");
        Race([&] { Ui().Key(f.G, "Enter"); }, [&] { Other().Ui().Key(g.G, "F11"); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_EQ(b, "");
        // The line went in before the payment, or was refused after it: the payment
        // always covers the lines.
        EXPECT_EQ(Sale("Amount_Cash", sale).AsCurrency(), Sale("Items_cost", sale).AsCurrency()) << a;
        if (!a.empty()) {
            EXPECT_EQ(a, "Some payments or some items has been rejected. Can't delete or edit .");
        }
        ExpectSound();
        Other().Ui().CloseForm(g);
        Ui().Run([&] {
            if (f.db2.State() != TDataSetState::dsBrowse) f.db2.Cancel();
            if (f.CurrentNumber() == sale) f.AddHeader();
        });
    }
}

// The item's code changed or the item deleted by another session whose unit is still open:
// the scan waits for it and is refused as for a code that names no item, with no line
// written under the old code or the new.
TEST_P(PosRaces, AScanThatWaitedForItsItemToBeRenamedOrDeletedIsRefused) {
    Receive("A1", 10);
    Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Can_sell) Values ('D1', 'د', 'D', 1, 1)");
    // Never posted: a deleted item leaves no document naming it.
    Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Price) Values ('D1', 1, 1, 5)");
    struct Case {
        const char* item;
        std::function<void(db::Connection&)> change;
    };
    const Case cases[] = {
        {"A1", [](db::Connection& db) { EXPECT_EQ(ChangeItemCode(db, "A1", "A9"), TItemCodeChange::Changed); }},
        {"D1", [](db::Connection& db) { DeleteItemRows(db, "D1"); }},
    };
    auto& f = Till();
    db::Connection& other = Other().Module().Conn.Db();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        TypeCell(Ui(), f, "Item_id", c.item);
        ASSERT_EQ(TakeMessage(), "");
        {
            db::TransactionGuard change(other);
            c.change(other);
            std::thread scan([&] { Ui().Key(f.G, "Enter"); });
            UntilAStatementWaits(other);
            change.Commit();
            scan.join();
        }
        EXPECT_EQ(TakeMessage(), "Incorrect item number.");
        EXPECT_EQ(Count("Trans_pos_b", "Item_id In ('A1', 'A9', 'D1')"), 0);
        Ui().Key(f.G, "z", false, true);
        ExpectSound();
        if (f.db2.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd2);
    }
}

TALLYRA_DB_ENGINES(PosRaces);
