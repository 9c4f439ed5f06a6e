// Debt ages, on both engines: the six buckets at their edges, which invoices count (sales
// invoices of the user's stores, not deleted, less what was paid), the cash customer left
// out, the right it shares with the customers' vouchers, the PDF and page model in both
// languages, and prints that stay whole while another session adds and deletes invoices.
#include "reports/Rep445_DebtsAges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/IntDates.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/Rep432_Sales_Rejections.h"
#include "reports/Rep434_CustomersVouchers.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;
using tallyra::testing::TScreenSession;

namespace {

constexpr int32_t kToday = 20240630;

class Rep445Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        // ali works in store 1, not in store 2.
        SeedStores(2, {1});
        SeedCustomers();
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) Values (3, 'C3', 'خالد', 'Khalid')");
        struct Doc {
            int store, type, cust, daysAgo, deleted;
            const char *net, *paid;
        };
        int id = 0;
        for (Doc d : {
                 Doc{1, 7, 5, 30, 0, "100", "0"},  // bucket 1
                 Doc{1, 7, 5, 31, 0, "50", "10"},  // bucket 2
                 Doc{1, 7, 5, 150, 0, "70", "0"},  // bucket 5
                 Doc{1, 7, 5, 151, 0, "20", "0"},  // bucket 6
                 Doc{1, 7, 5, 0, 0, "10", "25"},   // overpaid: lowers bucket 1
                 Doc{1, 8, 5, 0, 0, "999", "0"},   // a return
                 Doc{1, 7, 5, 0, 1, "500", "0"},   // deleted
                 Doc{2, 7, 5, 0, 0, "300", "0"},   // a store not the user's
                 Doc{1, 11, 5, 0, 0, "44", "0"},   // a sale that moves no stock
                 Doc{1, 7, 0, 0, 0, "60", "0"},    // the cash customer
                 Doc{1, 7, 7, 45, 0, "40", "40"},  // fully paid
             })
            Db().Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Deleted, "
                "User_id) Values (?, ?, ?, ?, ?, ?, ?, ?, 2)",
                {d.store, d.type, ++id, IncIntDateDays(kToday, -d.daysAgo), d.cust, Money(d.net), Money(d.paid),
                 d.deleted});
    }

    // The rows the report reads as of Today: each customer's id and buckets.
    std::vector<std::vector<std::string>> Buckets(int32_t today) {
        std::vector<std::vector<std::string>> out;
        Ui().Run([&] {
            std::optional<TPrintData> data = ReadPrintData(TRep445(today).Print());
            ASSERT_TRUE(data);
            const db::RecordSet& rows = data->Rows("Db");
            for (size_t r = 0; r < rows.RowCount(); ++r) {
                std::vector<std::string> row{rows.Value(r, rows.FieldIndex("Cust_id")).AsString()};
                for (const char* f : {"debt1", "debt2", "debt3", "debt4", "debt5", "debt6", "Total"})
                    row.push_back(rows.Value(r, rows.FieldIndex(f)).AsCurrency().ToFixed(2));
                out.push_back(row);
            }
        });
        return out;
    }
};

}  // namespace

TEST_P(Rep445Test, BucketsCountUnpaidSalesInvoicesOfTheUsersStores) {
    using Row = std::vector<std::string>;
    const Row zeros{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
    auto with = [](const char* id, Row buckets) {
        buckets.insert(buckets.begin(), id);
        return buckets;
    };
    // 30 days back is bucket 1, 31 bucket 2, 150 bucket 5, 151 bucket 6.
    EXPECT_EQ(
        Buckets(kToday),
        (std::vector<Row>{with("3", zeros), with("5", {"85.00", "40.00", "0.00", "0.00", "70.00", "20.00", "215.00"}),
                          with("7", zeros)}));
    // A day later every invoice is a day older.
    EXPECT_EQ(Buckets(IncIntDateDays(kToday, 1))[1],
              with("5", {"-15.00", "140.00", "0.00", "0.00", "0.00", "90.00", "215.00"}));
    // Another cash customer: customer 0 is listed, 5 is not.
    SaveInstallationSetting(156, "CashCustomer", Variant(5));
    const auto rows = Buckets(kToday);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "0");
    EXPECT_EQ(rows[0][1], "60.00");
}

// An invoice dated after the run day (booked ahead, or the report run for an earlier day) is
// owed all the same: it stands in the youngest bucket, and the totals hold it.
TEST_P(Rep445Test, InvoicesDatedAfterTheRunDayAreOwedToo) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Deleted, User_id) "
        "Values (1, 7, 100, ?, 7, 300, 0, 0, 2), (1, 7, 101, ?, 7, 285, 0, 0, 2)",
        {IncIntDateDays(kToday, 1), IncIntDateDays(kToday, 40)});
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const TPrintRun run = RunPrint([] { return RunDocumentPrint(TRep445(kToday).Print()); });
        ASSERT_TRUE(run.printed) << run.message;
        // Customer 7 owes 585; with customer 5's 215 the debts come to 800.
        for (const char* figure : {"585.00", "800.00"})
            EXPECT_NE(run.text.find(figure), std::string::npos) << figure << "\n" << run.text;
    }
}

TEST_P(Rep445Test, OneRightGovernsThisReportAndTheCustomersVouchers) {
    Session().LoginStaff({{"Rep434_CustomersVouchers", false, false, false, false}});
    const TPrintRun run = RunPrint([] { return PrintRep445(); });
    EXPECT_FALSE(run.printed);
    EXPECT_EQ(run.message, "You do not have permission to do this task");
    Ui().Run([] { PrintRep434(); });
    EXPECT_EQ(Shown("Rep434"), nullptr);
    EXPECT_TRUE(Ui().Dialogs().empty());

    Session().LoginStaff();
    EXPECT_TRUE(RunPrint([] { return PrintRep445(); }).printed);
}

TEST_P(Rep445Test, PrintsInBothLanguages) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const TPrintRun run = RunPrint([] { return RunDocumentPrint(TRep445(kToday).Print()); });
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* text :
             {arabic ? "اعمار الديون" : "Debts Ages", arabic ? "عمر الحربي" : "Omar O'Hara",
              arabic ? "أكثر من 150" : "Over 150", "121-150", "215.00", arabic ? "2024/06/30" : "30/06/2024"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        EXPECT_EQ(run.text.find("Cash"), std::string::npos);
        EXPECT_EQ(LayoutContractFaults([] { return TRep445(kToday).Print(); }, arabic), "");
        ExpectPageModel([] { return TRep445(kToday).Print(); }, arabic ? "445.golden.txt" : "445e.golden.txt");
    }
}

// Another session keeps replacing one undeleted invoice of 10 by a new one, each swap in
// one unit of work; every print sees the swap whole, so its totals never move.
TEST_P(Rep445Test, PrintsStayWholeWhileInvoicesAreAddedAndDeleted) {
    const int32_t today = DateToInt(Today());
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, User_id) "
        "Values (1, 7, 1000, ?, 7, 10, 0, 2)",
        {today});
    TScreenSession writer(Session(), false);
    tallyra::testing::InstallShippedLayouts(writer);
    std::atomic<bool> stop = false;
    std::string writerFault;
    std::thread thread([&] {
        db::Connection& db = writer.Conn().Db();
        try {
            for (int id = 1001; id < 3000 && !stop; ++id) {
                db::TransactionGuard unit(db);
                db.Execute(
                    "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, "
                    "User_id) Values (1, 7, ?, ?, 7, 10, 0, 2)",
                    {id, today});
                db.Execute("Delete From Trans_a Where Store_id = 1 And Trans_type = 7 And Trans_ID = ?", {id - 1});
                unit.Commit();
            }
        } catch (const std::exception& e) {
            writerFault = e.what();
        }
    });
    // The writer stops however the prints end.
    struct TJoin {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~TJoin() {
            stop = true;
            thread.join();
        }
    };
    {
        TJoin join{stop, thread};
        auto& sales = Open<TRep432>();
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            TPrintData debts;
            debts.KeepRows = true;
            const TPrintRun run = RunPrint([&] { return RunDocumentPrint(TRep445(today).Print(), debts); });
            ASSERT_TRUE(run.printed) << run.message;
            Currency sum;
            const db::RecordSet& rows = debts.Rows("Db");
            for (size_t r = 0; r < rows.RowCount(); ++r)
                sum = sum + rows.Value(r, rows.FieldIndex("Total")).AsCurrency();
            // The seeded debts of 215 and the one invoice of 10 standing at any time.
            EXPECT_EQ(sum.ToFixed(2), "225.00");
            EXPECT_NE(run.text.find("225.00"), std::string::npos) << run.text;

            const TPrintRun listed = Confirm(sales);
            ASSERT_TRUE(listed.printed) << listed.message;
            Currency invoices;
            const db::RecordSet& docs = sales.LastData().Rows("dbX");
            for (size_t r = 0; r < docs.RowCount(); ++r)
                if (docs.Value(r, docs.FieldIndex("Trans_type")).AsInt() == 7 &&
                    docs.Value(r, docs.FieldIndex("Deleted")).AsInt() == 0)
                    invoices = invoices + docs.Value(r, docs.FieldIndex("Net_cost")).AsCurrency();
            EXPECT_EQ(invoices.ToFixed(2), "360.00");
            EXPECT_NE(listed.text.find("360.00"), std::string::npos) << listed.text;
        }
    }
    EXPECT_EQ(writerFault, "");
}

TALLYRA_DB_ENGINES(Rep445Test);
