// Two users of the stocktaking and adjustment screens on one database, released together,
// several rounds, the stock and money audits after each: one item and unit counted twice
// on a sheet, two adaptations of one sheet, an adaptation against an issue of a counted
// item, new sheets in two stores, and the adjustment's fill against a posting.
#include <gtest/gtest.h>

#include "inventory/StockTakingTestSupport.h"
#include "inventory/Stock_Adjust.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

constexpr int kRounds = 3;
const char* const kTryAgain = "Another user is changing the same data. Please try again.";

class StocktakingRaces : public tallyra::testing::WithSecondUser<tallyra::testing::StockTakingTest> {
protected:
    // The other user's sheet screen on this user's current sheet.
    TStockTaking& OtherOn(TStockTaking& f) {
        auto& g = Other().Open<TStockTaking>();
        if (g.db1.State() == TDataSetState::dsInsert) Other().Ui().Click(g.btnCancel);
        Other().Ui().Click(g.btnRefresh);
        Other().Ui().Run([&] { g.GotoText(g.Member().Goto[0], std::to_string(f.CurrentNumber())); });
        EXPECT_EQ(g.CurrentNumber(), f.CurrentNumber());
        return g;
    }
};

}  // namespace

TEST_P(StocktakingRaces, OneItemAndUnitCountedTwiceOnASheetIsADuplicate) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto& f = NewSheet();
        AddLine(Ui(), f, "A2", "1", "1");  // a line, so that a new sheet can follow
        ASSERT_EQ(TakeMessage(), "");
        auto& g = OtherOn(f);
        TypeLine(Ui(), f, "A1", "1");
        TypeLine(Other().Ui(), g, "A1", "2");
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_TRUE((a.empty() && b == "Duplicated record.") || (a == "Duplicated record." && b.empty()))
            << a << " / " << b;
        EXPECT_EQ(Count("Stock_b", "Trans_id = ? And Item_id = 'A1'", {f.CurrentNumber()}), 1);
        if (!a.empty()) Ui().Click(f.btnCancel2);
        if (!b.empty()) Other().Ui().Click(g.btnCancel2);
        ExpectAudits();
    }
}

// Both asked, both answered Yes: one adjustment; the other hears that the sheet is posted.
TEST_P(StocktakingRaces, TwoAdaptationsOfOneSheetMakeOneAdjustment) {
    Receive(1, "A2", 100);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto& f = NewSheet();
        AddLine(Ui(), f, "A2", "1", std::to_string(99 - round));  // one short
        ASSERT_EQ(TakeMessage(), "");
        auto& g = OtherOn(f);
        Ui().Click(f.btnadapt);
        Other().Ui().Click(g.btnadapt);
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        Race([&] { Ui().Answer(mrYes); }, [&] { Other().Ui().Answer(mrYes); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        const bool aDone = a.rfind("StockTaking converted to Adjustment no.", 0) == 0;
        const bool bDone = b.rfind("StockTaking converted to Adjustment no.", 0) == 0;
        EXPECT_NE(aDone, bDone) << a << " / " << b;
        EXPECT_NE((aDone ? b : a).find("This stocktaking is already posted."), std::string::npos) << a << " / " << b;
        EXPECT_EQ(Count("Trans_a", "Trans_type = 3"), round + 1);
        EXPECT_EQ(StockRow(1, "A2").out, Currency(round + 1));
        ExpectAudits();
    }
}

// A sheet 3 short of 10 adapted while 8 are issued: never both, and the books agree.
TEST_P(StocktakingRaces, AnAdaptationAgainstAnIssueOfTheCountedItem) {
    auto& out = Other().Open<TStockOut>();
    Other().Ui().Click(out.btnSave);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Receive(1, "A2", 10 - int((StockRow(1, "A2").in - StockRow(1, "A2").out).Trunc()));
        auto& f = NewSheet();
        AddLine(Ui(), f, "A2", "1", "7");
        ASSERT_EQ(TakeMessage(), "");
        TypeLine(Other().Ui(), out, "A2", "8");
        Ui().Click(f.btnadapt);
        Race([&] { Ui().Answer(mrYes); }, [&] { Other().Ui().Click(out.btnSave2); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        const bool adapted = a.rfind("StockTaking converted", 0) == 0, issued = b.empty();
        EXPECT_TRUE(adapted != issued) << a << " / " << b;
        if (!issued) Other().Ui().Click(out.btnCancel2);
        EXPECT_GE(StockRow(1, "A2").in - StockRow(1, "A2").out, Currency());
        ExpectAudits();
    }
}

TEST_P(StocktakingRaces, NewSheetsInTwoStoresTakeTwoNumbers) {
    Other().LoginStaff({}, 3, "sara", 2);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto& f = Open<TStockTaking>();
        auto& g = Other().Open<TStockTaking>();
        ASSERT_EQ(f.db1.State(), TDataSetState::dsInsert);
        ASSERT_EQ(g.db1.State(), TDataSetState::dsInsert);
        Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        EXPECT_NE(f.CurrentNumber(), g.CurrentNumber());
        AddLine(Ui(), f, "A1", "1", "1");
        AddLine(Other().Ui(), g, "A1", "1", "1");
        Ui().CloseForm(f);
        Other().Ui().CloseForm(g);
    }
    EXPECT_EQ(Conn().Db().Scalar("Select Count(Distinct Trans_id) From Stock_a").AsInt(), 2 * kRounds);
}

// The adjustment's fill rebuilds the stock while another user posts: the posting waits
// or is asked to try again, and nothing is lost or counted twice.
TEST_P(StocktakingRaces, TheAdjustmentsFillAgainstAPosting) {
    db::Connection& db = Conn().Db();
    auto& in = Other().Open<TStockIn>();
    Other().Ui().Click(in.btnSave);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // An issue the stock table never heard of: 2 below nothing.
        db.Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 2, ?, 20240301)",
                   {500 + round});
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
            "Qty, Qty_in, Qty_out) Values (1, 2, ?, 1, 'A4', 20240301, 1, 1, 2, 0, 2)",
            {500 + round});
        auto& f = Open<TStockAdjust>();
        Type(Ui(), f.xTrans_date, "20240305");
        Ui().Click(f.btnSave);
        TypeLine(Other().Ui(), in, "A1", "1");
        Race([&] { Ui().Run([&] { f.FillNegativeStock(0); }); }, [&] { Other().Ui().Click(in.btnSave2); });
        EXPECT_EQ(TakeMessage(), "Items stock and Ledger Recalculated");
        const std::string b = TakeMessage(Other().Ui());
        EXPECT_TRUE(b.empty() || b == kTryAgain) << b;
        if (!b.empty()) Other().Ui().Click(in.btnCancel2);
        EXPECT_EQ(db.Scalar("Select Sum(Qty_in) From Trans_b Where Trans_type = 3 And Item_id = 'A4'").AsCurrency(),
                  Currency(2 * (round + 1)));
        // The issues written past the screens took on the 1st what the store never held; the
        // fill's adjustment of the 5th gives it back from its own day on, not before.
        ExpectAuditsBreakingOnly("stock-day-not-negative");
        Ui().CloseForm(f);
    }
}

TALLYRA_DB_ENGINES(StocktakingRaces);
