// The customer's orders window: only the customer's own web bookings, read only; "Delete
// order" only while an order waits, cancelling it in one unit with its history row, and
// refused when the shop has moved the order on since the list was read.
#include "webshop/Order_Lists_Edit.h"

#include "common/DateTexts.h"
#include "engine/StockTestSupport.h"
#include "webshop/DeliveryStates.h"
#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::ShopTest;

class OrdersTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped()) return;
        AddItem("A2", "فلفل", "Pepper", "5");
        Receive("A2", 1, 0, "100");
        LoginCustomer(1);
    }
    int32_t Order(int32_t customer) { return WebOrder(customer, "A2"); }
    TOrderListsEdit& OpenOrders() {
        Ui().Run([] { ShowOrderLists(); });
        return Module().Form<TOrderListsEdit>();
    }
    Variant Header(int32_t number, const char* column) {
        return Db().Scalar(
            std::string("Select ") + column + " From Trans_a Where Store_id = 1 And Trans_type = 9 And Trans_ID = ?",
            {number});
    }
    int LogRows(int32_t number) {
        return Db().Scalar("Select Count(*) From Trans_A_Action_Log Where Trans_id = ?", {number}).AsInt();
    }
};

TEST_P(OrdersTest, OwnWebOrdersOnlyAndAWaitingOneIsCancelled) {
    ASSERT_EQ(Order(15), 1);
    ASSERT_EQ(Order(16), 2);
    ASSERT_EQ(Order(15), 3);
    // A booking the staff made for her is no web order.
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, ISWebSite, DeliveryStatus_id) "
        "Values (1, 9, 4, 20240101, 15, 0, 3)");
    ASSERT_EQ(SetDeliveryState(Db(), 1, 3, kWaitingProcessing, kSentToCustomer, 2), TStateChange::Changed);
    TOrderListsEdit& f = OpenOrders();
    ASSERT_EQ(f.db1.RecordCount(), 2);
    EXPECT_EQ(f.xTrans_id.Text(), "1");
    EXPECT_FALSE(f.xTrans_id.Enabled());
    EXPECT_TRUE(f.btnDel.Enabled());
    EXPECT_FALSE(f.Status.Visible());
    Ui().Click(f.btnLast);
    EXPECT_EQ(f.xTrans_id.Text(), "3");
    EXPECT_EQ(f.xOredrSatatus_.Text(), "Send to Customer");
    EXPECT_FALSE(f.btnDel.Enabled()) << "an order sent can no longer be cancelled";

    Ui().Click(f.btnFirst);
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "Attempt to delete transaction number (1).");
    Ui().Answer(ui::mrYes);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Header(1, "DeliveryStatus_id").AsInt(), kCanceledByCustomer);
    EXPECT_TRUE(Header(1, "Deleted").AsBool());
    EXPECT_EQ(Header(1, "User_id").AsInt(), 0) << "the customer's number goes into no staff column";
    EXPECT_EQ(LogRows(1), 2);
    EXPECT_EQ(LastStateChange(1, 1), (std::vector<int>{0, 3, 1}));
    EXPECT_EQ(f.xTrans_id.Text(), "1");
    EXPECT_TRUE(f.Status.Visible()) << "a cancelled order stays, marked";
    EXPECT_FALSE(f.btnDel.Enabled());
    EXPECT_EQ(Db().Scalar("Select Sum(Qty_book) From Items_stock Where Item_id = 'A2'").AsCurrency(), Currency(4));
    EXPECT_TRUE(testing::Audited(Db()));
}

// A list read before the shop sent the order: the cancel is refused, nothing changes, and
// the list shows the order as it is now.
TEST_P(OrdersTest, AnOrderSentMeanwhileIsNotCancelled) {
    ASSERT_EQ(Order(15), 1);
    TOrderListsEdit& f = OpenOrders();
    ASSERT_TRUE(f.btnDel.Enabled());
    ASSERT_EQ(SetDeliveryState(Db(), 1, 1, kWaitingProcessing, kSentToCustomer, 2), TStateChange::Changed);
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Ui().Answer(ui::mrYes);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"This order can no longer be cancelled."}));
    EXPECT_EQ(Header(1, "DeliveryStatus_id").AsInt(), kSentToCustomer);
    EXPECT_FALSE(Header(1, "Deleted").AsBool());
    EXPECT_EQ(LogRows(1), 2);
    EXPECT_FALSE(f.btnDel.Enabled());
    EXPECT_EQ(f.xOredrSatatus_.Text(), "Send to Customer");
    EXPECT_TRUE(testing::Audited(Db()));
}

// Staff end her account while her orders window is open: neither its cancel nor its refresh
// acts for her any more; the session is logged out, says why, and the window closes.
TEST_P(OrdersTest, AnAccountEndedMeanwhileCancelsNothing) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "refresh");
        Db().Execute("Update Customers Set Expires = 0, Expire_date = 0 Where Cust_id = 15");
        LoginCustomer(1);
        const int32_t number = Order(15);
        TOrderListsEdit& f = OpenOrders();
        ASSERT_TRUE(Showing(f));
        Ui().Click(f.btnLast);
        ASSERT_EQ(f.xTrans_id.Text(), std::to_string(number));
        Db().Execute("Update Customers Set Expires = 1, Expire_date = ? Where Cust_id = 15", {TodayIntDate()});
        if (cancel) {
            Ui().Click(f.btnDel);
            ASSERT_EQ(Ui().Dialogs().size(), 1u);
            Ui().Answer(ui::mrYes);
        } else {
            Ui().Click(f.btnRefresh);
        }
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"This customer account has ended: log in again."}));
        EXPECT_FALSE(Module().CustomerLoggedIn());
        EXPECT_FALSE(Showing(f));
        EXPECT_EQ(Header(number, "DeliveryStatus_id").AsInt(), kWaitingProcessing);
        EXPECT_FALSE(Header(number, "Deleted").AsBool());
        EXPECT_TRUE(testing::Audited(Db()));
    }
}

TEST_P(OrdersTest, NoWindowWithoutOrdersAndNoneForStaff) {
    Ui().Run([] { ShowOrderLists(); });
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"You have no orders yet."}));
    for (ui::TUniForm* form : Module().ShownForms()) EXPECT_EQ(dynamic_cast<TOrderListsEdit*>(form), nullptr);
    Session().LoginStaff();
    Order(15);
    Ui().Run([] { ShowOrderLists(); });
    EXPECT_TRUE(TakeMessages().empty());
    for (ui::TUniForm* form : Module().ShownForms()) EXPECT_EQ(dynamic_cast<TOrderListsEdit*>(form), nullptr);
}

TALLYRA_DB_ENGINES(OrdersTest);

}  // namespace
}  // namespace tallyra
