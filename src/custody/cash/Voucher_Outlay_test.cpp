// The outlay slip and the expense outlay: the box's cash of the voucher's user (in whole
// units) bounds what is handed out, an edit is bounded without itself, the cheque's
// details, and the expense type stored by its own number with its name as the remarks.
#include "custody/cash/Voucher_Outlay.h"

#include <gtest/gtest.h>

#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/cash/Voucher_Expence_Outlay.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class VoucherOutlayTest : public CustodyDeskTest {
protected:
    TVoucherOutlay& Open(int id = 0) {
        auto* f = OpenForm<TVoucherOutlay>([&] { ShowVoucherOutlay(id, 7); });
        if (!f) throw std::runtime_error("no outlay slip shown");
        return *f;
    }
    TVoucherExpenceOutlay& OpenExpense(int id = 0) {
        auto* f = OpenForm<TVoucherExpenceOutlay>([&] { ShowVoucherExpenceOutlay(id, 7); });
        if (!f) throw std::runtime_error("no expense outlay shown");
        return *f;
    }
    void Clear() {
        for (const char* table : {"cVouchers", "cCash_ledger", "cCust_ledger"})
            Db().Execute(std::string("Delete From ") + table);
    }
};

}  // namespace

TEST_P(VoucherOutlayTest, TheBoxsCashOfTheUserBoundsTheOutlay) {
    struct Case {
        const char* name;
        Currency deposited, drawn;
        int depositor;
        const char* typed;
        const char* message;
    };
    // Older books may show a user who drew more cash than he put in; put straight after.
    for (const Case& c : {
             Case{"whole units of the cash", Cur("250.75"), {}, 2, "251", "Money paid must not exceeds 250."},
             Case{"all of it", Cur("250.75"), {}, 2, "250", ""},
             Case{"another user's cash", 1000, {}, 3, "10", "Money paid must not exceeds 0."},
             // The user has drawn another user's cash: the box holds it, his share is below zero.
             Case{"a user's cash below zero", 100, 50, 3, "1",
                  "Employee balance is 50, so you cannot outlay more money for this bill."},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        Seed({.kind = 3, .credits = c.deposited, .user = c.depositor});
        if (c.drawn > Currency()) Seed({.kind = 4, .debits = c.drawn});
        TVoucherOutlay& f = Open();
        Type(f.xAmount, c.typed);
        EXPECT_EQ(Save(f), c.message);
        EXPECT_EQ(Count("Voucher_type = 1"), *c.message ? 0 : 1);
        if (*c.message) Ui().Click(f.btnCancel_db);
        if (c.drawn > Currency()) Seed({.kind = 3, .credits = c.drawn});
        ExpectSoundCustody();
    }
}

TEST_P(VoucherOutlayTest, AnEditIsBoundedWithoutItselfAndPostsFromItsStoredRow) {
    Seed({.kind = 3, .date = 20240301, .credits = 250});
    const int cash = Seed({.kind = 1, .date = 20240305, .cust = 7, .debits = 100});
    // 100 becomes 120: the cash without it is 250.
    TVoucherOutlay& f = Open(cash);
    EXPECT_EQ(f.xBalance.Text(), "150");
    Type(f.xAmount, "120");
    EXPECT_EQ(Save(f), "");
    EXPECT_EQ(Moves(7, 2024, 3), std::make_pair(Currency(120), Currency()));
    EXPECT_EQ(Moves(0, 2024, 3), std::make_pair(Currency(250), Currency(120)));
    TVoucherOutlay& g = Open(cash);
    Type(g.xAmount, "251");
    EXPECT_EQ(Save(g), "Money paid must not exceeds 250.");
    Ui().Click(g.btnClose);

    // An outlay paid by cheque was never the box's cash: paying it in cash now is bounded
    // by the cash alone (130).
    const int cheque = Seed({.kind = 1, .date = 20240306, .cust = 7, .debits = 100, .pay = 1});
    TVoucherOutlay& h = Open(cheque);
    Choose(h.xPay_method, 0);
    Type(h.xAmount, "150");
    EXPECT_EQ(Save(h), "Money paid must not exceeds 130.");
    Type(h.xAmount, "130");
    EXPECT_EQ(Save(h), "");
    EXPECT_EQ(Moves(7, 2024, 3), std::make_pair(Currency(250), Currency()));
    EXPECT_EQ(Moves(0, 2024, 3), std::make_pair(Currency(250), Currency(250)));
    ExpectSoundCustody();
}

TEST_P(VoucherOutlayTest, ChequesNeedTheirDetailsAndCardsNoType) {
    Seed({.kind = 3, .credits = 1000});
    // The card payment handed out is one the user holds: custodian 8 gave it back.
    Seed({.kind = 2, .cust = 8, .debits = 100});
    Seed({.kind = 0, .cust = 8, .credits = 100, .pay = 2});
    TVoucherOutlay& f = Open();
    Type(f.xAmount, "100");
    Choose(f.xPay_method, 1);
    Type(f.xCheck_id, "CH-1");
    Choose(f.xBank_id, 0);
    EXPECT_EQ(Save(f), "Please enter all cheque information correctly.");  // no maturity date
    Choose(f.xPay_method, 2);
    EXPECT_EQ(Save(f), "");
    EXPECT_EQ(Stored("Pay_method", 1, 1), Currency(2));
    ExpectSoundCustody();
}

TEST_P(VoucherOutlayTest, TheExpenseTypeIsStoredByItsNumberWithItsNameAsTheRemarks) {
    Seed({.kind = 3, .credits = 1000});
    Seed({.kind = 1, .cust = 7, .debits = 10});  // outlays and expense outlays share numbers
    TVoucherExpenceOutlay& f = OpenExpense();
    EXPECT_FALSE(f.xAmount.AllowDecimals());
    EXPECT_FALSE(f.xRemarks.Visible());
    Type(f.xAmount, "90");
    EXPECT_EQ(Save(f), "Invalid expence type.");
    Choose(f.xExpenseType, 1);  // "Transport", item 3 of a list without an item 2
    EXPECT_EQ(Save(f), "");
    EXPECT_EQ(Stored("ExpenseType", 1, 2), Currency(3));
    EXPECT_EQ(Db().Scalar("Select Remarks From cVouchers Where Voucher_type = 1 And Voucher_id = 2").AsString(),
              "Transport");
    TVoucherExpenceOutlay& g = OpenExpense(2);
    EXPECT_EQ(g.xExpenseType.Text(), "Transport");
    // The plain outlay 1 is no expense outlay.
    TVoucherExpenceOutlay& h = OpenExpense(1);
    EXPECT_TRUE(h.db.IsEmpty());
    ExpectSoundCustody();
}

TALLYRA_DB_ENGINES(VoucherOutlayTest);
