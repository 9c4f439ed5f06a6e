// The unpaid and the postponed purchase invoice lists: what each lists and the due amount,
// the filter's four cases, Pay, and the release of a postponed invoice of either kind in one
// unit (a refusal leaves it postponed and unposted). Each ends with the audits.
#include <gtest/gtest.h>

#include "common/Registries.h"
#include "payments/Vendor_Outlay.h"
#include "purchasing/PurchaseTestSupport.h"
#include "purchasing/Search_Not_Paied_purch_inv.h"
#include "purchasing/Search_Post_purch_inv.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::SeedPurchaseInvoice;
using tallyra::testing::SeedPurchaseOrder;
using tallyra::testing::ShownForm;

namespace {

class PurchaseListsTest : public tallyra::testing::PurchaseTest {
protected:
    static std::vector<int> Listed(TPurchaseInvoiceList& f) {
        std::vector<int> numbers;
        for (int r = 0; r < f.List.RecordCount(); ++r) numbers.push_back(f.List.ValueOf(r, "Trans_ID").AsInt());
        return numbers;
    }
    // The outlay screen's voucher as the list opened it: vendor, invoice, amount.
    std::string OutlayShown() {
        auto* outlay = dynamic_cast<TVendorOutlay*>(ShownForm(Module(), "VendorOutlay"));
        if (!outlay) return "none";
        return outlay->db1.FieldByName("Vendor_id").AsString() + " " + outlay->db1.FieldByName("Source_id").AsString() +
               " " + outlay->db1.FieldByName("Debits").AsCurrency().ToString();
    }
};

}  // namespace

// Unpaid: bought invoices of every store below their net cost, neither deleted nor
// postponed, with their due; the vendor, the date, both, none; a date alone leaves out the
// general vendor's; Pay opens the outlay for the due; a paid invoice leaves the list.
TEST_P(PurchaseListsTest, UnpaidInvoicesByVendorAndDate) {
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 11, 3, 20240301, {{"A2", Currency(100), Currency(10)}});
    SeedPurchaseInvoice(Stock(), Cash(), 2, 5, 12, 1, 20240301, {{"A2", Currency(1), Currency(50)}});
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 13, 0, 20240301, {{"A2", Currency(1), Currency(20)}});
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 14, 3, 20240302, {{"A2", Currency(1), Currency(20)}});
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 15, 3, 20240301, {{"A2", Currency(1), Currency(20)}}, true, 1);
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 16, 3, 20240301, {{"A2", Currency(1), Currency(20)}});
    Db().Execute("Update Trans_a Set Amount = 400 Where Trans_ID = 11");
    Db().Execute("Update Trans_a Set Amount = 20 Where Trans_ID = 16");
    Ui().Run([] { CallRegisteredProc("SelectNotPaiedPurchaseInvoice"); });
    auto* f = dynamic_cast<TNotPaiedPurchaseForm*>(ShownForm(Module(), "NotPaiedPurchaseForm"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Listed(*f), (std::vector<int>{11, 13, 14, 12}));
    EXPECT_EQ(f->List.ValueOf(0, "Due").AsCurrency(), Currency(600));

    struct Case {
        const char* name;
        int vendor, date;
        std::vector<int> listed;
    };
    for (const Case& c : {Case{"vendor", 3, 0, {11, 14}}, Case{"vendor and date", 3, 20240302, {14}},
                          Case{"date alone", -1, 20240301, {11, 12}}, Case{"the general vendor", 0, 0, {13}},
                          Case{"none", -1, 0, {11, 13, 14, 12}}}) {
        SCOPED_TRACE(c.name);
        Ui().Run([&] {
            f->SetDate(c.date);
            f->SetVendor(c.vendor);
        });
        EXPECT_EQ(Listed(*f), c.listed);
    }
    Ui().Key(f->xVendor_Code, "Space");
    ChooseInPicker(Ui(), "FormSelectVendor", "Vendor_id", 1);
    EXPECT_EQ(f->xVendor_Code.Text(), "V1");
    EXPECT_EQ(Listed(*f), (std::vector<int>{12}));
    Ui().Key(f->xVendor_Code, "Delete");
    EXPECT_EQ(Listed(*f).size(), 4u);

    ASSERT_EQ(f->List.Locate("Trans_ID", 11), 0);
    Ui().Click(f->btnPay);
    EXPECT_EQ(OutlayShown(), "3 11 600");
    Db().Execute("Update Trans_a Set Amount = 1000 Where Trans_ID = 11");
    Ui().Run([&] { f->OpenList(); });
    EXPECT_EQ(Listed(*f), (std::vector<int>{13, 14, 12}));
    // The paid amounts were written by hand, without their vouchers: the invoices' own audit
    // does not apply, the stock and the ledgers must still be sound.
    ExpectLedgersSound();
}

// A postponed type-10 invoice 12 of two lines: released, its lines enter stock, header and
// lines become bought invoice 12, the hold is cleared, the vendor credited and the outlay
// opened for the due; a postponed bought invoice only loses its hold and credits its vendor.
TEST_P(PurchaseListsTest, ReleasingPostponedInvoices) {
    Db().Execute("Update Items_units Set Cost = 30 Where Item_id = 'A1' And Unit_id = 2");
    SeedPurchaseInvoice(Stock(), Cash(), 1, 10, 12, 3, 20240305,
                        {{"A2", Currency(10), Currency(5)}, {"A1", Currency(2), Currency(30), 2, Currency(12)}}, true,
                        1);
    SeedPurchaseInvoice(Stock(), Cash(), 3, 5, 13, 1, 20240306, {{"A6", Currency(3), Currency(10)}}, true, 1);
    ExpectSound();
    Ui().Run([] { CallRegisteredProc("SelectPostponedPurchaseInvoice"); });
    auto* f = dynamic_cast<TPostPonedPurchaseForm*>(ShownForm(Module(), "PostPonedPurchaseForm"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Listed(*f), (std::vector<int>{12, 13}));

    ASSERT_EQ(f->List.Locate("Trans_ID", 12), 0);
    Ui().Key(*f, "Enter");
    EXPECT_EQ(TakeMessage(), "This invoice is postponed. Postponed will be canceled then make payment.");
    EXPECT_EQ(StockOf("A2"), Currency(10));
    EXPECT_EQ(StockOf("A1"), Currency(24));
    EXPECT_EQ(Count("Trans_a", "Trans_type = 5 And Trans_ID = 12 And Postponed = 0"), 1);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 5 And Trans_id = 12"), 2);
    EXPECT_EQ(Moves("Vendors_ledger", 3, 202403), "0/110");
    EXPECT_EQ(OutlayShown(), "3 12 110");
    EXPECT_EQ(ShownForm(Module(), "PostPonedPurchaseForm"), nullptr);
    ExpectSound();

    Ui().Run([] { CallRegisteredProc("SelectPostponedPurchaseInvoice"); });
    f = dynamic_cast<TPostPonedPurchaseForm*>(ShownForm(Module(), "PostPonedPurchaseForm"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Listed(*f), (std::vector<int>{13}));
    Ui().Click(f->btnOk);
    TakeMessage();
    EXPECT_EQ(StockOf("A6", 3), Currency(3));
    EXPECT_EQ(Count("Trans_a", "Trans_type = 5 And Trans_ID = 13 And Postponed = 0"), 1);
    EXPECT_EQ(Moves("Vendors_ledger", 1, 202403), "0/30");
    ExpectSound();
}

// A line whose purchase order is gone refuses the release after the first line entered
// stock: nothing of it stays, the invoice stays postponed of type 10 and the list open.
TEST_P(PurchaseListsTest, ARefusedReleaseLeavesTheInvoicePostponed) {
    SeedPurchaseOrder(Db(), 1, 4, 3, {{"A2", Currency(10), Currency(5)}});
    SeedPurchaseInvoice(Stock(), Cash(), 1, 10, 12, 3, 20240305,
                        {{"A2", Currency(10), Currency(5), 1, Currency(1), Currency(), Currency(), 0, 0, 4},
                         {"A6", Currency(2), Currency(5), 1, Currency(1), Currency(), Currency(), 0, 0, 9}},
                        true, 1);
    auto& f = Open<TPostPonedPurchaseForm>();
    const std::string before = Snapshot();
    Ui().Click(f.btnOk);
    Ui().Answer(mrYes);
    EXPECT_NE(TakeMessage(), "");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Db().Scalar("Select Delivered From Purchase_b Where Trans_id = 4").AsCurrency(), Currency());
    EXPECT_EQ(Listed(f), (std::vector<int>{12}));
    ExpectSound();
}

TALLYRA_DB_ENGINES(PurchaseListsTest);
