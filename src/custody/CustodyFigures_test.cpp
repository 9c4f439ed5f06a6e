// The custody prints state what was booked. The desk: a deposit into the box, an outlay to a
// custodian, a collection back from him and a draw from the box, each saved through its
// screen and its slip printed at the save, then the day's cash book. The assets: an asset
// saved through its screen with its schedule, then sold through the sale screen; its card,
// the depreciation table before and after the sale, and the sale report. Every amount (and
// amount in words) is read back from the PDF and compared with the test's own arithmetic, in
// both languages, with halalas, and again near the largest amount the money type holds, each
// printed whole on one line.
#include <gtest/gtest.h>

#include <sstream>

#include "common/Registries.h"
#include "custody/cash/Cash_Book.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/cash/Custody_Cash_Deposit.h"
#include "custody/cash/Custody_Cash_Draw.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Outlay.h"
#include "custody/assets/AssetTestSupport.h"
#include "custody/assets/Asset_Edit.h"
#include "custody/assets/Depreciation.h"
#include "custody/assets/Asset_Select.h"
#include "custody/assets/Asset_sell.h"
#include "custody/reports/AssetReportsTestSupport.h"
#include "custody/reports/C_Rep_400.h"
#include "custody/reports/C_Rep_416.h"
#include "custody/reports/C_Rep_418.h"
#include "masterdata/MasterListsTestSupport.h"
#include "testing/PrintedFigures.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Whether the amount is printed whole on one line of the text, as a reader sees it.
bool StatesWhole(const std::string& text, Currency amount) {
    const std::string printed = AmountAsPrinted(amount);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(printed) != std::string::npos) return true;
    return false;
}

void ExpectStated(const std::string& text, std::initializer_list<Currency> amounts) {
    for (Currency amount : amounts) EXPECT_TRUE(StatesWhole(text, amount)) << AmountAsPrinted(amount) << "\n" << text;
}

// What was typed into the four slips.
struct TTyped {
    const char *deposit, *outlay, *collected, *drawn;
};

class CustodyFigures : public CustodyDeskTest {
protected:
    // The slip's save, and the text of the slip it printed; fails on a refusal.
    template <class F>
    std::string SaveTyped(const std::function<void()>& opener, const char* amount) {
        auto* f = OpenForm<F>(opener);
        if (!f) throw std::runtime_error("no slip shown");
        Type(f->xAmount, amount);
        std::string saved;
        const std::string text = ShownPdfText(Ui(), [&] { saved = Save(*f); });
        EXPECT_EQ(saved, "") << amount;
        return text;
    }
    static void ExpectSlip(const std::string& what, const std::string& text, Currency amount) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(text.empty());
        ExpectStated(text, {amount});
        EXPECT_EQ(AmountNamedInWords(text), amount) << text;
    }
};

}  // namespace

TEST_P(CustodyFigures, EachSlipAndTheDaysCashBookStateWhatWasBooked) {
    // The box's deposit and draw take whole units; the custodian's slips take halalas.
    for (const TTyped& t : {TTyped{"1251", "400.25", "150.50", "100"},
                            TTyped{"900000000001", "300000000000.25", "100000000000.50", "99999999"}}) {
        for (bool arabic : {false, true}) {
            SCOPED_TRACE(std::string(t.deposit) + (arabic ? " Arabic" : " English"));
            for (const char* table : {"cVouchers", "cCash_ledger", "cCust_ledger"})
                Db().Execute(std::string("Delete From ") + table);
            Ui().Run([&] { Module().SetRTL(arabic); });
            const Currency deposit = Cur(t.deposit), outlay = Cur(t.outlay), collected = Cur(t.collected),
                           drawn = Cur(t.drawn);

            ExpectSlip("deposit", SaveTyped<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(0); }, t.deposit),
                       deposit);
            ExpectSlip("outlay", SaveTyped<TVoucherOutlay>([] { ShowVoucherOutlay(0, 7); }, t.outlay), outlay);
            ExpectSlip("collection", SaveTyped<TVoucherCollect>([] { ShowVoucherCollect(0, 7); }, t.collected),
                       collected);
            ExpectSlip("draw", SaveTyped<TCustodyCashDraw>([] { ShowCustodyCashDraw(0); }, t.drawn), drawn);

            // The box took the deposit and the collection in, and paid the outlay and the draw.
            Ui().Run([] { CallRegisteredProc("CashBook"); });
            TCashBook* book = nullptr;
            for (ui::TUniForm* f : Module().ShownForms())
                if (auto* shown = dynamic_cast<TCashBook*>(f)) book = shown;
            ASSERT_NE(book, nullptr);
            const TPrintRun day = ClickPrint(book->btnPrint);
            ASSERT_TRUE(day.printed) << day.message;
            ExpectStated(day.text, {deposit + collected, outlay + drawn, deposit + collected - outlay - drawn});
            ExpectSoundCustody();
        }
    }
}

TALLYRA_DB_ENGINES(CustodyFigures);

namespace {

class AssetFigures : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedAssetLookups(Db());
    }
    void Type(ui::TUniCustomEdit& edit, const std::string& text) {
        Ui().SetText(edit, text);
        Ui().Change(edit);
    }
    template <class F>
    F& Show(void (*command)()) {
        F* f = nullptr;
        Ui().Run([&] {
            command();
            f = &Module().template Form<F>();
        });
        return *f;
    }
    // A straight-line asset of a three-year life from its purchase on 15 January 2024, saved
    // through the asset screen.
    void SaveAsset(const char* value) {
        auto& f = Show<TAssetEdit>(ShowAssetEdit);
        if (f.DataSet().State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(f.xAsset_name, "Van");
        ChooseComboKey(Ui(), f.cmbLocation, 1);
        ChooseComboKey(Ui(), f.cmbClass, 2);
        Ui().ChooseTab(f.Pages, f.pgDepreciation);
        ChooseComboKey(Ui(), f.cmbDep_method, kStraightLine);
        Type(f.xValue_start, value);
        Type(f.xLife_count, "3");
        Ui().ChooseTab(f.Pages, f.pgPurchase);
        Type(f.xPurchase_date, "20240115");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().CloseForm(f);
    }
    // The asset sold to customer 5 through the sale screen.
    void Sell(const char* price) {
        auto& f = Show<TAssetsell>(ShowAssetsell);
        Type(f.xSell_date, "20250601");
        Type(f.xInvoice_2, "7");
        Type(f.xPrice, price);
        ChooseComboKey(Ui(), f.cmbCust_id, 5);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().CloseForm(f);
    }
    // The sale report over every sale.
    TPrintRun SaleReport() {
        Ui().Run([] { PrintRepC_416(); });
        auto& f = Module().Form<TC_Rep416>();
        Ui().SetChecked(f.Dates.C, false);
        TPrintRun run = ClickPrint(f.btnOk);
        CloseReportWindows();
        Ui().CloseForm(f);
        return run;
    }
};

}  // namespace

TEST_P(AssetFigures, TheCardTheTableAndTheSaleReportStateWhatWasBooked) {
    struct Typed {
        const char *value, *price;
    };
    for (const Typed& t : {Typed{"1200", "650.75"}, Typed{"900000000000", "450000000000.75"}}) {
        for (bool arabic : {false, true}) {
            SCOPED_TRACE(std::string(t.value) + (arabic ? " Arabic" : " English"));
            for (const char* table : {"Assets", "Trans_1", "Trans_3", "Trans_4"})
                Db().Execute(std::string("Delete From ") + table);
            Ui().Run([&] { Module().SetRTL(arabic); });
            const Currency value = Cur(t.value), yearly = value / Currency(3), price = Cur(t.price);

            SaveAsset(t.value);
            const int asset = Db().Scalar("Select Max(Asset_id) From Assets").AsInt();
            // The card: the value it started at, each year's share and what is left after it.
            const TPrintRun card = RunPrint([&] { return RunDocumentPrint(C_Rep400Print(asset)); });
            ASSERT_TRUE(card.printed) << card.message;
            ExpectStated(card.text, {value, yearly, value - yearly, yearly + yearly});
            // The table in the first year and after it: the value left and what went.
            for (const auto& [day, left] : {std::pair{20240601, value}, std::pair{20250301, value - yearly}}) {
                const TPrintRun table = RunPrint([day] { return RunDocumentPrint(C_Rep418Print(day)); });
                ASSERT_TRUE(table.printed) << table.message;
                ExpectStated(table.text, {value, left, value - left});
            }
            Sell(t.price);
            const TPrintRun sale = SaleReport();
            ASSERT_TRUE(sale.printed) << sale.message;
            ExpectStated(sale.text, {price});
            // Sold, the van is worth nothing to the firm.
            const TPrintRun after = RunPrint([] { return RunDocumentPrint(C_Rep418Print(20250701)); });
            ASSERT_TRUE(after.printed) << after.message;
            EXPECT_FALSE(StatesWhole(after.text, value - yearly)) << after.text;
            EXPECT_TRUE(AssetsAudited(Db()));
        }
    }
}

TALLYRA_DB_ENGINES(AssetFigures);
