// The vouchers' hidden exchange buttons: the issue voucher's Export offers the voucher as a
// download, the receiving voucher's Import reads such a file into receiving vouchers with
// their stock; a bad file or a missing right changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "inventory/Export_Import_Vouchers.h"
#include "inventory/StockVoucherTestSupport.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"

using namespace tallyra;

namespace {

class ExchangeScreensTest : public tallyra::testing::StockVoucherTest {
protected:
    // The bytes of the one file the issue voucher wrote into the session's cache folder.
    std::string ExportedFile(ui::TUniForm& f) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(f.Session().CacheFolder()))
            if (e.path().extension() == ".zip") {
                std::ifstream in(e.path(), std::ios::binary);
                std::stringstream s;
                s << in.rdbuf();
                return s.str();
            }
        return {};
    }
    std::string Upload(TStockIn& f, const std::string& bytes) {
        f.btnImport.Visible = true;
        Ui().Upload(f.btnImport, "voucher.zip", bytes);
        return TakeMessage();
    }
};

}  // namespace

TEST_P(ExchangeScreensTest, AnIssueVoucherTravelsThroughTheTwoButtons) {
    Receive(1, "A1", 30);
    auto& out = Open<TStockOut>();
    Type(Ui(), out.xTrans_date, "20240305");
    Ui().Click(out.btnSave);
    AddLine(Ui(), out, "A1", "2", "2");  // two cartons of 12
    ASSERT_EQ(TakeMessage(), "");
    out.btnExport.Visible = true;
    Ui().Click(out.btnExport);
    EXPECT_EQ(TakeMessage(), "Process done");
    ASSERT_EQ(Ui().Downloads().size(), 1u);
    const std::string file = ExportedFile(out);
    ASSERT_FALSE(file.empty());

    auto& in = Open<TStockIn>();
    const int before = Count("Trans_a");
    // The archive without its directory's end.
    EXPECT_EQ(Upload(in, file.substr(0, file.size() - 22)),
              "The file is no valid exchange file: it is no zip archive.");
    EXPECT_EQ(Count("Trans_a"), before);
    EXPECT_EQ(Upload(in, file), "Process done");
    const db::RecordSet rs = Conn().Db().Query(
        "Select b.Qty, b.Unit_qty, b.Qty_in From Trans_a a Join Trans_b b On b.Store_id = a.Store_id And b.Trans_type "
        "= "
        "a.Trans_type And b.Trans_id = a.Trans_ID Where a.Trans_type = 1 And a.Store_id = 1 And a.User_id = 1");
    ASSERT_EQ(rs.RowCount(), 1u);
    EXPECT_EQ(rs.Value(0, 2).AsCurrency(), Currency(24));
    EXPECT_EQ(StockRow(1, "A1").in, Currency(54));
    EXPECT_EQ(StockRow(1, "A1").out, Currency(24));
    ExpectAudits();
}

TEST_P(ExchangeScreensTest, AnImportNeedsTheAddRightAndItsTextWhole) {
    const std::string text =
        R"(<ItemTransfer><Transfer FromStock="1" trans_date="20240305" Trans_Id="3"><R Row_id="1" Item_id="ZZ" )"
        R"(Batch_ID="0" Exp_Date="0" Qty="1" Unit_id="1" Unit_qty="1" Cost="0" Price="0"/></Transfer></ItemTransfer>)";
    const std::filesystem::path zip = Session().ProgramFolder() / "t.zip";
    TExpVoucher().ConvertXmlStrToCompressedFile(zip, text);
    std::ifstream in(zip, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto& f = Open<TStockIn>();
    EXPECT_EQ(Upload(f, bytes.str()), "Element Transfer 1 / R 1: the item \"ZZ\" is no item of this installation.");
    Ui().CloseForm(f);
    Session().LoginStaff({{"Stock_In", true, false, true, true}});
    auto& denied = Open<TStockIn>();
    TakeMessage();  // a new voucher needs the Add right too
    EXPECT_EQ(Upload(denied, bytes.str()), "Sorry, you are not permitted to add.");
    EXPECT_EQ(Count("Trans_a"), 0);
}

TALLYRA_DB_ENGINES(ExchangeScreensTest);
