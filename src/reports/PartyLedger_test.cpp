// The vendors' and customers' monthly ledgers (424, 431), on both engines: a month lists
// every account that moved before it, the month's row added where nothing moved; the
// refusals, which add no row; the PDF in both languages; and a ledger report prepared
// while another session posts into that month and an earlier one.
#include <gtest/gtest.h>

#include <thread>

#include "engine/StockTestSupport.h"
#include "platform/db/Transaction.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/Rep424_VendorsLedger.h"
#include "reports/Rep431_CustomersLedger.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;
using tallyra::testing::TScreenSession;

namespace {

using Rows = std::vector<std::string>;

class PartyLedgerTest : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        for (int id : {1, 2, 3}) {
            const std::string n = std::to_string(id);
            Db().Execute(
                "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) Values (?, ?, ?, "
                "?, ?)",
                {id, "V" + n, "مورد " + n, "Vendor " + n, id == 2 ? 0 : 1});
            Db().Execute(
                "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active) Values (?, ?, ?, ?, ?)",
                {id, "C" + n, "عميل " + n, "Customer " + n, id == 2 ? 0 : 1});
        }
        // Party 1 moves in January and March, party 2 in January only, party 3 never.
        for (bool customers : {false, true}) {
            Post(customers, 1, 20240110, 100, 0);
            Post(customers, 1, 20240312, 0, 30);
            Post(customers, 2, 20240120, 0, 45);
        }
    }

    void Post(bool customers, int32_t party, int32_t date, int debits, int credits) {
        TCashLedger& ledger = *Module().CashLedger;
        const bool done = customers ? ledger.UpdateCustLedger(party, 0, date, 0, debits, credits, false)
                                    : ledger.UpdateVendorLedger(party, 0, date, 0, debits, credits, false);
        ASSERT_TRUE(done) << ledger.ErrorMsg;
    }

    TPartyLedgerForm& OpenLedger(bool customers) {
        return customers ? static_cast<TPartyLedgerForm&>(Open<TRep431>()) : Open<TRep424>();
    }
    void Month(TPartyLedgerForm& f, const std::string& year, int month) {
        Ui().SetText(f.Month.Year_id, year);
        Ui().SetItemIndex(f.Month.Month_id, month - 1);
    }
    int64_t LedgerRows(bool customers) {
        return Db()
            .Scalar(std::string("Select Count(*) From ") + (customers ? "Cust_ledger" : "Vendors_ledger"))
            .AsInt64();
    }
    static const char* Id(bool customers) { return customers ? "Cust_id" : "Vendor_id"; }
    // The ledgers posted and the rows the reports added: both audits.
    void ExpectSoundLedgers() { EXPECT_TRUE(tallyra::testing::Audited(Db())); }
};

}  // namespace

TEST_P(PartyLedgerTest, AMonthListsEveryAccountThatMovedBeforeIt) {
    for (bool customers : {false, true}) {
        SCOPED_TRACE(customers ? "customers" : "vendors");
        auto& f = OpenLedger(customers);
        Month(f, "2024", 3);
        TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        // Party 2 did not move in March: its row was added, opened at January's closing.
        EXPECT_EQ(Column(f, Id(customers)), (Rows{"1", "2"}));
        EXPECT_EQ(Column(f, "Start_credits"), (Rows{"0", "45"}));
        EXPECT_EQ(Column(f, "End_debits"), (Rows{"70", "0"}));
        EXPECT_EQ(Column(f, "Trans_debits"), (Rows{"0", "0"}));
        const int64_t rows = LedgerRows(customers);
        // Again: the accounts that have the month are left as they are.
        run = Confirm(f);
        EXPECT_EQ(LedgerRows(customers), rows);
        EXPECT_EQ(Column(f, Id(customers)), (Rows{"1", "2"}));
        // Active only; a list of parties.
        Ui().SetItemIndex(f.Status.Combo, 1);
        ASSERT_TRUE(Confirm(f).printed);
        EXPECT_EQ(Column(f, Id(customers)), (Rows{"1"}));
        Ui().SetItemIndex(f.Status.Combo, 0);
        Ui().SetChecked(f.Party.C, true);
        Ui().Click(f.Party.B);
        ChooseInPicker(customers ? "FormSelectCust" : "FormSelectVendor", Id(customers), 2);
        ASSERT_TRUE(Confirm(f).printed);
        EXPECT_EQ(Column(f, Id(customers)), (Rows{"2"}));
        EXPECT_EQ(f.LastVariables().back().second.ToText(), "March 2024");
        // A Hijri year would select months no ledger keeps: it is refused in words that ask
        // for the Gregorian year, and nothing is written.
        Ui().SetChecked(f.Party.C, false);
        Month(f, "1445", 3);
        run = Confirm(f);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, "Type the year in the Gregorian calendar (as 2024): the ledgers keep Gregorian months.");
        EXPECT_EQ(LedgerRows(customers), rows);
        ExpectSoundLedgers();
        Ui().CloseForm(f);
    }
}

TEST_P(PartyLedgerTest, RefusalsAddNoRow) {
    using F = TPartyLedgerForm&;
    const struct {
        const char* name;
        std::function<void(F)> set;
        const char *vendors, *customers;
    } cases[] = {
        {"year 2100", [&](F f) { Month(f, "2100", 5); }, "incorrect year.", "incorrect year."},
        {"year 1979", [&](F f) { Month(f, "1979", 5); }, "incorrect year.", "incorrect year."},
        {"no month", [&](F f) { Ui().SetItemIndex(f.Month.Month_id, -1); }, "Incorrect month.", "Incorrect month."},
        {"parties ticked, none given", [&](F f) { Ui().SetChecked(f.Party.C, true); }, "Incorrect vendor number.",
         "Incorrect Customer number."},
        {"no status", [&](F f) { Ui().SetItemIndex(f.Status.Combo, -1); }, "Please specify records status.",
         "Please specify records status."},
    };
    for (bool customers : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(customers ? "customers: " : "vendors: ") + c.name);
            const int64_t rows = LedgerRows(customers);
            auto& f = OpenLedger(customers);
            Month(f, "2024", 5);
            c.set(f);
            const TPrintRun run = Confirm(f);
            EXPECT_FALSE(run.printed);
            EXPECT_EQ(run.message, customers ? c.customers : c.vendors);
            EXPECT_EQ(LedgerRows(customers), rows);
            Ui().CloseForm(f);
        }
    ExpectSoundLedgers();
}

TEST_P(PartyLedgerTest, PrintsInBothLanguages) {
    for (bool customers : {false, true})
        for (bool arabic : {true, false}) {
            SCOPED_TRACE(std::string(customers ? "customers " : "vendors ") + (arabic ? "Arabic" : "English"));
            Language(arabic);
            auto& f = OpenLedger(customers);
            Month(f, "2024", 3);
            const TPrintRun run = Confirm(f);
            ASSERT_TRUE(run.printed) << run.message;
            for (const char* text :
                 {arabic ? "مارس 2024" : "March 2024",
                  arabic ? (customers ? "عميل 2" : "مورد 2") : (customers ? "Customer 2" : "Vendor 2"), "70.00",
                  "45.00"})
                EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
            EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
            Ui().CloseForm(f);
        }
    ExpectSoundLedgers();
}

TEST_P(PartyLedgerTest, PreparedWhileAnotherSessionPostsIntoThatMonthAndAnEarlierOne) {
    TScreenSession other(Session(), false);
    tallyra::testing::InstallShippedLayouts(other);
    other.LoginStaff({}, 2, "ali", 1);
    auto& f = Open<TRep424>();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round a month no account has yet, April to November.
        const int month = 4 + round;
        Month(f, "2024", month);
        const int64_t vouchers = Db().Scalar("Select Count(*) From Vouchers").AsInt64();
        bool posted[2] = {false, false};
        std::string error;
        std::thread poster([&] {
            other.Ui().Run([&] {
                TCashLedger& ledger = *other.Module().CashLedger;
                db::Connection& conn = other.Conn().Db();
                for (int i = 0; i < 2; ++i) {
                    // A vendor payment into the month, then one into February: each voucher and
                    // its posting one unit, as the voucher screen saves them.
                    const int32_t date = i == 0 ? 20240015 + month * 100 : 20240214;
                    db::TransactionGuard unit(conn);
                    conn.Execute(
                        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Vendor_id, Debits, Credits, "
                        "Pay_mode, Deleted) Values (6, ?, ?, 2, 5, 0, 1, 0)",
                        {int32_t(100 + round * 2 + i), date});
                    posted[i] = ledger.UpdateVendorLedger(2, 0, date, 0, 5, 0, false);
                    if (!posted[i]) {
                        error = ledger.ErrorMsg;
                        continue;
                    }
                    unit.Commit();
                }
            });
        });
        const TPrintRun run = Confirm(f);
        poster.join();
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_TRUE(posted[0] && posted[1]) << error;
        EXPECT_EQ(Db().Scalar("Select Count(*) From Vouchers").AsInt64(), vouchers + 2);
        ExpectSoundLedgers();
    }
    // Every posting landed: vendor 2's November closes 45 owed less 8 rounds of 10 paid.
    EXPECT_EQ(Db().Scalar("Select End_debits - End_credits From Vendors_ledger Where Vendor_id = 2 And Year_id = 2024 "
                          "And Month_id = 11")
                  .AsCurrency(),
              Currency(35));
}

TALLYRA_DB_ENGINES(PartyLedgerTest);
