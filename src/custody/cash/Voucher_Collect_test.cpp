// The collecting slip: what the custodian holds bounds what he gives back, a custodian who
// holds nothing is asked about, the entry's own checks, the pay-method controls, and the
// edit that moves both ledgers from the stored row.
#include "custody/cash/Voucher_Collect.h"

#include <gtest/gtest.h>

#include "custody/cash/CustodyDeskTestSupport.h"
#include "engine/RuleGate.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class VoucherCollectTest : public CustodyDeskTest {
protected:
    TVoucherCollect& Open(int id = 0, int cust = 7) {
        auto* f = OpenForm<TVoucherCollect>([&] { ShowVoucherCollect(id, cust); });
        if (!f) throw std::runtime_error("no collecting slip shown");
        return *f;
    }
    void Clear() {
        for (const char* table : {"cVouchers", "cCash_ledger", "cCust_ledger"})
            Db().Execute(std::string("Delete From ") + table);
    }
};

}  // namespace

TEST_P(VoucherCollectTest, TheCustodianGivesBackNoMoreThanHeHolds) {
    struct Case {
        const char* name;
        Currency outlaid, collected;  // seeded: custody money handed to him and given back
        const char* typed;
        const char* message;
    };
    for (const Case& c : {
             Case{"all he holds", 500, {}, "500", ""},
             Case{"a cent more",
                  500,
                  {},
                  "500.01",
                  "Employee balance is 500, so you cannot Collecy  more money for this Custody"},
             Case{"holds nothing", 500, 500, "1", "Money paid must not exceeds 0."},
             Case{"never held any", {}, {}, "1", "Money paid must not exceeds 0."},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        Seed({.kind = 3, .credits = 1000});
        if (c.outlaid > Currency()) Seed({.kind = 1, .cust = 7, .debits = c.outlaid});
        if (c.collected > Currency()) Seed({.kind = 0, .cust = 7, .credits = c.collected});
        TVoucherCollect& f = Open();
        Type(f.xAmount, c.typed);
        const int before = Count();
        EXPECT_EQ(Save(f), c.message);
        EXPECT_EQ(Count(), before + (*c.message ? 0 : 1));
        if (*c.message) Ui().Click(f.btnCancel_db);
        ExpectSoundCustody();
    }
}

TEST_P(VoucherCollectTest, ACustodianWhoHoldsNothingIsAskedAboutFirst) {
    // Older books may show a custodian who gave back 100 more than he took: written as they
    // stand, past the rules a commit is held to now.
    {
        const TRuleGateOff unchecked(Db());
        Seed({.kind = 0, .cust = 7, .credits = 100});
    }
    TVoucherCollect& f = Open();
    Type(f.xAmount, "40");
    Ui().Click(f.btnSave_db);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "Employee Custody less amount recieved Are you sure?");
    EXPECT_EQ(Ui().Dialogs()[0].Default, ui::mrNo);
    Ui().Answer(ui::mrNo);
    EXPECT_TRUE(Shown(&f));
    EXPECT_EQ(f.xAmount.Text(), "40");
    EXPECT_EQ(Count(), 1);
    // Asked and answered, the slip still may not sink him further below nothing.
    Ui().Click(f.btnSave_db);
    Ui().Answer(ui::mrYes);
    const int32_t today = DateToInt(Now());
    EXPECT_EQ(TakeMessage(), "The employee does not hold that much custody money: month " +
                                 std::to_string(today / 10000) + "/" + std::to_string(today / 100 % 100) +
                                 " would close below zero.");
    EXPECT_TRUE(Shown(&f));
    EXPECT_EQ(Count(), 1);
    Ui().Click(f.btnCancel_db);
    // Books put straight: nothing is left below zero.
    Seed({.kind = 2, .cust = 7, .debits = 100});
    ExpectSoundCustody();
}

TEST_P(VoucherCollectTest, TheEntrysOwnChecksAndThePayMethodControls) {
    Seed({.kind = 3, .credits = 500});
    Seed({.kind = 1, .cust = 7, .debits = 500});
    struct Case {
        const char* name;
        int cust, pay;
        const char* amount;
        bool cheque;  // cheque number and maturity date typed, no bank
        const char* message;
    };
    for (const Case& c :
         {Case{"no custodian", 0, 0, "10", false, "You Must selet Employee"},
          Case{"no amount", 7, 0, "0", false, "Incorrect amount of money."},
          Case{"cheque without bank", 7, 1, "10", true, "Please enter all cheque information correctly."},
          Case{"cheque without date", 7, 1, "10", false, "Please enter all cheque information correctly."},
          Case{"card without type", 7, 2, "10", false, "Please enter credit card information correctly."}}) {
        SCOPED_TRACE(c.name);
        TVoucherCollect& f = Open(0, c.cust);
        Type(f.xAmount, c.amount);
        Choose(f.xPay_method, c.pay);
        if (c.cheque) {
            Type(f.xCheck_id, "CH-77");
            PickDate(f.btn_Check_date, 20240420, false);
        }
        EXPECT_EQ(Save(f), c.message);
        EXPECT_EQ(Count("Voucher_type = 0"), 0);
        Ui().Click(f.btnCancel_db);
    }

    struct Controls {
        int pay;
        bool number, maturity, bank, card;
    };
    TVoucherCollect& f = Open();
    for (const Controls& c : {Controls{1, true, true, true, false}, Controls{2, true, false, false, true},
                              Controls{0, false, false, false, false}}) {
        SCOPED_TRACE(c.pay);
        Choose(f.xPay_method, c.pay);
        EXPECT_EQ(f.xCheck_id.Enabled(), c.number);
        EXPECT_EQ(f.btn_Check_date.Enabled(), c.maturity);
        EXPECT_EQ(f.btn_Check_dateH.Enabled(), c.maturity);
        EXPECT_EQ(f.xBank_id.Enabled(), c.bank);
        EXPECT_EQ(f.xCard_type.Enabled(), c.card);
    }
    // A complete cheque saves, with the bank's name as shown.
    Choose(f.xPay_method, 1);
    Type(f.xAmount, "25");
    Type(f.xCheck_id, "CH-78");
    PickDate(f.btn_Check_date, 20240420, false);
    Choose(f.xBank_id, 1);
    EXPECT_EQ(Save(f), "");
    EXPECT_EQ(Db().Scalar("Select Check_bank From cVouchers Where Voucher_type = 0").AsString(), "National Bank");
    EXPECT_EQ(Moves(0, DateToInt(Now()) / 10000, DateToInt(Now()) / 100 % 100), std::make_pair(Currency(), Currency()));
    ExpectSoundCustody();
}

TEST_P(VoucherCollectTest, AnEditMovesBothLedgersFromTheStoredRow) {
    Seed({.kind = 3, .date = 20240201, .credits = 500});
    Seed({.kind = 1, .date = 20240301, .cust = 7, .debits = 500});
    // 100 in cash on 5 March becomes 80 on 9 April, in both ledgers.
    const int id = Seed({.kind = 0, .date = 20240305, .cust = 7, .credits = 100});
    TVoucherCollect& f = Open(id, 7);
    Type(f.xAmount, "80");
    PickDate(f.btn_Voucher_date, 20240409, false);
    EXPECT_EQ(Save(f), "");
    EXPECT_EQ(Moves(7, 2024, 3), std::make_pair(Currency(500), Currency()));
    EXPECT_EQ(Moves(7, 2024, 4), std::make_pair(Currency(), Currency(80)));
    EXPECT_EQ(Moves(0, 2024, 3), std::make_pair(Currency(), Currency(500)));
    EXPECT_EQ(Moves(0, 2024, 4), std::make_pair(Currency(80), Currency()));
    ExpectSoundCustody();

    // Paid by cheque instead: the box gives the 80 back, the custodian keeps it.
    TVoucherCollect& g = Open(id, 7);
    Choose(g.xPay_method, 1);
    Type(g.xCheck_id, "CH-9");
    PickDate(g.btn_Check_date, 20240501, false);
    Choose(g.xBank_id, 0);
    EXPECT_EQ(Save(g), "");
    EXPECT_EQ(Moves(0, 2024, 4), std::make_pair(Currency(), Currency()));
    EXPECT_EQ(Moves(7, 2024, 4), std::make_pair(Currency(), Currency(80)));
    ExpectSoundCustody();

    // A voucher that took back all he held can still be edited: its own amount is not
    // counted against him.
    const int all = Seed({.kind = 0, .date = 20240402, .cust = 7, .credits = 420});
    TVoucherCollect& h = Open(all, 7);
    Type(h.xAmount, "400");
    EXPECT_EQ(Save(h), "");
    EXPECT_EQ(Stored("Credits", 0, all), Currency(400));
    ExpectSoundCustody();
}

TALLYRA_DB_ENGINES(VoucherCollectTest);
