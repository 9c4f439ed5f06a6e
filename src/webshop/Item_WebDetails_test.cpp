/*
 * Checks the item page as a visitor meets it: the price caption, the photo stepping and the cart
 * button. Each test writes its items to the database, opens the page through ShowItemPage and
 * reads the widgets. The session keeps one page form, so a test closes it before opening another
 * item, which also shows whether anything is left over from the item before.
 */
#include "webshop/Item_WebDetails.h"

#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::ShopTest;

class ItemPageTest : public ShopTest {
protected:
    // Form returns the same session form that ShowItemPage has just filled, so the reference sees
    // the loaded widgets.
    TItemWebEdit& Open(const std::string& item) {
        Ui().Run([&] { ShowItemPage(item); });
        TItemWebEdit& page = Module().Form<TItemWebEdit>();
        EXPECT_TRUE(Showing(page));
        return page;
    }
};

TEST_P(ItemPageTest, PriceWithTaxApartOrSummed) {
    // A rate of 15 percent makes the expected taxes 1.5 on a price of 10 and 0.6 on a price of 4.
    SetSetting(250, "SalesTax", "15");
    AddItem("A1", "ملح", "Salt", "10", Variant(1), 12);
    // The blanks around the description are there to be trimmed; the memo is expected without
    // them.
    Db().Execute("Update Items Set WebSiteDescription = '  Sea salt, fine.  ' Where Item_id = 'A1'");
    AddItem("A2", "فلفل", "Pepper", "0");
    Db().Execute("Update Items_units Set Price = 4 Where Item_id = 'A2'");
    struct Case {
        const char* showTax;
        const char* item;
        const char* price;
    } cases[] = {
        {"True", "A1", "Piece : Price 10 : Tax 1.5   SAR"},
        {"False", "A1", "Piece : 11.5     SAR"},
        {"True", "A2", "Piece : Price 4 : Tax 0.6   SAR"},  // the base unit's price when the web price is 0
    };
    for (const Case& c : cases) {
        // Set before the page opens, because the price caption is built while the item loads.
        SetSetting(255, "ShowTaxInProductDetails", c.showTax);
        TItemWebEdit& page = Open(c.item);
        EXPECT_EQ(page.Price_.Caption(), c.price) << c.item << " " << c.showTax;
        Ui().CloseForm(page);
    }
    TItemWebEdit& page = Open("A1");
    EXPECT_EQ(page.FormCap.Caption(), "Salt");
    EXPECT_EQ(page.xGroupID.Caption(), "Sweets");
    EXPECT_EQ(page.shortDesc.Caption(), "About Salt");
    EXPECT_EQ(page.UniMemo1.Text(), "Sea salt, fine.");
    // An item gone since its card was made: blank texts and a price of 0.
    Ui().CloseForm(page);
    // ZZ was never added. The last case left the tax setting at True, so the tax stands apart
    // here, and the blank unit name leaves the caption starting with " : ".
    TItemWebEdit& gone = Open("ZZ");
    EXPECT_EQ(gone.FormCap.Caption(), "");
    EXPECT_EQ(gone.Price_.Caption(), " : Price 0 : Tax 0   SAR");
}

TEST_P(ItemPageTest, PhotosStepInTheirOrderAndStayAtTheEnds) {
    AddItem("P1", "صور", "Photos", "1");
    AddItem("P2", "بلا", "None", "1");
    const std::vector<std::string> files = {"p1-a.gif", "p1-b.gif", "p1-c.gif"};
    for (size_t i = 0; i < files.size(); ++i) {
        // The file must exist as well as the row, since the test also expects picture bytes.
        PhotoFile(files[i]);
        // The main photo flag plays no part in the order.
        Db().Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values ('P1', ?, ?, ?)",
                     {int(i + 1), files[i], i == 2 ? 1 : 0});
    }
    TItemWebEdit& page = Open("P1");
    auto shown = [&] { return page.DBItemsPhotos.FieldByName("Photo").AsString(); };
    EXPECT_EQ(shown(), "p1-a.gif");
    EXPECT_FALSE(page.Img.PictureBytes().empty());
    const struct {
        ui::TUniButton* button;
        const char* photo;
    } steps[] = {{&page.btnPrevPhoto, "p1-a.gif"},
                 {&page.btnNextPhot, "p1-b.gif"},
                 {&page.btnNextPhot, "p1-c.gif"},
                 {&page.btnNextPhot, "p1-c.gif"},
                 {&page.btnPrevPhoto, "p1-b.gif"}};
    // The first click is Previous on the first photo and the fourth is Next on the last; both must
    // change nothing. The final Previous reaches p1-b.gif, so the extra Next did not count.
    for (const auto& step : steps) {
        Ui().Click(*step.button);
        EXPECT_EQ(shown(), step.photo);
        EXPECT_FALSE(page.Img.PictureBytes().empty());
    }
    Ui().CloseForm(page);

    // P2 opens on the form that has just shown P1, so an empty picture also proves that the old
    // one was cleared.
    TItemWebEdit& none = Open("P2");
    EXPECT_TRUE(none.Img.PictureBytes().empty());
    Ui().Click(none.btnNextPhot);
    Ui().Click(none.btnPrevPhoto);
    EXPECT_TRUE(none.Img.PictureBytes().empty());
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_P(ItemPageTest, AddToCartAsTheCardDoes) {
    AddItem("A1", "ملح", "Salt", "2");
    Stock("A1", 1, 3, "1");
    LoginCustomer(1);
    TItemWebEdit& page = Open("A1");
    // Two clicks with one piece in stock must leave one cart line with a quantity of 1.
    Ui().Click(page.btnCart);
    Ui().Click(page.btnCart);
    ASSERT_EQ(Module().CartList.Cart.size(), 1u);
    EXPECT_EQ(Module().CartList.Cart[0].Qty, Currency(1)) << "one in stock";
    EXPECT_TRUE(Showing(page)) << "the page stays open";
    EXPECT_EQ(Form().btnCart.Caption(), "Cart (1)");
}

// TEST_P bodies run only through an instantiation of the suite, which this line supplies.
TALLYRA_DB_ENGINES(ItemPageTest);

}  // namespace
}  // namespace tallyra
