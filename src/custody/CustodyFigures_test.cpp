// The custody prints state what was booked. The desk: a deposit into the box, an outlay to a
// custodian, a collection back from him and a draw from the box, each saved through its
// screen and its slip printed at the save, then the day's cash book. The assets: an asset
// saved through its screen with its schedule, then sold through the sale screen; its card,
// the depreciation table before and after the sale, and the sale report. Every amount (and
// amount in words) is read back from the PDF and compared with the test's own arithmetic, in
// both languages, with halalas, and again near the largest amount the money type holds, each
// printed whole on one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "custody/assets/AssetTestSupport.h"
#include "custody/assets/Asset_Edit.h"
#include "custody/assets/Asset_Remove.h"
#include "custody/assets/Asset_Select.h"
#include "custody/assets/Asset_checkin.h"
#include "custody/assets/Asset_checkout.h"
#include "custody/assets/Asset_sell.h"
#include "custody/assets/Depreciation.h"
#include "custody/cash/Cash_Book.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/cash/Custody_Cash_Deposit.h"
#include "custody/cash/Custody_Cash_Draw.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Outlay.h"
#include "custody/reports/AssetReportsTestSupport.h"
#include "custody/reports/C_Rep_400.h"
#include "custody/reports/C_Rep_414.h"
#include "custody/reports/C_Rep_416.h"
#include "custody/reports/C_Rep_417.h"
#include "custody/reports/C_Rep_418.h"
#include "custody/reports/C_Rep_Cards.h"
#include "custody/reports/C_Rep_Lists.h"
#include "custody/reports/CustodyRep_Generic.h"
#include "custody/reports/Moneytransactions_CRI.h"
#include "lib/IntDates.h"
#include "masterdata/MasterDataTestSupport.h"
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

// Whether the pieces are printed whole on a line: no digit, point or comma on either side (a
// right-to-left column sets them hard against the words of the next).
bool StatesUnits(const std::string& text, const std::string& units) {
    const auto partOfNumber = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; };
    for (size_t at = text.find(units); at != std::string::npos; at = text.find(units, at + 1)) {
        const size_t end = at + units.size();
        if ((at == 0 || !partOfNumber(text[at - 1])) && (end == text.size() || !partOfNumber(text[end]))) return true;
    }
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
    // The money transactions through the custody catalogue, both days typed as today's
    // Hijri date.
    TPrintRun MoneyTransactionsOfToday() {
        Ui().Run([] { ShowCustodyReports(kMoneyTransactionsKey); });
        auto& catalogue = Module().Form<TCustodyRepGenric>();
        Ui().Run([&] { catalogue.tv1DblClick(); });
        auto* dialog =
            dynamic_cast<TMoneytransactionsCRI*>(tallyra::testing::ShownForm(Module(), "MoneytransactionsCRI"));
        if (!dialog) {
            TPrintRun none;
            none.message = "no criteria: " + TakeMessage();
            return none;
        }
        const int32_t hijri = SwapCalendarIntDate(TodayIntDate());
        char typed[11];
        std::snprintf(typed, sizeof typed, "%02d/%02d/%04d", hijri % 100, hijri / 100 % 100, hijri / 10000);
        Ui().SetText(dialog->FromDate, typed);
        Ui().SetText(dialog->ToDate, typed);
        TPrintRun run = ClickPrint(dialog->btnOk);
        CloseReportWindows();
        Ui().CloseForm(catalogue);
        return run;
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
            // The money transactions of today, asked in Hijri: the four slips, what came in
            // and what went out.
            const TPrintRun moves = MoneyTransactionsOfToday();
            ASSERT_TRUE(moves.printed) << moves.message;
            ExpectStated(moves.text, {deposit, outlay, collected, drawn, deposit + collected, outlay + drawn});
            EXPECT_TRUE(ReadPrintedPage(moves.pdf).ShowsCount(arabic ? "عدد السندات" : "Vouchers", 4)) << moves.text;
            ExpectSoundCustody();
        }
    }
}

TEST_P(CustodyFigures, ACustodianWithoutAnEnglishNameIsNamedAlikeOnHisSlipAndInTheMoneyTransactions) {
    // Custodian 9 has only an Arabic name; an English session pays him an outlay out of a
    // deposit.
    Db().Execute("Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (9, 'E9', 'فهد الدوسري', '')");
    SaveTyped<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(0); }, "100");
    const std::string slip = SaveTyped<TVoucherOutlay>([] { ShowVoucherOutlay(0, 9); }, "75.25");
    EXPECT_NE(slip.find("الدوسري"), std::string::npos) << slip;
    const TPrintRun moves = MoneyTransactionsOfToday();
    ASSERT_TRUE(moves.printed) << moves.message;
    EXPECT_TRUE(ReadPrintedPage(moves.pdf).ShowsTogether({"الدوسري", "75.25"})) << moves.text;
    ExpectSoundCustody();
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
    void SaveAsset(const char* value, const char* qty = nullptr) {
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
        if (qty) Type(f.xQty, qty);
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
    TPrintRun SaleReport() { return PeriodReport<TC_Rep416>(PrintRepC_416); }
    // A report of a period: its form from its entry, the period as picked (none: every day).
    template <class F>
    TPrintRun PeriodReport(void (*entry)(), std::optional<std::pair<int32_t, int32_t>> period = {}) {
        Ui().Run([entry] { entry(); });
        auto& f = Module().Form<F>();
        Ui().SetChecked(f.Dates.C, period.has_value());
        if (period) Ui().Run([&] { f.Dates.SetRange(period->first, period->second); });
        TPrintRun run = ClickPrint(f.btnOk);
        CloseReportWindows();
        Ui().CloseForm(f);
        return run;
    }
    // The asset checked out to employee 7 and back, each date typed in Hijri.
    int CheckOutAndIn(int asset, const char* out, const char* in) {
        auto& o = Show<TAssetcheckout>(ShowAssetcheckout);
        Type(o.xAsset_id, std::to_string(asset));
        Type(o.xEmp_id, "7");
        Type(o.xDate_out, out);
        Ui().Click(o.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().CloseForm(o);
        const int number = Db().Scalar("Select Max(Trans_id) From Trans_3").AsInt();
        auto& i = Show<TAssetcheckin>(ShowAssetcheckin);
        Type(i.xDate_in, in);
        Ui().Click(i.btnSave);
        TakeMessage();  // the check-in's question, answered yes
        Ui().CloseForm(i);
        return number;
    }
    // Pieces of the asset written off, the question answered yes; the removal's number.
    int Remove(int asset, const char* qty, const char* date) {
        auto& f = Show<TAssetRemove>(ShowAssetRemove);
        Type(f.xAsset_id, std::to_string(asset));
        Type(f.xRemoved_Qty, qty);
        Type(f.xTrans_Date, date);
        Ui().Click(f.btnSave);
        EXPECT_EQ(Ui().Dialogs().size(), 1u);
        Ui().Answer(ui::mrYes);
        EXPECT_EQ(TakeMessage(), "");
        Ui().CloseForm(f);
        return Db().Scalar("Select Max(Trans_id) From Trans_4").AsInt();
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
            // The report and the card name the buyer in the print's language.
            const std::string buyer = arabic ? "الحربي" : "Harbi";
            EXPECT_TRUE(ReadPrintedPage(sale.pdf).Shows(buyer)) << sale.text;
            const TPrintRun sold = RunPrint([&] { return RunDocumentPrint(C_Rep400Print(asset)); });
            ASSERT_TRUE(sold.printed) << sold.message;
            EXPECT_TRUE(ReadPrintedPage(sold.pdf).Shows(buyer)) << sold.text;
            ExpectStated(sold.text, {price});
            // Sold, the van is worth nothing to the firm.
            const TPrintRun after = RunPrint([] { return RunDocumentPrint(C_Rep418Print(20250701)); });
            ASSERT_TRUE(after.printed) << after.message;
            EXPECT_FALSE(StatesWhole(after.text, value - yearly)) << after.text;
            EXPECT_TRUE(AssetsAudited(Db()));
        }
    }
}

TEST_P(AssetFigures, TheMovementVouchersAndThePeriodReportsStateWhatWasBooked) {
    // Four pieces of a van, checked out on 21 Shaban 1445 (1 March 2024) and in on the 25th
    // (5 March), and 1.5 pieces written off on 1 March 2025; the reports asked over a Hijri
    // period that holds them all.
    const std::pair<int32_t, int32_t> hijriPeriod{14450801, 14461229};
    for (const char* value : {"1200", "900000000000"}) {
        for (bool arabic : {false, true}) {
            SCOPED_TRACE(std::string(value) + (arabic ? " Arabic" : " English"));
            for (const char* table : {"Assets", "Trans_1", "Trans_3", "Trans_4"})
                Db().Execute(std::string("Delete From ") + table);
            Ui().Run([&] { Module().SetRTL(arabic); });
            SaveAsset(value, "4");
            const int asset = Db().Scalar("Select Max(Asset_id) From Assets").AsInt();
            const int moved = CheckOutAndIn(asset, "14450821", "14450825");
            const int removed = Remove(asset, "1.5", "20250301");
            // A number column sets its digits hard against the name beside it: the surname is
            // read as a word of its own.
            const std::string employee = arabic ? "العتيبي" : "Otaibi";
            const std::string out = DateAsPrinted(20240301, arabic), in = DateAsPrinted(20240305, arabic),
                              off = DateAsPrinted(20250301, arabic);
            struct TExpected {
                const char* what;
                std::function<TPrintRun()> print;
                std::vector<std::vector<std::string>> lines;
                std::vector<Currency> amounts{};
                const char *countA = nullptr, *countE = nullptr;  // the caption of the count of 1
                const char* units = nullptr;                      // the pieces it states
            };
            const std::vector<TExpected> expected{
                {"check-out voucher",
                 [&] { return RunPrint([&] { return RunDocumentPrint(C_Rep406Print(moved)); }); },
                 {{"Van"}, {employee}, {out}, {in}}},
                {"check-outs",
                 [&] { return PeriodReport<TC_Rep414>(PrintRepC_414, hijriPeriod); },
                 {{"Van", employee, out}},
                 {},
                 "عدد الحركات",
                 "Movements"},
                {"check-ins",
                 [&] { return PeriodReport<TC_Rep415>(PrintRepC_415, hijriPeriod); },
                 {{"Van", employee, in}},
                 {},
                 "عدد الحركات",
                 "Movements"},
                {"removal voucher",
                 [&] { return RunPrint([&] { return RunDocumentPrint(C_Rep407Print(removed)); }); },
                 {{"Van"}, {"1.5"}, {off}}},
                {"removals",
                 [&] { return PeriodReport<TC_Rep417>(PrintRepC_417, hijriPeriod); },
                 {{"Van", off}},
                 {},
                 "عدد الاستبعادات",
                 "Removals",
                 "1.5"},
                {"assets' list",
                 [&] { return RunPrint([] { return RunDocumentPrint(C_Rep408Print()); }); },
                 {{"Van"}},
                 {Cur(value)},
                 "عدد الأصول",
                 "Assets",
                 "2.5"},
            };
            for (const TExpected& e : expected) {
                SCOPED_TRACE(e.what);
                const TPrintRun run = e.print();
                ASSERT_TRUE(run.printed) << run.message;
                const TPrintedPage page = ReadPrintedPage(run.pdf);
                std::string laidOut;
                for (const std::string& line : page.Lines()) laidOut += line + "\n";
                for (const auto& line : e.lines)
                    EXPECT_TRUE(page.ShowsTogether(line)) << line.front() << "\n" << laidOut;
                for (Currency amount : e.amounts) ExpectStated(run.text, {amount});
                if (e.countA) {
                    EXPECT_TRUE(page.ShowsCount(arabic ? e.countA : e.countE, 1)) << laidOut;
                }
                if (e.units) {
                    EXPECT_TRUE(StatesUnits(run.text, e.units)) << e.units << "\n" << laidOut;
                }
            }
            EXPECT_TRUE(AssetsAudited(Db()));
        }
    }
}

TEST_P(AssetFigures, TheCustodyListsAndCardsStateWhatIsFiled) {
    // What the lookups hold: two locations, two makers, two dealers, customers 0 and 5 and
    // employees 7 and 8; a maker's card and a dealer's.
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Ui().Run([&] { Module().SetRTL(arabic); });
        const auto pick = [arabic](const char* a, const char* e) { return std::string(arabic ? a : e); };
        struct TFiled {
            const char* what;
            std::function<TDocumentPrint()> print;
            std::string countCaption;  // "" for a card
            int count;
            std::vector<std::vector<std::string>> lines;
        };
        const std::vector<TFiled> filed{
            {"locations", C_Rep409Print, pick("عدد المواقع", "Locations"), 2, {{"building"}, {"office"}}},
            {"makers", C_Rep410Print, pick("عدد المصنّعين", "Makers"), 2, {{"Dell", "Sam", "0111"}, {"النور"}}},
            {"dealers", C_Rep411Print, pick("عدد الموردين", "Dealers"), 2, {{"Jarir", "Omar", "0333"}, {"العبيكان"}}},
            {"customers", C_Rep412Print, pick("عدد العملاء", "Customers"), 2, {{pick("الحربي", "Harbi")}}},
            {"employees",
             C_Rep413Print,
             pick("عدد الموظفين", "Employees"),
             2,
             {{pick("العتيبي", "Otaibi")}, {pick("منى", "Mona")}}},
            {"maker's card", [] { return C_Rep402Print(1); }, "", 0, {{"Dell"}, {"Sam", "Lee"}, {"0111"}}},
            {"dealer's card", [] { return C_Rep403Print(2); }, "", 0, {{"العبيكان"}, {"سعد"}, {"0444"}}},
        };
        for (const TFiled& f : filed) {
            SCOPED_TRACE(f.what);
            const TPrintRun run = RunPrint([&] { return RunDocumentPrint(f.print()); });
            ASSERT_TRUE(run.printed) << run.message;
            const TPrintedPage page = ReadPrintedPage(run.pdf);
            std::string laidOut;
            for (const std::string& line : page.Lines()) laidOut += line + "\n";
            if (!f.countCaption.empty()) {
                EXPECT_TRUE(page.ShowsCount(f.countCaption, f.count)) << laidOut;
            }
            for (const auto& line : f.lines) EXPECT_TRUE(page.ShowsTogether(line)) << line.front() << "\n" << laidOut;
        }
    }
}

TALLYRA_DB_ENGINES(AssetFigures);
