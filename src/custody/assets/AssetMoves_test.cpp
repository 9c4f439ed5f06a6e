// Movements of one asset from several sessions at once, each on its own connection, let go
// together over several rounds: the asset's state, quantity and schedule always agree with
// the rows, and every refused movement says why.
#include "custody/assets/AssetMoves.h"

#include <gtest/gtest.h>

#include "custody/assets/AssetMovesTestSupport.h"
#include "custody/assets/Asset_Remove.h"
#include "custody/assets/Asset_checkin.h"
#include "custody/assets/Asset_checkout.h"
#include "custody/assets/Asset_sell.h"
#include "custody/assets/Loc_change.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

// How the threads meet differs from run to run, so each race is repeated; a single round would
// show just one of the possible orders.
constexpr int kRounds = 4;
const char* const kNotAvailable = "This asset is no longer available.";
const char* const kSelectAvailable = "please select available asset";
const char* const kRemoveQuestion = "this transaction can't be rolled back, Proceed ";

// Each test prepares its screens one after another and lets Race start just the last click or
// answer, so what competes is the save itself and not the typing before it. The checks accept
// whichever side wins, but tie the state, the rows and the messages to that winner.
class AssetMovesConcurrency : public tallyra::testing::AssetMovesTest {
protected:
    // A session of another user on the same database.
    std::unique_ptr<TScreenSession> Other(int userId, const char* name) {
        auto s = std::make_unique<TScreenSession>(Session(), false);
        s->LoginStaff({}, userId, name);
        return s;
    }
    // Leaves the filled check-out unsaved; the click on btnSave is the part a race lets go.
    TAssetcheckout& NewCheckout(TScreenSession& s, int asset, int emp) {
        auto& f = Show<TAssetcheckout>(s, ShowAssetcheckout);
        TypeIn(s, f.xAsset_id, std::to_string(asset));
        TypeIn(s, f.xEmp_id, std::to_string(emp));
        TypeIn(s, f.xDate_out, "20240301");
        return f;
    }
    // The removal of one of asset 1's pieces, checked and waiting for its Yes.
    TAssetRemove& AskedRemoval(TScreenSession& s) {
        auto& f = Show<TAssetRemove>(s, ShowAssetRemove);
        TypeIn(s, f.xAsset_id, "1");
        TypeIn(s, f.xRemoved_Qty, "1");
        TypeIn(s, f.xTrans_Date, "20230601");
        s.Ui().Click(f.btnSave);
        // With no box open the comparison is made with "", so a removal refused early fails here
        // with a readable text instead of reading the back of an empty list.
        EXPECT_EQ(s.Ui().Dialogs().empty() ? "" : s.Ui().Dialogs().back().Text, kRemoveQuestion);
        return f;
    }
    // Four pieces of asset 1 with their schedule, nothing moved.
    void FreshAsset() {
        // The database outlives a round, so the rows of the last one go first, movements before
        // the asset they belong to. An empty Trans_3 also lets new check-outs count from 1, which
        // a later test relies on.
        for (const char* table : {"Trans_1", "Trans_2", "Trans_3", "Trans_4", "Assets"})
            Db().Execute(std::string("Delete From ") + table);
        // The straight-line schedule is (1000 - 100) / 3 = 300 a year, and each of the four pieces
        // carries 25 of the salvage; the expected values further down come from these numbers.
        Add(1,
            {.start = "1000", .salvage = "100", .life = 3, .method = kStraightLine, .qty = "4", .depDate = 20220101});
    }
    static void Close(TScreenSession& s, TUniForm& f) { s.Ui().CloseForm(f); }
};

TEST_P(AssetMovesConcurrency, TwoCheckOutsOfOneAssetSaveOne) {
    LoginStaff();
    auto other = Other(3, "omar");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        FreshAsset();
        auto& a = NewCheckout(Session(), 1, 2);
        auto& b = NewCheckout(*other, 1, 3);
        const auto m = Race({Clicks(Session(), a.btnSave), Clicks(*other, b.btnSave)});
        const std::string &ma = m[0], &mb = m[1];
        // The expected text follows from the first session's result: "" gives the refusal after
        // the bar, anything else gives it before the bar. Two saves or two refusals match neither
        // form.
        EXPECT_EQ(ma + "|" + mb,
                  ma.empty() ? "|" + std::string(kSelectAvailable) : std::string(kSelectAvailable) + "|");
        EXPECT_EQ(Count("Trans_3"), 1);
        EXPECT_EQ(State(1), 1);
        ExpectAudited();
        Close(Session(), a);
        Close(*other, b);
    }
}

TEST_P(AssetMovesConcurrency, CheckOutsOfTwoAssetsGetTwoNumbers) {
    LoginStaff();
    auto other = Other(3, "omar");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        FreshAsset();
        Add(2, {});
        auto& a = NewCheckout(Session(), 1, 2);
        auto& b = NewCheckout(*other, 2, 3);
        const auto m = Race({Clicks(Session(), a.btnSave), Clicks(*other, b.btnSave)});
        const std::string &ma = m[0], &mb = m[1];
        EXPECT_EQ(ma + mb, "");
        // Trans_3 began empty, so the two saves are expected to take 1 and 2; a skipped number
        // would leave the count at 1.
        EXPECT_EQ(Count("Trans_3", "Trans_id In (1, 2)"), 2);
        EXPECT_EQ(State(1) + State(2), 2);
        ExpectAudited();
        Close(Session(), a);
        Close(*other, b);
    }
}

TEST_P(AssetMovesConcurrency, FourMovementsOfOneAssetAgree) {
    LoginStaff();
    auto seller = Other(3, "omar");
    auto remover = Other(4, "sara");
    auto mover = Other(5, "huda");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        FreshAsset();
        auto& out = NewCheckout(Session(), 1, 2);
        auto& sale = Show<TAssetsell>(*seller, ShowAssetsell);
        TypeIn(*seller, sale.xSell_date, "20240301");
        TypeIn(*seller, sale.xInvoice_2, "7");
        TypeIn(*seller, sale.xPrice, "500");
        ChooseKey(*seller, sale.cmbCust_id, 5);
        // The removal is checked and asked before the race, while the asset is still free; just
        // its Yes competes with the other three clicks.
        auto& removal = AskedRemoval(*remover);
        auto& move = Show<TLocChange>(*mover, ShowLocChange);
        ChooseKey(*mover, move.cmbLocation_id, 2);
        const auto m = Race({Clicks(Session(), out.btnSave), Clicks(*seller, sale.btnSave), Answers(*remover, mrYes),
                             Clicks(*mover, move.btnSave)});
        const std::string &mOut = m[0], &mSale = m[1], &mRemoval = m[2], &mMove = m[3];
        // A check-out and a sale exclude each other; a removal or a move that came before
        // either is kept, one that came after is refused with its text.
        EXPECT_TRUE(mOut.empty() != mSale.empty()) << mOut << " | " << mSale;
        EXPECT_TRUE(mOut.empty() || mOut == kSelectAvailable) << mOut;
        EXPECT_TRUE(mSale.empty() || mSale == kNotAvailable) << mSale;
        EXPECT_TRUE(mRemoval.empty() || mRemoval == "Asset must be available") << mRemoval;
        EXPECT_TRUE(mMove.empty() || mMove == kNotAvailable) << mMove;
        // A winning check-out leaves state 1, a winning sale state 2.
        EXPECT_EQ(State(1), mOut.empty() ? 1 : 2);
        EXPECT_EQ(Count("Trans_4"), mRemoval.empty() ? 1 : 0);
        // One of four pieces gone leaves 100 * 3 / 4 = 75 of the salvage and locks the asset; a
        // refused removal must leave all three values as FreshAsset stored them.
        EXPECT_EQ(AssetValues(1), mRemoval.empty() ? "salvage 75, qty 3, locked 1" : "salvage 100, qty 4, locked 0");
        EXPECT_EQ(Count("Trans_2", "Location_2 = 2"), mMove.empty() ? 1 : 0);
        EXPECT_EQ(Count("Assets", "Location_id = 2"), mMove.empty() ? 1 : 0);
        ExpectAudited();
        Close(Session(), out);
        Close(*seller, sale);
        Close(*remover, removal);
        Close(*mover, move);
    }
}

TEST_P(AssetMovesConcurrency, TwoConfirmedRemovalsReplanInTurn) {
    LoginStaff();
    auto other = Other(3, "omar");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        FreshAsset();
        auto& a = AskedRemoval(Session());
        auto& b = AskedRemoval(*other);
        const auto m = Race({Answers(Session(), mrYes), Answers(*other, mrYes)});
        const std::string &ma = m[0], &mb = m[1];
        EXPECT_EQ(ma + mb, "");
        // The second saw the first's quantity and position: the result of one after the other.
        EXPECT_EQ(Count("Trans_4", "Trans_Pos = 1 And Locked = 1"), 2);
        // The 20230101 row precedes the removals of 20230601 and stays. Two of four pieces keep
        // half of its 700, which is 350, and half the salvage, 50; the 300 between them over the
        // two remaining years is 150 a row, giving totals 450 and 600 and values 200 and 50.
        EXPECT_EQ(StoredRows(1),
                  (std::vector<std::string>{"20230101 300/300/700", "20240101 150/450/200", "20250101 150/600/50"}));
        EXPECT_EQ(AssetValues(1), "salvage 50, qty 2, locked 1");
        ExpectAudited();
        Close(Session(), a);
        Close(*other, b);
    }
}

TEST_P(AssetMovesConcurrency, ACheckInRacingTheDeletionOfItsRow) {
    LoginStaff();
    auto other = Other(3, "omar");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        FreshAsset();
        // Written straight into the tables, so the open check-out and the asset's state have to be
        // set together to agree.
        Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out) Values (1, 1, 2, 20240301)");
        Db().Execute("Update Assets Set Status_id = 1");
        auto& in = Show<TAssetcheckin>(Session(), ShowAssetcheckin);
        TypeIn(Session(), in.xDate_in, "20240302");
        Ui().Click(in.btnSave);
        auto& out = Show<TAssetcheckout>(*other, ShowAssetcheckout);
        // Cancel leaves the new record this screen opens with, so that Delete applies to the
        // stored check-out.
        other->Ui().Click(out.btnCancel);
        other->Ui().Click(out.btnDel);
        // Both questions must be open before the race, since its steps do nothing but answer them.
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        ASSERT_EQ(other->Ui().Dialogs().size(), 1u);
        const auto m = Race({Answers(Session(), mrYes), Answers(*other, mrYes)});
        const std::string &mIn = m[0], &mDel = m[1];
        if (mIn.empty()) {
            EXPECT_EQ(mDel, "Edit or delete not permitted");
            EXPECT_EQ(Checkouts(), "1/1/2/20240301/20240302");
        } else {
            EXPECT_EQ(mIn, "This record was changed or deleted by another user.");
            EXPECT_EQ(mDel, "");
            EXPECT_EQ(Checkouts(), "");
        }
        // State 0 holds for both outcomes: a check-in frees the asset, and so does deleting its
        // open check-out.
        EXPECT_EQ(State(1), 0);
        ExpectAudited();
        Close(Session(), in);
        Close(*other, out);
    }
}

TALLYRA_DB_ENGINES(AssetMovesConcurrency);

}  // namespace
