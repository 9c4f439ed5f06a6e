/*
 * Checks how a cart line is filled from an item row: whose store it gets, which tax and price
 * apply, and how much stock it may offer. The fixture seeds one item, its stock in one store and
 * shared settings that differ from the session's copy, then opens the joined item dataset the fill
 * reads from. Each test starts a bare line with only an item number, runs the fill in the session
 * and compares the fields. The tests differ in who is logged in, as that decides the store and so
 * the quantity.
 */
#include "webshop/CartLines.h"

#include "common/AppSettings.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/DateTime.h"
#include "testing/ScreenFixture.h"

namespace tallyra {
namespace {

class CartLinesTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'م', 'Main'), (4, 'و', 'Web')");
        db.Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (3, 'أغذية', 'Food', 0)");
        db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (2, 'علبة', 'Box')");
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, WebSitePrice, WebSiteShotDesc) "
            "Values ('A1', ' ملح ', 'Salt', 3, 2, 2.5, 'Fine salt')");
        // The factor 4 differs from the 1 expected after the fill, which shows that the price call
        // replaces the factor looked up first.
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 2, 4, 0, 0)");
        // Store 1 can book (10 - 3) + (2 - 0) = 9 over both batches; store 4 gets no row here.
        db.Execute(
            "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
            "Values (1, 'A1', 7, 20981231, 10, 3, 0), (1, 'A1', 8, 20991231, 2, 0, 0)");
        // Without a stock engine the fill takes the bookable quantity as zero.
        Module().Stock = TTStock::CreateUser(Conn());
        // The shop's settings are the shared ones as saved; the session's own copy, read when
        // it began, is older.
        WriteSettingRow(Conn(), 250, "SalesTax", Variant(15), 0);
        WriteSettingRow(Conn(), 253, "WebDStoreNo", Variant(" 4 "), 0);
        Module().SetupData.SalesTax = Currency(10);
        Module().SetupData.WebDStoreNo = "1";
        items_ = std::make_unique<Tx60ADODataSet>(&Conn());
        // The fill reads these columns by name, so the aliases must match it, and the vendor and
        // country columns must be present although nothing is joined for them.
        items_->CommandText =
            "Select Items.Item_ID, Items.Name_a, Items.Name_e, Items.Group_id, Items.Unit_id, Items.WebSitePrice, "
            "Items.WebSiteShotDesc, Items.WebSiteDescription, IGroups.Group_name, IGroups.Group_name_E, "
            "LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE, '' As Vendor_name, '' As Vendor_nameE, "
            "'' As CountryName_a, '' As CountryName_e "
            "From Items Left Join IGroups On IGroups.Group_id = Items.Group_id "
            "Left Join LUnit On LUnit.Item_id = Items.Unit_id";
        items_->Open();
    }
    std::unique_ptr<Tx60ADODataSet> items_;
};

TEST_P(CartLinesTest, FillsTheLineFromTheItemAndTheSession) {
    LoginCustomer();  // customer 15, favourite store 1
    TCart line;
    line.Item_id = "A1";
    // A leftover value, so that the check below proves the fill resets it.
    line.cmpType = "Qty";
    Ui().Run([&] { FillCartLineFromItem(line, *items_); });
    EXPECT_EQ(line.Cust_ID, 15);
    EXPECT_EQ(line.Store_id, 1);
    EXPECT_EQ(line.cmpType, "");
    EXPECT_EQ(line.Trans_type, 9);
    EXPECT_EQ(line.Trans_date, DateToInt(Now()));
    EXPECT_EQ(line.Unit_id, 2);
    EXPECT_EQ(line.MainUnit_id, 2);
    EXPECT_EQ(line.Unit_qty, Currency(1));  // the price routine's factor: the price is of this unit
    EXPECT_EQ(line.Price, *Currency::Parse("2.5"));
    // 15% of 2.5; the session's older 10 would give 0.25.
    EXPECT_EQ(line.TaxAmount, *Currency::Parse("0.375"));
    EXPECT_EQ(line.TaxPercent, Currency(15));
    EXPECT_EQ(line.Name_a, "ملح");
    EXPECT_EQ(line.Group_Name_a, "أغذية");
    EXPECT_EQ(line.Unit_Name_E, "Box");
    EXPECT_EQ(line.WebSiteShotDesc, "Fine salt");
    EXPECT_EQ(line.CurrentQty, Currency(9));  // every batch of the store not yet expired
    EXPECT_EQ(line.Qty, Currency(1));
}

TEST_P(CartLinesTest, AVisitorSeesTheShopStoreAndNoStockMeansNoQuantity) {
    TCart line;
    line.Item_id = "A1";
    Ui().Run([&] { FillCartLineFromItem(line, *items_); });
    EXPECT_EQ(line.Store_id, 4);  // the setting, read as a number
    EXPECT_EQ(line.CurrentQty, Currency());
    // The fill first sets 1, then drops it to zero because nothing can be booked.
    EXPECT_EQ(line.Qty, Currency());

    TCart unknown;
    unknown.Item_id = "a1";  // exact text only
    // A filled line would end with 1 or 0, so a 3 that stays proves the line was left alone.
    unknown.Qty = Currency(3);
    Ui().Run([&] { FillCartLineFromItem(unknown, *items_); });
    EXPECT_EQ(unknown.Qty, Currency(3));
    EXPECT_EQ(unknown.Name_a, "");
}

// Registration asks for no store: such a customer buys from the shop's store, one at a time
// while its stock allows.
TEST_P(CartLinesTest, ACustomerWithoutAFavouriteStoreBuysFromTheShopStore) {
    // An Exp_date of 0 does not count as expired: all 6 are bookable.
    Conn().Db().Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
        "Values (4, 'A1', 0, 0, 6, 0, 0)");
    Session().LoginCustomer(16, "huda", 0);
    TCart line;
    line.Item_id = "A1";
    Ui().Run([&] { FillCartLineFromItem(line, *items_); });
    EXPECT_EQ(line.Store_id, 4);
    EXPECT_EQ(line.CurrentQty, Currency(6));
    EXPECT_EQ(line.Qty, Currency(1));
}

TALLYRA_DB_ENGINES(CartLinesTest);

}  // namespace
}  // namespace tallyra
