// Two users on one database, released together by a barrier, many rounds, the stock audit
// after each: numbers, line numbers and totals, a line saved while its document is deleted,
// two deletions, the close of an empty header while a line is saved into it, one header
// edited twice, and a line saved while its item is renamed or deleted on the items screen.
#include <gtest/gtest.h>

#include <functional>

#include "masterdata/DocumentProbeTestSupport.h"
#include "masterdata/Item_Edit.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TDocumentProbe;
using tallyra::testing::TScreenSession;

namespace {

// The expected totals are worked out from this: with 6 rounds, 24 new headers, 13 lines in one
// voucher and a cost of 30. The item test renames on even rounds and deletes on odd ones, so it
// takes at least two rounds to reach both.
constexpr int kRounds = 6;

// Gives each test two logged-in sessions on one database: the fixture's own through Ui() and
// TakeMessage(), the second through Other(). The tests bring both forms to the last click before a
// save, deletion or close one after the other, and hand only those clicks to Race, so the overlap
// falls on the writes themselves.
class DocumentFormRaces : public tallyra::testing::DocumentFormTest {
protected:
    void SetUp() override {
        DocumentFormTest::SetUp();
        if (IsSkipped()) return;
        other_ = std::make_unique<TScreenSession>(Session(), false);
        other_->LoginStaff({}, 3, "sara");
    }
    void TearDown() override {
        // The second session was built from the fixture's Session(), so it goes before the base
        // class takes that down.
        other_.reset();
        DocumentFormTest::TearDown();
    }
    TScreenSession& Other() { return *other_; }

    // Both forms on this store's last document (the second reads the list again).
    void BothOnLast(TDocumentProbe& f, TDocumentProbe& g) {
        Ui().Click(f.btnLast);
        // Only a pending insert is dropped here. A form left in edit has to be cancelled by the
        // test itself, as the header edit test does.
        if (g.db1.State() == TDataSetState::dsInsert) Other().Ui().Click(g.btnCancel);
        Other().Ui().Click(g.btnRefresh);
        Other().Ui().Click(g.btnLast);
        ASSERT_EQ(g.CurrentNumber(), f.CurrentNumber());
    }
    // A voucher with one line, current in the first form.
    void NewVoucher(TDocumentProbe& f) {
        // A form already in insert takes the new voucher as it stands; only otherwise is a new
        // record started. The header is saved first because the line is stored under its number.
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Click(f.btnSave);
        AddLine(Ui(), f, "A1", "2");
        ASSERT_EQ(TakeMessage(), "");
    }
    // Rounds on a new voucher with one line that both forms show.
    void EachRoundOnANewVoucher(const std::function<void(TDocumentProbe& f, TDocumentProbe& g)>& round) {
        // The first voucher is saved before the second form opens, and round 0 uses it; rounds 1
        // to 5 make their own. Each round therefore starts on a document no earlier round has
        // deleted.
        auto& f = Open<TDocumentProbe>();
        NewVoucher(f);
        auto& g = Other().Open<TDocumentProbe>();
        for (int i = 0; i < kRounds; ++i) {
            SCOPED_TRACE(i);
            if (i > 0) NewVoucher(f);
            BothOnLast(f, g);
            round(f, g);
        }
    }
    // Deleting a document marks its header and keeps the row, so a stray line shows as one still
    // live under a marked header. Store, type and number together identify the header.
    int LiveLinesUnderDeletedHeaders() {
        return Count("Trans_b b",
                     "b.Deleted = 0 And Exists (Select 1 From Trans_a a Where a.Store_id = b.Store_id And "
                     "a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id And a.Deleted = 1)");
    }
    // Looks for a header row that is gone altogether, as after the close of an empty document,
    // where the count above looks for one marked deleted.
    int LinesWithoutHeader() {
        return Count("Trans_b b",
                     "Not Exists (Select 1 From Trans_a a Where a.Store_id = b.Store_id And a.Trans_type = "
                     "b.Trans_type And a.Trans_ID = b.Trans_id)");
    }
    int LinesWithoutItem() {
        return Count("Trans_b b", "Not Exists (Select 1 From Items i Where i.Item_id = b.Item_id)");
    }

    std::unique_ptr<TScreenSession> other_;
};

}  // namespace

TEST_P(DocumentFormRaces, NewDocumentsAtOnceGetDistinctNumbers) {
    for (int store : {1, 2}) {
        SCOPED_TRACE(store);
        // Only the second session logs in again for each store; the first keeps its login. The
        // numbers still have to differ across both passes, since the counts at the end take no
        // account of the store.
        Other().LoginStaff({}, 3, "sara", store);
        auto& f = Open<TDocumentProbe>();
        auto& g = Other().Open<TDocumentProbe>();
        for (int round = 0; round < kRounds; ++round) {
            Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
            EXPECT_EQ(TakeMessage(), "");
            EXPECT_EQ(TakeMessage(Other().Ui()), "");
            EXPECT_NE(f.CurrentNumber(), g.CurrentNumber());
            AddLine(Ui(), f, "A1", "1");  // kept on close
            AddLine(Other().Ui(), g, "A2", "1");
            Ui().Click(f.btnAdd);
            // The Add of the last round starts a record that is never saved, so closing the forms
            // adds nothing to the expected count.
            Other().Ui().Click(g.btnAdd);
        }
        Ui().CloseForm(f);
        Other().Ui().CloseForm(g);
    }
    EXPECT_EQ(Count("Trans_a"), 4 * kRounds);
    // 2 stores x 2 sessions x 6 rounds make 24 headers. 24 distinct numbers with 24 as the highest
    // mean, counting from 1, that no number was used twice or skipped.
    EXPECT_EQ(Conn().Db().Scalar("Select Count(Distinct Trans_ID) From Trans_a").AsInt(), 4 * kRounds);
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Trans_ID) From Trans_a").AsInt(), 4 * kRounds);
    ExpectAudits();
}

TEST_P(DocumentFormRaces, LinesAddedToOneDocumentAtOnceGetDistinctRowsAndTheTotalFollows) {
    auto& f = Open<TDocumentProbe>();
    NewVoucher(f);
    auto& g = Other().Open<TDocumentProbe>();
    BothOnLast(f, g);
    for (int round = 0; round < kRounds; ++round) {
        // Both lines are typed before either is saved. The costs differ so that a lost update can
        // be told from the total: a round must add 5, and 2 or 3 would mean one save overwrote the
        // other's sum.
        for (auto [ui, form, cost] : {std::tuple{&Ui(), &f, "2"}, std::tuple{&Other().Ui(), &g, "3"}}) {
            ui->Click(form->btnAdd2);
            TypeCell(*ui, *form, "Item_id", "A1");
            TypeCell(*ui, *form, "Cost", cost);
        }
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        ExpectAudits();
    }
    EXPECT_EQ(Count("Trans_b"), 1 + 2 * kRounds);
    EXPECT_EQ(Conn().Db().Scalar("Select Count(Distinct Row_id) From Trans_b").AsInt(), 1 + 2 * kRounds);
    EXPECT_EQ(Conn().Db().Scalar("Select Items_cost From Trans_a").AsCurrency(),
              Currency::FromInt64(5 * kRounds));  // 2 + 3 a round; the first line cost nothing
    Other().Ui().Click(g.btnRefresh);
    EXPECT_EQ(g.db1.FieldByName("Items_cost").AsCurrency(), Currency::FromInt64(5 * kRounds));
}

TEST_P(DocumentFormRaces, ALineSavedWhileItsDocumentIsDeletedGoesWithItOrIsRefused) {
    EachRoundOnANewVoucher([&](TDocumentProbe& f, TDocumentProbe& g) {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A2");
        // The deletion waits at its confirmation, so the race is between the line's save and the
        // Yes.
        Other().Ui().Click(g.btnDel);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Answer(mrYes); });
        // Both orders are right: a line saved first is deleted with its document, a line saved
        // second is refused. Either way no live line and no stock of A2 may remain.
        const std::string refusal = TakeMessage();
        EXPECT_TRUE(refusal.empty() || refusal ==
                                           "Editing or deleteing is not allowed because this transaction is "
                                           "already deleted.")
            << refusal;
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        EXPECT_EQ(LiveLinesUnderDeletedHeaders(), 0);
        EXPECT_EQ(StockOf("A2"), Currency());
        ExpectAudits();
        // A refused line is still pending in the grid and would be carried into the next round's
        // voucher.
        if (f.db2.State() == TDataSetState::dsInsert) Ui().Click(f.btnCancel2);
    });
}

TEST_P(DocumentFormRaces, TwoDeletionsOfOneDocumentReverseItOnce) {
    EachRoundOnANewVoucher([&](TDocumentProbe& f, TDocumentProbe& g) {
        Ui().Click(f.btnDel);
        Other().Ui().Click(g.btnDel);
        Race([&] { Ui().Answer(mrYes); }, [&] { Other().Ui().Answer(mrYes); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        const std::string deleted = "Editing or deleteing is not allowed because this transaction is already deleted.";
        // Exactly one deletion may succeed. If both did, the stock would be reversed twice and A1
        // would not return to zero.
        EXPECT_TRUE((a.empty() && b == deleted) || (a == deleted && b.empty())) << a << " / " << b;
        EXPECT_EQ(StockOf("A1"), Currency());
        ExpectAudits();
    });
}

TEST_P(DocumentFormRaces, AnEmptyHeaderClosedWhileALineIsSavedIntoItKeepsTheLine) {
    // The second form stays open over all rounds, while the first is opened and closed in each,
    // its close being one side of the race.
    TDocumentProbe* g = nullptr;
    for (int round = 0; round < kRounds; ++round) {
        auto& f = Open<TDocumentProbe>();
        Ui().Click(f.btnSave);
        if (!g) g = &Other().Open<TDocumentProbe>();
        BothOnLast(f, *g);
        Other().Ui().Click(g->btnAdd2);
        TypeCell(Other().Ui(), *g, "Item_id", "A1");
        Race([&] { Ui().CloseForm(f); }, [&] { Other().Ui().Click(g->btnSave2); });
        const std::string refusal = TakeMessage(Other().Ui());
        EXPECT_TRUE(refusal.empty() || refusal == "This document was removed by another user.") << refusal;
        EXPECT_EQ(LinesWithoutHeader(), 0);
        // A round leaves either a header with its one line or neither, so the two counts stay
        // equal.
        EXPECT_EQ(Count("Trans_a"), Count("Trans_b"));  // every header kept has its line
        ExpectAudits();
        if (g->db2.State() == TDataSetState::dsInsert) Other().Ui().Click(g->btnCancel2);
    }
}

TEST_P(DocumentFormRaces, OneHeaderEditedInBothSessionsKeepsTheFirstAndRefusesTheSecond) {
    auto& f = Open<TDocumentProbe>();
    NewVoucher(f);
    auto& g = Other().Open<TDocumentProbe>();
    for (int round = 0; round < kRounds; ++round) {
        BothOnLast(f, g);
        Type(Ui(), f.xRemarks, "mine " + std::to_string(round));
        Type(Other().Ui(), g.xRemarks, "hers " + std::to_string(round));
        Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        const std::string conflict =
            "This record was changed or deleted by another user. Read it again and repeat your change.";
        ASSERT_TRUE((a.empty() && b == conflict) || (a == conflict && b.empty())) << a << " / " << b;
        // The stored text must be the winner's: in round 0, "mine 0" if the first session got no
        // message, otherwise "hers 0".
        const std::string stored = Conn().Db().Scalar("Select Remarks From Trans_a").AsString();
        EXPECT_EQ(stored, (a.empty() ? "mine " : "hers ") + std::to_string(round));
        // The refused one is still in edit with its user's text.
        TDocumentProbe& refused = a.empty() ? g : f;
        EXPECT_EQ(refused.db1.State(), TDataSetState::dsEdit);
        (a.empty() ? Other().Ui() : Ui()).Click(refused.btnCancel);
    }
}

TEST_P(DocumentFormRaces, ALineIsNeverSavedUnderAnItemRenamedOrDeletedMeanwhile) {
    Conn().Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('R1', 'ر', 'R', 1)");
    Conn().Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty) Values ('R1', 1, 1)");
    auto& f = Open<TDocumentProbe>();
    Ui().Click(f.btnSave);
    auto& items = Other().Open<TItemEdit>();
    for (int round = 0; round < kRounds; ++round) {
        // Round 0 renames R1 to R2, round 1 deletes R2 and names R3 as the next item, round 2
        // renames R3 to R4, and so on.
        const std::string from = "R" + std::to_string(round + 1), to = "R" + std::to_string(round + 2);
        const bool rename = round % 2 == 0;
        Other().Ui().Run([&] { ASSERT_TRUE(items.LocateItem(from)); });
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", from);
        if (rename) {
            Type(Other().Ui(), items.edtItem_id, to);
            Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(items.btnSave); });
        } else {
            Other().Ui().Click(items.btnDel);
            Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Answer(mrYes); });
        }
        const std::string line = TakeMessage(), item = TakeMessage(Other().Ui());
        EXPECT_TRUE(line.empty() || line == "Incorrect item number.") << line;
        // At most one side may be refused. A line saved first blocks the deletion but not the
        // rename, which takes the line along; an item changed first makes the old code unknown to
        // the line.
        EXPECT_TRUE(line.empty() || item.empty()) << line << " / " << item;
        EXPECT_EQ(LinesWithoutItem(), 0);
        if (rename) {
            EXPECT_EQ(Count("Items", "Item_id = ?", {to}), 1);      // renamed either way
            EXPECT_EQ(Count("Trans_b", "Item_id = ?", {from}), 0);  // saved lines moved with the code
        } else {
            EXPECT_EQ(Count("Items", "Item_id = ?", {from}), line.empty() ? 1 : 0);  // in use, or gone
        }
        ExpectAudits();
        if (f.db2.State() == TDataSetState::dsInsert) Ui().Click(f.btnCancel2);
        // The next round's item: the renamed one, or a new one for the deleted.
        if (Count("Items", "Item_id = ?", {to}) == 0) {
            Conn().Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values (?, ?, ?, 1)",
                                {to, "ر " + to, "R " + to});
            Conn().Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty) Values (?, 1, 1)", {to});
        }
    }
}

TALLYRA_DB_ENGINES(DocumentFormRaces);
