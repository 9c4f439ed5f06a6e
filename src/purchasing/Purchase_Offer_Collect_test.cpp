// The offer collection: which lines "Delete highest cost" drops, then through the screen the
// offers added (once each), the comparison, the orders per vendor, what a cancelled store
// or a No writes (nothing), the frozen collection, and a line whose offer line is gone.
#include "purchasing/Purchase_Offer_Collect.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "masterdata/VendorDatePicker.h"
#include "purchasing/OfferTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::OrderLines;
using tallyra::testing::SeedCollection;
using tallyra::testing::SeedOffer;
using tallyra::testing::SeedPurchaseOrder;
using tallyra::testing::ShownForm;

namespace {

Currency Money(const char* text) { return *Currency::Parse(text); }

class OfferCollectTest : public tallyra::testing::PurchaseTest {
protected:
    // Offers 1 (vendor 3) and 2 (vendor 1) quote A2 and A1; offer 3 (vendor 3 again) A2.
    void SeedOffers() {
        SeedOffer(Db(), 1, 3,
                  {{"A2", Currency(10), Currency(4)}, {"A1", Currency(1), Currency(40), {}, {}, 2, Currency(12)}});
        SeedOffer(Db(), 2, 1, {{"A2", Currency(6), Money("3.75")}, {"A1", Currency(2), Currency(5)}});
        SeedOffer(Db(), 3, 3, {{"A2", Currency(12), Money("4.75"), Currency(), Currency(1)}});
    }
    TOfferPurchaseCollect& NewCollection() {
        auto& f = Open<TOfferPurchaseCollect>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        return f;
    }
    std::string AddOffer(TOfferPurchaseCollect& f, int offer) {
        Ui().Click(f.btnAddOffer);
        auto* picker = dynamic_cast<TVendorDatePicker*>(ShownForm(Module(), "SearchPurchaseOffers"));
        if (!picker) return "no picker";
        Ui().Run([&] { picker->SetDate(20240301); });
        ChooseInPicker(Ui(), "SearchPurchaseOffers", "Trans_id", offer);
        return TakeMessage();
    }
    // "item cost vendor" of the collection's lines as the grid shows them.
    std::string Lines(TOfferPurchaseCollect& f) {
        std::string s;
        Ui().Run([&] {
            f.db2.First();
            while (!f.db2.Eof()) {
                s += (s.empty() ? "" : ", ") + f.db2.FieldByName("Item_id").AsString() + " " +
                     f.db2.FieldByName("Item_Cost").AsCurrency().ToString() + " " +
                     f.db2.FieldByName("Vendor_id").AsString();
                f.db2.Next();
            }
        });
        return s;
    }
    std::string CreateOrder(TOfferPurchaseCollect& f, int store, TModalResult answer) {
        Ui().Click(f.btnCreateOrder);
        if (store == 0) {
            Ui().Key(*ShownForm(Module(), "FormSelectStore"), "Escape");
            return TakeMessage();
        }
        ChooseInPicker(Ui(), "FormSelectStore", "Store_id", store);
        if (Ui().Dialogs().empty()) return "no question";
        EXPECT_EQ(Ui().Dialogs().back().Text, "It will be converted to purchase order");
        Ui().Answer(answer);
        return TakeMessage();
    }
};

}  // namespace

// "Delete highest cost" keeps every line at the lowest unit cost of its item and unit (ties
// stay) and never compares units; a line never priced (imported from a request: quantity or
// cost 0) is no quote: it neither wins nor goes.
TEST_P(OfferCollectTest, DeleteHighestCostKeepsTheCheapestOfEachItemAndUnit) {
    struct Case {
        const char* name;
        std::vector<tallyra::testing::TOfferLine> quotes;  // one offer each
        const char* kept;
    };
    const std::vector<Case> cases{
        {"4.00 against two 3.75",
         {{"A2", Currency(1), Currency(4)}, {"A2", Currency(1), Money("3.75")}, {"A2", Currency(1), Money("3.75")}},
         "A2 3.75 3, A2 3.75 3"},
        {"units are never compared",
         {{"A1", Currency(1), Money("3.75")}, {"A1", Currency(1), Currency(40), {}, {}, 2, Currency(12)}},
         "A1 3.75 3, A1 40 3"},
        {"an unpriced line neither wins nor goes",
         {{"A2", Currency(1), Currency(4)},
          {"A2", Currency(), Currency()},
          {"A2", Currency(1), Money("3.75")},
          {"A6", Currency(1), Currency(9)}},
         "A2 0 3, A2 3.75 3, A6 9 3"},
        {"a price without a quantity is no quote",
         {{"A2", Currency(), Currency(2)}, {"A2", Currency(1), Currency(3)}, {"A2", Currency(1), Currency(5)}},
         "A2 0 3, A2 3 3"},
    };
    auto& f = Open<TOfferPurchaseCollect>();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::vector<int> offers;
        for (size_t k = 0; k < cases[i].quotes.size(); ++k) {
            offers.push_back(int(10 * (i + 1) + k));
            SeedOffer(Db(), offers.back(), 3, {cases[i].quotes[k]});
        }
        SeedCollection(Db(), int(100 + i), offers);
        Ui().Run([&] { f.OpenOn(int(100 + i)); });
        ASSERT_EQ(f.CurrentNumber(), int(100 + i));
        Ui().Click(f.btnDeleteHighest);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Lines(f), cases[i].kept);
    }
}

// Offers are added to a new collection (saved first), each once; the comparison keeps the
// cheapest of every item and unit; two vendors give two consecutive orders with the offers'
// quantities and no cost; the collection is then frozen and its offers stay open.
TEST_P(OfferCollectTest, CompareAndOrderPerVendor) {
    SeedOffers();
    SeedPurchaseOrder(Db(), 2, 20, 3, {});
    auto& f = NewCollection();
    EXPECT_EQ(AddOffer(f, 1), "");
    const int collection = f.CurrentNumber();
    EXPECT_EQ(collection, 1);
    EXPECT_EQ(AddOffer(f, 2), "");
    EXPECT_EQ(AddOffer(f, 3), "");
    EXPECT_EQ(AddOffer(f, 2), "This offer alreay added");
    EXPECT_EQ(Count("Purchase_Offer_Collect_b"), 5);
    EXPECT_EQ(Lines(f), "A1 5 1, A1 40 3, A2 3.75 1, A2 3.75 3, A2 4 3");

    Ui().Click(f.btnDeleteHighest);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(f), "A1 5 1, A1 40 3, A2 3.75 1, A2 3.75 3");

    EXPECT_EQ(CreateOrder(f, 0, mrYes), "");
    EXPECT_EQ(CreateOrder(f, 3, mrNo), "");
    EXPECT_EQ(Count("Purchase_a"), 1);
    EXPECT_EQ(CreateOrder(f, 3, mrYes), "Convert completed to purchase orders number :\n(21 )(22 )");
    EXPECT_EQ(OrderLines(Db(), 3, 21), "1 A1 2 0; 2 A2 6 0");
    EXPECT_EQ(OrderLines(Db(), 3, 22), "1 A1 1 0; 2 A2 12 0");
    EXPECT_EQ(Db().Scalar("Select Vendor_id From Purchase_a Where Trans_id = 22").AsInt(), 3);
    EXPECT_EQ(Count("Purchase_a", "P_Offer_Coll_ID = ? And Trans_date = ?", {collection, TodayIntDate()}), 2);
    EXPECT_EQ(Count("Purchase_Offer_Collect_b", "Inv_Trans_type = 1 And Inv_Store_Id = 3 And Invoice_id = 22"), 2);
    EXPECT_TRUE(f.db1.FieldByName("Posted").AsBoolean());
    EXPECT_EQ(Count("Purchase_Offers_a", "Posted = 0"), 3);

    // Frozen: the buttons do nothing, a line delete and the delete are refused.
    Ui().Click(f.btnCreateOrder);
    Ui().Click(f.btnDeleteHighest);
    Ui().Click(f.btnAddOffer);
    EXPECT_EQ(ShownForm(Module(), "SearchPurchaseOffers"), nullptr);
    EXPECT_EQ(TakeMessage(), "");
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "This collection is converted to purchase orders and can't be changed.");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "This collection is converted to purchase orders and can't be changed.");
    EXPECT_EQ(Count("Purchase_a"), 3);
    ExpectSound();
}

// A line whose offer line was deleted since it was added is left out of the orders; a
// vendor left with no line gets no order; the collection's line delete and its delete.
TEST_P(OfferCollectTest, GoneOfferLinesAndDeletes) {
    SeedOffers();
    SeedCollection(Db(), 4, {1, 2});
    SeedCollection(Db(), 5, {3});
    SeedCollection(Db(), 6, {});
    Db().Execute("Delete From Purchase_Offers_b Where Trans_id = 2");
    Db().Execute("Delete From Purchase_Offers_b Where Trans_id = 1 And Row_id = 2");
    auto& f = Open<TOfferPurchaseCollect>();
    Ui().Run([&] { f.OpenOn(4); });
    ASSERT_EQ(f.CurrentNumber(), 4);
    Ui().Run([&] { f.MakeOrders(1); });
    EXPECT_EQ(TakeMessage(), "Convert completed to purchase orders number :\n(1 )");
    EXPECT_EQ(OrderLines(Db(), 1, 1), "1 A2 10 0");
    EXPECT_EQ(Count("Purchase_b", "Item_id Is Null"), 0);

    Ui().Run([&] { f.OpenOn(5); });
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Purchase_Offer_Collect_b", "Trans_id = 5"), 0);
    Ui().Run([&] { f.OpenOn(6); });
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Purchase_Offer_Collect_a", "Trans_id = 6"), 0);
    Ui().Run([&] { f.OpenOn(4); });
    EXPECT_EQ(f.CurrentNumber(), 4);
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Purchase_Offer_Collect_a", "Trans_id = 5"), 1);  // not current when closed
}

// An offer deleted after it was collected (its lines stay, flagged by its header) neither
// competes with the live quotes nor reaches an order.
TEST_P(OfferCollectTest, ADeletedOfferNeitherCompetesNorIsOrdered) {
    SeedOffers();
    SeedCollection(Db(), 7, {1, 2});
    Db().Execute("Update Purchase_Offers_a Set Deleted = 1 Where Trans_id = 2");
    auto& f = Open<TOfferPurchaseCollect>();
    Ui().Run([&] { f.OpenOn(7); });
    ASSERT_EQ(f.CurrentNumber(), 7);
    // The grid shows the quotes that compete and are ordered: the live offers' alone.
    EXPECT_EQ(Lines(f), "A1 40 3, A2 4 3");
    Ui().Click(f.btnDeleteHighest);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(f), "A1 40 3, A2 4 3");
    Ui().Run([&] { f.MakeOrders(1); });
    EXPECT_EQ(TakeMessage(), "Convert completed to purchase orders number :\n(1 )");
    EXPECT_EQ(Count("Purchase_a"), 1);
    EXPECT_EQ(Db().Scalar("Select Vendor_id From Purchase_a Where Trans_id = 1").AsInt(), 3);
    EXPECT_EQ(OrderLines(Db(), 1, 1), "1 A1 1 0; 2 A2 10 0");
    // Only the lines ordered carry the order.
    EXPECT_EQ(Count("Purchase_Offer_Collect_b", "Trans_id = 7 And Invoice_id = 1"), 2);
    EXPECT_EQ(Count("Purchase_Offer_Collect_b", "Trans_id = 7 And Coalesce(Invoice_id, 0) = 0"), 2);
    ExpectSound();
}

// A vendor whose lines were never priced gets no order, and the priced quote of another
// vendor is ordered whatever those lines say; a collection with no priced line of a live
// offer is refused and stays open, nothing written.
TEST_P(OfferCollectTest, UnpricedLinesAreNeverOrdered) {
    SeedOffer(Db(), 1, 3, {{"A2", Currency(10), Currency(4)}});
    SeedOffer(Db(), 2, 1, {{"A2", Currency(), Currency()}, {"A1", Currency(), Currency(5)}});
    SeedCollection(Db(), 8, {1, 2});
    SeedCollection(Db(), 9, {2});
    auto& f = Open<TOfferPurchaseCollect>();
    Ui().Run([&] { f.OpenOn(8); });
    ASSERT_EQ(f.CurrentNumber(), 8);
    Ui().Click(f.btnDeleteHighest);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Lines(f), "A1 0 1, A2 0 1, A2 4 3");
    EXPECT_EQ(CreateOrder(f, 1, mrYes), "Convert completed to purchase orders number :\n(1 )");
    EXPECT_EQ(Count("Purchase_a"), 1);
    EXPECT_EQ(Db().Scalar("Select Vendor_id From Purchase_a Where Trans_id = 1").AsInt(), 3);
    EXPECT_EQ(OrderLines(Db(), 1, 1), "1 A2 10 0");
    EXPECT_EQ(Count("Purchase_b", "Qty <= 0"), 0);

    Ui().Run([&] { f.OpenOn(9); });
    ASSERT_EQ(f.CurrentNumber(), 9);
    EXPECT_EQ(CreateOrder(f, 1, mrYes),
              "Nothing to order: the collection holds no priced line of an offer that is not deleted.");
    EXPECT_EQ(Count("Purchase_a"), 1);
    EXPECT_EQ(Count("Purchase_Offer_Collect_a", "Trans_id = 9 And Posted = 0"), 1);
    ExpectSound();
}

TALLYRA_DB_ENGINES(OfferCollectTest);
