/*
 * Exercises the field wrappers against a real database and the progress object against a bar on a
 * test form. The database test builds one customer and one voucher and checks balances, a posting
 * with old values and a deletion in turn. The progress test needs no database and runs once.
 */
#include "engine/LedgerFieldWrappers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/AppSettings.h"
#include "engine/CashLedgerss.h"
#include "engine/StockTestSupport.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// The smallest form that can own a progress bar, since the callback needs a live widget.
struct TBarForm : ui::TUniForm {
    explicit TBarForm(ui::TUniSession& s) : ui::TUniForm(s, "BarForm") {}
    ui::TUniProgressBar bar{*this, "bar"};
};

class LedgerFieldWrappers : public StockTest {};

TEST_P(LedgerFieldWrappers, BalancesAndPostings) {
    TCashLedger& cash = *stock->CashAdm;
    Conn().Execute(
        "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Debits, Credits) VALUES "
        "(4, '4', 'c', 'c', 100, 250.5)");
    // 100 debits less 250.5 credits, read from the customer row because both year and month are 0.
    EXPECT_EQ(GetCustomerBalance(cash, 0, 0, 4), *Currency::Parse("-150.5"));
    std::string text = "x";
    CustomerBalanceText(cash, 0, 0, text, 4);
    EXPECT_EQ(text, "150.5 Creditor");
    // A year without a month is refused and gives 0. The next line also gives 0, but because May
    // 2024 has no ledger row.
    EXPECT_EQ(GetCustomerBalance(cash, 2024, 0, 4), Currency(0));
    EXPECT_EQ(GetCustomerBalance(cash, 2024, 5, 4), Currency(0));
    CustomerBalanceText(cash, 2024, 5, text, 4);
    // The text still held the creditor wording from before, so this shows that a zero balance
    // clears it.
    EXPECT_EQ(text, "");

    // A voucher whose date moved from January to February: the old values post January.
    Conn().Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id) VALUES "
        "(1, 7, 1, 20190115, 4)");
    Tx60ADODataSet doc(&conn);
    doc.CommandText = "SELECT * FROM Trans_a";
    doc.Open();
    // Edit keeps January readable as the old value while the field itself moves to February.
    doc.Edit();
    doc.FieldByName("Trans_date").SetValue(Variant(20190215));
    ASSERT_TRUE(PostCustLedgerFromFields(cash, doc.FieldByName("Cust_id"), doc.FieldByName("Trans_date"), true, 30, 0));
    // The table was empty before the posting, so the single row's month shows which of the two
    // dates was used.
    EXPECT_EQ(Conn().Scalar("SELECT Month_id FROM Cust_ledger").AsInt(), 1);
    // Deleting through the fields: a header without lines is claimed once.
    EXPECT_TRUE(DeleteTransactionFromFields(*stock, doc.FieldByName("Store_id"), doc.FieldByName("Trans_type"),
                                            doc.FieldByName("Trans_ID")));
    TAppSetupDataRec setup;
    // A default settings record carries no station number above 0.
    EXPECT_FALSE(IsPOSStationSet(setup));
}

TEST(LedgerFieldWrappersUi, ProgressCallback) {
    TempDir dir;
    ui::TUiTester t(ui::PlainSession(ui::TSessionStart{"1.2.3.4", dir / "c"}));
    auto& f = t.Open<TBarForm>();
    t.Run([&] {
        TMyCallBack_ cb(f.bar);
        cb.Execute("Reset:200");
        cb.Execute("Update:15");
        cb.Execute("Update:15");
        // Steps add up: 15 + 15 = 30. The bare 5 below brings the bar to 35.
        EXPECT_EQ(int(f.bar.Position), 30);
        EXPECT_EQ(int(f.bar.Max), 200);
        cb.Execute(nlohmann::json(5));
        EXPECT_EQ(int(f.bar.Position), 35);
        // A maximum that is not a number must be reported, not read as 0.
        EXPECT_THROW(cb.Execute("Reset:x"), std::invalid_argument);
    });
}

TALLYRA_DB_ENGINES(LedgerFieldWrappers);

}  // namespace
