// The staff's delivery list: its filters as bound conditions (a table of them, Clear
// listing every booking of the store), typed input it cannot read refused with nothing
// changed, the distance to the customer, the state buttons claiming what they showed,
// and its three prints read back from their PDFs.
#include "webshop/Book_Customers_Delivery_List.h"

#include "engine/StockTestSupport.h"
#include "reports/PrintTestSupport.h"
#include "webshop/DeliveryStates.h"
#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::ShopTest;

class DeliveryListTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped()) return;
        testing::InstallShippedLayouts(Session());
        AddItem("A2", "فلفل", "Pepper", "5");
        Receive("A2", 1, 0, "100");
        Receive("A2", 2, 0, "100");
        Session().LoginCustomer(15, "mona", 1);
        Session().LoginCustomer(16, "sami", 1);
        Db().Execute(
            "Update Customers Set gps_Latitude = '25', gps_Longitude = '46', Mobile = '0555', EMail = "
            "'mona@example.com', Cust_nameE = 'Mona' Where Cust_id = 15");
        Db().Execute("Update Stores Set gps_Latitude = '24', gps_Longitude = '46' Where Store_id = 1");
        ASSERT_EQ(Order(15), 1);
        ASSERT_EQ(Order(16), 2);
        // A booking the staff made on New Year's day, no web order.
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, ISWebSite, DeliveryStatus_id) "
            "Values (1, 9, 3, 20240101, 15, 0, 3)");
        ASSERT_EQ(Order(15), 4);
        ASSERT_EQ(SetDeliveryState(Db(), 1, 4, kWaitingProcessing, kDeliveredToCustomer, 2), TStateChange::Changed);
        ASSERT_EQ(Order(15), 5);
        ASSERT_TRUE(CancelWebOrder(Db(), *Module().Stock, 1, 5, 15));
        ASSERT_EQ(Order(15, 2), 6);  // another store's
        Session().LoginStaff();
        Ui().Run([] { ShowBookCustomersDeliveryList(); });
        f_ = &Module().Form<TBookCustomersDeliveryList>();
    }
    int32_t Order(int32_t customer, int32_t store = 1) { return WebOrder(customer, "A2", "2", store); }
    TBookCustomersDeliveryList& F() { return *f_; }
    std::vector<int> Listed() {
        std::vector<int> numbers;
        if (!F().db1.Active()) return numbers;
        for (int r = 0; r < F().db1.RecordCount(); ++r)
            numbers.push_back(F().db1.RowValue(r, F().db1.FieldByName("Trans_ID").Index()).AsInt());
        return numbers;
    }
    void Find(int stateIndex, const std::string& from, const std::string& to, const std::string& book,
              const std::string& customers) {
        Ui().SetItemIndex(F().cbOrderStatus, stateIndex);
        Ui().SetText(F().DateRange_a, from);
        Ui().SetText(F().DateRange_b, to);
        Ui().SetText(F().edtBookId, book);
        Ui().SetChecked(F().C1, !customers.empty());
        Ui().SetText(F().F1, customers);
        Ui().Click(F().btnFind);
    }
    int LogRows(int32_t number) {
        return Db()
            .Scalar("Select Count(*) From Trans_A_Action_Log Where Store_id = 1 And Trans_id = ?", {number})
            .AsInt();
    }
    TBookCustomersDeliveryList* f_ = nullptr;
};

TEST_P(DeliveryListTest, FiltersAndClear) {
    EXPECT_FALSE(F().db1.Active()) << "nothing is listed before Find or Clear";
    Ui().Click(F().btnEmpty);
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3, 4, 5})) << "every booking of the store, web or not, deleted or not";
    struct Case {
        const char* name;
        int state;  // item index of the state list (state 5 is the fifth), -1 none
        const char *from, *to, *book, *customers;
        std::vector<int> listed;
    } cases[] = {
        {"state 5", 4, "", "", "", "", {4}},
        {"dates", -1, "01-01-2024", "01-01-2024", "", "", {3}},
        {"booking number", -1, "", "", "2", "", {2}},
        {"one customer", -1, "", "", "", "15", {1, 3, 4, 5}},
        {"a range of customers", -1, "", "", "", "16-20", {2}},
        {"state and customer", 2, "", "", "", "15 16", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Find(c.state, c.from, c.to, c.book, c.customers);
        EXPECT_TRUE(TakeMessages().empty());
        EXPECT_EQ(Listed(), c.listed);
    }
}

// The list shows the session's store; web orders waiting in the user's other stores are
// named beside it, those of stores he is not allowed are not.
TEST_P(DeliveryListTest, OrdersWaitingInTheUsersOtherStoresAreNamed) {
    Ui().Click(F().btnEmpty);
    EXPECT_FALSE(F().lblOtherStores.Visible()) << "store 2 is not the user's";
    Db().Execute("Insert Into Stores_user (User_id, Store_id) Values (2, 1), (2, 2) On Conflict Do Nothing");
    Ui().Click(F().btnFind);
    EXPECT_TRUE(F().lblOtherStores.Visible());
    EXPECT_EQ(F().lblOtherStores.Caption(), "Web orders also wait in your other stores: Second (1)");
    // Once it is no longer waiting, nothing is said.
    ASSERT_EQ(SetDeliveryState(Db(), 2, 6, kWaitingProcessing, kSentToCustomer, 2), TStateChange::Changed);
    Ui().Click(F().btnFind);
    EXPECT_FALSE(F().lblOtherStores.Visible());
}

// Typed input the filter cannot read: its message, and the list as it was.
TEST_P(DeliveryListTest, BadInputIsRefusedAndTheListKept) {
    Find(-1, "", "", "2", "");
    ASSERT_EQ(Listed(), (std::vector<int>{2}));
    struct Case {
        const char *from, *to, *book, *customers, *message;
    } cases[] = {
        {"", "", "12a", "", "Incorrect booking number."},
        {"31-02-2025", "01-03-2025", "", "", "Incorrect date: 31-02-2025"},
        {"01-01-2024", "", "", "", "Enter both dates or neither."},
        {"", "", "", "5-", "Incomplete range"},
        {"", "", "", " ", "No numbers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Find(-1, c.from, c.to, c.book, c.customers);
        const std::vector<std::string> shown = TakeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].substr(0, std::string(c.message).size()), c.message) << shown[0];
        EXPECT_EQ(Listed(), (std::vector<int>{2}));
        // The filter as it was: the session's store, the user's stores, the booking number.
        EXPECT_EQ(F().Filter().params.size(), 3u);
    }
}

TEST_P(DeliveryListTest, DistanceFromTheStore) {
    Find(-1, "", "", "1", "");
    EXPECT_EQ(F().xDistance.Text(), "111.1949");
    EXPECT_EQ(F().db2_.RecordCount(), 1);
    Find(-1, "", "", "2", "");
    EXPECT_EQ(F().xDistance.Text(), "0") << "a customer without a location";
}

TEST_P(DeliveryListTest, StateButtonsChangeWhatTheyShowed) {
    // No booking listed: refused, nothing logged.
    Find(-1, "", "", "99", "");
    Ui().Click(F().UniSpeedButton4);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Choose a booking in the list first."}));
    EXPECT_EQ(Db().Scalar("Select Count(*) From Trans_A_Action_Log Where Trans_id = 0").AsInt(), 0);

    Find(-1, "", "", "1", "");
    Ui().Click(F().UniSpeedButton4);  // Send to Customer
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(LogRows(1), 2);
    EXPECT_EQ(LastStateChange(1, 1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(F().xStateName.Text(), "Send to Customer");
    // The same state again: nothing to write.
    Ui().Click(F().UniSpeedButton4);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(LogRows(1), 2);
    // Another user delivered it since the list was read: refused, the list read again.
    ASSERT_EQ(SetDeliveryState(Db(), 1, 1, kSentToCustomer, kDeliveredToCustomer, 3), TStateChange::Changed);
    Ui().Click(F().UniSpeedButton3);  // Done
    EXPECT_EQ(TakeMessages(),
              (std::vector<std::string>{"Another user changed this booking's state; the list was read again."}));
    EXPECT_EQ(LogRows(1), 3);
    EXPECT_EQ(F().xStateName.Text(), "Delivered to customer");
    // A deleted booking keeps its state.
    Find(-1, "", "", "5", "");
    Ui().Click(F().UniSpeedButton4);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"This transaction already deleted. Can't edit or delete."}));
    EXPECT_EQ(LogRows(5), 2);
    EXPECT_TRUE(testing::Audited(Db()));
}

// The store is taken from the user while the list is open: the state buttons refuse the
// booking's store and change nothing, and Find lists none of its bookings (nor their
// customers' contacts).
TEST_P(DeliveryListTest, AStoreTakenMidListIsNeitherWorkedNorListed) {
    Find(-1, "", "", "3", "");
    ASSERT_EQ(Listed(), (std::vector<int>{3}));
    Db().Execute("Delete From Stores_user Where User_id = 2 And Store_id = 1");
    Ui().Click(F().UniSpeedButton4);  // Send to Customer
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Store 1 is not one of your stores."}));
    EXPECT_EQ(Db().Scalar("Select DeliveryStatus_id From Trans_a Where Store_id = 1 And Trans_type = 9 And Trans_ID = 3")
                  .AsInt(),
              3);
    EXPECT_EQ(LogRows(3), 0);
    Ui().Click(F().btnEmpty);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Listed(), std::vector<int>{});
    EXPECT_TRUE(testing::Audited(Db()));
}

// Column titles and states read as words, not as the columns' names or misspelt.
TEST_P(DeliveryListTest, CaptionsReadAsWords) {
    for (const auto& column : F().G.Columns()) EXPECT_EQ(column.Title.find('_'), std::string::npos) << column.Title;
    Find(-1, "", "", "1", "");
    Ui().Click(F().UniSpeedButton3);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(F().xStateName.Text(), "Process done");
}

TEST_P(DeliveryListTest, PrintsCurrentAllAndSummary) {
    Find(-1, "", "", "", "15");
    ASSERT_EQ(Listed(), (std::vector<int>{1, 3, 4, 5}));
    F().db1.Locate("Trans_ID", Variant(4));
    const std::string current = testing::ShownPdfText(Ui(), [&] { Ui().Click(F().btnPrint); });
    EXPECT_NE(current.find("Delivered to customer"), std::string::npos) << current;
    EXPECT_EQ(current.find("Waiting- Processing"), std::string::npos) << "the current booking only";
    EXPECT_NE(current.find("Pepper"), std::string::npos) << current;
    const std::string all = testing::ShownPdfText(Ui(), [&] { Ui().Click(F().UniSpeedButton5); });
    EXPECT_NE(all.find("Waiting- Processing"), std::string::npos) << all;
    EXPECT_NE(all.find("Deleted transaction"), std::string::npos) << all;
    EXPECT_NE(all.find("0555"), std::string::npos) << all;
    const std::string summary = testing::ShownPdfText(Ui(), [&] { Ui().Click(F().UniSpeedButton6); });
    EXPECT_NE(summary.find("Customers Delivery Summary"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Mona"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("Pepper"), std::string::npos) << "one row per booking, no lines";
    for (bool arabic : {true, false})
        for (const char* layout : {"480", "480_1"})
            EXPECT_EQ(testing::LayoutContractFaultsIn(
                          Session(), [&] { return DeliveryListPrint(F().Filter(), layout); }, arabic),
                      "")
                << layout;
}

TALLYRA_DB_ENGINES(DeliveryListTest);

}  // namespace
}  // namespace tallyra
