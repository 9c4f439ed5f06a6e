// Paths of the sales screens whose own checks missed a rule: the commit refuses them all the
// same, with the rule named, and nothing is left of the refused save.
#include <gtest/gtest.h>

#include "sales/SalesTestSupport.h"
#include "sales/Sales_Invoice.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class SalesRuleGate : public tallyra::testing::SalesTest {
protected:
    TSalesInvoice& NewInvoice(TSalesInvoice* open, int cust) {
        auto& f = open ? *open : Open<TSalesInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_id, std::to_string(cust));
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    std::string AddLine(TSalesInvoice& f, const std::string& item, const std::string& qty, const std::string& price) {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, "Qty", qty);
        TypeCell(Ui(), f, "Price", price);
        TypeCell(Ui(), f, "Disc_a", "0");
        Ui().Click(f.btnSave2);
        return TakeMessage();
    }
    std::string Pay(TSalesInvoice& f, const std::string& amount) {
        Type(Ui(), f.xAmount, amount);
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        if (f.db1.State() == TDataSetState::dsEdit) Ui().Click(f.btnCancel);
        return message;
    }
};

}  // namespace

// Paid at once in its own Amount box, then the amount lowered: the debt that comes back is
// held to the customer's limit like any other.
TEST_P(SalesRuleGate, LoweringAPaidAmountRaisesNoDebtBeyondTheLimit) {
    Receive("A1", 100);
    Db().Execute("Update Customers Set Max_credits = 100 Where Cust_id = 1");
    auto& f = NewInvoice(nullptr, 1);
    ASSERT_EQ(AddLine(f, "A1", "1", "80"), "");
    ASSERT_EQ(Pay(f, "80"), "");
    NewInvoice(&f, 1);
    ASSERT_EQ(AddLine(f, "A1", "1", "90"), "");
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency(90));
    Ui().Click(f.btnPrior);
    ASSERT_EQ(f.db1.FieldByName("Trans_ID").Value().AsInt(), 1);
    const std::string refusal = Pay(f, "0");
    EXPECT_NE(refusal.find("Customer 1 would owe 170.00 against a credit limit of 100.00."), std::string::npos)
        << refusal;
    EXPECT_EQ(Header("Amount", 1).AsCurrency(), Currency(80));
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency(90));
    ExpectSound();
}

TALLYRA_DB_ENGINES(SalesRuleGate);
