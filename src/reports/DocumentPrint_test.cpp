// The document print model over its members: rights, keys naming no document, a failed
// query, the layout contract in both languages, and a document rewritten while it prints.
#include "reports/DocumentPrint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/db/Transaction.h"
#include "platform/rtl/BiTextError.h"
#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"
#include "reports/Rep413_CollectingReceipt.h"
#include "reports/Rep421_AdjustmentVoucher.h"
#include "reports/Rep422_SalesInvoice.h"
#include "reports/Rep438_CustomerDetails.h"
#include "reports/Rep_404.h"
#include "reports/Rep_407.h"
#include "reports/Rep_408.h"
#include "testing/AppLogText.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

const char* const kNoRight = "You do not have permission to do this task";

// One member: its right, how it is called with a key, the key of its seeded document, a
// key that names none, and a text its English PDF shows.
struct TMember {
    const char* name;
    const char* screenKey;
    bool shown;
    std::function<bool(int32_t)> print;
    std::function<TDocumentPrint(int32_t)> describe;
    int32_t key, missing;
    const char* text;
};

const std::vector<TMember>& Members() {
    static const std::vector<TMember> members{
        {"receipt", "Rep413_CollectingReceipt", false, [](int32_t k) { return PrintRep413(k, 0); },
         [](int32_t k) { return Rep413Print(k, 0); }, 41, 40, "Omar O'Hara"},
        {"adjustment", "Rep421_AdjustVoucher", false, [](int32_t k) { return PrintRep421(k, 2); },
         [](int32_t k) { return Rep421Print(k, 2); }, 5, 6, "Omar O'Hara"},
        {"sales invoice", "Rep422_SalesInvoice", true, [](int32_t k) { return PrintRep422(1, k); },
         [](int32_t k) { return Rep422Print(1, k); }, 9, 10, "White sugar"},
        {"customer card", "Rep438_CustomerDetails", true, [](int32_t k) { return PrintRep438(k); },
         [](int32_t k) { return Rep438Print(k); }, 5, 7, "Omar O'Hara"},
        {"day book", "Rep_404", false, [](int32_t k) { return PrintRep_404(k); },
         [](int32_t k) { return Rep_404Print(k); }, 20240305, 20240306, "Customer Collecting slip"},
        {"deposit", "Rep_407", false, [](int32_t k) { return PrintRep_407(k); },
         [](int32_t k) { return Rep_407Print(k); }, 12, 13, "500.00"},
        {"withdrawal", "Rep_408", false, [](int32_t k) { return PrintRep_408(k); },
         [](int32_t k) { return Rep_408Print(k); }, 12, 13, "200.00"},
    };
    return members;
}

class DocumentPrints : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedPrintParties(Db());
        InsertVoucher(Db(), {.type = 0, .id = 41, .custId = 5, .credits = Money("1250.75"), .remarks = "دفعة"});
        InsertVoucher(Db(), {.type = 0, .id = 42, .custId = 5, .credits = 10, .payMode = 1});
        InsertVoucher(Db(), {.type = 0, .id = 43, .custId = 5, .credits = 10, .payMode = 2, .cardType = 1});
        InsertVoucher(Db(), {.type = 2, .id = 5, .custId = 5, .debits = 30});
        InsertVoucher(Db(), {.type = 3, .id = 12, .credits = 500});
        InsertVoucher(Db(), {.type = 4, .id = 12, .debits = 200});
        InsertInvoice(Db(), 1, 9, 5, 30, 10);
        InsertInvoiceLine(Db(), 1, 9, 1, "A1", 3, 10);
    }
};

TEST_P(DocumentPrints, EveryMemberPrintsItsDocumentAndRefusesWhatItMust) {
    Ui().Run([&] { Module().SetupData.FirmInfo.FirmName = "O'Hara & Sons"; });
    for (const TMember& m : Members()) {
        SCOPED_TRACE(m.name);
        LoginStaff();
        TPrintRun run = RunPrint([&] { return m.print(m.key); });
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(run.message, "");
        EXPECT_NE(run.text.find(m.text), std::string::npos) << run.text;
        // Variables print as typed: nothing quotes them.
        EXPECT_NE(run.text.find("O'Hara & Sons"), std::string::npos) << run.text;

        for (int32_t key : {0, -3, m.missing}) {
            run = RunPrint([&] { return m.print(key); });
            EXPECT_FALSE(run.printed) << key;
            EXPECT_EQ(run.message, "No records.") << key;
            EXPECT_TRUE(run.pdf.empty());
        }

        LoginStaff({{m.screenKey, false, true, true, true}});
        run = RunPrint([&] { return m.print(m.key); });
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, m.shown ? kNoRight : "");
    }
    Language(true);
    LoginStaff({{"Rep438_CustomerDetails", false, true, true, true}});
    EXPECT_EQ(RunPrint([] { return PrintRep438(5); }).message, "ليس لديك الصلاحية لعمل هذه الوظيفة");
    LoginStaff();
    EXPECT_EQ(RunPrint([] { return PrintRep_407(77); }).message, "لا توجد سجلات.");
}

TEST_P(DocumentPrints, LayoutsReadOnlyWhatTheirPrintsGive) {
    for (bool arabic : {true, false}) {
        for (const TMember& m : Members())
            EXPECT_EQ(LayoutContractFaults([&] { return m.describe(m.key); }, arabic), "") << m.name;
        // The cheque and card receipts have layouts of their own.
        for (int32_t receipt : {42, 43})
            EXPECT_EQ(LayoutContractFaults([&] { return Rep413Print(receipt, 0); }, arabic), "") << receipt;
    }
    // The check itself finds a misspelt field.
    const std::string faults = LayoutContractFaults(
        [] {
            TDocumentPrint p = Rep438Print(5);
            p.DataSets[0].Sql = "Select Cust_id From Customers Where Cust_id = ?";
            return p;
        },
        false);
    EXPECT_NE(faults.find("438 (English), Name: no field db.Cust_name"), std::string::npos) << faults;
}

// A query the database refuses ends the print: the user reads the plain failure text in
// the session's language; the database's words and the statement go to the program's log.
TEST_P(DocumentPrints, AFailedQueryShowsThePlainFailureTextAndLogsTheDatabasesWords) {
    const size_t logged = AppLogText(Session()).size();
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const TPrintRun run = RunPrint([] {
            return RunDocumentPrint({.ScreenKey = "Rep438_CustomerDetails",
                                     .Keys = {5},
                                     .DataSets = {{"db", "Select * From Customers Where Cust_id = ?", {5}},
                                                  {"db2", "Select Nothing From NoSuchTable Where Cust_id = ?", {5}}},
                                     .Layout = "438"});
        });
        EXPECT_FALSE(run.printed);
        EXPECT_TRUE(run.pdf.empty());
        EXPECT_EQ(run.message, FailureText().Text(arabic));
    }
    // The log counts the second failure's line, the same within a minute, instead of writing it again.
    const std::string log = AppLogText(Session()).substr(logged);
    const std::string statement = "OpenQuery(Select Nothing From NoSuchTable Where Cust_id = ?): ";
    const size_t line = log.find(statement);
    ASSERT_NE(line, std::string::npos) << log;
    // After the statement, the database's own words.
    EXPECT_GT(log.find("\r\n", line), line + statement.size()) << log;
}

// Another session rewrites the invoice's total and all its lines in one unit, between two
// states that each add up; every print shows one of them whole.
TEST_P(DocumentPrints, AnInvoiceRewrittenWhileItPrintsShowsOneStateWhole) {
    struct TState {
        int lines;
        const char *price, *figure, *net;
    };
    const TState states[] = {{3, "111", "111.00", "333.00"}, {4, "222", "222.00", "888.00"}};
    auto writer = Session().Database().Connect();
    auto write = [&](const TState& s) {
        db::TransactionGuard unit(*writer);
        writer->Execute("Update Trans_a Set Net_cost = ? Where Store_id = 1 And Trans_type = 7 And Trans_ID = 9",
                        {Money(s.net)});
        writer->Execute("Delete From Trans_b Where Store_id = 1 And Trans_type = 7 And Trans_id = 9");
        for (int row = 1; row <= s.lines; ++row) InsertInvoiceLine(*writer, 1, 9, row, "A1", 1, Money(s.price));
        unit.Commit();
    };
    write(states[0]);
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread rewrite([&] {
        for (int round = 1; !stop; ++round) {
            try {
                write(states[round % 2]);
                ++writes;
            } catch (const std::exception&) {
                // A busy database: the next round tries again.
            }
        }
    });
    struct TJoin {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~TJoin() {
            stop = true;
            thread.join();
        }
    } join{stop, rewrite};
    for (int round = 0; round < 24; ++round) {
        const TPrintRun run = RunPrint([] { return PrintRep422(1, 9); });
        ASSERT_TRUE(run.printed) << run.message;
        auto count = [&](const char* text) {
            int n = 0;
            for (size_t at = 0; (at = run.text.find(text, at)) != std::string::npos; ++at) ++n;
            return n;
        };
        auto shows = [&](const TState& s, const TState& other) {
            return count("White sugar") == s.lines && count(s.figure) > 0 && count(s.net) > 0 &&
                   count(other.figure) == 0 && count(other.net) == 0;
        };
        EXPECT_TRUE(shows(states[0], states[1]) || shows(states[1], states[0])) << run.text;
    }
    EXPECT_GT(writes, 0);
}

TALLYRA_DB_ENGINES(DocumentPrints);

}  // namespace
