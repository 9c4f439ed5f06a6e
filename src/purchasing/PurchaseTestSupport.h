#pragma once
// The purchasing screens' tests: the document form's master rows (masterdata/
// DocumentProbeTestSupport.h: stores 1 to 3, items A1 to A6, A1 also in cartons of 12,
// vendors 0 "General", 1 "Omar trading" and 2 inactive) with vendor 3 "Nile" (code V3), a
// cash box month of 1,000, the shipped layouts, and the audits every posting test ends with:
// stock, the money ledgers against a journal made from the documents, and the invoices'
// own figures.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/AppSettings.h"
#include "engine/CashLedgerss.h"
#include "engine/DocumentLines.h"
#include "engine/MoneyLedgerAudit.h"
#include "engine/Stock.h"
#include "engine/StockReplay.h"
#include "masterdata/DocumentProbeTestSupport.h"
#include "payments/PaymentsTestSupport.h"
#include "purchasing/Search_Post_purch_inv.h"
#include "reports/PrintTestSupport.h"

namespace tallyra::testing {

// What the documents say the vendors' and the cash box's months hold: every live vendor
// voucher and cash voucher as the payments post them, every live purchase invoice (type 5,
// not postponed) crediting its vendor its net cost, every live purchase return (type 6)
// debiting it.
inline std::vector<TLedgerJournalEntry> VendorJournalFromDocuments(db::Connection& db, bool purchaseAffectCashBox) {
    std::vector<TLedgerJournalEntry> journal = JournalOfLiveVouchers(db, purchaseAffectCashBox);
    // The general vendor's vouchers (vendor 0) post to its account too.
    const db::RecordSet general = db.Query(
        "Select Trans_date, Debits, Credits From Vouchers Where Deleted = 0 And Vendor_id = 0 And Trans_type In (5, 6, "
        "7)");
    for (size_t r = 0; r < general.RowCount(); ++r) {
        const int date = general.Value(r, 0).AsInt();
        journal.push_back({"Vendors_ledger", 0, int16_t(date / 10000), int16_t(date / 100 % 100),
                           general.Value(r, 1).AsCurrency(), general.Value(r, 2).AsCurrency()});
    }
    const db::RecordSet documents = db.Query(
        "Select Trans_type, Vendor_id, Trans_date, Net_cost From Trans_a Where Deleted = 0 And Vendor_id >= 0 And "
        "((Trans_type = 5 And Postponed = 0) Or Trans_type = 6)");
    for (size_t r = 0; r < documents.RowCount(); ++r) {
        const int date = documents.Value(r, 2).AsInt();
        const Currency net = documents.Value(r, 3).IsNothing() ? Currency() : documents.Value(r, 3).AsCurrency();
        const bool invoice = documents.Value(r, 0).AsInt() == 5;
        journal.push_back({"Vendors_ledger", documents.Value(r, 1).AsInt(), int16_t(date / 10000),
                           int16_t(date / 100 % 100), invoice ? Currency() : net, invoice ? net : Currency()});
    }
    return journal;
}

// What the purchase invoices must keep, one line per difference, empty when sound: each
// header's Items_cost and TaxAmount are its lines' (DocumentLineTotals over the cost); each
// live line's Qty_in is (Qty + Bonus_Qty) x Unit_qty; each own voucher (Voucher_Id) exists,
// names the invoice and carries its Amount less its live returns' net cost and less what the
// other live vendor vouchers settling a bought invoice moved its Amount by (an outlay up, a
// receipt down, an adjustment by its debits less credits).
inline std::vector<std::string> AuditPurchases(db::Connection& db) {
    std::vector<std::string> off;
    const db::RecordSet headers = db.Query(
        "Select Store_id, Trans_type, Trans_ID, Items_cost, TaxAmount, Amount, Voucher_Id, (Select Coalesce(Sum("
        "r.Net_cost), 0) From Trans_a r Where r.Trans_type = 6 And r.Deleted = 0 And r.Serial_id = a.Trans_ID), "
        "(Select Coalesce(Sum(v.Debits), 0) From Vouchers v Where v.Trans_type = 6 And v.Deleted = 0 And v.Trans_id "
        "= a.Voucher_Id And v.Source_type = a.Trans_type And v.Source_id = a.Trans_ID), (Select Coalesce(Sum(o.Debits "
        "- o.Credits), 0) From Vouchers o Where a.Trans_type = 5 And o.Trans_type In (5, 6, 7) And o.Deleted = 0 And "
        "o.Source_id = a.Trans_ID And Not (o.Trans_type = 6 And o.Trans_id = Coalesce(a.Voucher_Id, 0))) "
        "From Trans_a a Where a.Trans_type In (5, 10) And a.Deleted = 0");
    for (size_t r = 0; r < headers.RowCount(); ++r) {
        const std::string name = "invoice " + headers.Value(r, 2).AsString();
        const TLineTotals lines =
            DocumentLineTotals(db, int16_t(headers.Value(r, 0).AsInt()), int16_t(headers.Value(r, 1).AsInt()),
                               headers.Value(r, 2).AsInt(), TLineAmount::Cost);
        const double tax = headers.Value(r, 4).IsNothing() ? 0.0 : headers.Value(r, 4).AsFloat();
        if (headers.Value(r, 3).AsCurrency() != lines.itemsCost || tax != lines.taxAmount)
            off.push_back(name + " items cost " + headers.Value(r, 3).AsCurrency().ToString() + ", lines " +
                          lines.itemsCost.ToString());
        Currency share =
            headers.Value(r, 5).AsCurrency() - headers.Value(r, 7).AsCurrency() - headers.Value(r, 9).AsCurrency();
        if (share < Currency()) share = Currency();
        const Currency voucher = headers.Value(r, 8).AsCurrency();
        if (share != voucher || (share > Currency()) != (headers.Value(r, 6).AsInt() > 0))
            off.push_back(name + " paid " + share.ToString() + ", own voucher " + voucher.ToString());
    }
    const db::RecordSet lines = db.Query(
        "Select Trans_id, Row_id From Trans_b Where Trans_type In (5, 10) And Deleted = 0 And Qty_in <> (Qty + "
        "Coalesce(Bonus_Qty, 0)) * Unit_qty");
    for (size_t r = 0; r < lines.RowCount(); ++r)
        off.push_back("line " + lines.Value(r, 0).AsString() + "/" + lines.Value(r, 1).AsString() + " Qty_in");
    return off;
}

// One line of a purchase invoice or order written by a test: the item in a unit of that
// factor, quantity, bonus, unit cost and its discount, and the order it delivers against.
struct TBoughtLine {
    std::string item;
    Currency qty;
    Currency cost;
    int unit = 1;
    Currency factor = Currency(1);
    Currency bonus = Currency();
    Currency disc = Currency();
    int batch = 0, expiry = 0;
    int order = 0;
};

// A purchase invoice as the invoice screen leaves it, posted through the engines: a bought
// invoice's lines into its store, the item ledger and their orders (AddBillToStock; a
// type-10 one's not), and a bought one not postponed credits its vendor its net cost. Net
// cost = items cost, nothing paid.
inline void SeedPurchaseInvoice(TTStock& stock, TCashLedger& cash, int store, int type, int number, int vendor,
                                int date, const std::vector<TBoughtLine>& lines, bool postponed = false,
                                int payMethod = 0) {
    db::Connection& db = stock.DBStockCon.Db();
    Currency items;
    for (const TBoughtLine& l : lines) items += l.qty * (l.cost - l.disc);
    db.Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, book_id, Trans_date, Vendor_id, Cust_id, Items_cost, "
        "Net_cost, Amount, Postponed, Pay_Method_no, User_id) Values (?, ?, ?, ?, ?, ?, -1, ?, ?, 0, ?, ?, 2)",
        {store, type, number, number, date, vendor, items, items, postponed ? 1 : 0, payMethod});
    int row = 0;
    for (const TBoughtLine& l : lines) {
        const Currency qtyIn = (l.qty + l.bonus) * l.factor;
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
            "Unit_id, Unit_qty, Qty, Bonus_Qty, Qty_in, Qty_out, Cost, Disc_a, Serial_id) Values (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
            {store, type, number, ++row, l.item, l.batch, l.expiry, date, l.unit, l.factor, l.qty, l.bonus, qtyIn,
             l.cost, l.disc, l.order});
    }
    if (type == 5) {
        ASSERT_TRUE(AddBillToStock(stock, int16_t(store), 5, number, true)) << stock.ErrorMsg;
    }
    if (type == 5 && !postponed && items != Currency()) {
        ASSERT_TRUE(cash.UpdateVendorLedger(vendor, vendor, date, date, Currency(), items, false)) << cash.ErrorMsg;
    }
}

// A purchase order of the store (type 1), open, with its lines.
inline void SeedPurchaseOrder(db::Connection& db, int store, int number, int vendor,
                              const std::vector<TBoughtLine>& lines, int date = 20240301) {
    db.Execute(
        "Insert Into Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Vendor_id, User_id, Invoice_id) Values "
        "(?, 1, ?, ?, ?, 2, 0)",
        {store, number, date, vendor});
    int row = 0;
    for (const TBoughtLine& l : lines)
        db.Execute(
            "Insert Into Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Unit_id, Unit_qty, Cost) "
            "Values (?, ?, 1, ?, ?, ?, ?, ?, ?)",
            {store, number, ++row, l.item, l.qty, l.unit, l.factor, l.cost});
}

class PurchaseTest : public DocumentFormTest {
protected:
    void SetUp() override {
        DocumentFormTest::SetUp();
        if (IsSkipped()) return;
        InstallShippedLayouts(Session());
        db::Connection& db = Db();
        db.Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) Values (3, 'V3', "
            "'النيل', 'Nile', 1)");
        db.Execute("Update Items Set Has_VAT = 0 Where Item_id <> 'A6'");
        // The cash box's first month: outlays have cash to come from.
        db.Execute(
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) "
            "Values (3, 1, 20240105, 1000, 0, 0, 0, 0)");
        ASSERT_TRUE(Cash().UpdateCashLedger(20240105, 0, Currency(1000), Currency(), false, false)) << Cash().ErrorMsg;
        SetPurchaseAffectCashBox(db, true);
    }

    db::Connection& Db() { return Conn().Db(); }
    TCashLedger& Cash() { return *Module().CashLedger; }
    TTStock& Stock() { return *Module().Stock; }
    // A setting the firm saves for every user (its rounding), as the options screen saves it:
    // what a purchase save books reads it as saved.
    void SaveFirmSetting(int id, const char* name, const Variant& value) { WriteSettingRow(Conn(), id, name, value, 0); }

    // The stock audit, the money audit with the documents' journal, the purchases' audit.
    void ExpectSound() {
        ExpectLedgersSound();
        const auto purchases = AuditPurchases(Db());
        EXPECT_TRUE(purchases.empty()) << (purchases.empty() ? "" : purchases.front());
    }
    // The stock and money audits alone, for a test that writes paid amounts by hand.
    void ExpectLedgersSound() {
        const auto stock = AuditStock(Db());
        EXPECT_TRUE(stock.empty()) << DescribeStockDifferences(stock);
        const bool cashMoves = Cash().PurchaseAffectCashBox();
        const auto money = AuditMoneyLedgers(Db(), {.journal = VendorJournalFromDocuments(Db(), cashMoves),
                                                    .cashFromVouchersOnly = true,
                                                    .purchaseAffectCashBox = cashMoves});
        EXPECT_TRUE(money.empty()) << money.size() << " differences, first: " << (money.empty() ? "" : money.front());
        EXPECT_TRUE(RulesAudited(Db()));
    }

    // Everything a refused action must leave as it was.
    std::string Snapshot() {
        std::string s;
        for (const char* sql :
             {"Select Count(*) From Trans_b", "Select Coalesce(Sum(Qty_in), 0) From Trans_b",
              "Select Coalesce(Sum(Cost), 0) From Trans_b", "Select Count(*) From Trans_a",
              "Select Coalesce(Sum(Net_cost), 0) From Trans_a", "Select Coalesce(Sum(Amount), 0) From Trans_a",
              "Select Coalesce(Sum(book_id), 0) From Trans_a", "Select Count(*) From Vouchers",
              "Select Coalesce(Sum(Debits), 0) From Vouchers",
              "Select Coalesce(Sum(Qty_in - Qty_out), 0) From Items_stock",
              "Select Coalesce(Sum(Trans_credits - Trans_debits), 0) From Vendors_ledger",
              "Select Coalesce(Sum(Trans_debits - Trans_credits), 0) From Cash_ledger",
              "Select Coalesce(Sum(Qty_out), 0) From Trans_b", "Select Count(*) From Purchase_a Where Posted <> 0",
              "Select Coalesce(Sum(Invoice_id), 0) From Purchase_a",
              "Select Count(*) From Trans_a Where Postponed <> 0", "Select Coalesce(Sum(Trans_type), 0) From Trans_b",
              "Select Coalesce(Sum(Qty_in - Qty_out), 0) From Items_ledger"})
            s += Db().Scalar(sql).AsString() + " ";
        return s;
    }
    // A ledger month's movements as "debits/credits"; "0/0" without the row.
    std::string Moves(const std::string& table, int account, int yyyymm) {
        return LedgerMoves(Db(), table, account, yyyymm);
    }
    Variant Header(const std::string& column, int number, int type = 5) {
        return Db().Scalar("Select " + column + " From Trans_a Where Trans_type = ? And Trans_ID = ?", {type, number});
    }
    // The barcode given to another item as well (a database from before barcodes were
    // unique), typed into a new line, and that item chosen in the picker it opens.
    void TypeSharedBarcode(TDocumentForm& f, const std::string& barcode, const std::string& other) {
        Db().Execute("Drop Index Item_barcode_Key_2");
        Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values (?, ?)", {other, barcode});
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", barcode);
        TakeMessage();
        ChooseInPicker(Ui(), "FormSelectItem", "Item_id", Variant(other));
    }
    // The text of the PDF the action showed; "" when it showed none.
    std::string PrintedText(const std::function<void()>& action) { return ShownPdfText(Ui(), action); }
};

// Two users at once: the test's session and a second one, sara (user 3) in store 1, on the
// same database.
class PurchaseRacesTest : public PurchaseTest {
protected:
    void SetUp() override {
        PurchaseTest::SetUp();
        if (IsSkipped()) return;
        other_ = std::make_unique<TScreenSession>(Session(), false);
        other_->LoginStaff({}, 3, "sara");
        InstallShippedLayouts(*other_);
    }
    void TearDown() override {
        other_.reset();
        PurchaseTest::TearDown();
    }
    TScreenSession& Other() { return *other_; }

private:
    std::unique_ptr<TScreenSession> other_;
};

}  // namespace tallyra::testing
