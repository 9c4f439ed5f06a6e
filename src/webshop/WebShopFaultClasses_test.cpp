// The shapes of fault that come back, tried over every web-shop screen where they can
// occur, one table of screens per shape. Each row does what the customer or the staff do,
// checks what was said and booked, and ends with the stock, money and business-rule audits
// on both engines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/StockTestSupport.h"
#include "lib/TextUtils.h"
#include "reports/PrintTestSupport.h"
#include "webshop/Book_Customers_Delivery_List.h"
#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::ShopTest;

const char* const kCartChanged = "Your cart has changed since it was shown: check it and press \"Make Order\" again.";

class WebShopFaultClasses : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped()) return;
        testing::InstallShippedLayouts(Session());
        SetSetting(250, "SalesTax", "10");
        AddItem("A1", "ملح", "Salt", "2", Variant(1), 3, true);  // boxes of 12
        AddItem("A2", "فلفل", "Pepper", "5");
        Receive("A1", 1, 1, "60");
        Receive("A2", 1, 0, "20");
        Refresh();
    }
    // Another session (the items screen of a staff user, here or on another server) saves
    // a statement meanwhile.
    void SaveElsewhere(const std::string& sql) {
        auto other = Session().Database().Connect();
        other->Execute(sql);
    }
    // The delivery list of a staff user with these rights, opened on every booking of the
    // store.
    TBookCustomersDeliveryList& DeliveryList(const std::vector<testing::TScreenRight>& rights) {
        Session().LoginStaff(rights);
        Ui().Run([] { ShowBookCustomersDeliveryList(); });
        auto& f = Module().Form<TBookCustomersDeliveryList>();
        Ui().Click(f.btnEmpty);
        return f;
    }
    std::vector<int> Listed(TBookCustomersDeliveryList& f) {
        std::vector<int> numbers;
        for (int r = 0; f.db1.Active() && r < f.db1.RecordCount(); ++r)
            numbers.push_back(f.db1.RowValue(r, f.db1.FieldByName("Trans_ID").Index()).AsInt());
        return numbers;
    }
    // The booking's state and how many state changes it has logged.
    std::string StateOf(int32_t number) {
        return Db().Scalar(
                       "Select DeliveryStatus_id From Trans_a Where Store_id = 1 And Trans_type = 9 And Trans_ID = ?",
                       {number})
                   .AsString() +
               "/" +
               Db().Scalar("Select Count(*) From Trans_A_Action_Log Where Store_id = 1 And Trans_id = ?", {number})
                   .AsString();
    }
};

// What another session saves while the customer's cart is open counts before anything is
// booked: the cart shows the item's price and unit as the shop asks them now, an order of
// a cart that showed other figures is refused and the cart shown afresh, and the order
// then made books what it showed.
TEST_P(WebShopFaultClasses, SharedStateChangedWhileTheCartIsOpen) {
    Session().LoginCustomer(15, EncodeLetterPairs("mona"), 1);
    Ui().Run([&] { Form().RefreshShopView(); });
    struct Case {
        const char* name;
        const char* item;
        bool box;                 // the line is turned to boxes in the cart
        bool savedWhileShown;     // else saved before the cart window opens
        std::string saved;        // the statement the other session runs
        const char* shownBefore;  // the line's price shown as the cart first showed it
        const char* shownAfter;   // and once the change counts
        std::string booked;       // item, quantity, price, tax, tax percent
        const char* restore;
    };
    int32_t number = 0;
    for (const Case& c : {
             Case{"the web price, saved while the cart is shown", "A2", false, true,
                  "Update Items Set WebSitePrice = 6 Where Item_id = 'A2'", "5.5  SAR", "6.6  SAR", "A2 1 6 0.6 10",
                  "Update Items Set WebSitePrice = 5 Where Item_id = 'A2'"},
             Case{"the web price, saved before the cart window opens", "A2", false, false,
                  "Update Items Set WebSitePrice = 7 Where Item_id = 'A2'", "7.7  SAR", "7.7  SAR", "A2 1 7 0.7 10",
                  "Update Items Set WebSitePrice = 5 Where Item_id = 'A2'"},
             Case{"a box's pieces, saved while the cart is shown", "A1", true, true,
                  "Update Items_units Set Qty = 10 Where Item_id = 'A1' And Unit_id = 2", "26.4  SAR", "22  SAR",
                  "A1 1 20 2 10", "Update Items_units Set Qty = 12 Where Item_id = 'A1' And Unit_id = 2"},
         }) {
        SCOPED_TRACE(c.name);
        Module().CartList = {};
        Add(c.item);
        if (!c.savedWhileShown) SaveElsewhere(c.saved);
        TCartForm& cart = OpenCart();
        if (c.box) {
            Ui().SetItemIndex(*Line(c.item).Unit, 1);
            Ui().Change(*Line(c.item).Unit);
        }
        EXPECT_EQ(Line(c.item).Price->Caption(), c.shownBefore);
        if (c.savedWhileShown) {
            SaveElsewhere(c.saved);
            Ui().Click(cart.btnCart);
            EXPECT_EQ(TakeMessages(), (std::vector<std::string>{kCartChanged}));
            ASSERT_TRUE(Showing(cart)) << "the cart is shown afresh";
            EXPECT_FALSE(Showing(Module().Form<TCartPayment>()));
            EXPECT_EQ(Line(c.item).Price->Caption(), c.shownAfter);
        }
        Ui().Click(cart.btnCart);
        TCartPayment& checkout = Module().Form<TCartPayment>();
        ASSERT_TRUE(Showing(checkout));
        Ui().Click(checkout.btnCart);
        TakeMessages();
        ASSERT_EQ(checkout.BookingNumber(), ++number);
        EXPECT_EQ(BookedLines(number), (std::vector<std::string>{c.booked}));
        EXPECT_TRUE(testing::Audited(Db()));
        Ui().CloseForm(checkout);
        SaveElsewhere(c.restore);
    }
}

// Staff move the customer to another store on the customers screen (of this server or of
// another) while she shops: the next page shows the stock of the store as saved, the next
// item she adds is reserved there, and the line her cart showed before the move is booked
// from the store it showed it in.
TEST_P(WebShopFaultClasses, TheShopFollowsTheFavouriteStoreAsSaved) {
    AddItem("A3", "كمون", "Cumin", "3");
    Receive("A3", 2, 0, "8");
    SetSetting(258, "ShowonlyItemshasStock", "True");
    LoginCustomer(1);
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A1", "A2"}));
    Add("A2");
    SaveElsewhere("Update Customers Set Favourite_Store_id = 2 Where Cust_id = 15");
    Refresh();
    ASSERT_EQ(ShownItems(), (std::vector<std::string>{"A3"}));
    Add("A3");
    TCartForm& cart = OpenCart();
    // Each line offers the pieces its own store holds: 20 of pepper, 8 of cumin.
    EXPECT_EQ(Line("A2", 1).Qty->ItemCount(), 21);
    EXPECT_EQ(Line("A3", 2).Qty->ItemCount(), 9);
    Ui().Click(cart.btnCart);
    TCartPayment& checkout = Module().Form<TCartPayment>();
    ASSERT_TRUE(Showing(checkout));
    Ui().Click(checkout.btnCart);
    TakeMessages();
    ASSERT_EQ(checkout.Bookings().size(), 2u);
    const TTStock::TWebBooking& first = checkout.Bookings()[0];
    const TTStock::TWebBooking& second = checkout.Bookings()[1];
    EXPECT_EQ(first.store, 1);
    EXPECT_EQ(BookedLines(first.number, 1), (std::vector<std::string>{"A2 1 5 0.5 10"}));
    EXPECT_EQ(second.store, 2);
    EXPECT_EQ(BookedLines(second.number, 2), (std::vector<std::string>{"A3 1 3 0.3 10"}));
    EXPECT_TRUE(testing::Audited(Db()));
}

// A right held on the bookings' screen holds on the delivery list too: its state buttons
// change a booking as an edit of it does, and need the bookings' Edit right.
TEST_P(WebShopFaultClasses, TheBookingsRightsHoldOnTheDeliveryList) {
    Session().LoginCustomer(15, "mona", 1);
    ASSERT_EQ(WebOrder(15, "A2"), 1);
    TBookCustomersDeliveryList& f = DeliveryList({{"Book_Edit", true, true, false, true}});
    ASSERT_EQ(Listed(f), (std::vector<int>{1}));
    struct Case {
        const char* name;
        ui::TUniButton& button;
    };
    for (const Case& c : {Case{"Send to Customer", f.UniSpeedButton4}, Case{"Delivered", f.UniSpeedButton1},
                          Case{"Customer send it back", f.UniSpeedButton2}, Case{"Done", f.UniSpeedButton3}}) {
        SCOPED_TRACE(c.name);
        Ui().Click(c.button);
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Sorry, you are not permitted to edit."}));
        EXPECT_EQ(StateOf(1), "3/1");
    }
    // With the right the button changes the state and logs it.
    Session().LoginStaff();
    Ui().Click(f.UniSpeedButton4);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(StateOf(1), "4/2");
    EXPECT_TRUE(testing::Audited(Db()));
}

// Input that makes no sense is refused with a message, the list kept as it was.
TEST_P(WebShopFaultClasses, InputThatMakesNoSenseIsRefused) {
    Session().LoginCustomer(15, "mona", 1);
    ASSERT_EQ(WebOrder(15, "A2"), 1);
    TBookCustomersDeliveryList& f = DeliveryList({});
    struct Case {
        const char* name;
        const char *from, *to, *customers;
    };
    for (const Case& c : {Case{"a date range typed backwards", "10-03-2024", "01-03-2024", ""},
                          Case{"customers typed backwards", "", "", "20-15"}}) {
        SCOPED_TRACE(c.name);
        Ui().SetText(f.DateRange_a, c.from);
        Ui().SetText(f.DateRange_b, c.to);
        Ui().SetChecked(f.C1, *c.customers != 0);
        Ui().SetText(f.F1, c.customers);
        Ui().Click(f.btnFind);
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"The range starts after it ends."}));
        EXPECT_EQ(Listed(f), (std::vector<int>{1}));
    }
    EXPECT_TRUE(testing::Audited(Db()));
}

TALLYRA_DB_ENGINES(WebShopFaultClasses);

}  // namespace
}  // namespace tallyra
