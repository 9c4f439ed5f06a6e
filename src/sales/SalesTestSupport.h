#pragma once
// The sales screens' tests: the document form's master rows (masterdata/
// DocumentProbeTestSupport.h: stores 1 to 3, items A1 to A6, A1 also in cartons of 12;
// customers 0 to 2) with what a sale needs besides: customer 3 "Sami" (code C3) in class 1
// (5 % discount), stock received into store 1 on demand, a cash box month, and the sales
// audit every posting test ends with, beside the stock and money audits.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/AppSettings.h"
#include "engine/CashLedgerss.h"
#include "engine/MoneyLedgerAudit.h"
#include "engine/Stock.h"
#include "engine/StockReplay.h"
#include "masterdata/DocumentProbeTestSupport.h"
#include "payments/PaymentsTestSupport.h"
#include "reports/PrintTestSupport.h"
#include "sales/SalesDocuments.h"
#include "testing/OtherSession.h"

namespace tallyra::testing {

// What the sales documents must keep, one line per difference, empty when sound:
//  - each customer's latest Cust_ledger month closes at the customer's balance from the
//    documents and vouchers (CustBalanceBefore after every date);
//  - each sales invoice's paid Amount is its live vouchers' Credits - Debits plus the net
//    cost of its live returns;
//  - each header's Items_cost and TaxAmount are its lines' (SalesLineTotals), returns too,
//    except that a return may carry on top what the cut unit values of its invoice left of
//    the invoice's charge: less than 0.0001 for each paid unit the invoice sold;
//  - each invoice line's Qty_in is the Qty_in of the live return lines naming it.
inline std::vector<std::string> AuditSales(db::Connection& db, TCashLedger& cash) {
    std::vector<std::string> off;
    const db::RecordSet customers = db.Query(
        "Select l.Cust_id, l.End_debits - l.End_credits From Cust_ledger l Where l.Year_id * 100 + l.Month_id = "
        "(Select Max(m.Year_id * 100 + m.Month_id) From Cust_ledger m Where m.Cust_id = l.Cust_id)");
    for (size_t r = 0; r < customers.RowCount(); ++r) {
        const int32_t cust = customers.Value(r, 0).AsInt();
        const Currency ledger = customers.Value(r, 1).AsCurrency(), documents = cash.CustBalanceBefore(cust, 99991231);
        if (ledger != documents)
            off.push_back("customer " + std::to_string(cust) + " ledger " + ledger.ToString() + ", documents " +
                          documents.ToString());
    }
    const db::RecordSet paid = db.Query(
        "Select a.Trans_ID, a.Amount, (Select Coalesce(Sum(v.Credits - v.Debits), 0) From Vouchers v Where "
        "v.Deleted = 0 And v.Source_id = a.Trans_ID And v.Trans_type In (0, 1, 2)) + (Select Coalesce(Sum(r.Net_cost), "
        "0) From Trans_a r Where r.Trans_type = 8 And r.Deleted = 0 And r.Serial_id = a.Trans_ID) From Trans_a a Where "
        "a.Trans_type = 7");
    for (size_t r = 0; r < paid.RowCount(); ++r)
        if (paid.Value(r, 1).AsCurrency() != paid.Value(r, 2).AsCurrency())
            off.push_back("invoice " + paid.Value(r, 0).AsString() + " paid " +
                          paid.Value(r, 1).AsCurrency().ToString() + ", vouchers " +
                          paid.Value(r, 2).AsCurrency().ToString());
    const db::RecordSet headers = db.Query(
        "Select a.Store_id, a.Trans_type, a.Trans_ID, a.Items_cost, a.TaxAmount, (Select Coalesce(Sum(s.Qty), 0) From "
        "Trans_b s Where a.Trans_type = 8 And s.Store_id = a.Store_id And s.Trans_type = 7 And s.Trans_id = "
        "a.Serial_id) From Trans_a a Where a.Trans_type In (7, 8, 11) And (a.Trans_type <> 8 Or a.Deleted = 0)");
    for (size_t r = 0; r < headers.RowCount(); ++r) {
        const TSalesTotals lines = SalesLineTotals(db, int16_t(headers.Value(r, 0).AsInt()),
                                                   int16_t(headers.Value(r, 1).AsInt()), headers.Value(r, 2).AsInt());
        const double tax = headers.Value(r, 4).IsNothing() ? 0.0 : headers.Value(r, 4).AsFloat();
        const Currency rest = headers.Value(r, 3).AsCurrency() - lines.itemsCost;
        const bool settles = rest >= Currency() && rest < headers.Value(r, 5).AsCurrency() * *Currency::Parse("0.0001");
        if ((rest != Currency() && !settles) || tax != lines.taxAmount)
            off.push_back("invoice " + headers.Value(r, 2).AsString() + " items cost " +
                          headers.Value(r, 3).AsCurrency().ToString() + ", lines " + lines.itemsCost.ToString());
    }
    const db::RecordSet returned = db.Query(
        "Select b.Trans_id, b.Row_id, b.Qty_in, (Select Coalesce(Sum(r.Qty_in), 0) From Trans_b r Join Trans_a h On "
        "h.Store_id = r.Store_id And h.Trans_type = r.Trans_type And h.Trans_ID = r.Trans_id Where r.Trans_type = 8 "
        "And r.Deleted = 0 And h.Deleted = 0 And h.Serial_id = b.Trans_id And r.Return_id = b.Row_id) From Trans_b b "
        "Where b.Trans_type = 7");
    for (size_t r = 0; r < returned.RowCount(); ++r)
        if (returned.Value(r, 2).AsCurrency() != returned.Value(r, 3).AsCurrency())
            off.push_back("invoice " + returned.Value(r, 0).AsString() + " line " + returned.Value(r, 1).AsString() +
                          " returned " + returned.Value(r, 2).AsCurrency().ToString() + ", return lines " +
                          returned.Value(r, 3).AsCurrency().ToString());
    return off;
}

class SalesTest : public DocumentFormTest {
protected:
    void SetUp() override {
        DocumentFormTest::SetUp();
        if (IsSkipped()) return;
        InstallShippedLayouts(Session());
        db::Connection& db = Db();
        db.Execute("Insert Into Cust_class (Class_id, Name_a, Name_e, Disc) Values (1, 'فضية', 'Silver', 5)");
        db.Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active, Class_id) Values "
            "(3, 'C3', 'سامي', 'Sami', 1, 1)");
        // The cash box's first month: receipts lowered later have cash to come from.
        db.Execute(
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) "
            "Values (3, 1, 20240105, 1000, 0, 0, 0, 0)");
        ASSERT_TRUE(Cash().UpdateCashLedger(20240105, 0, Currency(1000), Currency(), false, false)) << Cash().ErrorMsg;
    }

    db::Connection& Db() { return Conn().Db(); }
    TCashLedger& Cash() { return *Module().CashLedger; }
    // A setting the firm saves for every user (its tax, its rounding), as the options screen
    // saves it: what a sales save books reads it as saved.
    void SaveFirmSetting(int id, const char* name, const Variant& value) {
        WriteSettingRow(Conn(), id, name, value, 0);
    }

    // Stock received into a store as a receiving voucher of its own (stock and ledger
    // posted as the screens post them).
    void Receive(const std::string& item, int qty, int store = 1, int batch = 0, int expiry = 0, int date = 20240301) {
        const int number = ++received_;
        Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (?, 1, ?, ?)",
                     {store, number, date});
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
            "Unit_id, Unit_qty, Qty, Qty_in) Values (?, 1, ?, 1, ?, ?, ?, ?, 1, 1, ?, ?)",
            {store, number, item, batch, expiry, date, qty, qty});
        TTStock& stock = *Module().Stock;
        ASSERT_TRUE(stock.DoAddToStock(std::to_string(store), item, batch, expiry, 1, 1, qty, 0)) << stock.ErrorMsg;
        stock.DoUpdateItemLedger(std::to_string(store), item, int16_t(date / 10000), int16_t(date / 100 % 100), qty, 0);
    }

    // The stock, money, sales and business-rule audits, both engines.
    void ExpectSound() {
        const auto stock = AuditStock(Db());
        EXPECT_TRUE(stock.empty()) << DescribeStockDifferences(stock);
        const auto money = AuditMoneyLedgers(Db(), {.cashFromVouchersOnly = true});
        EXPECT_TRUE(money.empty()) << money.size() << " differences, first: " << (money.empty() ? "" : money.front());
        const auto sales = AuditSales(Db(), Cash());
        EXPECT_TRUE(sales.empty()) << (sales.empty() ? "" : sales.front());
        EXPECT_TRUE(RulesAudited(Db()));
    }

    // A ledger month's movements as "debits/credits"; "0/0" without the row.
    std::string Moves(const std::string& table, int account, int yyyymm) {
        return LedgerMoves(Db(), table, account, yyyymm);
    }
    // The text of the PDF the action showed; "" when it showed none.
    std::string PrintedText(const std::function<void()>& action) { return ShownPdfText(Ui(), action); }
    Variant Header(const std::string& column, int number, int type = 7) {
        return Db().Scalar("Select " + column + " From Trans_a Where Trans_type = ? And Trans_ID = ?", {type, number});
    }

private:
    int received_ = 900;
};

}  // namespace tallyra::testing
