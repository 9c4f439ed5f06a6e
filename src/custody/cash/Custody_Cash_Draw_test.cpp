// The box's draws: the whole part of the user's balance typed draws the balance exactly,
// the cash draws are held to the cash the box holds, the cheque and card draws to their
// balances and post nowhere, and the cash expense draw stores its type by number.
#include "custody/cash/Custody_Cash_Draw.h"

#include <gtest/gtest.h>

#include "custody/cash/Cash_Expence_Draw.h"
#include "custody/cash/Cheque_Draw.h"
#include "custody/cash/CreditCard_Draw.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class BoxDrawTest : public CustodyDeskTest {
protected:
    void Clear() {
        for (const char* table : {"cVouchers", "cCash_ledger", "cCust_ledger"})
            Db().Execute(std::string("Delete From ") + table);
    }
};

}  // namespace

TEST_P(BoxDrawTest, TheWholePartOfTheBalanceDrawsItExactly) {
    struct Case {
        const char* name;
        std::function<TCustodyVoucherForm*()> open;
        int kind, pay;  // the balance is seeded as a collecting slip of this pay method
        Currency balance;
        const char* typed;
        std::string message;
        Currency saved;
    };
    const int32_t today = DateToInt(Now());
    const std::string overdrawn = "The custody box does not hold that much cash: month " +
                                  std::to_string(today / 10000) + "/" + std::to_string(today / 100 % 100) +
                                  " would close below zero.";
    auto cash = [this] { return OpenForm<TCustodyCashDraw>([] { ShowCustodyCashDraw(0); }); };
    auto cheque = [this] { return OpenForm<TChequeDraw>([] { ShowChequeDraw(0); }); };
    auto card = [this] { return OpenForm<TCreditcardDraw>([] { ShowCreditCardDraw(0); }); };
    for (const Case& c : {
             Case{"cash, its whole part", cash, 4, 0, Cur("1250.40"), "1250", "", Cur("1250.40")},
             Case{"cash, past the balance", cash, 4, 0, Cur("1250.40"), "1300", overdrawn, {}},
             Case{"cheque, its whole part", cheque, 9, 1, Cur("650.25"), "650", "", Cur("650.25")},
             Case{"cheque, past the balance", cheque, 9, 1, 650, "700", "Not enough cheque to draw.", {}},
             Case{"card, past the balance", card, 10, 2, 100, "101", "Not enough credit card to draw.", {}},
             Case{"card, all of it", card, 10, 2, 100, "100", "", 100},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        // Custody money given to 7 (no box's money) that he gives back to the box.
        Seed({.kind = 2, .cust = 7, .debits = c.balance});
        Seed({.kind = 0, .cust = 7, .credits = c.balance, .pay = c.pay});
        TCustodyVoucherForm* f = c.open();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->xAmount.AllowDecimals());
        EXPECT_EQ(f->xBalance.Text(), std::to_string(c.balance.Trunc()));
        Type(f->xAmount, c.typed);
        EXPECT_EQ(Save(*f), c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(Count("Voucher_type = " + std::to_string(c.kind)), 0);
            Ui().Click(f->btnCancel_db);
        } else {
            EXPECT_EQ(Stored("Debits", c.kind, 1), c.saved);
            EXPECT_EQ(Stored("Pay_method", c.kind, 1), Currency(c.pay));
            // Cheque and card draws post nowhere.
            EXPECT_EQ(Moves(0, today / 10000, today / 100 % 100).second, c.pay == 0 ? c.saved : Currency());
        }
        ExpectSoundCustody();
    }
}

TEST_P(BoxDrawTest, TheCashExpenseDrawStoresItsTypeByNumberAndSharesTheDrawsNumbers) {
    Seed({.kind = 3, .credits = 500});
    Seed({.kind = 4, .debits = 10});
    auto* f = OpenForm<TCashDrawExpences>([] { ShowCashExpenceDraw(0); });
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->xRemarks.Visible());
    Type(f->xAmount, "40");
    EXPECT_EQ(Save(*f), "Invalid expenses type.");
    Choose(f->xExpenseType, 2);  // the third entry: "Repairs", item 4
    EXPECT_EQ(Save(*f), "");
    EXPECT_EQ(Stored("ExpenseType", 4, 2), Currency(4));
    EXPECT_EQ(Db().Scalar("Select Remarks From cVouchers Where Voucher_type = 4 And Voucher_id = 2").AsString(),
              "Repairs");
    auto* g = OpenForm<TCashDrawExpences>([] { ShowCashExpenceDraw(2); });
    EXPECT_EQ(g->xExpenseType.Text(), "Repairs");
    ExpectSoundCustody();
}

TALLYRA_DB_ENGINES(BoxDrawTest);
