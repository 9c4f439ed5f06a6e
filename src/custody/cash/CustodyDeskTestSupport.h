#pragma once
// The custody desk's screen tests share this fixture: a staff session with the shipped
// layouts (every save prints), employees 7 ("سالم العتيبي", Salem) and 8, two banks, the
// card types of list 10 and the expense types of list 11 (items 1, 3 and 4: a gap at 2),
// vouchers seeded as a save makes them (row and postings in one unit), the forms opened
// through their openers, typing and dates as the browser sends them, and the custody
// stock and custody audits every posting test ends with.
#include <gtest/gtest.h>

#include <string>

#include "common/DataFrTools.h"
#include "common/ListPicker.h"
#include "common/UniFormCalendar.h"
#include "custody/cash/CustodyVoucherForm.h"
#include "engine/MoneyLedgerAudit.h"
#include "engine/StockTestSupport.h"
#include "platform/db/Transaction.h"
#include "reports/PrintTestSupport.h"

namespace tallyra::testing {

inline Currency Cur(const char* text) { return *Currency::Parse(text); }

struct TSeedVoucher {
    int kind = 0;
    int date = 20240310;
    int cust = 0;
    Currency debits{}, credits{};
    int pay = 0;
    int user = 2;
    int expense = 0;
    std::string custody{};
};

class CustodyDeskTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        Db().Execute(
            "Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (7, 'E7', 'سالم العتيبي', 'Salem'), "
            "(8, 'E8', 'منى', 'Mona')");
        Db().Execute(
            "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE) Values (1, 'RB', 'بنك الرياض', 'Riyad "
            "Bank'), (2, 'NB', 'البنك الأهلي', 'National Bank')");
        Db().Execute(
            "Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (10, 1, 'فيزا', 'VISA'), (10, 2, 'ماستر', "
            "'Master'), (11, 1, 'ضيافة', 'Hospitality'), (11, 3, 'نقل', 'Transport'), (11, 4, 'صيانة', 'Repairs')");
    }

    // A voucher saved as a form saves one: number, row and postings in one unit; its number.
    int Seed(const TSeedVoucher& v) {
        int id = 0;
        Ui().Run([&] {
            TUniMainModule& m = Module();
            db::TransactionGuard unit(Db());
            id = Conn().GetNextID("cVouchers", "Voucher_id", "Voucher_type = ?", {v.kind}).AsInt();
            Db().Execute(
                "Insert Into cVouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_dateH, Voucher_time, Cust_id, "
                "Debits, Credits, Pay_method, Check_id, Check_date, Bank_id, User_id, Deleted, ExpenseType, "
                "Asset_name) Values (?, ?, ?, 0, 930, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
                {v.kind, id, v.date, v.cust, v.debits, v.credits, v.pay, v.pay == 1 ? "CH-1" : "", 20240401,
                 v.pay == 1 ? 1 : 0, v.user, v.expense, v.custody});
            if (v.kind <= 2) {
                ASSERT_TRUE(m.UpdateCustLedger(v.user, v.date, v.cust, v.debits, v.credits));
            }
            if (v.pay == 0 && v.kind <= 4 && v.kind != 2) {
                ASSERT_TRUE(m.UpdateCashLedger(v.user, v.date, v.credits, v.debits));
            }
            unit.Commit();
        });
        return id;
    }

    // The session's form of a member, opened by its opener as the cash book opens it.
    template <class F>
    F* OpenForm(const std::function<void()>& opener) {
        F* shown = nullptr;
        Ui().Run([&] {
            opener();
            for (ui::TUniForm* f : Module().ShownForms())
                if (auto* form = dynamic_cast<F*>(f)) shown = form;
        });
        return shown;
    }
    static bool Shown(const ui::TUniForm* form, TUniMainModule& module) {
        for (ui::TUniForm* f : module.ShownForms())
            if (f == form) return true;
        return false;
    }
    bool Shown(const ui::TUniForm* form) { return Shown(form, Module()); }

    void Type(ui::TUniCustomEdit& edit, const std::string& text) {
        Ui().SetText(edit, text);
        Ui().Change(edit);
    }
    void Choose(ui::TUniDBLookupComboBox& list, int index) {
        Ui().SetItemIndex(list, index);
        Ui().Change(list);
    }
    // A date picked with a form's calendar button: the day in the calendar it is given in.
    void PickDate(ui::TUniButton& button, int32_t date, bool hijri) {
        Ui().Click(button);
        TTUniFormCalendar* calendar = nullptr;
        Ui().Run([&] {
            calendar = &UniFormCalendar();
            calendar->HijriMode = hijri;
            calendar->IntDate = date;
            calendar->ShowDate();
        });
        Ui().Click(calendar->btnOk);
    }
    // The custodian chosen in the custody search by a part of his name.
    void ChooseCustodian(TCustodyVoucherForm& f, const std::string& typed) {
        Ui().Click(f.xCust_Id);
        TListPickerForm* search = nullptr;
        for (ui::TUniForm* shown : Module().ShownForms())
            if (shown->Name() == "CLGeneralSearch") search = static_cast<TListPickerForm*>(shown);
        ASSERT_NE(search, nullptr);
        Type(search->xName, typed);
        Ui().Click(search->btnOk);
    }
    // Saves; the last message ("" for none).
    std::string Save(TCustodyVoucherForm& f) {
        Ui().Click(f.btnSave_db);
        return TakeMessage();
    }

    Variant Field(TCustodyVoucherForm& f, const char* name) {
        Variant v;
        Ui().Run([&] { v = f.db.FieldByName(name).Value(); });
        return v;
    }
    int Count(const std::string& where = "1 = 1") {
        return Db().Scalar("Select Count(*) From cVouchers Where " + where).AsInt();
    }
    Currency Stored(const char* column, int kind, int id) {
        return Db()
            .Scalar(std::string("Select ") + column + " From cVouchers Where Voucher_type = ? And Voucher_id = ?",
                    {kind, id})
            .AsCurrency();
    }
    // A month's movements (debits, credits) of the box (cust 0) or of a custodian; 0, 0 for
    // a month without a row.
    std::pair<Currency, Currency> Moves(int cust, int year, int month) {
        const db::RecordSet rs = cust == 0
                                     ? Db().Query(
                                           "Select Trans_debits, Trans_credits From cCash_ledger Where Year_id = ? And "
                                           "Month_id = ?",
                                           {year, month})
                                     : Db().Query(
                                           "Select Trans_debits, Trans_credits From cCust_ledger Where Cust_id = ? And "
                                           "Year_id = ? And Month_id = ?",
                                           {cust, year, month});
        if (rs.Empty()) return {};
        return {rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency()};
    }
    // The last PDF the session showed, as text ("" when none since the mark).
    std::filesystem::path LastPdf() {
        std::filesystem::path file;
        Ui().Run([&] { file = DataFrTools().LastFile(); });
        return file;
    }

    // The stock tables against their documents, and the ledgers against their own rules
    // and against the custody vouchers.
    static void ExpectSoundCustody(db::Connection& conn) {
        EXPECT_TRUE(StockAudited(conn));
        std::string list;
        for (const std::string& d : AuditMoneyLedgers(conn, {.journal = std::nullopt, .custodyFromVouchers = true}))
            list += "\n  " + d;
        EXPECT_TRUE(list.empty()) << "The ledgers differ from the vouchers:" << list;
        EXPECT_TRUE(RulesAudited(conn));
    }
    void ExpectSoundCustody() { ExpectSoundCustody(Db()); }
};

}  // namespace tallyra::testing
