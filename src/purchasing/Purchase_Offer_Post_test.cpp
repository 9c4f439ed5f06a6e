// The offer into an order through its screen: the open offers, the order it makes (number
// over the order table, today, the Arabic remark, rows 1 to 3 at cost less discount, no
// bonus, the picked store's figures), the offer gone from both lists, a cancelled store
// writing nothing; and the offer picker's six filter cases.
#include "purchasing/Purchase_Offer_Post.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "purchasing/OfferTestSupport.h"
#include "purchasing/Search_Purchase_Offer.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::OrderLines;
using tallyra::testing::SeedOffer;
using tallyra::testing::SeedPurchaseInvoice;
using tallyra::testing::SeedPurchaseOrder;
using tallyra::testing::ShownForm;

namespace {

class OfferPostTest : public tallyra::testing::PurchaseTest {
protected:
    std::vector<int> Listed(const TQueryWindowSource& list) {
        std::vector<int> numbers;
        for (int r = 0; r < list.RecordCount(); ++r) numbers.push_back(list.ValueOf(r, "Trans_id").AsInt());
        return numbers;
    }
};

}  // namespace

TEST_P(OfferPostTest, AnOfferBecomesOneOrderOfThePickedStore) {
    // Store 3 holds 26 of A2, store 1 none.
    SeedPurchaseInvoice(Stock(), Cash(), 3, 5, 1, 3, 20240301, {{"A2", Currency(26), Currency(1)}});
    SeedOffer(Db(), 7, 3,
              {{"A2", Currency(10), Currency(5), Currency(2), *Currency::Parse("0.5")},
               {"A6", Currency(4), Currency(3)},
               {"A1", Currency(2), Currency(30), Currency(), Currency(1), 2, Currency(12)}});
    SeedOffer(Db(), 8, 1, {});
    SeedOffer(Db(), 9, 1, {{"A2", Currency(1), Currency(1)}});
    Db().Execute("Update Purchase_Offers_a Set Deleted = 1 Where Trans_id = 9");
    SeedPurchaseOrder(Db(), 3, 41, 3, {});
    Ui().Run([] { CallRegisteredProc("PurchOfferPosttoOrder"); });
    auto* f = dynamic_cast<TPurchaseOfferPosttoOrder*>(ShownForm(Module(), "PurchaseOfferPosttoOrder"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Listed(f->List), (std::vector<int>{7, 8}));
    auto convert = [&](int offer, int store) {
        EXPECT_GE(f->List.Locate("Trans_id", offer), 0);
        Ui().Click(f->btnPost);
        if (Ui().Dialogs().empty()) return std::string("no question");
        EXPECT_EQ(Ui().Dialogs().back().Text,
                  "Will post offer no. (" + std::to_string(offer) + ") to a purchase order");
        Ui().Answer(mrYes);
        if (store == 0) {
            Ui().Key(*ShownForm(Module(), "FormSelectStore"), "Escape");
        } else {
            ChooseInPicker(Ui(), "FormSelectStore", "Store_id", store);
        }
        return TakeMessage();
    };
    EXPECT_EQ(convert(8, 3), "no question");  // no lines
    EXPECT_EQ(convert(7, 0), "");             // the store picker cancelled
    EXPECT_EQ(Count("Purchase_a"), 1);

    EXPECT_EQ(convert(7, 3), "Purchase offer posted to purchase order no. (42)");
    const db::RecordSet order = Db().Query(
        "Select Vendor_id, Trans_date, Remarks, Posted, Deleted, P_Offer_Coll_ID, Items_cost From Purchase_a Where "
        "Store_id = 3 And Trans_id = 42 And Trans_Type = 1");
    ASSERT_FALSE(order.Empty());
    EXPECT_EQ(order.Value(0, 0).AsInt(), 3);
    EXPECT_EQ(order.Value(0, 1).AsInt(), TodayIntDate());
    EXPECT_EQ(order.Value(0, 2).AsString(), "محول من عرض سعر رقم (7)");
    EXPECT_EQ(order.Value(0, 6).AsCurrency(), Currency(45 + 12 + 58));
    EXPECT_EQ(OrderLines(Db(), 3, 42), "1 A2 10 4.5; 2 A6 4 3; 3 A1 2 29");
    EXPECT_EQ(Db().Scalar("Select CurrentItemQty From Purchase_b Where Trans_id = 42 And Item_id = 'A2'").AsCurrency(),
              Currency(26));
    EXPECT_EQ(Db().Scalar("Select Unit_qty From Purchase_b Where Trans_id = 42 And Item_id = 'A1'").AsCurrency(),
              Currency(12));
    const db::RecordSet offer =
        Db().Query("Select Posted, Invoice_id, Inv_trans_type, Inv_Store_ID From Purchase_Offers_a Where Trans_id = 7");
    EXPECT_TRUE(offer.Value(0, 0).AsBool());
    EXPECT_EQ(offer.Value(0, 1).AsInt(), 42);
    EXPECT_EQ(offer.Value(0, 2).AsInt(), 1);
    EXPECT_EQ(offer.Value(0, 3).AsInt(), 3);
    EXPECT_EQ(Listed(f->List), (std::vector<int>{8}));
    // Converted twice: the second is refused and writes nothing.
    Ui().Run([&] { EXPECT_EQ(f->PostOfferToOrder(7, 1), 0); });
    EXPECT_EQ(TakeMessage(), "This offer is no longer open: it was converted or deleted.");
    EXPECT_EQ(Count("Purchase_a"), 2);
    ExpectSound();
}

// The picker of open offers: neither vendor nor date lists nothing; a date alone every
// vendor's of that date; a vendor alone all of its; both, its of that date; the general
// vendor is one like any other; converted and deleted offers never show.
TEST_P(OfferPostTest, TheOfferPickersFilter) {
    SeedOffer(Db(), 1, 3, {{"A2", Currency(1), Currency(1)}}, 20240301);
    SeedOffer(Db(), 2, 3, {{"A2", Currency(1), Currency(1)}}, 20240302);
    SeedOffer(Db(), 3, 1, {{"A2", Currency(1), Currency(1)}}, 20240301);
    SeedOffer(Db(), 4, 0, {{"A2", Currency(1), Currency(1)}}, 20240301);
    SeedOffer(Db(), 5, 0, {{"A2", Currency(1), Currency(1)}}, 20240302);
    SeedOffer(Db(), 6, 3, {{"A2", Currency(1), Currency(1)}}, 20240301);
    SeedOffer(Db(), 7, 3, {{"A2", Currency(1), Currency(1)}}, 20240301);
    Db().Execute("Update Purchase_Offers_a Set Posted = 1 Where Trans_id = 6");
    Db().Execute("Update Purchase_Offers_a Set Deleted = 1 Where Trans_id = 7");
    int chosen = -1;
    Ui().Run([&] {
        ShowSearchPurchaseOffers(
            [&](TSearchPurchaseOffers& p, TModalResult r) { chosen = r == mrOk ? p.Trans_id : -2; });
    });
    auto* picker = dynamic_cast<TSearchPurchaseOffers*>(ShownForm(Module(), "SearchPurchaseOffers"));
    ASSERT_NE(picker, nullptr);
    struct Case {
        int vendor, date;
        std::vector<int> listed;
    };
    for (const Case& c : {Case{-1, 0, {}}, Case{-1, 20240301, {1, 3, 4}}, Case{3, 0, {1, 2}}, Case{3, 20240302, {2}},
                          Case{0, 0, {4, 5}}, Case{0, 20240301, {4}}}) {
        SCOPED_TRACE(std::to_string(c.vendor) + " " + std::to_string(c.date));
        Ui().Run([&] {
            picker->SetVendor(c.vendor);
            picker->SetDate(c.date);
        });
        EXPECT_EQ(Listed(picker->List), c.listed);
    }
    Ui().Key(*picker, "Enter");
    EXPECT_EQ(chosen, 4);
}

// An offer imported from a request and priced in part orders its priced lines alone; one
// priced nowhere is refused and stays open, nothing written.
TEST_P(OfferPostTest, OnlyPricedLinesAreOrdered) {
    SeedOffer(Db(), 7, 3,
              {{"A2", Currency(), Currency()}, {"A6", Currency(4), Currency(3)}, {"A1", Currency(2), Currency()}});
    SeedOffer(Db(), 8, 3, {{"A2", Currency(), Currency(5)}});
    Ui().Run([] { CallRegisteredProc("PurchOfferPosttoOrder"); });
    auto* f = dynamic_cast<TPurchaseOfferPosttoOrder*>(ShownForm(Module(), "PurchaseOfferPosttoOrder"));
    ASSERT_NE(f, nullptr);
    Ui().Run([&] { EXPECT_EQ(f->PostOfferToOrder(7, 1), 1); });
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(OrderLines(Db(), 1, 1), "1 A6 4 3");
    Ui().Run([&] { EXPECT_EQ(f->PostOfferToOrder(8, 1), 0); });
    EXPECT_EQ(TakeMessage(), "Nothing to order: the offer holds no priced line.");
    EXPECT_EQ(Count("Purchase_a"), 1);
    EXPECT_EQ(Count("Purchase_Offers_a", "Trans_id = 8 And Posted = 0"), 1);
    ExpectSound();
}

TALLYRA_DB_ENGINES(OfferPostTest);
