// The custody voucher form's shared behaviour, through its members: the server's day and
// time on a new voucher, the openers' rights, a refused save that keeps the entry and
// writes nothing, the dates with their Hijri twins, the edit that reverses the stored row
// and refuses one changed or deleted since it was read, and bad input in both languages.
#include "custody/cash/CustodyVoucherForm.h"

#include <gtest/gtest.h>

#include "common/StoredVersions.h"
#include "custody/cash/Cash_Expence_Draw.h"
#include "custody/cash/Cheque_Draw.h"
#include "custody/cash/CreditCard_Draw.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/cash/Custody_Cash_Deposit.h"
#include "custody/cash/Custody_Cash_Draw.h"
#include "custody/cash/Voucher_Adjust.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Expence_Outlay.h"
#include "custody/cash/Voucher_Outlay.h"
#include "engine/BusinessRuleAudit.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "testing/PdfText.h"
#include "testing/StaffRights.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CustodyVoucherFormTest : public CustodyDeskTest {
protected:
    void ClearVouchers() {
        for (const char* table : {"cVouchers", "cCash_ledger", "cCust_ledger"})
            Db().Execute(std::string("Delete From ") + table);
    }
    // On books of these vouchers alone, a new voucher of the amount and date is saved: the
    // message ("" for a save), a row only without one, and the audits after.
    struct TDated {
        const char* name;
        std::vector<TSeedVoucher> seeds;
        std::function<TCustodyVoucherForm*()> open;
        int32_t date;
        const char* amount;
        std::string message;
    };
    void SaveDated(const TDated& c) {
        SCOPED_TRACE(c.name);
        ClearVouchers();
        for (const TSeedVoucher& s : c.seeds) Seed(s);
        TCustodyVoucherForm* f = c.open();
        ASSERT_NE(f, nullptr);
        Type(f->xAmount, c.amount);
        PickDate(f->btn_Voucher_date, c.date, false);
        EXPECT_EQ(Save(*f), c.message);
        EXPECT_EQ(Count(), int(c.seeds.size()) + (c.message.empty() ? 1 : 0));
        if (!c.message.empty()) Ui().Click(f->btnCancel_db);
        ExpectSoundCustody();
    }
};

const char* const kNoRight = "You do not have permission to do this task";

struct TMemberOpener {
    const char* key;
    std::function<void()> open;
    const char* refusal;  // the opener's text without the Open right
};

const TMemberOpener kOpeners[] = {
    {"CLVoucher_Collect", [] { ShowVoucherCollect(0, 0); }, "You have no Voucher collect permission."},
    {"CLVoucher_Outlay", [] { ShowVoucherOutlay(0, 0); }, "You have no Voucher Outlay permission."},
    {"CLVoucher_Collect", [] { ShowVoucherExpenceOutlay(0, 0); }, "You have no Voucher Expence Outlay permission."},
    {"CLVoucher_Adjust", [] { ShowVoucherAdjust(0, 0); }, ""},
    {"CL_Cash_Deposit", [] { ShowCustodyCashDeposit(0); }, ""},
    {"CL_Cash_Deposit", [] { ShowCustodyCashDraw(0); }, ""},
    {"CL_CreditCard_Draw", [] { ShowCashExpenceDraw(0); }, ""},
    {"CLCheque_Draw", [] { ShowChequeDraw(0); }, ""},
    {"CLCreditCard_Draw", [] { ShowCreditCardDraw(0); }, ""},
};

}  // namespace

TEST_P(CustodyVoucherFormTest, ANewVoucherTakesTheServersDayAndTimeAndCancelLeavesNoRow) {
    int32_t before = 0, after = 0, day = 0;
    Ui().Run([&] { Module().GetServerDateTime(day, before); });
    auto* f = OpenForm<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(0); });
    Ui().Run([&] { Module().GetServerDateTime(day, after); });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Field(*f, "Voucher_type").AsInt(), 3);
    EXPECT_EQ(Field(*f, "Voucher_date").AsInt(), day);
    EXPECT_EQ(Field(*f, "Voucher_dateH").AsInt(), SwapCalendarIntDate(day));
    EXPECT_GE(Field(*f, "Voucher_time").AsInt(), before);
    EXPECT_LE(Field(*f, "Voucher_time").AsInt(), after);
    EXPECT_EQ(f->xTime.Time(), Field(*f, "Voucher_time").AsInt());
    EXPECT_EQ(Field(*f, "Credits").AsCurrency(), Currency());
    EXPECT_EQ(Field(*f, "Pay_method").AsInt(), 0);
    EXPECT_EQ(Field(*f, "User_id").AsInt(), 2);
    EXPECT_TRUE(Field(*f, "Voucher_id").IsNothing());  // numbered by the save
    EXPECT_EQ(f->btn_Voucher_date_.Text(), std::to_string(day).insert(6, "-").insert(4, "-"));
    EXPECT_EQ(f->xAsset_name.EffectiveMaxLength(), 100);  // the boxes take what their columns hold
    EXPECT_EQ(f->xRemarks.EffectiveMaxLength(), 100);
    Ui().Click(f->btnCancel_db);
    EXPECT_FALSE(Shown(f));
    EXPECT_EQ(Count(), 0);

    // The custodian of a voucher the opener names cannot be changed.
    auto* c = OpenForm<TVoucherCollect>([] { ShowVoucherCollect(0, 0); });
    EXPECT_TRUE(c->xCust_Id.Enabled());
    Ui().Click(c->btnCancel_db);
    c = OpenForm<TVoucherCollect>([] { ShowVoucherCollect(0, 7); });
    EXPECT_FALSE(c->xCust_Id.Enabled());
    EXPECT_EQ(c->xCustName.Text(), "Salem");
}

TEST_P(CustodyVoucherFormTest, OpenersNeedTheOpenRightAndANewVoucherTheAddRight) {
    for (const TMemberOpener& m : kOpeners) {
        SCOPED_TRACE(m.refusal);
        LoginStaff({{m.key, false, true, true, true}});
        Ui().Run(m.open);
        EXPECT_EQ(TakeMessage(), m.refusal);
        EXPECT_TRUE(Module().ShownForms().empty());
    }
    // Without the Edit right a stored voucher stays as it is.
    const int id = Seed({.kind = 3, .credits = 40});
    LoginStaff({{"CL_Cash_Deposit", true, true, false, true}});
    auto* stored = OpenForm<TCustodyCashDeposit>([id] { ShowCustodyCashDeposit(id); });
    ASSERT_NE(stored, nullptr);
    Type(stored->xAmount, "45");
    EXPECT_EQ(TakeMessage(), kNoRight);
    EXPECT_EQ(stored->db.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Field(*stored, "Credits").AsCurrency(), Currency(40));
    Ui().Click(stored->btnClose);
    // Without the Add right the form opens empty after the refusal.
    LoginStaff({{"CL_Cash_Deposit", true, false, true, true}});
    auto* f = OpenForm<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(0); });
    EXPECT_EQ(TakeMessage(), kNoRight);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->db.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(f->db.IsEmpty());
    EXPECT_FALSE(f->btnSave_db.Enabled());
}

// A voucher begun while its right stood is saved only if the right still stands when Save
// is pressed: Add for a new voucher, Edit for a stored one.
TEST_P(CustodyVoucherFormTest, ARightTakenMidEntryRefusesTheSave) {
    const int id = Seed({.kind = 3, .credits = 40});
    auto leaveRights = [&](int features) { tallyra::testing::LeaveStaffRights(Db(), "CL_Cash_Deposit", features); };
    auto* fresh = OpenForm<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(0); });
    ASSERT_NE(fresh, nullptr);
    Type(fresh->xAmount, "70");
    leaveRights(1 | 4 | 8);
    EXPECT_EQ(Save(*fresh), kNoRight);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(fresh->xAmount.Text(), "70") << "the entry stays as typed";
    Ui().Click(fresh->btnCancel_db);

    leaveRights(1 | 2 | 4 | 8);
    auto* stored = OpenForm<TCustodyCashDeposit>([id] { ShowCustodyCashDeposit(id); });
    ASSERT_NE(stored, nullptr);
    Type(stored->xAmount, "45");
    ASSERT_EQ(TakeMessage(), "");
    leaveRights(1 | 2 | 8);
    EXPECT_EQ(Save(*stored), kNoRight);
    EXPECT_EQ(Stored("Credits", 3, id), Currency(40));
    Ui().Click(stored->btnCancel_db);
    ExpectSoundCustody();
}

TEST_P(CustodyVoucherFormTest, ARefusedSaveKeepsTheEntryAsTypedAndWritesNothing) {
    Seed({.kind = 3, .credits = Cur("250.75")});
    auto* f = OpenForm<TVoucherOutlay>([] { ShowVoucherOutlay(0, 0); });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xBalance.Text(), "250");
    ChooseCustodian(*f, "sal");
    EXPECT_EQ(f->xCustName.Text(), "Salem");
    Type(f->xAmount, "300");
    Type(f->xAsset_name, "Laptop bag");
    EXPECT_EQ(Save(*f), "Money paid must not exceeds 250.");
    EXPECT_TRUE(Shown(f));
    EXPECT_EQ(f->db.State(), TDataSetState::dsInsert);
    EXPECT_EQ(f->xAmount.Text(), "300");
    EXPECT_EQ(f->xAsset_name.Text(), "Laptop bag");
    EXPECT_TRUE(Field(*f, "Voucher_id").IsNothing());
    EXPECT_EQ(Count("Voucher_type = 1"), 0);

    // The refusal took no number: the first outlay is number 1, posted, printed, closed.
    const std::filesystem::path before = LastPdf();
    Type(f->xAmount, "250");
    EXPECT_EQ(Save(*f), "");
    EXPECT_FALSE(Shown(f));
    EXPECT_EQ(Stored("Debits", 1, 1), Currency(250));
    EXPECT_EQ(Db().Scalar("Select Asset_name From cVouchers Where Voucher_type = 1").AsString(), "Laptop bag");
    const int32_t today = DateToInt(Now());
    EXPECT_EQ(Moves(7, today / 10000, today / 100 % 100), std::make_pair(Currency(250), Currency()));
    ASSERT_NE(LastPdf(), before);
    EXPECT_NE(PdfText(LastPdf()).find("Outlay Slip"), std::string::npos);
    ExpectSoundCustody();
}

TEST_P(CustodyVoucherFormTest, DatesPickedInEitherCalendarWriteTheirTwins) {
    auto* f = OpenForm<TVoucherCollect>([] { ShowVoucherCollect(0, 0); });
    ASSERT_NE(f, nullptr);
    PickDate(f->btn_Voucher_dateH, 14450905, true);
    EXPECT_EQ(Field(*f, "Voucher_dateH").AsInt(), 14450905);
    EXPECT_EQ(Field(*f, "Voucher_date").AsInt(), SwapCalendarIntDate(14450905));
    Choose(f->xPay_method, 1);
    EXPECT_TRUE(f->btn_Check_date.Enabled());
    PickDate(f->btn_Check_date, 20240320, false);
    EXPECT_EQ(Field(*f, "Check_date").AsInt(), 20240320);
    EXPECT_EQ(Field(*f, "Check_dateH").AsInt(), SwapCalendarIntDate(20240320));
    EXPECT_EQ(f->btn_Check_date_.Text(), "2024-03-20");
    // A time picked is the voucher's time.
    Ui().SetTime(f->xTime, 1745);
    Ui().Change(f->xTime);
    EXPECT_EQ(Field(*f, "Voucher_time").AsInt(), 1745);
}

TEST_P(CustodyVoucherFormTest, AnEditReversesTheStoredRowAndRefusesOneChangedOrDeletedSince) {
    // A deposit of 200 on 3 March becomes 150 on 4 April: March loses it, April has 150.
    const int id = Seed({.kind = 3, .date = 20240303, .credits = 200});
    auto* f = OpenForm<TCustodyCashDeposit>([id] { ShowCustodyCashDeposit(id); });
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->btnSave_db.Enabled());
    Type(f->xAmount, "150");
    PickDate(f->btn_Voucher_date, 20240404, false);
    EXPECT_EQ(f->OldRow().Credits, Currency(200));
    EXPECT_EQ(Save(*f), "");
    EXPECT_EQ(Count("Voucher_type = 3"), 1);
    EXPECT_EQ(Moves(0, 2024, 3), std::make_pair(Currency(), Currency()));
    EXPECT_EQ(Moves(0, 2024, 4), std::make_pair(Currency(150), Currency()));
    ExpectSoundCustody();

    // Another user's change since the edit began refuses the save, which writes nothing.
    f = OpenForm<TCustodyCashDeposit>([id] { ShowCustodyCashDeposit(id); });
    Type(f->xAmount, "120");
    Db().Execute("Update cVouchers Set Asset_name = 'moved' Where Voucher_type = 3");
    EXPECT_EQ(Save(*f), "This voucher was changed by another user. Open it again.");
    EXPECT_EQ(Stored("Credits", 3, id), Currency(150));
    EXPECT_EQ(f->xAmount.Text(), "120");
    Ui().Click(f->btnClose);

    // An adjustment deleted while it is edited cannot be saved.
    const int adjustment = Seed({.kind = 2, .cust = 7, .debits = 50});
    auto* a = OpenForm<TVoucherAdjust>([adjustment] { ShowVoucherAdjust(adjustment, 7); });
    Type(a->xAmount, "60");
    Ui().Run([&] { ASSERT_TRUE(Module().DeleteVoucher(2, adjustment)); });
    EXPECT_EQ(Save(*a), "This record is deleted");
    EXPECT_EQ(Moves(7, 2024, 3), std::make_pair(Currency(), Currency()));
    ExpectSoundCustody();
}

// The box never hands out cash it does not hold, nor a custodian more than he was given,
// in any month from the voucher's on: whatever the member's own limit, on a new voucher,
// an edit and an adjustment's deletion.
TEST_P(CustodyVoucherFormTest, NoMonthOfTheBoxOrACustodianClosesBelowZero) {
    const std::string box = "The custody box does not hold that much cash: month ";
    const std::string held = "The employee does not hold that much custody money: month ";
    const std::string below = " would close below zero.";
    auto outlay = [this] { return OpenForm<TVoucherOutlay>([] { ShowVoucherOutlay(0, 7); }); };
    auto draw = [this] { return OpenForm<TCustodyCashDraw>([] { ShowCustodyCashDraw(0); }); };
    auto collect = [this] { return OpenForm<TVoucherCollect>([] { ShowVoucherCollect(0, 7); }); };
    const TSeedVoucher deposit{.kind = 3, .date = 20240301, .credits = 100};
    for (const TDated& c : {
             TDated{"an outlay dated before one that took the cash",
                    {deposit, {.kind = 1, .date = 20240310, .cust = 7, .debits = 100}},
                    outlay,
                    20240305,
                    "100",
                    box + "2024/3" + below},
             TDated{"an outlay that empties a later month",
                    {deposit, {.kind = 1, .date = 20240410, .cust = 7, .debits = 100}},
                    outlay,
                    20240305,
                    "100",
                    box + "2024/4" + below},
             TDated{"a draw past the cash", {deposit}, draw, 20240305, "130", box + "2024/3" + below},
             TDated{"a draw of all of it", {deposit}, draw, 20240305, "100", ""},
             TDated{"a collect dated before the custodian was given the money",
                    {deposit, {.kind = 1, .date = 20240410, .cust = 7, .debits = 100}},
                    collect,
                    20240305,
                    "100",
                    held + "2024/3" + below},
         })
        SaveDated(c);

    // An edit: the deposit lowered below what was handed out after it.
    ClearVouchers();
    const int id = Seed(deposit);
    Seed({.kind = 1, .date = 20240310, .cust = 7, .debits = 80});
    auto* edited = OpenForm<TCustodyCashDeposit>([id] { ShowCustodyCashDeposit(id); });
    ASSERT_NE(edited, nullptr);
    Type(edited->xAmount, "50");
    EXPECT_EQ(Save(*edited), box + "2024/3" + below);
    EXPECT_EQ(Stored("Credits", 3, id), Currency(100));
    Type(edited->xAmount, "80");
    EXPECT_EQ(Save(*edited), "");
    ExpectSoundCustody();

    // A deletion: the adjustment that gave the custodian what he has since handed back.
    const int adjustment = Seed({.kind = 2, .date = 20240301, .cust = 7, .debits = 100});
    Seed({.kind = 0, .date = 20240310, .cust = 7, .credits = 100});
    bool deleted = true;
    std::string error;
    Ui().Run([&] {
        deleted = Module().DeleteVoucher(2, adjustment);
        error = Module().LastError;
    });
    EXPECT_FALSE(deleted);
    EXPECT_EQ(error, held + "2024/3" + below);
    EXPECT_EQ(Stored("Deleted", 2, adjustment), Currency());
    ExpectSoundCustody();
}

// What a user holds of each pay method is what he put into the box less what he took out;
// no save or edit takes it below nothing on any day from the voucher's on, whatever the
// member's own limit up to its date says and whatever other users hold.
TEST_P(CustodyVoucherFormTest, NoUserHoldsLessThanNothingOfAPayMethodOnAnyLaterDay) {
    auto holding = [](const char* what, const char* day) {
        return std::string("The custody box does not hold enough ") + what + " for this user: on " + day + " his " +
               what + " would fall below zero.";
    };
    // Custodian 8 held custody and gave it back on 10 March by cheque (or card); the user
    // drew that cheque out of the box on 15 March.
    auto given = [](int pay) {
        return std::vector<TSeedVoucher>{{.kind = 2, .date = 20240301, .cust = 8, .debits = 650},
                                         {.kind = 0, .date = 20240310, .cust = 8, .credits = 650, .pay = pay}};
    };
    auto withDraw = [](std::vector<TSeedVoucher> seeds, int pay, const char* amount) {
        seeds.push_back({.kind = pay == 1 ? 9 : 10, .date = 20240315, .debits = Cur(amount), .pay = pay});
        return seeds;
    };
    // The user's 100 in cash handed to custodian 7 on 10 March; another user's 500 in the
    // box keeps every month of it above zero.
    const std::vector<TSeedVoucher> cashTaken{{.kind = 3, .date = 20240301, .credits = 100},
                                              {.kind = 3, .date = 20240301, .credits = 500, .user = 3},
                                              {.kind = 1, .date = 20240310, .cust = 7, .debits = 100}};
    auto cheque = [this] { return OpenForm<TChequeDraw>([] { ShowChequeDraw(0); }); };
    auto card = [this] { return OpenForm<TCreditcardDraw>([] { ShowCreditCardDraw(0); }); };
    auto outlay = [this] { return OpenForm<TVoucherOutlay>([] { ShowVoucherOutlay(0, 7); }); };
    auto draw = [this] { return OpenForm<TCustodyCashDraw>([] { ShowCustodyCashDraw(0); }); };
    for (const TDated& c : {
             TDated{"a cheque drawn again by a back-dated draw", withDraw(given(1), 1, "650"), cheque, 20240312, "650",
                    holding("cheques", "2024-03-15")},
             TDated{"a card slip drawn again by a back-dated draw", withDraw(given(2), 2, "650"), card, 20240312, "650",
                    holding("card payments", "2024-03-15")},
             TDated{"a back-dated cheque draw of what stays with him", withDraw(given(1), 1, "600"), cheque, 20240312,
                    "50", ""},
             TDated{"an outlay dated before the one that took his cash", cashTaken, outlay, 20240305, "100",
                    holding("cash", "2024-03-10")},
             TDated{"a cash draw dated before the outlay that took his cash", cashTaken, draw, 20240305, "60",
                    holding("cash", "2024-03-10")},
         })
        SaveDated(c);

    // Edits under a draw: the collecting slip whose cheque was drawn can neither give less
    // nor become cash; the deposit under a later outlay cannot shrink below it.
    struct Edit {
        const char* name;
        std::function<void(TVoucherCollect&)> change;
    };
    for (const Edit& e : {Edit{"lowered", [this](TVoucherCollect& f) { Type(f.xAmount, "50"); }},
                          Edit{"made cash", [this](TVoucherCollect& f) { Choose(f.xPay_method, 0); }}}) {
        SCOPED_TRACE(e.name);
        ClearVouchers();
        for (const TSeedVoucher& s : withDraw(given(1), 1, "650")) Seed(s);
        auto* f = OpenForm<TVoucherCollect>([] { ShowVoucherCollect(1, 8); });
        ASSERT_NE(f, nullptr);
        e.change(*f);
        EXPECT_EQ(Save(*f), holding("cheques", "2024-03-15"));
        EXPECT_EQ(Stored("Credits", 0, 1), Currency(650));
        EXPECT_EQ(Stored("Pay_method", 0, 1), Currency(1));
        Ui().Click(f->btnClose);
        ExpectSoundCustody();
    }
    ClearVouchers();
    for (const TSeedVoucher& s : cashTaken) Seed(s);
    auto* deposit = OpenForm<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(1); });
    ASSERT_NE(deposit, nullptr);
    Type(deposit->xAmount, "40");
    EXPECT_EQ(Save(*deposit), holding("cash", "2024-03-10"));
    EXPECT_EQ(Stored("Credits", 3, 1), Currency(100));
    Ui().Click(deposit->btnClose);
    ExpectSoundCustody();

    // The refusal in Arabic.
    Language(true);
    auto* again = OpenForm<TCustodyCashDraw>([] { ShowCustodyCashDraw(0); });
    ASSERT_NE(again, nullptr);
    Type(again->xAmount, "60");
    PickDate(again->btn_Voucher_date, 20240305, false);
    EXPECT_EQ(Save(*again),
              "لا يوجد في صندوق العهد ما يكفي من النقد لهذا المستخدم: سيصبح رصيده من النقد بالسالب في 2024-03-10.");
    EXPECT_EQ(Count(), 3);
}

// The custodian, bank, card type or expense type chosen and then deleted on its own screen
// before the save: the save names it and writes nothing, so no custody money belongs to
// an employee the register no longer has.
TEST_P(CustodyVoucherFormTest, ARowChosenAndDeletedMeanwhileIsNamedAndNothingIsSaved) {
    Seed({.kind = 3, .date = 20240301, .credits = 1000});
    Seed({.kind = 2, .date = 20240301, .cust = 8, .debits = 100});
    Db().Execute("Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (9, 'E9', 'ندى', 'Nada')");
    auto outlay = [this] { return OpenForm<TVoucherOutlay>([] { ShowVoucherOutlay(0, 0); }); };
    auto adjust = [this] { return OpenForm<TVoucherAdjust>([] { ShowVoucherAdjust(0, 0); }); };
    auto collect = [this] { return OpenForm<TVoucherCollect>([] { ShowVoucherCollect(0, 8); }); };
    auto expense = [this] { return OpenForm<TVoucherExpenceOutlay>([] { ShowVoucherExpenceOutlay(0, 8); }); };
    struct Case {
        const char* name;
        std::function<TCustodyVoucherForm*()> open;
        std::function<void(TCustodyVoucherForm&)> choose;
        const char* removal;
        const char* message;
    };
    for (const Case& c : {
             Case{"the outlay's custodian", outlay, [this](TCustodyVoucherForm& f) { ChooseCustodian(f, "sal"); },
                  "Delete From Employees Where Emp_id = 7",
                  "The chosen employee (no. 7) no longer exists. Choose another."},
             Case{"the adjustment's custodian", adjust, [this](TCustodyVoucherForm& f) { ChooseCustodian(f, "nad"); },
                  "Delete From Employees Where Emp_id = 9",
                  "The chosen employee (no. 9) no longer exists. Choose another."},
             Case{"the cheque's bank", collect,
                  [this](TCustodyVoucherForm& f) {
                      Choose(f.xPay_method, 1);
                      Type(f.xCheck_id, "CH-9");
                      PickDate(f.btn_Check_date, 20240420, false);
                      Choose(f.xBank_id, 1);
                  },
                  "Delete From Banks Where Bank_id = 2", "The chosen bank (no. 2) no longer exists. Choose another."},
             Case{"the card's type", collect,
                  [this](TCustodyVoucherForm& f) {
                      Choose(f.xPay_method, 2);
                      Type(f.xCheck_id, "4111");
                      Choose(f.xCard_type, 0);
                  },
                  "Delete From Lists Where List_Id = 10 And Item_Id = 1",
                  "The chosen card type (no. 1) no longer exists. Choose another."},
             Case{"the expense type", expense, [this](TCustodyVoucherForm& f) { Choose(f.xExpenseType, 1); },
                  "Delete From Lists Where List_Id = 11 And Item_Id = 3", "Invalid expence type."},
         }) {
        SCOPED_TRACE(c.name);
        TCustodyVoucherForm* f = c.open();
        ASSERT_NE(f, nullptr);
        Type(f->xAmount, "10");
        c.choose(*f);
        const int before = Count();
        Db().Execute(c.removal);  // on its own screen, in another session
        EXPECT_EQ(Save(*f), c.message);
        EXPECT_EQ(Count(), before);
        EXPECT_TRUE(Shown(f));
        Ui().Click(f->btnCancel_db);
        ExpectSoundCustody();
    }

    // In Arabic.
    Db().Execute("Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (7, 'E7', 'سالم', 'Salem')");
    Language(true);
    TCustodyVoucherForm* f = outlay();
    ASSERT_NE(f, nullptr);
    Type(f->xAmount, "10");
    ChooseCustodian(*f, "سال");
    Db().Execute("Delete From Employees Where Emp_id = 7");
    EXPECT_EQ(Save(*f), "السجل المختار (الموظف رقم 7) لم يعد موجوداً. اختر غيره.");
    EXPECT_EQ(Count("Voucher_type = 1"), 0);
}

TEST_P(CustodyVoucherFormTest, TheAuditNamesAUsersHoldingBelowZero) {
    // User 2 took out in cash on the 15th what he put in on the 10th and more; user 3's
    // cheques held on the 12th were drawn twice by the 20th; a deleted draw counts nothing.
    Db().Execute(
        "Insert Into cVouchers (Voucher_type, Voucher_id, Voucher_date, Cust_id, Debits, Credits, Pay_method, User_id, "
        "Deleted) Values (3, 1, 20240310, 0, 0, 100, 0, 2, 0), (4, 1, 20240315, 0, 130, 0, 0, 2, 0), "
        "(4, 2, 20240316, 0, 30, 0, 0, 2, 1), (0, 1, 20240312, 8, 0, 650, 1, 3, 0), "
        "(9, 1, 20240313, 0, 650, 0, 1, 3, 0), (9, 2, 20240320, 0, 650, 0, 1, 3, 0), "
        "(0, 2, 20240312, 8, 0, 70, 2, 3, 0)");
    const std::string found = DescribeBreaches(AuditBusinessRules(Db(), {"custody-user-holding-not-negative"}));
    for (const char* text : {"custody-user-holding-not-negative: user_id 2, pay_method 0, voucher_date 20240315",
                             "custody-user-holding-not-negative: user_id 3, pay_method 1, voucher_date 20240320"})
        EXPECT_NE(found.find(text), std::string::npos) << text << "\n" << found;
    EXPECT_EQ(found.find("20240316"), std::string::npos) << found;
    EXPECT_EQ(found.find("pay_method 2"), std::string::npos) << found;
    EXPECT_EQ(found.find("20240313"), std::string::npos) << found;
}

TEST_P(CustodyVoucherFormTest, TheAuditNamesABoxOrCustodianMonthBelowZero) {
    Db().Execute(
        "Insert Into cCash_ledger (Year_id, Month_id, Trans_debits, Trans_credits, End_debits, End_credits) Values "
        "(2024, 3, 100, 130, 0, 30), (2024, 4, 0, 0, 0, 30)");
    Db().Execute(
        "Insert Into cCust_ledger (Cust_id, Year_id, Month_id, Trans_debits, Trans_credits, End_debits, End_credits) "
        "Values (7, 2024, 3, 0, 100, 0, 100), (8, 2024, 3, 50, 0, 50, 0)");
    const std::string found = DescribeBreaches(
        AuditBusinessRules(Db(), {"custody-box-month-not-negative", "custody-custodian-month-not-negative"}));
    for (const char* text : {"custody-box-month-not-negative: year_id 2024, month_id 3",
                             "custody-box-month-not-negative: year_id 2024, month_id 4",
                             "custody-custodian-month-not-negative: cust_id 7, year_id 2024, month_id 3"})
        EXPECT_NE(found.find(text), std::string::npos) << text << "\n" << found;
    EXPECT_EQ(found.find("cust_id 8"), std::string::npos) << found;
}

TEST_P(CustodyVoucherFormTest, BadAmountsAreRefusedInTheSessionsLanguageAndWriteNothing) {
    struct Case {
        std::function<TCustodyVoucherForm*()> open;
        const char* amount;
        const char* english;
    };
    auto outlay = [this] { return OpenForm<TVoucherOutlay>([] { ShowVoucherOutlay(0, 7); }); };
    auto deposit = [this] { return OpenForm<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(0); }); };
    auto draw = [this] { return OpenForm<TCustodyCashDraw>([] { ShowCustodyCashDraw(0); }); };
    auto collect = [this] { return OpenForm<TVoucherCollect>([] { ShowVoucherCollect(0, 7); }); };
    auto cheque = [this] { return OpenForm<TChequeDraw>([] { ShowChequeDraw(0); }); };
    for (const Case& c :
         {Case{outlay, "-40", "Incorrect amount of money."}, Case{collect, "-1", "Incorrect amount of money."},
          Case{draw, "0", "Incorrect amount of money."}, Case{cheque, "-650", "Incorrect amount of money."},
          Case{deposit, "-5", "Incorrect amount of money."}}) {
        SCOPED_TRACE(c.amount);
        TCustodyVoucherForm* f = c.open();
        ASSERT_NE(f, nullptr);
        Type(f->xAmount, c.amount);
        EXPECT_EQ(Save(*f), c.english);
        Ui().Click(f->btnCancel_db);
    }
    // An amount past the money range never reaches the voucher.
    TCustodyVoucherForm* f = deposit();
    Type(f->xAmount, "99999999999999999");
    EXPECT_EQ(TakeMessage(), "Incorrect number.");
    EXPECT_EQ(Field(*f, "Credits").AsCurrency(), Currency());
    Ui().Click(f->btnCancel_db);
    EXPECT_EQ(Count(), 0);
    // One the box's ledger cannot add to what it holds is refused by the engine, and nothing
    // of it is written.
    for (const char* expected : {"", "The amounts are too large to be posted."}) {
        f = deposit();
        Type(f->xAmount, "900000000000000");
        const std::string message = Save(*f);
        EXPECT_EQ(message, expected);
        if (!message.empty()) Ui().Click(f->btnCancel_db);  // the entry's buttons are its own again
    }
    EXPECT_EQ(Count(), 1);
    ExpectSoundCustody();
    Db().Execute("Delete From cVouchers");
    Db().Execute("Delete From cCash_ledger");

    // The same refusal in Arabic.
    Language(true);
    f = deposit();
    EXPECT_TRUE(f->RTL());
    Type(f->xAmount, "-5");
    EXPECT_EQ(Save(*f), "المبلغ غير صحيح.");
    EXPECT_EQ(Count(), 0);
}

TALLYRA_DB_ENGINES(CustodyVoucherFormTest);
