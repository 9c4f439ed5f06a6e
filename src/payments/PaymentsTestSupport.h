#pragma once
// The voucher screens' tests: parties, banks, a collector, sales and purchase invoices and
// an opening deposit on the master rows of masterdata/MasterDataTestSupport.h, with typing
// helpers for a voucher screen, the pickers answered by key, ledger reads and the audits
// every posting test ends with (stock and money).
//
// Seeded: customers 3 "Sami" and 4 "Huda", vendors 3 "Nile" and 4 "Delta" (beside rows 0
// to 2); banks 1 "Riyad Bank", 2 "National Bank", 3 "Export bank" (inactive); collector 1;
// sales invoices (type 7) 12 and 15 of customer 3 (15 in store 2), 14 of customer 4, 13
// of customer 3 deleted; purchase invoices (type 5) 12 of vendor 3, 15 of vendor 4 in
// store 2, 16 of vendor 3 postponed, 17 of vendor 3 deleted; every invoice worth 1,000
// and unpaid. A deposit of 10,000 in cash on 2024-01-05 (voucher type 3, number 1) is the
// cash box's first month.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/AppSettings.h"
#include "common/ListPicker.h"
#include "engine/CashLedgerss.h"
#include "engine/MoneyLedgerAudit.h"
#include "engine/StockTestSupport.h"
#include "masterdata/MasterDataTestSupport.h"
#include "payments/VoucherForm.h"
#include "platform/ui/UiTester.h"
#include "testing/FormShown.h"
#include "testing/Race.h"

namespace tallyra::testing {

inline void SeedPayments(db::Connection& db, TCashLedger& cash) {
    SeedMasterData(db);
    for (auto [id, nameA, nameE] :
         std::vector<std::tuple<int, const char*, const char*>>{{3, "سامي", "Sami"}, {4, "هدى", "Huda"}})
        db.Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active) Values (?, ?, ?, ?, 1)",
            {id, "C" + std::to_string(id), nameA, nameE});
    for (auto [id, nameA, nameE] :
         std::vector<std::tuple<int, const char*, const char*>>{{3, "النيل", "Nile"}, {4, "الدلتا", "Delta"}})
        db.Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) Values (?, ?, ?, ?, 1)",
            {id, "V" + std::to_string(id), nameA, nameE});
    db.Execute(
        "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE, Is_active) Values "
        "(1, 'RB', 'بنك الرياض', 'Riyad Bank', 1), (2, 'NB', 'national bank', 'National Bank', 1), "
        "(3, 'XB', 'بنك التصدير', 'Export bank', 0)");
    db.Execute("Insert Into Commissary (Comm_id, Comm_name, Is_active) Values (1, 'Rep one', 1)");
    struct Invoice {
        int type, id, store, party, postponed, deleted;
    };
    for (const Invoice& i : {Invoice{7, 12, 1, 3, 0, 0}, Invoice{7, 15, 2, 3, 0, 0}, Invoice{7, 14, 1, 4, 0, 0},
                             Invoice{7, 13, 1, 3, 0, 1}, Invoice{5, 12, 1, 3, 0, 0}, Invoice{5, 15, 2, 4, 0, 0},
                             Invoice{5, 16, 1, 3, 1, 0}, Invoice{5, 17, 1, 3, 0, 1}})
        db.Execute(std::string("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, ") +
                       (i.type == 7 ? "Cust_id, Vendor_id" : "Vendor_id, Cust_id") +
                       ", Net_cost, Amount, Postponed, Deleted) Values (?, ?, ?, 20240110, ?, -1, 1000, 0, ?, ?)",
                   {i.store, i.type, i.id, i.party, i.postponed, i.deleted});
    db.Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) "
        "Values (3, 1, 20240105, 10000, 0, 0, 0, 0)");
    if (!cash.UpdateCashLedger(20240105, 0, Currency::FromInt64(10000), Currency(), false, false))
        throw std::runtime_error(cash.ErrorMsg);
}

// Whether vendor vouchers paid in cash move the cash box (the installation's setting).
inline void SetPurchaseAffectCashBox(db::Connection& db, bool on) {
    db.Execute("Delete From Settings Where Setting_id = 186");
    db.Execute(
        "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
        "(186, 'PurchaseAffectCashBox', ?, 0, 0)",
        {on ? "True" : "False"});
}

// The postings the live vouchers stand for, each as the screens and the engine post it.
inline std::vector<TLedgerJournalEntry> JournalOfLiveVouchers(db::Connection& db, bool purchaseAffectCashBox) {
    std::vector<TLedgerJournalEntry> journal;
    const db::RecordSet rs = db.Query(
        "Select Trans_type, Trans_date, Cust_id, Vendor_id, Debits, Credits, Pay_mode From Vouchers Where Deleted = 0");
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const int type = rs.Value(r, 0).AsInt(), date = rs.Value(r, 1).AsInt();
        const auto year = int16_t(date / 10000), month = int16_t(date / 100 % 100);
        const Currency debits = rs.Value(r, 4).AsCurrency(), credits = rs.Value(r, 5).AsCurrency();
        const Variant cust = rs.Value(r, 2), vendor = rs.Value(r, 3), mode = rs.Value(r, 6);
        const TVoucherParty party = VoucherParty(type);
        if (party == TVoucherParty::Vendor && !vendor.IsNothing() && vendor.AsInt() >= 0)
            journal.push_back({"Vendors_ledger", vendor.AsInt(), year, month, debits, credits});
        else if (party == TVoucherParty::Customer && !cust.IsNothing() && cust.AsInt() >= 0)
            journal.push_back({"Cust_ledger", cust.AsInt(), year, month, debits, credits});
        if (VoucherMovesCashBox(type, mode.IsNothing() || mode.AsInt() == 0, purchaseAffectCashBox))
            journal.push_back({"Cash_ledger", 0, year, month, credits, debits});
    }
    return journal;
}

// Each invoice's paid Amount against its live vouchers: a sales invoice is paid by its
// customer vouchers' Credits - Debits, a purchase invoice by its vendor vouchers' Debits -
// Credits. The invoices whose Amount differs, as "type/number amount: expected".
inline std::vector<std::string> InvoicesOffTheirVouchers(db::Connection& db) {
    const db::RecordSet rs = db.Query(
        "Select a.Trans_type, a.Trans_ID, a.Amount, (Select Coalesce(Sum(Case When a.Trans_type = 7 Then v.Credits - "
        "v.Debits Else v.Debits - v.Credits End), 0) From Vouchers v Where v.Deleted = 0 And v.Source_id = a.Trans_ID "
        "And ((a.Trans_type = 7 And v.Trans_type In (0, 1, 2)) Or (a.Trans_type = 5 And v.Trans_type In (5, 6, 7)))) "
        "From Trans_a a Where a.Trans_type In (5, 7) Order By 1, 2");
    std::vector<std::string> off;
    for (size_t r = 0; r < rs.RowCount(); ++r)
        if (rs.Value(r, 2).AsCurrency() != rs.Value(r, 3).AsCurrency())
            off.push_back(rs.Value(r, 0).AsString() + "/" + rs.Value(r, 1).AsString() + " " +
                          rs.Value(r, 2).AsCurrency().ToString() + ": " + rs.Value(r, 3).AsCurrency().ToString());
    return off;
}

// The stock audit, the money audit with the journal of the live vouchers and the cash box
// from the vouchers alone, and every invoice's paid Amount against its vouchers.
inline void ExpectVouchersSound(db::Connection& db) {
    EXPECT_TRUE(StockAudited(db));
    bool purchases = true;
    {
        const Variant v = db.Scalar("Select Setting_value From Settings Where Setting_id = 186 And Dept_ID = 0");
        if (!v.IsNothing()) purchases = v.AsString() == "True";
    }
    const auto money = AuditMoneyLedgers(db, {.journal = JournalOfLiveVouchers(db, purchases),
                                              .cashFromVouchersOnly = true,
                                              .purchaseAffectCashBox = purchases});
    EXPECT_TRUE(money.empty()) << money.size() << " differences, first: " << (money.empty() ? "" : money.front());
    const auto invoices = InvoicesOffTheirVouchers(db);
    EXPECT_TRUE(invoices.empty()) << "invoice " << (invoices.empty() ? "" : invoices.front());
    EXPECT_TRUE(RulesAudited(db));
}

// A ledger month's movements (debits, credits) as "d/c"; "0/0" when the row is missing.
// Account: the customer (Cust_ledger), the vendor (Vendors_ledger); none for Cash_ledger.
inline std::string LedgerMoves(db::Connection& db, const std::string& table, int account, int yyyymm) {
    const std::string key = table == "Cash_ledger" ? "" : (table == "Cust_ledger" ? "Cust_id" : "Vendor_id");
    db::Params values{yyyymm / 100, yyyymm % 100};
    if (!key.empty()) values.push_back(account);
    const db::RecordSet rs =
        db.Query("Select Trans_debits, Trans_credits From " + table + " Where Year_id = ? And Month_id = ?" +
                     (key.empty() ? "" : " And " + key + " = ?"),
                 values);
    if (rs.Empty()) return "0/0";
    return rs.Value(0, 0).AsCurrency().ToString() + "/" + rs.Value(0, 1).AsCurrency().ToString();
}

// Chooses the row of that key in the shown picker and presses Enter.
inline void ChooseInPicker(ui::TUiTester& ui, const std::string& pickerName, const std::string& keyField,
                           const Variant& key) {
    auto* picker = dynamic_cast<TListPickerForm*>(ShownForm(ui.SessionAs<TUniMainModule>(), pickerName));
    ASSERT_NE(picker, nullptr) << pickerName;
    ASSERT_GE(picker->List.Locate(keyField, key), 0) << pickerName << " " << key.AsString();
    ui.Key(*picker, "Enter");
}

// A voucher screen driven as the user drives it.
class TVoucherDriver {
public:
    TVoucherDriver(ui::TUiTester& ui, TVoucherForm& form) : ui_(ui), f_(form), id_(form.Id()) {}

    TVoucherForm& Form() { return f_; }
    // Whether the screen is still shown. A delete or a cancel that leaves its list empty
    // closes and frees it; after that only this may be asked, nothing of Form() read.
    bool Shown() const { return FormShown(ui_, id_); }
    ui::TUiTester& Ui() { return ui_; }
    void Type(ui::TUniCustomEdit& edit, const std::string& text) {
        ui_.SetText(edit, text);
        ui_.Change(edit);
    }
    // The party by its number box, or by its picker where the screen has no number box.
    void Party(int id) {
        if (f_.xParty_id.Visible) return Type(f_.xParty_id, std::to_string(id));
        ui_.Click(f_.btnParty);
        Choose(f_.Kind().Party == TVoucherParty::Customer ? "FormSelectCust" : "FormSelectVendor",
               f_.Kind().Party == TVoucherParty::Customer ? "Cust_id" : "Vendor_id", id);
    }
    // The pay mode as its list offers it (0 cash, 1 cheque, 2 card).
    void PayMode(int mode) { Choose(f_.xPay_mode, mode); }
    void Choose(ui::TUniDBLookupComboBox& combo, int index) {
        ui_.SetItemIndex(combo, index);
        ui_.Change(combo);
    }
    void Amount(const std::string& amount) { Type(f_.xAmount, amount); }
    void Cheque(const std::string& number = "CH-1", const std::string& date = "20240401",
                const std::string& bank = "Riyad Bank") {
        Type(f_.xCheck_id, number);
        Type(f_.xCheck_date, date);
        Type(f_.xCheck_bank, bank);
    }
    // A new voucher: date, party, invoice, amount (debits and credits for an adjustment,
    // "debits/credits"), pay mode; saved. Its number, 0 when the save was refused. A
    // cash-box voucher ignores the party and the invoice.
    int32_t Save(int32_t date, int party, int32_t invoice, const std::string& amount, int payMode = 0,
                 const std::string& remarks = "") {
        StartNew();
        Fill(date, party, invoice, amount, payMode, remarks);
        return Post();
    }
    // A new voucher, unless one is being entered.
    void StartNew() {
        if (f_.db1.State() != TDataSetState::dsInsert) ui_.Click(f_.btnAdd);
    }
    // Save clicked: the voucher's number, 0 when the save was refused.
    int32_t Post() {
        ui_.Click(f_.btnSave);
        return f_.db1.State() == TDataSetState::dsBrowse ? f_.CurrentNumber() : 0;
    }
    void Fill(int32_t date, int party, int32_t invoice, const std::string& amount, int payMode = 0,
              const std::string& remarks = "") {
        // 0 empties the box: a date the calendar lacks is refused as it is typed and the
        // box keeps the date it held, so only an empty box reaches the save without one.
        Type(f_.xTrans_date, date == 0 ? std::string() : std::to_string(date));
        if (f_.Kind().Party != TVoucherParty::None) {  // a cash-box voucher has neither
            Party(party);
            Type(f_.xSource_id, std::to_string(invoice));
        }
        if (f_.Kind().Amount == TVoucherAmount::Both) {
            const size_t slash = amount.find('/');
            Type(f_.xDebits, amount.substr(0, slash));
            Type(f_.xCredits, amount.substr(slash + 1));
        } else {
            Amount(amount);
        }
        if (f_.xPay_mode.Visible) PayMode(payMode);
        if (payMode == 1) Cheque();
        if (payMode == 2) {
            Choose(f_.xCard_type, 0);
            Type(f_.xCard_no, "4111");
        }
        if (!remarks.empty()) Type(f_.xRemarks, remarks);
    }
    void Choose(const std::string& pickerName, const std::string& keyField, const Variant& key) {
        ChooseInPicker(ui_, pickerName, keyField, key);
    }
    // The last message shown ("" for none); every open box answered with its first button.
    std::string TakeMessage() { return TakeLastMessageOf(ui_); }
    static std::string TakeLastMessageOf(ui::TUiTester& ui) {
        auto dialogs = ui.Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        // Front first, as long as each answer closes a box.
        while (!ui.Dialogs().empty() && ui.Answer(ui.Dialogs().back().Buttons.front()) &&
               ui.Dialogs().size() < dialogs.size()) {
            dialogs = ui.Dialogs();
        }
        return text;
    }
    // Delete, answered Yes.
    std::string Delete() {
        ui_.Click(f_.btnDel);
        auto dialogs = ui_.Dialogs();
        if (dialogs.size() == 1 && dialogs[0].Buttons.size() == 2) ui_.Answer(ui::mrYes);
        return TakeMessage();
    }

private:
    ui::TUiTester& ui_;
    TVoucherForm& f_;
    int id_;
};

// A screen test of the voucher screens on the seeded rows, every right granted.
class VoucherTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) return;
        SeedPayments(Conn().Db(), *Module().CashLedger);
        LoginStaff();
    }
    db::Connection& Db() { return Conn().Db(); }
    template <class F>
    TVoucherDriver Screen() {
        return TVoucherDriver(Ui(), Open<F>());
    }
    int Count(const std::string& table, const std::string& where = "1 = 1", const db::Params& values = {}) {
        return Db().Scalar("Select Count(*) From " + table + " Where " + where, values).AsInt();
    }
    std::string Moves(const std::string& table, int account, int yyyymm) {
        return LedgerMoves(Db(), table, account, yyyymm);
    }
    std::string Paid(int type, int invoice) {
        return Db()
            .Scalar("Select Amount From Trans_a Where Trans_type = ? And Trans_ID = ?", {type, invoice})
            .AsCurrency()
            .ToString();
    }
};

// Two users on one database: this test's session and another (user 3 "sara") with every
// right. Deleted vouchers stay listed in both, so that their screens stay open round after
// round of a race.
class VoucherRaceTest : public VoucherTest {
protected:
    void SetUp() override {
        VoucherTest::SetUp();
        if (IsSkipped()) return;
        other_ = std::make_unique<TScreenSession>(Session(), false);
        other_->LoginStaff({}, 3, "sara");
        Module().SetupData.Show_Del_Document = other_->Module().SetupData.Show_Del_Document = true;
    }
    void TearDown() override {
        other_.reset();
        VoucherTest::TearDown();
    }
    TScreenSession& Other() { return *other_; }
    template <class F>
    TVoucherDriver OtherScreen() {
        return TVoucherDriver(other_->Ui(), other_->Open<F>());
    }
    // Both screens save the vouchers they hold at once; whether each was taken.
    static std::pair<bool, bool> PostAtOnce(TVoucherDriver& a, TVoucherDriver& b) {
        return Race([&] { return a.Post() > 0; }, [&] { return b.Post() > 0; });
    }
    // The same where both must be taken; their numbers join `numbers`.
    static void PostBothAtOnce(TVoucherDriver& a, TVoucherDriver& b, std::set<int32_t>& numbers) {
        const auto [first, second] = PostAtOnce(a, b);
        EXPECT_TRUE(first) << a.TakeMessage();
        EXPECT_TRUE(second) << b.TakeMessage();
        numbers.insert(a.Form().CurrentNumber());
        numbers.insert(b.Form().CurrentNumber());
    }

private:
    std::unique_ptr<TScreenSession> other_;
};

}  // namespace tallyra::testing
