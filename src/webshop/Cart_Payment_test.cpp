// The checkout through its window: the cart becomes bookings, the window shows them, the
// cart empties, the customer is mailed (or not) and sees the order message; an empty
// cart or one without stock is refused with nothing written; the print follows each
// booking's own store.
#include "webshop/Cart_Payment.h"

#include "engine/StockTestSupport.h"
#include "lib/TextUtils.h"
#include "platform/mail/SmtpListener.h"
#include "reports/PrintTestSupport.h"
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
    void Add(const std::string& item) { Ui().Click(*Card(item).AddToCart); }
    TCartPayment& Checkout() {
        Ui().Run([] { ShowCartPayment(); });
        return Module().Form<TCartPayment>();
    }
    void MailTo(int port, bool on = true) {
        Module().SetupData.AllowMailSender = on;
        Module().SetupData.MailSenderAdress = "shop@example.com";
        Module().SetupData.MailSenderPassword = "";
        Module().SetupData.MailHost = "127.0.0.1";
        Module().SetupData.MailPort = port;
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
    // Another customer books all of store 1's pepper meanwhile.
    TCart line = Module().CartList.Cart.front();
    line.Qty = 8;
    TCartList other{{line}};
    Currency items, tax, net;
    ASSERT_EQ(Module().Stock->InserWebCustBook(other, 16, items, tax, net), 1);
    TCartPayment& f = Checkout();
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

TALLYRA_DB_ENGINES(CheckoutTest);

}  // namespace
}  // namespace tallyra
