// Two users of the custody desk at once, on one database, released together by a barrier,
// many rounds, each ending with the custody audit: two outlays numbered apart, a
// custodian's last money or a user's last cheques taken once, one deposit edited twice,
// and an adjustment deleted while it is being edited.
#include <gtest/gtest.h>

#include <functional>

#include "custody/cash/Cheque_Draw.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/cash/Custody_Cash_Deposit.h"
#include "custody/cash/Voucher_Adjust.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Expence_Outlay.h"
#include "custody/cash/Voucher_Outlay.h"
#include "custody/cash/Vouchers_Preview.h"
#include "custody/staff/Merevo_Emp_List.h"
#include "testing/Race.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Either session may win a round, so the races are repeated. Each round clears the vouchers and
// ledgers first and does not build on the one before.
constexpr int kRounds = 8;

class CustodyDeskRaces : public CustodyDeskTest {
protected:
    void SetUp() override {
        CustodyDeskTest::SetUp();
        // The return in the base SetUp leaves only that function, so a skipped test has to be
        // caught here again before the database is used.
        if (IsSkipped()) return;
        Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (3, 1, 'sara')");
        other_ = std::make_unique<TScreenSession>(Session(), false);
        InstallShippedLayouts(*other_);
    }
    void TearDown() override {
        // The second session was built from the fixture's first one, so it goes before the base
        // class takes that down.
        other_.reset();
        CustodyDeskTest::TearDown();
    }
    TScreenSession& Other() { return *other_; }

    // Returns the text of the newest dialog, then answers the open ones with their first button
    // until none is left, so that a message cannot block the next click.
    static std::string TakeMessageOf(ui::TUiTester& ui) {
        const auto dialogs = ui.Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!ui.Dialogs().empty()) ui.Answer(ui.Dialogs().back().Buttons.front());
        return text;
    }
    // Runs the opener inside the given session and picks the last shown form of type F. It throws
    // when there is none, because it returns a reference and a gtest ASSERT needs a void function.
    template <class F>
    F& OpenIn(TScreenSession& s, const std::function<void()>& opener) {
        F* shown = nullptr;
        s.Ui().Run([&] {
            opener();
            for (ui::TUniForm* f : s.Module().ShownForms())
                if (auto* form = dynamic_cast<F*>(f)) shown = form;
        });
        if (!shown) throw std::runtime_error("no form shown");
        return *shown;
    }
    void TypeIn(TScreenSession& s, ui::TUniCustomEdit& edit, const std::string& text) {
        s.Ui().SetText(edit, text);
        s.Ui().Change(edit);
    }
    // Both sessions save their forms at once; the two messages ("" for a save).
    std::pair<std::string, std::string> SaveBoth(TCustodyVoucherForm& mine, TCustodyVoucherForm& theirs) {
        // The messages are read after both clicks have finished, so reading one session's dialogs
        // does not disturb the race.
        RunTogether([&] { Ui().Click(mine.btnSave_db); }, [&] { Other().Ui().Click(theirs.btnSave_db); });
        return {TakeMessageOf(Ui()), TakeMessageOf(Other().Ui())};
    }
    // The refused one of two saves, which closes its form; its message.
    std::string Loser(const std::pair<std::string, std::string>& messages, TCustodyVoucherForm& mine,
                      TCustodyVoucherForm& theirs) {
        // Exactly one message may be empty: two empty ones mean that both saves went through, two
        // texts that neither did. The winner's form closed itself on saving, so only the refused
        // one is closed here.
        EXPECT_TRUE(messages.first.empty() != messages.second.empty()) << messages.first << " | " << messages.second;
        if (!messages.first.empty()) {
            Ui().Click(mine.btnClose);
            return messages.first;
        }
        Other().Ui().Click(theirs.btnClose);
        return messages.second;
    }
    // Vouchers and both ledgers are emptied together, since the closing audit compares the ledgers
    // with the vouchers.
    void Clear() {
        for (const char* table : {"cVouchers", "cCash_ledger", "cCust_ledger"})
            Db().Execute(std::string("Delete From ") + table);
    }

    std::unique_ptr<TScreenSession> other_;
};

}  // namespace

TEST_P(CustodyDeskRaces, AnOutlayAndAnExpenseOutlayAtOnceAreNumberedApartAndBothPosted) {
    Other().LoginStaff({}, 3, "sara");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Clear();
        // Each user gets 1000 of his own, so neither outlay can be refused for want of cash and
        // only the numbering and the postings are contested.
        Seed({.kind = 3, .credits = 1000, .user = 2});
        Seed({.kind = 3, .credits = 1000, .user = 3});
        auto& mine = OpenIn<TVoucherOutlay>(Session(), [] { ShowVoucherOutlay(0, 7); });
        auto& theirs = OpenIn<TVoucherExpenceOutlay>(Other(), [] { ShowVoucherExpenceOutlay(0, 8); });
        TypeIn(Session(), mine.xAmount, "100");
        TypeIn(Other(), theirs.xAmount, "50");
        Other().Ui().SetItemIndex(theirs.xExpenseType, 0);
        Other().Ui().Change(theirs.xExpenseType);
        EXPECT_EQ(SaveBoth(mine, theirs), std::make_pair(std::string(), std::string()));
        // Both outlays are kind 1 and share one number sequence. Numbers 1 and 2 give 1 * 10 + 2 =
        // 12; a number used twice would give 11.
        EXPECT_EQ(
            Db().Scalar("Select Min(Voucher_id) * 10 + Max(Voucher_id) From cVouchers Where Voucher_type = 1").AsInt(),
            12);
        // Outlays of 100 and 50 are both debits of their custodians, so a lost posting would show
        // as a sum below 150.
        EXPECT_EQ(Db().Scalar("Select Sum(Trans_debits) From cCust_ledger").AsCurrency(), Currency(150));
        ExpectSoundCustody();
    }
}

TEST_P(CustodyDeskRaces, ACustodiansLastMoneyAndAUsersLastChequesAreTakenOnce) {
    Other().LoginStaff({}, 2, "ali");  // the same user: the cheques are his
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Clear();
        // The box's cash handed to 7; 8 holds custody and has given it back by cheque.
        Seed({.kind = 3, .credits = 500});
        // The outlay's debits leave custodian 7 at -500, which the form reads as 500 held by him.
        Seed({.kind = 1, .cust = 7, .debits = 500});
        // The adjustment gives custodian 8 a holding of 650 without moving the box. The slip after
        // it returns that sum by cheque, which puts 650 in cheques to user 2's name.
        Seed({.kind = 2, .cust = 8, .debits = 650});
        Seed({.kind = 0, .cust = 8, .credits = 650, .pay = 1});
        {
            auto& mine = OpenIn<TVoucherCollect>(Session(), [] { ShowVoucherCollect(0, 7); });
            auto& theirs = OpenIn<TVoucherCollect>(Other(), [] { ShowVoucherCollect(0, 7); });
            TypeIn(Session(), mine.xAmount, "500");
            TypeIn(Other(), theirs.xAmount, "500");
            // Once one slip has taken the 500, the other finds a balance of 0, and that 0 is the
            // amount in the message.
            EXPECT_EQ(Loser(SaveBoth(mine, theirs), mine, theirs), "Money paid must not exceeds 0.");
            EXPECT_EQ(Count("Voucher_type = 0 And Cust_id = 7"), 1);
        }
        {
            auto& mine = OpenIn<TChequeDraw>(Session(), [] { ShowChequeDraw(0); });
            auto& theirs = OpenIn<TChequeDraw>(Other(), [] { ShowChequeDraw(0); });
            TypeIn(Session(), mine.xAmount, "650");
            TypeIn(Other(), theirs.xAmount, "650");
            // The first draw brings the cheques from 650 to 0, so the second 650 is above the
            // balance.
            EXPECT_EQ(Loser(SaveBoth(mine, theirs), mine, theirs), "Not enough cheque to draw.");
            EXPECT_EQ(Count("Voucher_type = 9"), 1);
        }
        ExpectSoundCustody();
    }
}

// Two different checks can refuse the loser. If the draw of the 12th is saved first, the one of
// the 15th finds no cheques left and fails the limit. If the draw of the 15th is first, the
// balance on the 12th is still 650, and it is the later closing on the 15th that would fall below
// zero.
TEST_P(CustodyDeskRaces, AUsersChequesAreTakenOnceWhateverTheDatesAndEdits) {
    Other().LoginStaff({}, 2, "ali");  // the same user: the cheques are his
    const std::string notEnough = "Not enough cheque to draw.";
    const std::string fallsBelow =
        "The custody box does not hold enough cheques for this user: on 2024-03-15 his cheques would fall below zero.";
    // Opens a draw of 650 in the given session and dates it through the calendar, so both calendar
    // date fields are written as they are for a user.
    auto cheque = [this](TScreenSession& s, int32_t date) -> TCustodyVoucherForm& {
        auto& f = OpenIn<TChequeDraw>(s, [] { ShowChequeDraw(0); });
        TypeIn(s, f.xAmount, "650");
        s.Ui().Click(f.btn_Voucher_date);
        TTUniFormCalendar* calendar = nullptr;
        s.Ui().Run([&] {
            calendar = &UniFormCalendar();
            calendar->IntDate = date;
            calendar->ShowDate();
        });
        s.Ui().Click(calendar->btnOk);
        return f;
    };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Clear();
        // Custodian 8 gave his custody back by cheque on 10 March.
        Seed({.kind = 2, .date = 20240301, .cust = 8, .debits = 650});
        const int slip = Seed({.kind = 0, .date = 20240310, .cust = 8, .credits = 650, .pay = 1});
        {
            // A draw on the 15th and a back-dated one on the 12th.
            auto& mine = cheque(Session(), 20240315);
            auto& theirs = cheque(Other(), 20240312);
            const std::string lost = Loser(SaveBoth(mine, theirs), mine, theirs);
            EXPECT_TRUE(lost == notEnough || lost == fallsBelow) << lost;
            EXPECT_EQ(Count("Voucher_type = 9"), 1);
        }
        // The winner's draw is removed so that the cheque is in the box again for the second race.
        // A kind 9 row posts to no ledger, so deleting the row alone leaves the ledgers in
        // agreement.
        Db().Execute("Delete From cVouchers Where Voucher_type = 9");
        {
            // The slip that brought the cheque lowered while the cheque is drawn.
            auto& mine = OpenIn<TVoucherCollect>(Session(), [slip] { ShowVoucherCollect(slip, 8); });
            TypeIn(Session(), mine.xAmount, "50");
            auto& theirs = cheque(Other(), 20240315);
            const std::string lost = Loser(SaveBoth(mine, theirs), mine, theirs);
            EXPECT_TRUE(lost == notEnough || lost == fallsBelow) << lost;
            // Both sides must be true or both false: either the cheque is drawn and the slip still
            // says 650, or the slip went down to 50 and no draw exists.
            EXPECT_EQ(Count("Voucher_type = 9") == 1, Stored("Credits", 0, slip) == Currency(650));
        }
        ExpectSoundCustody();
    }
}

// The custodian chosen on an outlay deleted on the employees screen as the outlay is
// saved: either the outlay is his and he stays, or he is gone and no money names him.
TEST_P(CustodyDeskRaces, AnOutlayAndItsCustodiansDeletionAtOnce) {
    Other().LoginStaff({}, 3, "sara");
    Db().Execute(
        "Insert Into Firms (Firm_ID, Firm_Code, Parent_id, Desc_Name_a, Desc_Name_e) Values (1, '01', 0, 'أ', 'A')");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Clear();
        Seed({.kind = 3, .credits = 1000});
        // Clear leaves the employees alone, and one who won his round stays in the table, so each
        // round takes a new number, from 20 to 27.
        const int emp = 20 + round;
        Db().Execute("Insert Into Employees (Emp_id, Emp_Code, Firm_id, Name_a, Name_e) Values (?, ?, 1, 'ع', 'E')",
                     {emp, std::to_string(emp)});
        auto& outlay = OpenIn<TVoucherOutlay>(Session(), [emp] { ShowVoucherOutlay(0, emp); });
        TypeIn(Session(), outlay.xAmount, "10");
        auto& list = OpenIn<TMerevoEmpList>(Other(), [] { ShowEmpList(); });
        // The deletion is brought as far as its question before the race, so that what runs
        // against the save is the answer Yes.
        Other().Ui().Run([&] { list.GoToEmployee(Variant(emp)); });
        Other().Ui().Click(list.btnDel);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        RunTogether([&] { Ui().Click(outlay.btnSave_db); }, [&] { Other().Ui().Answer(ui::mrYes); });
        const std::string saved = TakeMessageOf(Ui());
        // This session's message is taken but not compared, because the deletion may be refused or
        // may succeed; the counts below decide.
        TakeMessageOf(Other().Ui());
        if (!saved.empty()) {
            EXPECT_EQ(saved, "The chosen employee (no. " + std::to_string(emp) + ") no longer exists. Choose another.");
            Ui().Click(outlay.btnClose);
        }
        const int employees = Db().Scalar("Select Count(*) From Employees Where Emp_id = ?", {emp}).AsInt();
        // The two counts must agree: 1 and 1 when the outlay won, 0 and 0 when the deletion did.
        EXPECT_EQ(employees, Count("Cust_id = " + std::to_string(emp)));
        EXPECT_EQ(Db().Scalar("Select Count(*) From cCust_ledger Where Cust_id = ?", {emp}).AsInt() > 0,
                  employees == 1);
        ExpectSoundCustody();
    }
}

TEST_P(CustodyDeskRaces, OneDepositEditedByTwoIsSavedOnce) {
    Other().LoginStaff({}, 3, "sara");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Clear();
        const int id = Seed({.kind = 3, .date = 20240303, .credits = 200});
        auto& mine = OpenIn<TCustodyCashDeposit>(Session(), [id] { ShowCustodyCashDeposit(id); });
        auto& theirs = OpenIn<TCustodyCashDeposit>(Other(), [id] { ShowCustodyCashDeposit(id); });
        TypeIn(Session(), mine.xAmount, "150");
        TypeIn(Other(), theirs.xAmount, "170");
        const auto messages = SaveBoth(mine, theirs);
        EXPECT_EQ(Loser(messages, mine, theirs), "This voucher was changed by another user. Open it again.");
        // The side without a message won, so the stored amount must be its own: 150 for the first
        // session, 170 for the second.
        EXPECT_EQ(Stored("Credits", 3, id), Currency(messages.first.empty() ? 150 : 170));
        ExpectSoundCustody();
    }
}

TEST_P(CustodyDeskRaces, AnAdjustmentDeletedWhileItIsEditedIsNeitherSavedOverNorReversedTwice) {
    Other().LoginStaff({}, 3, "sara");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Clear();
        const int id = Seed({.kind = 2, .cust = 7, .debits = 50});
        auto& form = OpenIn<TVoucherAdjust>(Session(), [id] { ShowVoucherAdjust(id, 7); });
        TypeIn(Session(), form.xAmount, "60");
        auto& preview = OpenIn<TVouchersPreview>(Other(), [] { ShowVouchersPreview(); });
        // Clear and Seed leave a single voucher, so what the preview finds and deletes is the
        // adjustment being edited.
        Other().Ui().Click(preview.btnFind);
        Other().Ui().Click(preview.btnDelete);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        std::string saved;
        RunTogether([&] { Ui().Click(form.btnSave_db); }, [&] { Other().Ui().Answer(ui::mrYes); });
        saved = TakeMessageOf(Ui());
        EXPECT_EQ(TakeMessageOf(Other().Ui()), "");
        // The deletion always happens, once; a save after it is refused.
        EXPECT_EQ(Count("Voucher_type = 2 And Deleted = 1"), 1);
        if (!saved.empty()) {
            EXPECT_EQ(saved, "This record is deleted");
            Ui().Click(form.btnClose);
        }
        // If the save came first, the deletion has to reverse 60; otherwise it reverses 50 and the
        // save is refused. Both ways end at zero, whereas reversing the wrong amount would leave a
        // difference of 10.
        EXPECT_EQ(Moves(7, 2024, 3), std::make_pair(Currency(), Currency()));
        ExpectSoundCustody();
        Other().Ui().Click(preview.btnClose);
    }
}

// TEST_P bodies run only once their suite is instantiated, which this line does for the database
// engines.
TALLYRA_DB_ENGINES(CustodyDeskRaces);
