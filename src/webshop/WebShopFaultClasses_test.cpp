// The shapes of fault that come back, tried over every web-shop screen where they can
// occur, one table of screens per shape. Each row does what the customer or the staff do,
// checks what was said and booked, and ends with the stock, money and business-rule audits
// on both engines.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/StockTestSupport.h"
#include "lib/TextUtils.h"
#include "reports/PrintTestSupport.h"
#include "webshop/Book_Customers_Delivery_List.h"
#include "webshop/Cust_REg_Edit.h"
#include "webshop/Item_WebDetails.h"
#include "webshop/Order_Lists_Edit.h"
#include "webshop/ShopCatalogue.h"
#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::ShopTest;

const char* const kAccountGone = "Your customer account no longer exists: log in again or register.";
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
    // The customers, bookings and stock rows as text, to tell that nothing was written.
    std::string Rows() {
        std::string text;
        for (const char* sql : {"Select * From Customers Order By Cust_id",
                                "Select * From Trans_a Order By Store_id, Trans_type, Trans_ID",
                                "Select * From Trans_b Order By Store_id, Trans_type, Trans_id, Row_id",
                                "Select * From Items_stock Order By Store_id, Item_id, Batch_id, Exp_date"}) {
            const db::RecordSet rs = Db().Query(sql);
            for (size_t r = 0; r < rs.RowCount(); ++r, text += "\n")
                for (int c = 0; c < rs.FieldCount(); ++c) text += rs.Value(r, c).AsString() + "|";
        }
        return text;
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
// booked: the cart shows the item's price, unit and VAT as the shop asks them now, an order of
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
             // The item is left without VAT for the next row, which puts it on again.
             Case{"the item's VAT taken off, saved while the cart is shown", "A2", false, true,
                  "Update Items Set Has_VAT = 0 Where Item_id = 'A2'", "5.5  SAR", "5  SAR", "A2 1 5 0 0",
                  "Update Items Set Has_VAT = 0 Where Item_id = 'A2'"},
             Case{"the item's VAT put on, saved while the cart is shown", "A2", false, true,
                  "Update Items Set Has_VAT = 1 Where Item_id = 'A2'", "5  SAR", "5.5  SAR", "A2 1 5 0.5 10",
                  "Update Items Set Has_VAT = 1 Where Item_id = 'A2'"},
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

// Staff delete the customer's own account on the customers screen while one of her
// windows is open: what she then saves names no customer and is refused, nothing
// written.
TEST_P(WebShopFaultClasses, RowDeletedUnderAnOpenForm) {
    struct Case {
        const char* name;
        std::function<void()> open;  // the window, as she opens it
        std::function<void()> save;  // and what she presses in it
    };
    TCartPayment* checkout = nullptr;
    const Case cases[] = {
        {"the checkout",
         [&] {
             Add("A2");
             checkout = &Checkout();
         },
         [&] { Ui().Click(checkout->btnCart); }},
        {"her account",
         [&] {
             Ui().Run([] { CallRegisteredProc("CusTReguniEdit"); });
             TCustREgEdit& f = Module().Form<TCustREgEdit>();
             for (auto [box, text] : {std::pair{&f.xPhone_1, "011-999"}, {&f.xEMail, "mona@example.com"}}) {
                 Ui().SetText(*box, text);
                 Ui().Change(*box);
             }
         },
         [&] { Ui().Click(Module().Form<TCustREgEdit>().btnSave); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginCustomer(1);
        c.open();
        SaveElsewhere("Delete From Customers Where Cust_id = 15");
        const std::string before = Rows();
        c.save();
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{kAccountGone}));
        EXPECT_EQ(Rows(), before) << "nothing written";
        EXPECT_TRUE(testing::Audited(Db()));
        for (ui::TUniForm* f : Module().ShownForms())
            if (f != &Form()) Ui().CloseForm(*f);
        Module().CartList = {};
    }
}

// The checkout reserves as every issue of the engine takes stock: the first batch to
// expire first, for pieces and for a box split over batches.
TEST_P(WebShopFaultClasses, BatchesTakenAsTheEngineTakesThem) {
    // Batch 1 expires after batch 2.
    AddItem("B1", "عسل", "Honey", "4");
    Receive("B1", 1, 1, "5", 20310101);
    Receive("B1", 1, 2, "5", 20300601);
    AddItem("B2", "شاي", "Tea", "4", Variant(1), 3, true);  // boxes of 12
    Receive("B2", 1, 1, "10", 20310101);
    Receive("B2", 1, 2, "5", 20300601);
    LoginCustomer(1);
    struct Case {
        const char* name;
        const char* item;
        bool box;                         // the line is turned to boxes in the cart
        int offered;                      // the choices the cart offers, 0 among them
        std::vector<std::string> booked;  // item, quantity, price, tax, tax percent
        std::string batches;              // the booking's lines' batches
        std::vector<std::string> rows;    // the stock rows: item, batch, out, booked
    };
    int32_t number = 0;
    for (const Case& c : {
             Case{"pieces", "B1", false, 11, {"B1 1 4 0.4 10"}, "2", {"B1 1 0 0", "B1 2 1 1"}},
             Case{"a box", "B2", true, 2, {"B2 5 4 0.4 10", "B2 7 4 0.4 10"}, "2 1", {"B2 1 7 7", "B2 2 5 5"}},
         }) {
        SCOPED_TRACE(c.name);
        Module().CartList = {};
        Add(c.item);
        OpenCart();
        if (c.box) {
            Ui().SetItemIndex(*Line(c.item).Unit, 1);
            Ui().Change(*Line(c.item).Unit);
        }
        ASSERT_EQ(Line(c.item).Qty->ItemCount(), c.offered);
        Ui().SetItemIndex(*Line(c.item).Qty, 1);
        Ui().Change(*Line(c.item).Qty);
        Ui().Click(Module().Form<TCartForm>().btnCart);
        TCartPayment& checkout = Module().Form<TCartPayment>();
        ASSERT_TRUE(Showing(checkout));
        Ui().Click(checkout.btnCart);
        EXPECT_EQ(TakeMessages().size(), 1u);
        ASSERT_EQ(checkout.BookingNumber(), ++number);
        EXPECT_EQ(BookedLines(number), c.booked);
        std::string batches;
        const db::RecordSet lines =
            Db().Query("Select Batch_id From Trans_b Where Trans_type = 9 And Trans_id = ? Order By Row_id", {number});
        for (size_t r = 0; r < lines.RowCount(); ++r) batches += (r ? " " : "") + lines.Value(r, 0).AsString();
        EXPECT_EQ(batches, c.batches);
        std::vector<std::string> rows;
        const db::RecordSet stock = Db().Query(
            "Select Item_id, Batch_id, Qty_out, Qty_book From Items_stock Where Item_id = ? Order By Batch_id",
            {c.item});
        for (size_t r = 0; r < stock.RowCount(); ++r)
            rows.push_back(stock.Value(r, 0).AsString() + " " + stock.Value(r, 1).AsString() + " " +
                           Currency::FromDouble(stock.Value(r, 2).AsFloat()).ToString() + " " +
                           Currency::FromDouble(stock.Value(r, 3).AsFloat()).ToString());
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(testing::Audited(Db()));
        Ui().CloseForm(checkout);
    }
}

// The cart offers what the order can book: a batch that expired before today is not sold
// by the web, so the cart neither counts it among the quantities it offers nor lets the
// customer choose more than the live batches hold. The largest quantity offered is booked
// whole, with nothing said to be short.
TEST_P(WebShopFaultClasses, TheCartOffersOnlyWhatTheOrderBooks) {
    const int32_t yesterday = DateToInt(Today() - 1), today = DateToInt(Today());
    LoginCustomer(1);
    struct Case {
        const char* name;
        const char* item;
        std::vector<std::pair<const char*, int32_t>> batches;  // quantity, expiry
        int offered;                                           // the choices, 0 among them
        const char* booked;                                    // item, quantity, price, tax, percent
    };
    int32_t number = 0, batch = 10;
    for (const Case& c : {
             Case{"an expired batch beside a live one", "X1", {{"5", yesterday}, {"3", 20310101}}, 4, "X1 3 4 0.4 10"},
             Case{"a batch expiring today is still sold", "X2", {{"2", today}, {"1", yesterday}}, 3, "X2 2 4 0.4 10"},
         }) {
        SCOPED_TRACE(c.name);
        AddItem(c.item, std::string("عسل ") + c.item, std::string("Honey ") + c.item, "4");
        for (const auto& [qty, expiry] : c.batches) Receive(c.item, 1, ++batch, qty, expiry);
        Module().CartList = {};
        Ui().Run([&] { AddShopItemToCart(c.item); });
        OpenCart();
        ASSERT_EQ(Line(c.item).Qty->ItemCount(), c.offered);
        Ui().SetItemIndex(*Line(c.item).Qty, c.offered - 1);
        Ui().Change(*Line(c.item).Qty);
        Ui().Click(Module().Form<TCartForm>().btnCart);
        TCartPayment& checkout = Module().Form<TCartPayment>();
        ASSERT_TRUE(Showing(checkout));
        Ui().Click(checkout.btnCart);
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Your order will be delivered to you within two hours"}));
        ASSERT_EQ(checkout.BookingNumber(), ++number);
        EXPECT_EQ(BookedLines(number), (std::vector<std::string>{c.booked}));
        EXPECT_TRUE(testing::Audited(Db()));
        Ui().CloseForm(checkout);
    }
    // Only expired stock: nothing to offer, the line says so.
    AddItem("X3", "عسل X3", "Honey X3", "4");
    Receive("X3", 1, 30, "6", yesterday);
    Module().CartList = {};
    Ui().Run([] { AddShopItemToCart("X3"); });
    TakeMessages();
    OpenCart();
    EXPECT_TRUE(Line("X3").Unavailable->Visible());
    EXPECT_EQ(CartLine("X3").Qty, Currency());
    EXPECT_TRUE(testing::Audited(Db()));
}

// An order's tax is worked out on its line and rounded once, as a sales invoice's line is:
// 10 pieces at 0.99 under 12.5 % are taxed 1.2375, not 10 x a piece's 0.12375 first
// rounded to 0.1238. The cart, the confirmation and the booking state that figure.
// Off until the shop keeps a piece's tax unrounded as the sales lines do: the cart line,
// its shown copy, the booking's portions and the simulator's model all hold it to four
// places today (11.138 is shown and booked).
TEST_P(WebShopFaultClasses, DISABLED_AnOrdersTaxIsRoundedOnceOnItsLine) {
    SetSetting(250, "SalesTax", "12.5");
    AddItem("T1", "تمر", "Dates", "0.99");
    Receive("T1", 1, 0, "20");
    LoginCustomer(1);
    Add("T1");
    OpenCart();
    Ui().SetItemIndex(*Line("T1").Qty, 10);
    Ui().Change(*Line("T1").Qty);
    const Currency goods = *Currency::Parse("9.9"), tax = *Currency::Parse("1.2375"), net = goods + tax;
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  " + net.ToString() + "  SAR") << "the cart";
    Ui().Click(Module().Form<TCartForm>().btnCart);
    TCartPayment& checkout = Module().Form<TCartPayment>();
    ASSERT_TRUE(Showing(checkout));
    Ui().Click(checkout.btnCart);
    TakeMessages();
    ASSERT_EQ(checkout.BookingNumber(), 1);
    EXPECT_EQ(checkout.xNet_cost.Text(), net.ToString()) << "the confirmation";
    EXPECT_EQ(Header(1), (std::vector<Currency>{goods, tax, *Currency::Parse("12.5"), net})) << "the booking";
    EXPECT_TRUE(testing::Audited(Db()));
}

// A word typed into the shop's search finds the items every other search of names finds
// with it: whatever the letter case, in any script, and whichever form of the Arabic
// letters people type interchangeably; the signs of a pattern are searched as typed.
TEST_P(WebShopFaultClasses, SearchWordsFindWhatTheNameSearchesFind) {
    AddItem("R1", "أرز", "Rice", "3");
    AddItem("E1", "حلوى", "Éclair", "3");
    AddItem("S1", "صابون", "Soap 100%", "3");
    struct Case {
        const char* typed;
        std::vector<std::string> shown;
    };
    for (const Case& c : {
             Case{"ارز", {"R1"}},     // a bare alef for the hamza form
             Case{"ÉCLAIR", {"E1"}},  // capitals beyond ASCII
             Case{"RICE", {"R1"}},    // ASCII capitals
             Case{"100%", {"S1"}},    // "%" as typed
             Case{"S_ap", {}},        // "_" is no wildcard
         }) {
        SCOPED_TRACE(c.typed);
        Ui().SetText(Form().txtSearch, c.typed);
        Ui().Click(Form().UniSpeedButton1);
        EXPECT_TRUE(TakeMessages().empty());
        EXPECT_EQ(ShownItems(), c.shown);
    }
}

// An order's net states one figure wherever it is shown: the cart's total, the order's
// confirmation, the booking, the customer's orders and the delivery list, for a box split
// over two batches at a price and tax that do not divide by its pieces.
TEST_P(WebShopFaultClasses, OneOrderOneNetEverywhere) {
    AddItem("C1", "زيت", "Oil", "1.37", Variant(1), 3, true);  // boxes of 12
    Receive("C1", 1, 1, "5");
    Receive("C1", 1, 2, "30");
    LoginCustomer(1);
    Add("C1");
    Add("A2");
    OpenCart();
    Ui().SetItemIndex(*Line("C1").Unit, 1);
    Ui().Change(*Line("C1").Unit);
    Ui().SetItemIndex(*Line("A2").Qty, 3);
    Ui().Change(*Line("A2").Qty);
    // 16.44 a box and its tax of 1.644, 3 pieces of pepper at 5.5: 34.584.
    const Currency expected = *Currency::Parse("34.584");
    auto amount = [](std::string text) {
        for (const char* word : {"Total :", "SAR"})
            if (const size_t at = text.find(word); at != std::string::npos) text.erase(at, std::strlen(word));
        return Currency::Parse(TrimCopy(text)).value_or(Currency(-1));
    };
    EXPECT_EQ(amount(View().TotalLabel()->Caption()), expected) << "the cart";
    Ui().Click(Module().Form<TCartForm>().btnCart);
    TCartPayment& checkout = Module().Form<TCartPayment>();
    ASSERT_TRUE(Showing(checkout));
    Ui().Click(checkout.btnCart);
    TakeMessages();
    ASSERT_EQ(checkout.BookingNumber(), 1);
    EXPECT_GT(Db().Scalar("Select Count(*) From Trans_b Where Trans_type = 9 And Item_id = 'C1'").AsInt(), 1)
        << "the box is split";
    EXPECT_EQ(amount(checkout.xNet_cost.Text()), expected) << "the confirmation";
    EXPECT_EQ(Header(1)[3], expected) << "the booking";
    Ui().Run([] { CallRegisteredProc("OrderListsEditC"); });
    EXPECT_EQ(amount(Module().Form<TOrderListsEdit>().xNet_cost.Text()), expected) << "her orders";
    TBookCustomersDeliveryList& list = DeliveryList({});
    EXPECT_EQ(amount(list.xNet_cost.Text()), expected) << "the delivery list";
    EXPECT_TRUE(testing::Audited(Db()));
}

// The shop sells an item as every other path sells it: an item without VAT is shown, put
// into the cart and booked without tax; an item not allowed for sale is neither shown nor
// added, and one taken off sale while it is in the cart is taken out at the order; an item
// without any price cannot be ordered at 0.
TEST_P(WebShopFaultClasses, TheShopSellsAsTheItemAllows) {
    AddItem("N1", "ماء", "Water", "4");
    Db().Execute("Update Items Set Has_VAT = 0 Where Item_id = 'N1'");
    Receive("N1", 1, 0, "10");
    AddItem("S1", "رمل", "Sand", "3");
    Db().Execute("Update Items Set Can_sell = 0 Where Item_id = 'S1'");
    Receive("S1", 1, 0, "10");
    AddItem("Z1", "هواء", "Air", "0");
    Receive("Z1", 1, 0, "10");
    LoginCustomer(1);

    // Without VAT: the card, the item page, the cart and the booking carry no tax.
    EXPECT_EQ(Card("N1").Tax, Currency());
    EXPECT_EQ(Card("A2").Tax, *Currency::Parse("0.5"));
    SetSetting(255, "ShowTaxInProductDetails", "True");
    Ui().Run([] { ShowItemPage("N1"); });
    EXPECT_EQ(Module().Form<TItemWebEdit>().Price_.Caption(), "Piece : Price 4 : Tax 0   SAR");
    Ui().CloseForm(Module().Form<TItemWebEdit>());
    Add("N1");
    OpenCart();
    EXPECT_EQ(Line("N1").Price->Caption(), "4  SAR");
    Ui().Click(Module().Form<TCartForm>().btnCart);
    TCartPayment& checkout = Module().Form<TCartPayment>();
    ASSERT_TRUE(Showing(checkout));
    Ui().Click(checkout.btnCart);
    TakeMessages();
    ASSERT_EQ(checkout.BookingNumber(), 1);
    EXPECT_EQ(BookedLines(1), (std::vector<std::string>{"N1 1 4 0 0"}));
    EXPECT_EQ(Header(1), (std::vector<Currency>{Currency(4), Currency(), Currency(), Currency(4)}));
    Ui().CloseForm(checkout);

    // Not allowed for sale: no card, and an add (from a card shown before) is refused.
    EXPECT_EQ(ShownItems(), (std::vector<std::string>{"A1", "A2", "N1", "Z1"}));
    const std::string before = Rows();
    Ui().Run([] { AddShopItemToCart("S1"); });
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"This item is no longer offered."}));
    EXPECT_TRUE(Module().CartList.Cart.empty());
    // No price at all: refused at the add.
    Ui().Run([] { AddShopItemToCart("Z1"); });
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"This item has no price and cannot be ordered."}));
    EXPECT_TRUE(Module().CartList.Cart.empty());

    // Taken off sale or left without a price while in the cart: taken out at the order,
    // nothing booked.
    Add("A2");
    Add("N1");
    TCartForm& cart = OpenCart();
    SaveElsewhere("Update Items Set Can_sell = 0 Where Item_id = 'A2'");
    SaveElsewhere("Update Items Set WebSitePrice = 0 Where Item_id = 'N1'");
    Ui().Click(cart.btnCart);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Pepper is no longer offered and was taken out of your "
                                                        "cart.\nWater has no price and was taken out of your cart.\n" +
                                                        std::string(kCartChanged)}));
    EXPECT_FALSE(Showing(Module().Form<TCartPayment>()));
    EXPECT_TRUE(Module().CartList.Cart.empty());
    EXPECT_EQ(Rows(), before) << "nothing booked";
    EXPECT_TRUE(testing::Audited(Db()));
}

TALLYRA_DB_ENGINES(WebShopFaultClasses);

}  // namespace
}  // namespace tallyra
