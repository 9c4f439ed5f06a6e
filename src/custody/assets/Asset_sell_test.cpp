// The sale screen: the rows and the picker keep to available and sold assets, a sale's
// refusals write nothing, a saved sale makes the asset sold and stays on it, a sold asset's
// correction keeps it sold, and an asset checked out meanwhile is refused.
#include "custody/assets/Asset_sell.h"

#include <gtest/gtest.h>

#include "custody/assets/AssetMovesTestSupport.h"
#include "custody/assets/Asset_Select.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class AssetSellTest : public tallyra::testing::AssetMovesTest {
protected:
    void ChooseBuyer(TAssetsell& f, int key) { ChooseKey(Session(), f.cmbCust_id, key); }
    void Fill(TAssetsell& f, const char* date, const char* invoice, const char* price) {
        Type(f.xSell_date, date);
        Type(f.xInvoice_2, invoice);
        Type(f.xPrice, price);
    }
    std::string Sale(int id) {
        db::RecordSet rs =
            Db().Query("Select Status_id, Sell_date, Invoice_2, Cust_id, Price From Assets Where Asset_id = ?", {id});
        return rs.Value(0, 0).AsString() + "|" + rs.Value(0, 1).AsString() + "|" + rs.Value(0, 2).AsString() + "|" +
               rs.Value(0, 3).AsString() + "|" + rs.Value(0, 4).AsCurrency().ToString();
    }
};

TEST_P(AssetSellTest, SaleCorrectionAndRefusals) {
    Add(1, {.name = "Car"});
    Add(2, {.status = 1});
    Add(3, {.status = 3});
    Add(4, {.name = "Van"});
    LoginStaff();
    auto& f = Show<TAssetsell>(ShowAssetsell);
    EXPECT_EQ(f.DataSet().RecordCount(), 2);  // checked out and scrapped assets are not here
    EXPECT_FALSE(f.btnAdd.Visible());
    EXPECT_FALSE(f.btnDel.Visible());
    // The picker lists available and sold assets; OK moves to the asset.
    Ui().Click(f.btnAsset);
    TAssetSelect& picker = Module().Form<TAssetSelect>();
    ASSERT_EQ(Ui().Rows(picker.G, 0, 10).size(), 2u);
    Ui().DblClickRow(picker.G, 1);
    EXPECT_EQ(f.xAsset_name.Text(), "Van");
    EXPECT_EQ(f.lblStatusName.Caption(), "Available");

    struct Case {
        const char *date, *invoice, *price;
        int buyer;
        const char* message;
    };
    for (const Case& c : {
             Case{"0", "7", "500", 5, "Invalid date value. Type it as dd-mm-yyyy."},
             Case{"20240231", "7", "500", 5, "Invalid date value. Type it as dd-mm-yyyy."},
             Case{"20240301", "0", "500", 5, "Invalid invoice no "},
             Case{"20240301", "-3", "500", 5, "Invalid invoice no "},
             Case{"20240301", "7", "500", 0, "pease select customer"},
             Case{"20240301", "7", "0", 5, "Invalid price"},
             Case{"20240301", "7", "-1", 5, "Invalid price"},
         }) {
        SCOPED_TRACE(std::string(c.date) + " " + c.invoice + " " + c.price);
        Fill(f, c.date, c.invoice, c.price);
        // A date box refuses what is no date as it is typed.
        if (Ui().Dialogs().empty()) {
            ChooseBuyer(f, c.buyer);
            Ui().Click(f.btnSave);
        }
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Sale(4), "0|0|0|0|0");
    }
    Fill(f, "20240301", "7", "500");
    ChooseBuyer(f, 5);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Sale(4), "2|20240301|7|5|500");
    // The rows were read again, on the same asset.
    EXPECT_EQ(f.xAsset_name.Text(), "Van");
    EXPECT_EQ(f.lblStatusName.Caption(), "Sold");
    // A correction of the price keeps it sold.
    Type(f.xPrice, "450.25");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Sale(4), "2|20240301|7|5|450.25");
    ExpectAudited();
}

TEST_P(AssetSellTest, AnAssetCheckedOutMeanwhileIsNotSold) {
    Add(1, {});
    LoginStaff();
    auto& f = Show<TAssetsell>(ShowAssetsell);
    Fill(f, "20240301", "7", "500");
    ChooseBuyer(f, 5);
    {
        auto other = Session().Database().Connect();
        db::TransactionGuard unit(*other);
        other->LockForUnit("asset:1");
        other->Execute("Update Assets Set Status_id = 1 Where Asset_id = 1");
        other->Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out) Values (1, 1, 2, 20240301)");
        unit.Commit();
    }
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "This asset is no longer available.");
    EXPECT_EQ(Sale(1), "1|0|0|0|0");
    ExpectAudited();
}

TALLYRA_DB_ENGINES(AssetSellTest);

}  // namespace
