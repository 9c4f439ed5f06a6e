// The unpaid sales invoices: what is listed, the customer and date filter, OK starting the
// receipt of the due amount, and an invoice leaving the list once a receipt and a return
// have settled it.
#include "sales/Search_Not_Paied_Sales_inv.h"

#include <gtest/gtest.h>

#include "common/Registries.h"
#include "masterdata/Sales_Select_Item.h"
#include "masterdata/Select_Cust.h"
#include "payments/Cust_Pay.h"
#include "sales/SalesTestSupport.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Reject.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

class NotPaiedSalesTest : public tallyra::testing::SalesTest {
protected:
    TNotPaiedSalesForm& List() {
        Ui().Run([] { CallRegisteredProc("SelectNotPaiedSalesInvoice"); });
        auto* f = dynamic_cast<TNotPaiedSalesForm*>(ShownForm(Module(), "NotPaiedSalesForm"));
        EXPECT_NE(f, nullptr) << TakeMessage();
        return *f;
    }
    // The listed invoice numbers, in the list's order.
    static std::string Listed(TNotPaiedSalesForm& f) {
        std::string numbers;
        for (int r = 0; r < f.List.RecordCount(); ++r)
            numbers += (numbers.empty() ? "" : " ") + f.List.ValueOf(r, "Trans_ID").AsString();
        return numbers;
    }
};

}  // namespace

TEST_P(NotPaiedSalesTest, ListsWhatIsStillOwedAndFiltersByCustomerAndDate) {
    // 11: owes 300; 12: the cash customer's, in the user's other store (3); 13 paid; 14
    // deleted; 15 postponed; 16 a postponed type-11 invoice; 17 of customer 3 on the second
    // day; 18 owed in store 2, which is not the user's.
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Deleted, "
        "Postponed) Values (1, 7, 11, 20240301, 1, 500, 200, 0, 0), (3, 7, 12, 20240302, 0, 100, 0, 0, 0), "
        "(1, 7, 13, 20240301, 1, 100, 100, 0, 0), (1, 7, 14, 20240301, 1, 100, 0, 1, 0), "
        "(1, 7, 15, 20240301, 1, 100, 0, 0, 1), (1, 11, 16, 20240301, 1, 100, 0, 0, 1), "
        "(1, 7, 17, 20240302, 3, 80, 0, 0, 0), (2, 7, 18, 20240302, 1, 100, 0, 0, 0)");
    auto& f = List();
    EXPECT_EQ(Listed(f), "11 17 12");
    EXPECT_EQ(f.List.ValueOf(0, "Due").AsCurrency(), Currency(300));
    EXPECT_EQ(f.List.ValueOf(0, "Cust_Code").AsString(), "C1");

    struct Case {
        int cust, date;
        const char* listed;
    };
    for (const Case& c : {Case{-1, 20240302, "17 12"}, Case{1, 0, "11"}, Case{0, 0, "12"}, Case{0, 20240302, "12"},
                          Case{3, 20240301, ""}, Case{-1, 0, "11 17 12"}}) {
        SCOPED_TRACE(std::to_string(c.cust) + " " + std::to_string(c.date));
        Ui().Run([&] {
            f.SetDate(c.date);
            f.SetCustomer(c.cust);
        });
        EXPECT_EQ(Listed(f), c.listed);
    }
    // The customer through the picker; Delete in the code box lists everyone again.
    Ui().Click(f.btnCust);
    auto* picker = dynamic_cast<TUniFormSelectCust*>(ShownForm(Module(), "FormSelectCust"));
    ASSERT_NE(picker, nullptr);
    picker->List.Locate("Cust_id", Variant(3));
    Ui().Click(picker->btnOk);
    EXPECT_EQ(f.xCust_Code.Text(), "C3");
    EXPECT_EQ(Listed(f), "17");
    Ui().Key(f.xCust_Code, "Delete");
    EXPECT_EQ(f.xCust_Code.Text(), "");
    EXPECT_EQ(Listed(f), "11 17 12");

    // OK: a new receipt of the customer for the due amount, and the list closes.
    Ui().Click(f.btnOk);
    EXPECT_EQ(ShownForm(Module(), "NotPaiedSalesForm"), nullptr);
    auto* receipt = dynamic_cast<TCustPay*>(ShownForm(Module(), "CustPay"));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->db1.FieldByName("Cust_id").AsInteger(), 1);
    EXPECT_EQ(receipt->db1.FieldByName("Source_id").AsInteger(), 11);
    EXPECT_EQ(receipt->db1.FieldByName("Credits").AsCurrency(), Currency(300));
}

TEST_P(NotPaiedSalesTest, AnInvoiceLeavesOnceReceiptAndReturnSettleIt) {
    Receive("A6", 100);
    auto& inv = Open<TSalesInvoice>();
    Type(Ui(), inv.xCust_id, "1");
    Ui().Click(inv.btnSave);
    Ui().Click(inv.btnAdd2);
    TypeCell(Ui(), inv, "Item_id", "A6");
    TypeCell(Ui(), inv, "Qty", "5");
    TypeCell(Ui(), inv, "Price", "100");
    Ui().Click(inv.btnSave2);
    Type(Ui(), inv.xAmount, "200");
    Ui().Click(inv.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    const int invoice = inv.CurrentNumber();
    auto& f = List();
    EXPECT_EQ(Listed(f), std::to_string(invoice));
    EXPECT_EQ(f.List.ValueOf(0, "Due").AsCurrency(), Currency(300));
    Ui().CloseForm(f);

    auto& r = Open<TSalesReject>();
    Type(Ui(), r.xSerial_id, std::to_string(invoice));
    Ui().Click(r.btnAdd2);
    auto* picker = dynamic_cast<TSalesSelectItem*>(ShownForm(Module(), "SalesSelectItem"));
    ASSERT_NE(picker, nullptr) << TakeMessage();
    Ui().Click(picker->btnOk);
    TypeCell(Ui(), r, "Qty", "3");
    Ui().Click(r.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Amount", invoice).AsCurrency(), Currency(500));
    EXPECT_EQ(Listed(List()), "");
    ExpectSound();
}

TALLYRA_DB_ENGINES(NotPaiedSalesTest);
