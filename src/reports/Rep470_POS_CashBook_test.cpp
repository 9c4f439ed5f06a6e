// The point of sale's cash book, on both engines: what a box holds (cash in and out, card
// money still in the box, deleted vouchers and other types left out, an empty pay mode as
// cash) for the session's terminal, a list of terminals or all, with and without a
// period; the criteria form's rows, total and refusals; the user's stores only, on every
// print; one "In the box" on the form and on the terminal's print of the same days;
// today's print and the period print of the session's terminal, with the right each tests,
// the form today's print leaves behind, and the roll-paper layout as wide as the receipt;
// totals that belong to the rows listed while another session adds vouchers between their
// reads; two cashiers printing at once, each their own box; the PDFs and page models in
// both languages.
#include "reports/Rep470_POS_CashBook.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "common/DataFrTools.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "testing/PdfText.h"
#include "testing/PrintedFigures.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPosVoucherRow;
using tallyra::testing::TPrintRun;
using tallyra::testing::TScreenSession;

namespace {

using Rows = std::vector<std::string>;
constexpr int32_t kDay = 20240305;

class Rep470Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        tallyra::testing::SeedTerminals(Db());
        const Variant none = Variant::Null();
        for (const TPosVoucherRow& v : {
                 TPosVoucherRow{.id = 1, .credits = Money("100")},
                 TPosVoucherRow{.type = 1, .id = 2, .debits = Money("30")},
                 TPosVoucherRow{.id = 3, .credits = Money("50"), .payMode = 2},
                 TPosVoucherRow{.id = 4, .credits = Money("20"), .payMode = 2, .outOfBox = 1},
                 TPosVoucherRow{.type = 3, .id = 5, .date = 20240306, .credits = Money("40"), .payMode = none},
                 TPosVoucherRow{.type = 4, .id = 6, .debits = Money("50"), .deleted = 1},
                 TPosVoucherRow{.type = 2, .id = 7, .credits = Money("500")},
                 TPosVoucherRow{.pos = 2, .id = 8, .credits = Money("7")},
                 TPosVoucherRow{.pos = 3, .type = 4, .id = 9, .date = 20240306, .debits = Money("3")},
             })
            tallyra::testing::InsertPosVoucher(Db(), v);
        Module().SetupData.POSNo = 1;
    }

    Currency Total(int32_t from, int32_t to, bool own) {
        Currency total;
        Ui().Run([&] { total = CashBookTotal(from, to, own); });
        return total;
    }
    // The rows and the total of a print, read as the print reads them.
    std::pair<Rows, std::string> Read(const std::function<TDocumentPrint()>& make) {
        std::pair<Rows, std::string> out;
        Ui().Run([&] {
            std::optional<TPrintData> data = ReadPrintData(make());
            ASSERT_TRUE(data);
            const db::RecordSet& rows = data->Rows("dbx");
            for (size_t r = 0; r < rows.RowCount(); ++r)
                out.first.push_back(rows.Value(r, rows.FieldIndex("Trans_id")).AsString());
            out.second = data->Rows("dbTotal").Value(0, 0).AsCurrency().ToFixed(2);
        });
        return out;
    }
    static std::string TotalAmount(const TCriteriaReportForm& f) {
        for (const auto& [name, value] : f.LastVariables())
            if (name == "TotalAmount") return value.AsMoney().ToFixed(2);
        return "none";
    }
    // Criteria set on the form, and the vouchers and the total its print then states.
    struct TListedCase {
        const char* name;
        std::function<void(TRep470&)> set;
        Rows rows;
        const char* total;
    };
    // Each case on a fresh form; Unseen, when given, is printed by none.
    void ExpectListed(const std::vector<TListedCase>& cases, const char* unseen = nullptr) {
        for (const TListedCase& c : cases) {
            SCOPED_TRACE(c.name);
            auto& f = Open<TRep470>();
            c.set(f);
            const TPrintRun run = Confirm(f);
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_EQ(Column(f, "Trans_id"), c.rows);
            EXPECT_EQ(TotalAmount(f), c.total);
            if (unseen) {
                EXPECT_EQ(run.text.find(unseen), std::string::npos) << run.text;
            }
            Ui().CloseForm(f);
        }
    }
};

}  // namespace

TEST_P(Rep470Test, WhatTheBoxHolds) {
    // Terminal 1: cash 100 in and 30 out, card 50 in the box and 20 out of it, a deposit of
    // 40 without a pay mode the next day; the deleted draw and the leveling count nothing.
    EXPECT_EQ(Total(0, 0, true).ToFixed(2), "160.00");
    EXPECT_EQ(Total(kDay, kDay, true).ToFixed(2), "120.00");
    EXPECT_EQ(Total(20240306, 20240331, true).ToFixed(2), "40.00");
    // Every terminal, or those of the form's list while its box is ticked.
    EXPECT_EQ(Total(0, 0, false).ToFixed(2), "164.00");
    auto& f = Open<TRep470>();
    Ui().SetChecked(f.Cashier.C, true);
    Ui().SetText(f.Cashier.F, "2,3");
    Ui().Change(f.Cashier.F);
    EXPECT_EQ(Total(0, 0, false).ToFixed(2), "4.00");
    EXPECT_EQ(Total(kDay, kDay, false).ToFixed(2), "7.00");
    // Another terminal is another box.
    Module().SetupData.POSNo = 3;
    EXPECT_EQ(Total(0, 0, true).ToFixed(2), "-3.00");
}

TEST_P(Rep470Test, TheFormListsItsTerminalsWithTheirTotal) {
    ExpectListed({
        {"every terminal and date", [](auto&) {}, {"1", "2", "5", "3", "4", "8", "9"}, "164.00"},
        {"terminals 1 and 3",
         [&](auto& f) {
             Ui().SetChecked(f.Cashier.C, true);
             Ui().SetText(f.Cashier.F, "1,3");
         },
         {"1", "2", "5", "3", "4", "9"},
         "157.00"},
        {"one day",
         [&](auto& f) {
             Ui().SetChecked(f.Dates.C, true);
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 5);
             PickDate(f.Dates.btnPickDate_b, 2024, 3, 5);
         },
         {"1", "2", "3", "4", "8"},
         "127.00"},
    });
    ExpectRefusals<TRep470>({
        {"terminals ticked, none typed",
         [&](auto& f) {
             Ui().SetChecked(f.Cashier.C, true);
             Ui().SetChecked(f.Dates.C, true);
         },
         "Please enter cahier number(s)."},
        {"a period without dates", [&](auto& f) { Ui().SetChecked(f.Dates.C, true); },
         "Please enter specific date or date range."},
        {"a range of terminals",
         [&](auto& f) {
             Ui().SetChecked(f.Cashier.C, true);
             Ui().SetText(f.Cashier.F, "2-3");
         },
         "No numbers."},
    });
}

TEST_P(Rep470Test, TodayAndPeriodPrintsOfTheSessionsTerminal) {
    const int32_t today = DateToInt(Today());
    for (const TPosVoucherRow& v : {TPosVoucherRow{.id = 20, .date = today, .credits = Money("11")},
                                    TPosVoucherRow{.pos = 2, .id = 21, .date = today, .credits = Money("13")}})
        tallyra::testing::InsertPosVoucher(Db(), v);
    // Today's vouchers of terminal 1, and what its box holds at the end of today.
    EXPECT_EQ(Read([today] { return Rep470TerminalPrint(today, today); }),
              (std::pair<Rows, std::string>{{"20"}, "171.00"}));
    // A period: its vouchers and what the box holds at its end (the deposit of the 6th is later).
    EXPECT_EQ(Read([] { return Rep470TerminalPrint(kDay, kDay); }),
              (std::pair<Rows, std::string>{{"1", "2", "3", "4"}, "120.00"}));

    const TPrintRun run = RunPrint([] { return PrintRep470Today(); });
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("171.00"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("Till 1"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("13.00"), std::string::npos) << run.text;
    // The form stays hidden with today as both dates; the command shows it so.
    EXPECT_EQ(Shown("Rep470"), nullptr);
    Ui().Run([] { PrintRep470(); });
    auto* form = dynamic_cast<TRep470*>(Shown("Rep470"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Dates.BoundA, today);
    EXPECT_EQ(form->Dates.BoundB, today);
    EXPECT_FALSE(form->Dates.Ticked());

    const TPrintRun period = RunPrint([] { return PrintRep470Period(kDay, kDay); });
    ASSERT_TRUE(period.printed) << period.message;
    EXPECT_NE(period.text.find("(05-03-2024) - (05-03-2024)"), std::string::npos) << period.text;
    EXPECT_NE(period.text.find("120.00"), std::string::npos) << period.text;
}

// "In the box" is what the box holds at the end of the printed day, not what the printed
// days moved: a later day's print counts the earlier days, and no print counts a voucher
// dated after its day.
TEST_P(Rep470Test, InTheBoxIsTheBoxAtTheEndOfThePrintedDay) {
    const int32_t today = DateToInt(Today());
    tallyra::testing::InsertPosVoucher(Db(), {.id = 30, .date = IncIntDateDays(DateToInt(Today()), 1), .credits = Money("1000")});
    struct Case { const char* name; int32_t from, to; Rows rows; const char* inTheBox; };
    for (const Case& c : {
             Case{"the first day", kDay, kDay, {"1", "2", "3", "4"}, "120.00"},
             Case{"the next day: 120 before it and the deposit of 40", 20240306, 20240306, {"5"}, "160.00"},
             Case{"a quiet day later", 20240320, 20240320, {}, "160.00"},
             Case{"today: tomorrow's voucher is not in the box yet", today, today, {}, "160.00"},
         }) {
        SCOPED_TRACE(c.name);
        const int32_t from = c.from, to = c.to;
        EXPECT_EQ(Read([from, to] { return Rep470TerminalPrint(from, to); }),
                  (std::pair<Rows, std::string>{c.rows, c.inTheBox}));
    }
    const TPrintRun run = RunPrint([] { return PrintRep470Period(20240306, 20240306); });
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("160.00"), std::string::npos) << run.text;
    const TPrintRun now = RunPrint([] { return PrintRep470Today(); });
    ASSERT_TRUE(now.printed) << now.message;
    EXPECT_NE(now.text.find("160.00"), std::string::npos) << now.text;
    EXPECT_EQ(now.text.find("1,160.00"), std::string::npos) << now.text;
}

// A user who works in store 1 alone reads the till money of his stores only, as the shift
// report and the till sales report over the same terminals do: on the form, over every
// terminal or one typed, and on his terminal's own print.
TEST_P(Rep470Test, TheCashBookKeepsToTheUsersStores) {
    // Store 2's till receipts: 500 at terminal 2, and 70 at terminal 1 on another day.
    for (const TPosVoucherRow& v : {TPosVoucherRow{.pos = 2, .id = 40, .credits = Money("500"), .store = 2},
                                    TPosVoucherRow{.id = 41, .date = 20240304, .credits = Money("70"), .store = 2}})
        tallyra::testing::InsertPosVoucher(Db(), v);
    ExpectListed({{"every terminal", [](auto&) {}, {"1", "2", "5", "3", "4", "8", "9"}, "164.00"},
                  {"terminal 2 typed",
                   [&](auto& f) {
                       Ui().SetChecked(f.Cashier.C, true);
                       Ui().SetText(f.Cashier.F, "2");
                   },
                   {"8"},
                   "7.00"}},
                 "500.00");
    EXPECT_EQ(Read([] { return Rep470TerminalPrint(kDay, kDay); }),
              (std::pair<Rows, std::string>{{"1", "2", "3", "4"}, "120.00"}));
    EXPECT_EQ(Total(0, 0, false).ToFixed(2), "164.00");
    EXPECT_EQ(Total(0, 0, true).ToFixed(2), "160.00");
    Module().SetupData.POSNo = 2;
    EXPECT_EQ(Read([] { return Rep470TerminalPrint(kDay, kDay); }), (std::pair<Rows, std::string>{{"8"}, "7.00"}));
}

// "In the box" is one figure: the form over one terminal and one day prints what that
// terminal's own print of the day prints, what the box holds at the end of the day, in
// either language.
TEST_P(Rep470Test, InTheBoxIsOneFigureOnTheFormAndOnTheTerminalsPrint) {
    for (bool arabic : {false, true}) {
        Language(arabic);
        const char* caption = arabic ? "رصيد الصندوق" : "In the box";
        // The first day moves 120; the next moves 40 with 120 already in the box.
        for (const auto& [day, inTheBox] : {std::pair{kDay, "120"}, std::pair{20240306, "160"}}) {
            SCOPED_TRACE(std::to_string(day) + (arabic ? " Arabic" : " English"));
            auto& f = Open<TRep470>();
            Ui().SetChecked(f.Dates.C, true);
            PickDate(f.Dates.btnPickDate_a, 2024, 3, day % 100);
            PickDate(f.Dates.btnPickDate_b, 2024, 3, day % 100);
            Ui().SetChecked(f.Cashier.C, true);
            Ui().SetText(f.Cashier.F, "1");
            const TPrintRun form = Confirm(f);
            Ui().CloseForm(f);
            ASSERT_TRUE(form.printed) << form.message;
            const int32_t printed = day;
            const TPrintRun terminal = RunPrint([printed] { return PrintRep470Period(printed, printed); });
            ASSERT_TRUE(terminal.printed) << terminal.message;
            const std::optional<Currency> onForm = tallyra::testing::ReadPrintedPage(form.pdf).Figure(caption);
            const std::optional<Currency> onTerminal = tallyra::testing::ReadPrintedPage(terminal.pdf).Figure(caption);
            ASSERT_TRUE(onForm) << form.text;
            ASSERT_TRUE(onTerminal) << terminal.text;
            EXPECT_EQ(*onForm, *onTerminal);
            EXPECT_EQ(*onForm, Money(inTheBox));
        }
    }
}

TEST_P(Rep470Test, RightsOfTheThreePrints) {
    Session().LoginStaff({{"Rep470_POS_CashBook", false, false, false, false}});
    Module().SetupData.POSNo = 1;
    const TPrintRun today = RunPrint([] { return PrintRep470Today(); });
    EXPECT_FALSE(today.printed);
    EXPECT_EQ(today.message, "You do not have permission to do this task");
    Ui().Run([] { PrintRep470(); });
    EXPECT_EQ(Shown("Rep470"), nullptr);
    EXPECT_TRUE(Ui().Dialogs().empty());
    // The end of day guards its own right.
    EXPECT_TRUE(RunPrint([] { return PrintRep470Period(kDay, kDay); }).printed);
}

TEST_P(Rep470Test, OnRollPaperAsWideAsTheReceipt) {
    Module().SetupData.UseReceiptinPOSEndOfDayRep = true;
    for (const auto& [width, pixels] : {std::pair{58, 219.2}, std::pair{0, 302.4}}) {
        SCOPED_TRACE(width);
        Module().SetupData.RecieptInfo.rWidth = width;
        const auto pages = PreparePrint([] { return Rep470TerminalPrint(kDay, kDay); });
        ASSERT_TRUE(pages);
        ASSERT_FALSE(pages->pages.empty());
        EXPECT_NEAR(pages->pages[0].width, pixels, 0.1);
        EXPECT_EQ(pages->pages.size(), 1u);
    }
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep470Period(kDay, kDay); });
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* text : {"Till 1", "100.00", "120.00", arabic ? "رصيد الصندوق" : "In the box"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        EXPECT_EQ(LayoutContractFaults([] { return Rep470TerminalPrint(kDay, kDay); }, arabic), "");
        ExpectPageModel([] { return Rep470TerminalPrint(kDay, kDay); },
                        arabic ? "470_1.golden.txt" : "470_1e.golden.txt");
    }
}

// Another session adds a cash voucher of terminal 1 between the listing's read and the
// total's: the total is still the listed vouchers' own.
TEST_P(Rep470Test, TheTotalBelongsToTheRowsListed) {
    TScreenSession writer(Session(), false);
    tallyra::testing::InstallShippedLayouts(writer);
    TDocumentPrint print;
    Ui().Run([&] { print = Rep470TerminalPrint(kDay, kDay); });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const TPrintData data = PrintWithAWriteBetweenReads(print, writer, [round](db::Connection& db) {
            tallyra::testing::InsertPosVoucher(db, {.id = 101 + round, .credits = Money("5")});
        });
        // The listed vouchers' cash, and their card money still in the box.
        Currency listed;
        const db::RecordSet& rows = data.Rows("dbx");
        for (size_t r = 0; r < rows.RowCount(); ++r)
            if (rows.Value(r, rows.FieldIndex("Out_Of_Box")).AsInt() == 0)
                listed = listed + rows.Value(r, rows.FieldIndex("Credits")).AsCurrency() -
                         rows.Value(r, rows.FieldIndex("Debits")).AsCurrency();
        EXPECT_EQ(rows.RowCount(), 4u + round);
        EXPECT_EQ(data.Rows("dbTotal").Value(0, 0).AsCurrency().ToFixed(2), listed.ToFixed(2));
    }
}

// Two cashiers print today's cash book at the same moment, each of their own terminal.
TEST_P(Rep470Test, TwoCashiersPrintingAtOnceEachGetTheirOwnBox) {
    const int32_t today = DateToInt(Today());
    for (const TPosVoucherRow& v : {TPosVoucherRow{.id = 20, .date = today, .credits = Money("11.25")},
                                    TPosVoucherRow{.pos = 2, .id = 21, .date = today, .credits = Money("13.75")}})
        tallyra::testing::InsertPosVoucher(Db(), v);
    TScreenSession second(Session(), false);
    tallyra::testing::InstallShippedLayouts(second);
    second.LoginStaff();
    second.Module().SetupData.POSNo = 2;
    std::vector<TScreenSession*> cashiers{&Session(), &second};
    std::latch start(2);
    std::string texts[2];
    std::vector<std::thread> threads;
    for (size_t i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            std::filesystem::path pdf;
            cashiers[i]->Ui().Run([&] {
                if (PrintRep470Today()) pdf = DataFrTools().LastFile();
            });
            if (!pdf.empty()) texts[i] = tallyra::testing::PdfText(pdf);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_NE(texts[0].find("11.25"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("13.75"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("13.75"), std::string::npos) << texts[1];
    EXPECT_EQ(texts[1].find("11.25"), std::string::npos) << texts[1];
}

TEST_P(Rep470Test, PrintsInBothLanguages) {
    ExpectPrints<TRep470>(
        "470",
        [&](auto& f) {
            Ui().SetChecked(f.Dates.C, true);
            PickDate(f.Dates.btnPickDate_a, 2024, 3, 5);
            PickDate(f.Dates.btnPickDate_b, 2024, 3, 6);
        },
        [](bool arabic) -> std::vector<std::string> {
            return {arabic ? "يومية صندوق نقاط البيع" : "P.O.S Cash book", "Till 2",
                    arabic ? "بطاقة إئتمان" : "Credit card", arabic ? "06-03-2024" : "(05-03-2024) - (06-03-2024)",
                    "164.00"};
        });
}

TALLYRA_DB_ENGINES(Rep470Test);
