// The purchasing rules of the business-rule audit, each broken on purpose by rows written
// directly and named by the audit; and the conversions into orders, which refuse to write
// an order holding an item twice.
#include <gtest/gtest.h>

#include "engine/BusinessRuleAudit.h"
#include "platform/rtl/BiTextError.h"
#include "purchasing/OfferTestSupport.h"
#include "purchasing/PurchaseOfferOrders.h"

using namespace tallyra;
using tallyra::testing::SeedCollection;
using tallyra::testing::SeedOffer;
using tallyra::testing::SeedPurchaseInvoice;
using tallyra::testing::SeedPurchaseOrder;

namespace {

class PurchaseRulesTest : public tallyra::testing::PurchaseTest {
protected:
    // The rules broken, by name, one entry per breach.
    std::vector<std::string> Broken(const std::string& rule) {
        std::vector<std::string> names;
        for (const TBusinessRuleBreach& b : AuditBusinessRules(Db(), {rule})) names.push_back(b.rule);
        return names;
    }
    // A live return of the invoice with one line of the invoice line, written directly.
    void WriteReturn(int number, int invoice, int sourceRow, int qty, int bonus, const Currency& items) {
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Serial_id, Items_cost, "
            "Net_cost, Cust_id) Values (1, 6, ?, 20240311, 3, ?, ?, ?, -1)",
            {number, invoice, items, items});
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Return_id, Item_id, Trans_date, Unit_id, "
            "Unit_qty, Qty, Bonus_Qty, Qty_out, Cost) Values (1, 6, ?, 1, ?, 'A2', 20240311, 1, 1, ?, ?, ?, 0)",
            {number, sourceRow, qty, bonus, qty + bonus});
    }
    // The conversion run in the session, as its screen runs it; its refusal, "" for none.
    std::string Refusal(const std::function<void()>& convert) {
        std::string text;
        Ui().Run([&] {
            try {
                convert();
            } catch (const TBiTextError& e) {
                text = e.Text(false);
            }
        });
        return text;
    }
};

}  // namespace

// Each rule holds on sound rows and names the rows that break it.
TEST_P(PurchaseRulesTest, EachRuleNamesTheRowsThatBreakIt) {
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 20, 3, 20240310,
                        {{"A2", Currency(5), Currency(10), 1, Currency(1), Currency(1)}});
    WriteReturn(1, 20, 1, 5, 1, Currency(50));
    EXPECT_TRUE(AuditBusinessRules(Db()).empty()) << DescribeBreaches(AuditBusinessRules(Db()));

    // A second return of a paid unit: 6 paid back of 5 bought, and 60 credited of 50.
    WriteReturn(2, 20, 1, 1, 0, Currency(10));
    EXPECT_EQ(Broken("purchase-return-within-bought"), std::vector<std::string>{"purchase-return-within-bought"});
    EXPECT_EQ(Broken("purchase-return-within-charge"), std::vector<std::string>{"purchase-return-within-charge"});
    Db().Execute("Update Trans_a Set Deleted = 1 Where Trans_type = 6 And Trans_ID = 2");
    EXPECT_TRUE(Broken("purchase-return-within-bought").empty());
    EXPECT_TRUE(Broken("purchase-return-within-charge").empty());

    // A header that is not the sum of its lines.
    EXPECT_TRUE(Broken("purchase-invoice-header-equals-lines").empty());
    Db().Execute("Update Trans_a Set Items_cost = 50.0001 Where Trans_type = 5 And Trans_ID = 20");
    EXPECT_EQ(Broken("purchase-invoice-header-equals-lines").size(), 1u);

    // A voucher still naming the postponed invoice 12, which was released as a bought one.
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Source_type, Source_id, Vendor_ID, Cust_ID, "
        "Debits, Credits, Pay_mode, Deleted, Posted) Values (6, 1, 20240310, 10, 12, 3, -1, 40, 0, 0, 0, 0)");
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Postponed) Values (1, 10, 12, "
        "20240310, 3, 1)");
    EXPECT_TRUE(Broken("purchase-released-invoice-vouchers").empty());
    Db().Execute("Update Trans_a Set Trans_type = 5, Postponed = 0 Where Trans_ID = 12");
    EXPECT_EQ(Broken("purchase-released-invoice-vouchers").size(), 1u);

    // An order holding A2 twice, in pieces and in cartons.
    SeedPurchaseOrder(Db(), 1, 4, 3, {{"A2", Currency(1), Currency(1)}, {"A6", Currency(1), Currency(1)}});
    EXPECT_TRUE(Broken("purchase-order-item-once").empty());
    Db().Execute("Update Purchase_b Set Item_id = 'A2', Unit_id = 2 Where Trans_id = 4 And Row_id = 2");
    EXPECT_EQ(Broken("purchase-order-item-once").size(), 1u);
    Db().Execute("Update Purchase_a Set Deleted = 1 Where Trans_id = 4");
    EXPECT_TRUE(Broken("purchase-order-item-once").empty());
}

// Returns that give back exactly what was charged, in fractions the file database adds up
// with a tail past the fourth decimal (0.0001 three times is not 0.0003 there), are no
// breach; a unit more is.
TEST_P(PurchaseRulesTest, ReturnsAddingUpToTheChargeInFractionsAreNoBreach) {
    const Currency tenThousandth = *Currency::Parse("0.0001");
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 20, 3, 20240310, {{"A2", Currency(3), tenThousandth}});
    for (int number : {1, 2, 3}) WriteReturn(number, 20, 1, 1, 0, tenThousandth);
    EXPECT_TRUE(Broken("purchase-return-within-charge").empty());
    WriteReturn(4, 20, 1, 1, 0, tenThousandth);
    EXPECT_EQ(Broken("purchase-return-within-charge").size(), 1u);
}

// An offer in a collection is ordered once, whichever conversion comes first: converted on
// its own, its collection's orders are refused; ordered by its collection, its own conversion
// is refused. A refusal writes nothing.
TEST_P(PurchaseRulesTest, AnOfferInACollectionIsOrderedOnce) {
    for (const bool ownFirst : {true, false}) {
        SCOPED_TRACE(ownFirst ? "on its own first" : "by its collection first");
        const int offer = ownFirst ? 11 : 12, collection = ownFirst ? 2 : 3;
        SeedOffer(Db(), offer, 3, {{"A2", Currency(4), Currency(5)}});
        SeedCollection(Db(), collection, {offer});
        const std::function<void()> own = [&] { ConvertOfferToOrder(Conn(), Stock(), offer, 1, 2); };
        const std::function<void()> collected = [&] { GenerateCollectionOrders(Conn(), collection, 1, 2); };
        ASSERT_EQ(Refusal(ownFirst ? own : collected), "");
        const std::string before = Snapshot() + Db().Scalar("Select Count(*) From Purchase_b").AsString();
        EXPECT_NE(Refusal(ownFirst ? collected : own), "");
        EXPECT_EQ(Snapshot() + Db().Scalar("Select Count(*) From Purchase_b").AsString(), before);
        EXPECT_EQ(Db().Scalar("Select Sum(Qty) From Purchase_b Where Item_id = 'A2'").AsCurrency(),
                  Currency(ownFirst ? 4 : 8));
        ExpectSound();
    }
}

// An offer quoting A1 in pieces and in cartons, and a collection holding two offers of one
// vendor that quote A2, cannot become orders: each is refused naming the item and nothing
// is written; an offer of distinct items converts.
TEST_P(PurchaseRulesTest, ConversionsNeverWriteAnItemTwiceIntoOneOrder) {
    SeedOffer(Db(), 7, 3,
              {{"A1", Currency(10), Currency(2)},
               {"A6", Currency(1), Currency(3)},
               {"A1", Currency(2), Currency(24), Currency(), Currency(), 2, Currency(12)}});
    SeedOffer(Db(), 8, 3, {{"A2", Currency(4), Currency(5)}});
    SeedOffer(Db(), 9, 3, {{"A2", Currency(6), Currency(5)}, {"A6", Currency(1), Currency(3)}});
    SeedOffer(Db(), 10, 1, {{"A2", Currency(6), Currency(4)}});
    SeedCollection(Db(), 1, {8, 9, 10});
    auto state = [&] {
        return Snapshot() + Db().Scalar("Select Count(*) From Purchase_b").AsString() + " " +
               Db().Scalar("Select Count(*) From Purchase_Offers_a Where Posted <> 0").AsString() + " " +
               Db().Scalar("Select Count(*) From Purchase_Offer_Collect_a Where Posted <> 0").AsString();
    };
    const std::string before = state();
    EXPECT_EQ(Refusal([&] { ConvertOfferToOrder(Conn(), Stock(), 7, 1, 2); }),
              "The offer quotes item (A1) more than once; an order holds each item once.");
    EXPECT_EQ(Refusal([&] { GenerateCollectionOrders(Conn(), 1, 1, 2); }),
              "The collection holds item (A2) more than once for one vendor; an order holds each item once.");
    EXPECT_EQ(state(), before);
    int32_t order = 0;
    Ui().Run([&] { order = ConvertOfferToOrder(Conn(), Stock(), 9, 1, 2); });
    EXPECT_EQ(order, 1);
    EXPECT_EQ(Count("Purchase_b", "Trans_id = 1"), 2);
    ExpectSound();
}

TALLYRA_DB_ENGINES(PurchaseRulesTest);
