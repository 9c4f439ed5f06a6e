#include "common/WebCart.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/UserRights.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

struct TShopSession : TUniSession, TSessionUser {
    using TUniSession::TUniSession;
};

TCart Line(const char* item, int32_t store, int64_t stock) {
    TCart line;
    line.Item_id = item;
    line.Store_id = store;
    line.CurrentQty = Currency(stock);
    line.Qty = Currency(int64_t(stock == 0 ? 0 : 1));
    line.Deleted = true;  // AddToCart stores lines as not deleted
    return line;
}

}  // namespace

TEST(WebCart, AddingFindingAndRemoving) {
    tallyra::testing::TempDir dir;
    TUiTester t(std::make_unique<TShopSession>(TSessionStart{"1.2.3.4", dir / "c"}));
    auto& user = t.SessionAs<TShopSession>();
    int logins = 0;
    RegisterCustomerLogin([&] { ++logins; });
    TCartList cart;

    // A visitor gets the customer login and an unchanged cart.
    bool added = true;
    t.Run([&] { added = AddToCart(cart, Line("A-100", 3, 5)); });
    EXPECT_FALSE(added);
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(cart.Cart.empty());

    user.UserInfo.ISCustomer = true;
    user.UserInfo.User_ID = 15;
    struct Case {
        const char* item;
        int32_t store;
        int64_t stock;
        int adds;
        size_t lines;
        int64_t qty;
    };
    const Case cases[] = {
        {"A-100", 3, 5, 3, 1, 3},  // three adds with 5 in stock
        {"B-7", 3, 2, 3, 2, 2},    // the third add finds only 2
        {"C-1", 3, 0, 2, 3, 0},    // no stock: the line stays at 0
        {"A-100", 4, 5, 1, 4, 1},  // the same item from another store is a line of its own
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.adds; ++i) t.Run([&] { AddToCart(cart, Line(c.item, c.store, c.stock)); });
        EXPECT_EQ(cart.Cart.size(), c.lines) << c.item;
        const int at = FindCartLine(cart, c.item, c.store);
        ASSERT_GE(at, 0) << c.item;
        EXPECT_EQ(cart.Cart[size_t(at)].Qty, Currency(c.qty)) << c.item;
        EXPECT_FALSE(cart.Cart[size_t(at)].Deleted);
    }
    EXPECT_EQ(FindCartLine(cart, "a-100", 3), -1);  // item codes compare exactly
    EXPECT_EQ(FindCartLine(cart, "A-100", 9), -1);
    RemoveFromCart(cart, "A-100");
    ASSERT_EQ(cart.Cart.size(), 2u);
    EXPECT_EQ(cart.Cart[0].Item_id, "B-7");
    EXPECT_EQ(cart.Cart[1].Item_id, "C-1");
    EXPECT_EQ(logins, 1);

    // A line changed to boxes of 12 counts its quantity in base units against the stock
    // seen: 30 hold 2 boxes, not 29.
    t.Run([&] { AddToCart(cart, Line("D-12", 3, 30)); });
    cart.Cart.back().Unit_qty = Currency(12);
    cart.Cart.back().Qty = Currency(2);
    t.Run([&] { AddToCart(cart, Line("D-12", 3, 30)); });
    EXPECT_EQ(cart.Cart.back().Qty, Currency(2));
    cart.Cart.back().Qty = Currency(1);
    t.Run([&] { AddToCart(cart, Line("D-12", 3, 30)); });
    EXPECT_EQ(cart.Cart.back().Qty, Currency(2));
    RegisterCustomerLogin({});
}

TEST(WebCart, KeysOfTheCartScreen) {
    struct Case {
        const char* key;
        int32_t store;
        const char* item;
        const char* type;
    };
    for (Case c : {Case{"3|A-100|U", 3, "A-100", "U"}, {"x|A|Q", 0, "A", "Q"}, {"7|B", 7, "B", ""}, {"", 0, "", ""}}) {
        TCart line;
        std::string item = "old";
        ParseCartKey(c.key, line, item);
        EXPECT_EQ(line.Store_id, c.store) << c.key;
        EXPECT_EQ(line.Item_id, c.item) << c.key;
        EXPECT_EQ(item, c.item) << c.key;
        EXPECT_EQ(line.cmpType, c.type) << c.key;
    }
}

TEST(WebCart, Distances) {
    EXPECT_NEAR(GeoDistanceKm(24.774265, 46.738586, 21.437273, 40.512714), 737, 1.0);
    EXPECT_EQ(GeoDistanceKm(0, 46.738586, 21.437273, 40.512714), 0);
    EXPECT_EQ(GeoDistanceKm(24.774265, 46.738586, 24.774265, 0), 0);
    EXPECT_DOUBLE_EQ(GeoDistanceKm(24.5, 46.5, 24.5, 46.5), 0);
    // Points at opposite ends of the earth: half its circumference, never NaN.
    for (double lat : {2.5, 5.5, 12.0, 19.2, 45.0}) {  // latitudes where h rounds past 1
        double d = GeoDistanceKm(lat, 20.0, -lat, -160.0);
        EXPECT_FALSE(std::isnan(d)) << lat;
        EXPECT_NEAR(d, 6371 * 3.14159265358979, 0.01) << lat;
    }
}
