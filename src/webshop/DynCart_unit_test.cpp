#include "webshop/DynCart_unit.h"

#include "common/WebCart.h"
#include "webshop/Cart_Form.h"
#include "webshop/Cart_Payment.h"
#include "webshop/Item_WebDetails.h"
#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::ShopTest;

class CartTest : public ShopTest {};

TEST_P(CartTest, AnEmptyCartSaysSoAndTotalsNothing) {
    TCartForm& cart = OpenCart();
    EXPECT_TRUE(View().Lines().empty());
    EXPECT_EQ(View().Header()->Height(), 200);
    EXPECT_EQ(View().CartCaption()->Caption(),
              "Shopping cart is currently empty Add items to your cart and view them here before you checkout.");
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  0  SAR");
    EXPECT_EQ(cart.Caption(), "Shopping cart ");
}

TEST_P(CartTest, QuantitiesAreOfferedUpToTheStockInTheLinesUnit) {
    SetSetting(250, "SalesTax", "10");
    AddItem("A1", "ملح", "Salt", "2", Variant(1), 3, true);  // boxes of 12
    AddItem("A2", "فلفل", "Pepper", "5");
    AddItem("A3", "كمون", "Cumin", "1");
    Stock("A1", 1, 1, "30");
    Stock("A2", 1, 0, "8000");
    Refresh();
    LoginCustomer(1);
    for (const char* item : {"A1", "A2", "A3"}) Add(item);
    OpenCart();
    EXPECT_EQ(View().CartCaption()->Caption(), "Shopping Cart  (3)");
    EXPECT_EQ(Line("A1").Qty->ItemCount(), 31);
    EXPECT_EQ(Line("A1").Unit->Items(), (std::vector<std::string>{"Piece", "Box"}));
    EXPECT_EQ(Line("A1").Unit->Text(), "Piece");
    EXPECT_EQ(Line("A2").Qty->Items().back(), "5000") << "at most 5000 are offered";
    // None in stock: no choice of 0 alone, the line says so instead.
    EXPECT_FALSE(Line("A3").Qty->Visible());
    EXPECT_TRUE(Line("A3").Qty->Items().empty());
    EXPECT_TRUE(Line("A3").Unavailable->Visible());
    EXPECT_EQ(Line("A3").Unavailable->Caption(), "Not available in this store");
    EXPECT_FALSE(Line("A2").Unavailable->Visible());
    EXPECT_EQ(CartLine("A3").Qty, Currency());
    // 2.2 + 5.5, and nothing for the line of none.
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  7.7  SAR");

    Ui().SetItemIndex(*Line("A2").Qty, 3);
    Ui().Change(*Line("A2").Qty);
    EXPECT_EQ(CartLine("A2").Qty, Currency(3));
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  18.7  SAR");

    // Boxes of 12: 30 pieces hold 2 whole boxes; the quantity starts again at 1 and the
    // price is twelve pieces'.
    Ui().SetItemIndex(*Line("A1").Unit, 1);
    Ui().Change(*Line("A1").Unit);
    EXPECT_EQ(Line("A1").Qty->Items(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Line("A1").Qty->ItemIndex(), 1);
    EXPECT_EQ(CartLine("A1").Unit_id, 2);
    EXPECT_EQ(CartLine("A1").Unit_qty, Currency(12));
    EXPECT_EQ(CartLine("A1").Price, Currency(24));
    EXPECT_EQ(CartLine("A1").TaxAmount, *Currency::Parse("2.4"));
    EXPECT_EQ(Line("A1").Price->Caption(), "26.4  SAR");
    // 42 pieces are 3 boxes, not 4.
    Stock("A1", 1, 2, "12");
    Ui().SetItemIndex(*Line("A1").Unit, 0);
    Ui().Change(*Line("A1").Unit);
    EXPECT_EQ(CartLine("A1").Price, Currency(2));
    EXPECT_EQ(Line("A1").Qty->ItemCount(), 43);
    Ui().SetItemIndex(*Line("A1").Unit, 1);
    Ui().Change(*Line("A1").Unit);
    EXPECT_EQ(Line("A1").Qty->Items().back(), "3");
    EXPECT_TRUE(Line("A1").Qty->Visible());
    EXPECT_FALSE(Line("A1").Unavailable->Visible());

    // A choice the list does not hold is refused by the widgets: nothing changes.
    for (ui::TUniComboBox* combo : {Line("A1").Qty, Line("A1").Unit}) {
        Ui().SetValue(*combo, {{"index", 7}});
        Ui().Change(*combo);
    }
    EXPECT_EQ(CartLine("A1").Qty, Currency(1));
    EXPECT_EQ(CartLine("A1").Unit_id, 2);

    // After a removal the view is built again, and a line in boxes is offered boxes.
    Ui().Click(*Line("A3").Remove);
    EXPECT_EQ(Line("A1").Qty->Items().back(), "3");
    EXPECT_EQ(Form().btnCart.Caption(), "Cart (2)");
}

// The tax saved by another session (of this server or another sharing the database) counts
// at the open cart's next change, on every line and in the total.
TEST_P(CartTest, ASavedTaxCountsAtTheCartsNextChange) {
    SetSetting(250, "SalesTax", "10");
    AddItem("A2", "فلفل", "Pepper", "5");
    AddItem("A3", "كمون", "Cumin", "2");
    Stock("A2", 1, 0, "10");
    Stock("A3", 1, 0, "10");
    Refresh();
    LoginCustomer(1);
    Add("A2");
    Add("A3");
    OpenCart();
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  7.7  SAR");
    testing::TScreenSession staff(Session(), false);
    staff.Ui().Run([&] {
        staff.Module().LoadSettings(0);
        staff.Module().SetupData.SalesTax = 15;
        staff.Module().SaveSettings(0);
    });
    Ui().SetItemIndex(*Line("A2").Qty, 2);
    Ui().Change(*Line("A2").Qty);
    EXPECT_EQ(Line("A2").Price->Caption(), "5.75  SAR");
    EXPECT_EQ(Line("A3").Price->Caption(), "2.3  SAR");
    EXPECT_EQ(View().TotalLabel()->Caption(), "Total :  13.8  SAR");
}

TEST_P(CartTest, RemoveTakesTheItemOutOfEveryStore) {
    AddItem("A1", "ملح", "Salt", "2");
    AddItem("A2", "فلفل", "Pepper", "5");
    Stock("A1", 1, 0, "4");
    Stock("A1", 2, 0, "4");
    Refresh();
    LoginCustomer(1);
    Add("A1");
    Add("A2");
    LoginCustomer(2);  // her store changed: the same item from the other store
    Add("A1");
    ASSERT_EQ(Module().CartList.Cart.size(), 3u);
    OpenCart();
    Ui().Click(*Line("A1", 2).Remove);
    ASSERT_EQ(View().Lines().size(), 1u);
    EXPECT_EQ(View().Lines()[0].ItemId, "A2");
    EXPECT_EQ(Module().CartList.Cart.size(), 1u);
    EXPECT_EQ(Form().btnCart.Caption(), "Cart (1)");
    Ui().Click(*Line("A2").Name);
    EXPECT_EQ(Module().Form<TItemWebEdit>().FormCap.Caption(), "Pepper");
}

TEST_P(CartTest, MakeOrderNeedsACustomer) {
    AddItem("A1", "ملح", "Salt", "2");
    Stock("A1", 1, 0, "4");
    Refresh();
    // A visitor is asked to log in; the cart stays.
    TCartForm& cart = OpenCart();
    Ui().Click(cart.btnCart);
    EXPECT_TRUE(Showing(Module().Form<TCustSecLogin>()));
    EXPECT_TRUE(Showing(cart));
    Ui().CloseForm(Module().Form<TCustSecLogin>());
    // A staff user sees nothing happen.
    Session().LoginStaff();
    Ui().Click(cart.btnCart);
    EXPECT_FALSE(Showing(Module().Form<TCustSecLogin>()));
    EXPECT_TRUE(TakeMessages().empty());
    // A customer goes on to the checkout, and the cart window closes.
    Session().Logout();
    LoginCustomer(1);
    Ui().Click(cart.btnCart);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_TRUE(Showing(Module().Form<TCartPayment>()));
    EXPECT_FALSE(Showing(cart));
}

TALLYRA_DB_ENGINES(CartTest);

TEST(CartUnits, WholeUnitsInStock) {
    struct Case {
        const char *stock, *factor;
        int64_t units;
    } cases[] = {{"30", "12", 2}, {"42", "12", 3}, {"36", "12", 3}, {"5", "1", 5},
                 {"0.5", "1", 0}, {"-2", "1", 0},  {"30", "0", 0},  {"7.5", "2.5", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(WholeUnitsInStock(*Currency::Parse(c.stock), *Currency::Parse(c.factor)), c.units)
            << c.stock << " / " << c.factor;
}

}  // namespace
}  // namespace tallyra
