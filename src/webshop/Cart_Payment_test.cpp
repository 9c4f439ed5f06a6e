// The checkout through its window: the cart becomes bookings, the window shows them, the
// cart empties, the customer is mailed (or not) and sees the order message; an empty
// cart or one without stock is refused with nothing written; the print follows each
// booking's own store.
#include "webshop/Cart_Payment.h"

#include "common/DateTexts.h"
#include "engine/StockTestSupport.h"
#include "lib/TextUtils.h"
#include "platform/mail/SmtpListener.h"
#include "reports/PrintTestSupport.h"
#include "webshop/Item_WebDetails.h"
#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::ShopTest;

class CheckoutTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped()) return;
        testing::InstallShippedLayouts(Session());
        AddItem("A1", "ملح", "Salt", "2", Variant(1), 3, true);  // boxes of 12
        AddItem("A2", "فلفل", "Pepper", "5");
        Receive("A1", 1, 1, "30");
        Receive("A2", 1, 0, "8");
        Receive("A2", 2, 0, "8");
        Refresh();
        // The session keeps a customer's user name in the letter-pair code, as the login does.
        Session().LoginCustomer(15, EncodeLetterPairs("mona"), 1);
        Ui().Run([&] { Form().RefreshShopView(); });
        Db().Execute("Update Customers Set EMail = 'mona@example.com' Where Cust_id = 15");
    }
    void SaveTaxElsewhere(int percent) {
        SaveSettingElsewhere([&](TAppSetupDataRec& s) { s.SalesTax = Currency(percent); });
    }
    // The shop's mail settings as the staff save them.
    void MailTo(int port, bool on = true) {
        SaveSettingElsewhere([&](TAppSetupDataRec& s) {
            s.AllowMailSender = on;
            s.MailSenderAdress = "shop@example.com";
            s.MailSenderPassword = "";
            s.MailHost = "127.0.0.1";
            s.MailPort = port;
        });
    }
    int Count(const char* sql) { return Db().Scalar(sql).AsInt(); }
};

TEST_P(CheckoutTest, MakeOrderBooksShowsEmptiesTheCartAndMails) {
    mail::testing::SmtpListener smtp;
    MailTo(smtp.port());
    Add("A1");
    Add("A1");
    Add("A2");
    TCartPayment& f = Checkout();
    EXPECT_FALSE(f.btnPrint.Enabled()) << "nothing to print before an order";
    Ui().Click(f.btnCart);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Your order will be delivered to you within two hours"}));
    EXPECT_EQ(f.BookingNumber(), 1);
    EXPECT_EQ(f.xTrans_id.Text(), "1");
    EXPECT_EQ(f.xCustomer_Name.Text(), "mona");
    EXPECT_EQ(f.xItems_cost.Text(), "9");  // 2 of salt at 2, 1 of pepper at 5
    EXPECT_EQ(f.UniLabel4.Caption(), "Waiting- Processing");
    EXPECT_TRUE(Module().CartList.Cart.empty());
    EXPECT_EQ(f.db2.RecordCount(), 2);
    EXPECT_EQ(Count("Select Count(*) From Trans_a Where Trans_type = 9 And Cust_id = 15 And DeliveryStatus_id = 3 "
                    "And ISWebSite <> 0"),
              1);
    EXPECT_NE(smtp.dialogue().find("RCPT TO:<mona@example.com>"), std::string::npos) << smtp.dialogue();
    std::string body = smtp.data();
    std::erase(body, '\r');
    std::erase(body, '\n');
    EXPECT_NE(
        body.find(Base64Encode("Dear :\r\nThanks for choosing our website\r\nPurchase order released no :1\r\nThanks")),
        std::string::npos)
        << smtp.data();
    EXPECT_TRUE(testing::Audited(Db()));
    // Pressed again with the cart now empty: refused, nothing written or mailed.
    Ui().Click(f.btnCart);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"The cart is empty."}));
    EXPECT_EQ(Count("Select Count(*) From Trans_a Where Trans_type = 9"), 1);
    EXPECT_EQ(f.BookingNumber(), 1);
}

// Mail off, no address, a server that refuses: the order stands and the message shows.
TEST_P(CheckoutTest, MailFailuresNeverStopTheOrder) {
    struct Case {
        const char* name;
        bool on;
        const char* email;
        const char* rcptReply;
    } cases[] = {{"mail off", false, "mona@example.com", "250 ok"},
                 {"no address", true, "", "250 ok"},
                 {"refused", true, "mona@example.com", "550 no such user"}};
    int orders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mail::testing::SmtpListener smtp(false, c.rcptReply);
        MailTo(smtp.port(), c.on);
        Db().Execute("Update Customers Set EMail = ? Where Cust_id = 15", {c.email});
        Add("A2");
        TCartPayment& f = Checkout();
        Ui().Click(f.btnCart);
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Your order will be delivered to you within two hours"}));
        EXPECT_EQ(f.BookingNumber(), ++orders);
        EXPECT_EQ(smtp.data(), "");
    }
    EXPECT_TRUE(testing::Audited(Db()));
}

TEST_P(CheckoutTest, NothingReservedKeepsTheCartAndSaysWhatIsShort) {
    Add("A2");
    Add("A2");
    TCartPayment& f = Checkout();
    // Another customer books all of store 1's pepper meanwhile.
    TCart line = Module().CartList.Cart.front();
    line.Qty = 8;
    TCartList other{{line}};
    Currency items, tax, net;
    testing::AddCustomer(Db(), 16);
    ASSERT_EQ(Module().Stock->InserWebCustBook(other, 16, items, tax, net), 1);
    Ui().Click(f.btnCart);
    EXPECT_EQ(TakeMessages(),
              (std::vector<std::string>{"None of the items could be reserved.\nPepper: 0 of 2 reserved."}));
    EXPECT_EQ(Module().CartList.Cart.size(), 1u);
    EXPECT_EQ(Count("Select Count(*) From Trans_a Where Trans_type = 9"), 1);
    EXPECT_EQ(f.BookingNumber(), 0);
    EXPECT_TRUE(testing::Audited(Db()));
}

// Lines in two stores (the favourite store changed mid-cart) give two bookings, both
// shown and both printed, each from its own store.
TEST_P(CheckoutTest, TwoStoresTwoBookingsEachPrintedFromItsStore) {
    Add("A2");
    LoginCustomer(2);
    Add("A2");
    ASSERT_EQ(Module().CartList.Cart.size(), 2u);
    TCartPayment& f = Checkout();
    Ui().Click(f.btnCart);
    TakeMessages();
    ASSERT_EQ(f.Bookings().size(), 2u);
    EXPECT_EQ(f.xTrans_id.Text(), "1, 2");
    EXPECT_EQ(f.Bookings()[1].store, 2);
    EXPECT_EQ(f.db2.RecordCount(), 2);
    const std::string text = testing::ShownPdfText(Ui(), [&] { Ui().Click(f.btnPrint); });
    EXPECT_NE(text.find("Second"), std::string::npos) << text;  // the last booking, of store 2
    EXPECT_TRUE(testing::Audited(Db()));
}

// The customer's session read 15 % when it began; staff save 5 % in another session. The cart
// shows every line at 5 %, the line added before the save, the line added after it and a line
// whose unit changed, and the order is booked at what the cart showed: the lines' tax and
// percent and the header's.
TEST_P(CheckoutTest, BookedAtTheTaxTheCartShowed) {
    SetSetting(250, "SalesTax", "15");
    Add("A2");  // 5
    SaveTaxElsewhere(5);
    Add("A1");  // 2, then a box of 12 at 24
    OpenCart();
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  7.35  SAR");
    Ui().SetItemIndex(*Line("A1").Unit, 1);
    Ui().Change(*Line("A1").Unit);
    EXPECT_EQ(Line("A1").Price->Caption(), "25.2  SAR");
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  30.45  SAR");
    Ui().Click(Module().Form<TCartForm>().btnCart);
    TCartPayment& f = Module().Form<TCartPayment>();
    Ui().Click(f.btnCart);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Your order will be delivered to you within two hours"}));
    ASSERT_EQ(f.BookingNumber(), 1);
    EXPECT_EQ(Header(1), (std::vector<Currency>{29, *Currency::Parse("1.45"), 5, *Currency::Parse("30.45")}));
    EXPECT_EQ(BookedLines(1), (std::vector<std::string>{"A2 1 5 0.25 5", "A1 1 24 1.2 5"}));
    EXPECT_EQ(f.xTax_Amount.Text(), "1.45");
    EXPECT_EQ(f.xNet_cost.Text(), "30.45");
    EXPECT_TRUE(testing::Audited(Db()));
}

// Under "round totals to whole numbers" an order's tax is worked out on its lines, not piece
// by piece: 10 pieces at 4 with 15 % are taxed 6, not 10 x a piece's 0.60 made 1, and 7 at 3
// are taxed 3.15, not 7 x a piece's 0.45 made 0; the cart shows what is booked.
TEST_P(CheckoutTest, AnOrdersTaxIsNotRoundedPieceByPiece) {
    SetSetting(250, "SalesTax", "15");
    SetSetting(163, "UseTotalsAproxNearstInt", "1");
    AddItem("A3", "ملح خشن", "Coarse salt", "4");
    AddItem("A4", "كمون", "Cumin", "3");
    Receive("A3", 1, 0, "10");
    Receive("A4", 1, 0, "7");
    Refresh();
    for (int n = 0; n < 10; ++n) Add("A3");
    for (int n = 0; n < 7; ++n) Add("A4");
    OpenCart();
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  70.15  SAR");
    Ui().Click(Module().Form<TCartForm>().btnCart);
    TCartPayment& f = Module().Form<TCartPayment>();
    Ui().Click(f.btnCart);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Your order will be delivered to you within two hours"}));
    ASSERT_EQ(f.BookingNumber(), 1);
    EXPECT_EQ(Header(1), (std::vector<Currency>{61, *Currency::Parse("9.15"), 15, *Currency::Parse("70.15")}));
    EXPECT_TRUE(testing::Audited(Db()));
}

// A tax saved while the cart window is open, or after its "Make Order" while the checkout is
// open: the order is refused, the cart window shows the cart at the new tax, and the order
// made after it is booked at what it then showed.
TEST_P(CheckoutTest, ATaxSavedAfterTheCartWasShownIsShownBeforeItIsBooked) {
    const std::string changed = "Your cart has changed since it was shown: check it and press \"Make Order\" again.";
    SetSetting(250, "SalesTax", "15");
    Add("A2");
    TCartForm& cart = OpenCart();
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  5.75  SAR");
    SaveTaxElsewhere(20);
    Ui().Click(cart.btnCart);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{changed}));
    ASSERT_TRUE(Showing(cart));
    EXPECT_FALSE(Showing(Module().Form<TCartPayment>()));
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  6  SAR");

    Ui().Click(cart.btnCart);
    TCartPayment& f = Module().Form<TCartPayment>();
    ASSERT_TRUE(Showing(f));
    SaveTaxElsewhere(10);
    Ui().Click(f.btnCart);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{changed}));
    EXPECT_EQ(Count("Select Count(*) From Trans_a Where Trans_type = 9"), 0);
    EXPECT_EQ(f.BookingNumber(), 0);
    ASSERT_TRUE(Showing(Module().Form<TCartForm>())) << "the cart is shown again";
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  5.5  SAR");

    Ui().Click(Module().Form<TCartForm>().btnCart);
    Ui().Click(f.btnCart);
    TakeMessages();
    ASSERT_EQ(f.BookingNumber(), 1);
    EXPECT_EQ(Header(1), (std::vector<Currency>{5, *Currency::Parse("0.5"), 10, *Currency::Parse("5.5")}));
    EXPECT_TRUE(testing::Audited(Db()));
}

// From the open cart the customer opens an item's page and adds the item again: the cart
// shows the new quantity at once, and the order books what it shows. A line added while the
// checkout is open is shown before anything is booked.
TEST_P(CheckoutTest, AnAddFromTheItemPageIsShownInTheOpenCart) {
    SetSetting(250, "SalesTax", "15");
    Add("A2");
    TCartForm& cart = OpenCart();
    Ui().Click(*Line("A2").Name);
    TItemWebEdit& page = Module().Form<TItemWebEdit>();
    ASSERT_TRUE(Showing(page));
    Ui().Click(page.btnCart);
    Ui().CloseForm(page);
    EXPECT_EQ(Line("A2").Qty->ItemIndex(), 2);
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  11.5  SAR");

    Ui().Click(cart.btnCart);
    TCartPayment& f = Module().Form<TCartPayment>();
    Add("A1");
    Ui().Click(f.btnCart);
    EXPECT_EQ(TakeMessages(),
              (std::vector<std::string>{
                  "Your cart has changed since it was shown: check it and press \"Make Order\" again."}));
    EXPECT_EQ(Count("Select Count(*) From Trans_a Where Trans_type = 9"), 0);
    EXPECT_EQ(View().Lines().size(), 2u);
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  13.8  SAR");

    Ui().Click(Module().Form<TCartForm>().btnCart);
    Ui().Click(f.btnCart);
    TakeMessages();
    ASSERT_EQ(f.BookingNumber(), 1);
    EXPECT_EQ(BookedLines(1), (std::vector<std::string>{"A2 2 5 0.75 15", "A1 1 2 0.3 15"}));
    EXPECT_EQ(f.xNet_cost.Text(), "13.8");
    EXPECT_TRUE(testing::Audited(Db()));
}

// An item withdrawn from the web or deleted after it went into the cart is taken out of it,
// with a message, before anything is booked; the order of the rest books the rest.
TEST_P(CheckoutTest, AnItemNoLongerOfferedIsTakenOutBeforeTheOrder) {
    struct Case {
        const char* name;
        const char* change;
        bool atCheckout;  // after the cart's "Make Order", at the checkout's
    } cases[] = {{"withdrawn from the web", "Update Items Set Visible_inWebPage = 0 Where Item_id = 'A2'", false},
                 {"deleted", "Delete From Items Where Item_id = 'A2'", true}};
    int orders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("Update Items Set Visible_inWebPage = 1 Where Item_id = 'A2'");
        Refresh();
        Add("A1");
        Add("A2");
        TCartForm* cart = &OpenCart();
        TCartPayment* f = nullptr;
        if (c.atCheckout) {
            Ui().Click(cart->btnCart);
            f = &Module().Form<TCartPayment>();
        }
        Db().Execute(c.change);
        Ui().Click(c.atCheckout ? f->btnCart : cart->btnCart);
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{
                                      "Pepper is no longer offered and was taken out of your cart.\nYour cart has "
                                      "changed since it was shown: check it and press \"Make Order\" again."}));
        EXPECT_EQ(Count("Select Count(*) From Trans_a Where Trans_type = 9"), orders);
        cart = &Module().Form<TCartForm>();
        ASSERT_TRUE(Showing(*cart));
        ASSERT_EQ(View().Lines().size(), 1u);
        EXPECT_EQ(View().Lines()[0].ItemId, "A1");
        EXPECT_EQ(Form().btnCart.Caption(), "Cart (1)");
        Ui().Click(cart->btnCart);
        f = &Module().Form<TCartPayment>();
        Ui().Click(f->btnCart);
        TakeMessages();
        ASSERT_EQ(f->BookingNumber(), ++orders);
        EXPECT_EQ(BookedLines(orders), (std::vector<std::string>{"A1 1 2 0 0"}));
        Ui().CloseForm(*f);
    }
    EXPECT_TRUE(testing::Audited(Db()));
}

// Staff end the customer's account while the customer shops: the next order, or the next
// add to the cart, finds the session logged out and books nothing; an account whose end is
// yet to come, or has no end, orders as before.
TEST_P(CheckoutTest, AnAccountEndedMeanwhileOrdersNothing) {
    struct Case {
        const char* name;
        const char* change;
        bool ends;
    };
    const std::string today = std::to_string(TodayIntDate());
    for (const Case& c : {Case{"expired today", "Expires = 1, Expire_date = ?", true},
                          Case{"user name changed", "User_name = 'other'", true},
                          Case{"expiry switched on without a date", "Expires = 1, Expire_date = 0", false},
                          Case{"an end to come", "Expires = 1, Expire_date = 29991231", false}}) {
        SCOPED_TRACE(c.name);
        const int before = Count("Select Count(*) From Trans_a Where Trans_type = 9");
        Db().Execute("Update Customers Set Expires = 0, Expire_date = 0, User_name = ? Where Cust_id = 15",
                     {EncodeLetterPairs("mona")});
        Session().LoginCustomer(15, EncodeLetterPairs("mona"), 1);
        Module().CartList.Cart.clear();
        Add("A2");
        TCartPayment& f = Checkout();
        const std::string change = "Update Customers Set " + std::string(c.change) + " Where Cust_id = 15";
        if (std::string_view(c.change).find('?') != std::string_view::npos)
            Db().Execute(change, {std::stoi(today)});
        else
            Db().Execute(change);
        Ui().Click(f.btnCart);
        const std::vector<std::string> messages = TakeMessages();
        EXPECT_EQ(Count("Select Count(*) From Trans_a Where Trans_type = 9"), before + (c.ends ? 0 : 1))
            << (messages.empty() ? std::string() : messages.front());
        EXPECT_EQ(Module().CustomerLoggedIn(), !c.ends);
        if (c.ends) {
            EXPECT_EQ(messages, (std::vector<std::string>{"This customer account has ended: log in again."}));
            EXPECT_EQ(Module().CartList.Cart.size(), 1u) << "the cart stays for the next login";
            // The page's header and menu as a visitor's.
            EXPECT_EQ(Form().xLogedin.Caption(), "");
            EXPECT_EQ(Form().btnCustLog.Caption(), "Hello . Log in");
            EXPECT_TRUE(Form().mnuCustLogin.Visible());
            EXPECT_FALSE(Form().mnuMyOrders.Visible());
            EXPECT_FALSE(Showing(f));
            // An add to the cart from the shop page asks for a login and adds nothing.
            Add("A1");
            EXPECT_EQ(Module().CartList.Cart.size(), 1u);
            EXPECT_TRUE(Showing(Module().Form<TCustSecLogin>()));
            Ui().CloseForm(Module().Form<TCustSecLogin>());
        } else {
            Ui().CloseForm(f);
        }
        EXPECT_TRUE(testing::Audited(Db()));
    }
}

// The account ends after the order was made: the window's print finds the session logged
// out, prints nothing and closes the window.
TEST_P(CheckoutTest, AnAccountEndedMeanwhilePrintsNothing) {
    Add("A2");
    TCartPayment& f = Checkout();
    Ui().Click(f.btnCart);
    TakeMessages();
    ASSERT_EQ(f.BookingNumber(), 1);
    Db().Execute("Update Customers Set Expires = 1, Expire_date = ? Where Cust_id = 15", {TodayIntDate()});
    EXPECT_EQ(testing::ShownPdfText(Ui(), [&] { Ui().Click(f.btnPrint); }), "");
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"This customer account has ended: log in again."}));
    EXPECT_FALSE(Module().CustomerLoggedIn());
    EXPECT_FALSE(Showing(f)) << "no button left that would do nothing";
    EXPECT_TRUE(testing::Audited(Db()));
}

TALLYRA_DB_ENGINES(CheckoutTest);

}  // namespace
}  // namespace tallyra
