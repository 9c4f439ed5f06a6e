// Two users of the price requests, offers and collections on one database, their actions
// released together, several rounds: one offer converted twice, one collection turned into
// orders twice, two imports into one offer, new documents numbered at once, and an offer
// line deleted while a collection makes its orders. The audits after each round.
#include <gtest/gtest.h>

#include "purchasing/OfferTestSupport.h"
#include "purchasing/Offer_Purchase_Edit.h"
#include "purchasing/PurchaseOfferOrders.h"
#include "purchasing/Purchase_Offer_Collect.h"
#include "purchasing/Purchase_Offer_Post.h"
#include "purchasing/Purchase_Order_Price_Request.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::SeedCollection;
using tallyra::testing::SeedOffer;
using tallyra::testing::SeedRequest;

namespace {

// Each round adds its index to a base number and so works on documents of its own: offers 10 to 13
// in the first test, collections 20 to 23 with offers 40 to 47 in the second.
constexpr int kRounds = 4;
const char* const kOfferGone = "This offer is no longer open: it was converted or deleted.";
const char* const kCollectionGone = "This collection is converted to purchase orders and can't be changed.";

class PurchaseOfferRaces : public tallyra::testing::PurchaseRacesTest {
protected:
    int Orders(const std::string& where, const db::Params& values) { return Count("Purchase_a", where, values); }
};

}  // namespace

TEST_P(PurchaseOfferRaces, OneOfferConvertedTwiceMakesOneOrder) {
    auto& f = Open<TPurchaseOfferPosttoOrder>();
    auto& g = Other().Open<TPurchaseOfferPosttoOrder>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int offer = 10 + round;
        SeedOffer(Db(), offer, 3, {{"A2", Currency(4), Currency(2)}, {"A6", Currency(1), Currency(3)}});
        int32_t mine = 0, theirs = 0;
        Race([&] { Ui().Run([&] { mine = f.PostOfferToOrder(offer, 1); }); },
             [&] { Other().Ui().Run([&] { theirs = g.PostOfferToOrder(offer, 1); }); });
        EXPECT_TRUE((mine == 0) != (theirs == 0)) << mine << " / " << theirs;
        // The two messages are joined because either user may lose: one must be empty and the
        // other the refusal. Two refusals would give the text twice and fail.
        EXPECT_EQ(TakeMessage() + TakeMessage(Other().Ui()), kOfferGone);
        // The pattern takes the offer's number in brackets at the end of the remark, so for offer
        // 10 it finds "(10)" but not "(110)".
        EXPECT_EQ(Orders("Remarks Like ?", {"%(" + std::to_string(offer) + ")"}), 1);
        // The loser's number is 0, so the sum is the winner's order, such as 0 + 7 = 7; its two
        // lines are the offer's A2 and A6.
        EXPECT_EQ(Count("Purchase_b", "Trans_id = ?", {mine + theirs}), 2);
        ExpectSound();
    }
}

TEST_P(PurchaseOfferRaces, OneCollectionMakesItsOrdersOnce) {
    auto& f = Open<TOfferPurchaseCollect>();
    auto& g = Other().Open<TOfferPurchaseCollect>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int collection = 20 + round;
        // Round 0 gives collection 20 the offers 40 and 41, round 1 gives collection 21 the offers
        // 42 and 43. Their vendors differ (3 and 1), so one conversion makes two orders of one
        // line each.
        SeedOffer(Db(), 2 * collection, 3, {{"A2", Currency(4), Currency(2)}});
        SeedOffer(Db(), 2 * collection + 1, 1, {{"A6", Currency(5), Currency(2)}});
        SeedCollection(Db(), collection, {2 * collection, 2 * collection + 1});
        // Both screens show the collection while it is still open, so the loser has to be refused
        // when it makes the orders, not when it opens the document.
        Ui().Run([&] { f.OpenOn(collection); });
        Other().Ui().Run([&] { g.OpenOn(collection); });
        ASSERT_EQ(f.CurrentNumber(), collection);
        ASSERT_EQ(g.CurrentNumber(), collection);
        Race([&] { Ui().Run([&] { f.MakeOrders(1); }); }, [&] { Other().Ui().Run([&] { g.MakeOrders(1); }); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_TRUE((a == kCollectionGone) != (b == kCollectionGone)) << a << " / " << b;
        EXPECT_EQ(Orders("P_Offer_Coll_ID = ?", {collection}), 2);
        // The lines are reached through their order's header, which holds the collection's number,
        // joined on both store and order number. A second set of orders would make this 4.
        EXPECT_EQ(Count("Purchase_b b Inner Join Purchase_a a On a.Store_id = b.Store_id And a.Trans_id = b.Trans_id",
                        "a.P_Offer_Coll_ID = ?", {collection}),
                  2);
        ExpectSound();
    }
}

TEST_P(PurchaseOfferRaces, TwoImportsIntoOneOffer) {
    auto& f = Open<TOfferPurchaseEdit>();
    auto& g = Other().Open<TOfferPurchaseEdit>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int offer = 30 + round;
        // The requests differ in size so that the lines tell whose import went in: in round 0
        // request 60 has two items and request 61 one, both meant for the empty offer 30.
        SeedRequest(Db(), 1, 2 * offer, {"A2", "A6"}, {3});
        SeedRequest(Db(), 1, 2 * offer + 1, {"A1"}, {3});
        SeedOffer(Db(), offer, 3, {});
        Ui().Run([&] { f.OpenOn(offer); });
        Other().Ui().Run([&] { g.OpenOn(offer); });
        ASSERT_EQ(f.CurrentNumber(), offer);
        ASSERT_EQ(g.CurrentNumber(), offer);
        Race([&] { Ui().Run([&] { f.ImportRequest(2 * offer); }); },
             [&] { Other().Ui().Run([&] { g.ImportRequest(2 * offer + 1); }); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        const char* refused = "This offer follow another offer requset.";
        EXPECT_TRUE((a == refused) != (b == refused)) << a << " / " << b;
        const int lines = Count("Purchase_Offers_b", "Trans_id = ?", {offer});
        // The request number on the header and the lines must come from the same import. Request
        // 60 goes with 2 lines and request 61 with 1; 3 lines would mean that both were written.
        const int request =
            Db().Scalar("Select P_Offer_Req_ID From Purchase_Offers_a Where Trans_id = ?", {offer}).AsInt();
        EXPECT_EQ(lines, request == 2 * offer ? 2 : 1);
    }
}

// Requests, offers and collections saved by both users at once take distinct numbers
// (each round on new screens; the empty documents are dropped as the screens close).
TEST_P(PurchaseOfferRaces, NewDocumentsAtOnceTakeDistinctNumbers) {
    // The pointer argument only carries the form's type into the lambda; it is never read, so the
    // calls below pass null.
    auto race = [&]<class F>(F*) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            auto& f = Open<F>();
            auto& g = Other().Open<F>();
            for (auto [ui, form] : {std::pair{&Ui(), &f}, std::pair{&Other().Ui(), &g}}) {
                // A failed ASSERT returns from the lambda, not from the test, so the remaining
                // kinds of document still run.
                ASSERT_EQ(form->db1.State(), TDataSetState::dsInsert);
                if (form->db1.FindField("Vendor_ID")) ui->Run([&] { form->db1.FieldByName("Vendor_ID").SetValue(3); });
            }
            Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
            EXPECT_EQ(TakeMessage() + TakeMessage(Other().Ui()), "");
            EXPECT_GT(f.CurrentNumber(), 0);
            EXPECT_GT(g.CurrentNumber(), 0);
            EXPECT_NE(f.CurrentNumber(), g.CurrentNumber());
            Ui().CloseForm(f);
            Other().Ui().CloseForm(g);
        }
    };
    race(static_cast<TPurchaseOrderPriceRequest*>(nullptr));
    race(static_cast<TOfferPurchaseEdit*>(nullptr));
    race(static_cast<TOfferPurchaseCollect*>(nullptr));
}

// An offer line deleted on the offer screen while a collection makes its orders: the order
// holds the line or nothing of it, never a line without its item.
TEST_P(PurchaseOfferRaces, AnOfferLineDeletedWhileTheOrdersAreMade) {
    auto& f = Open<TOfferPurchaseCollect>();
    auto& g = Other().Open<TOfferPurchaseEdit>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int collection = 40 + round, offer = 50 + round;
        SeedOffer(Db(), offer, 3, {{"A2", Currency(4), Currency(2)}, {"A6", Currency(7), Currency(3)}});
        SeedCollection(Db(), collection, {offer});
        Ui().Run([&] { f.OpenOn(collection); });
        Other().Ui().Run([&] {
            g.OpenOn(offer);
            g.db2.Last();
        });
        // The delete is meant for the current line, so the cursor has to stand on A6 before the
        // race; otherwise the checks on A6 below would look at the wrong line.
        ASSERT_EQ(g.db2.FieldByName("Item_id").AsString(), "A6");
        Race([&] { Ui().Run([&] { f.MakeOrders(1); }); }, [&] { Other().Ui().Click(g.btnDel2); });
        TakeMessage();
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        const int order =
            Db().Scalar("Select Trans_id From Purchase_a Where P_Offer_Coll_ID = ?", {collection}).AsInt();
        const int lines = Count("Purchase_b", "Trans_id = ?", {order});
        const bool gone = Count("Purchase_Offers_b", "Trans_id = ? And Item_id = 'A6'", {offer}) == 0;
        EXPECT_TRUE(gone);
        // Deleted first, A6 is missing from the order and A2 is its one line; ordered first, both
        // lines are there.
        EXPECT_TRUE(lines == 1 || lines == 2) << lines;
        EXPECT_EQ(Count("Purchase_b", "Item_id Is Null Or Item_id = ''"), 0);
        ExpectSound();
    }
}

TALLYRA_DB_ENGINES(PurchaseOfferRaces);
