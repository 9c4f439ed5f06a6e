/*
 * Runs the day book around one piece of state, day_: stepping, picking or reloading ends in
 * ShowDay(), which refills the dataset db, the totals and the buttons. The grid and the button
 * states follow the current row of db, so edit and delete act on that row. Editing goes to the
 * voucher dialogs, and the activation handler reads the day again afterwards. Deleting runs in two
 * stages, a question and then a transaction that checks everything again.
 */
#include "payments/Daily_Trans.h"

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/CashLedgerTexts.h"
#include "engine/CashLedgerss.h"
#include "engine/LedgerFieldWrappers.h"
#include "payments/VoucherPostings.h"
#include "payments/Voucher_Deposit.h"
#include "payments/Voucher_Draw.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Dialogs.h"
#include "reports/Rep_404.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Daily_Trans", "Daily Vouchers Trans", "الحركات المالية ");
    RegisterProc("DailyTrans", [] {
        // Without the Open right the form is never requested, and the command ends silently.
        if (HasPermission("Daily_Trans", "Open")) UniMainModule().Form<TDailyTrans>().Show();
    });
});

// A day moved by whole days; with UseHijri the result is the Hijri day.
int32_t MovedDay(int32_t day, int days, bool useHijri) {
    // Going through a real date carries month and year ends: 20241231 plus one day gives 20250101,
    // where adding 1 to the integer would give 20241232.
    const int32_t gregorian = DateToInt(AddDays(days, IntDateToDateTime(day)));
    return useHijri ? SwapCalendarIntDate(gregorian) : gregorian;
}

}  // namespace

// The position in the array is the voucher type, so the order must not change: type 4 gives
// "Voucher_Draw". The range is tested before the array is read.
std::string VoucherDeleteKey(int32_t type) {
    static const char* const keys[] = {"Cust_Pay",        "Cust_Outlay",   "Cust_Adjust",
                                       "Voucher_Deposit", "Voucher_Draw",  "Vendor_Pay",
                                       "Vendor_Outlay",   "Vendor_Adjust", "Daily_Trans"};
    return type >= 0 && type <= 8 ? keys[type] : "";
}

// The numbers in Fx are the keys later passed to GetItem: 1 in ShowDay, 2 in the delete question,
// 3 when a posted voucher is refused.
TDailyTrans::TDailyTrans(TUniMainModule& module)
    : ui::TUniForm(module, "DailyTrans"),
      db(&module.Conn),
      Fx("Fx",
         {
             {1, "عدد السجلات =", "Record count ="},
             {2, "سيتم حذف الحركة:", "Attempt to delete this transaction:"},
             {3, "لايمكن تعديل أو إلغاء سند مرحل إلى الحسابات.",
              "Editing or deleteing is not allowed because this transaction is posted to Accounts."},
         }),
      module_(module) {
    StaffGate(*this);
    // BuildLayout fills Setup with the captions and column titles, so it has to run before
    // InitUniForm receives Setup.
    BuildLayout();
    InitUniForm(*this, Setup);
    OnActivate = [this] {
        // Back on the voucher shown, after a dialog changed the day.
        const bool any = db.Active() && !db.IsEmpty();
        // Type and number are read before ShowDay() replaces the rows. Both are needed, since a
        // deposit and a draw can each have number 1.
        const Variant type = any ? db.FieldByName("Trans_type").Value() : Variant();
        const Variant id = any ? db.FieldByName("Trans_id").Value() : Variant();
        ShowDay();
        if (any) db.Locate("Trans_type;Trans_id", {type, id});
        UpdateButtons();
    };
    // day_ starts at 0, so a real day must be set here before an activation reloads it.
    ShowDay(TodayIntDate());
}

void TDailyTrans::BuildLayout() {
    SetClientSize(760, 480);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = 4;
    // Buttons stand in list order, 80 apart and 78 wide: the ninth starts at 644 and ends at 722,
    // inside the 760 of the form.
    for (ui::TUniButton* b :
         {&btnPrior, &btnNext, &btnDate, &btnRefresh, &btnAdd, &btnEdit, &btnDel, &btnPrint, &btnClose}) {
        b->SetBounds(left, 6, 78, 28);
        left += 80;
    }
    for (ui::TUniButton* b : {&btnPrior, &btnNext}) b->MirrorPictureInRtl = true;
    btnAdd.SetDropdownMenu(&AddMenu);
    pnlDay.Align = ui::alTop;
    pnlDay.Height = 32;
    lblDate.SetBounds(10, 6, 420, 22);
    lblDate.FontBold = true;
    lblCount.SetBounds(520, 6, 220, 22);
    pnlTotals.Align = ui::alBottom;
    pnlTotals.Height = 32;
    lblTotal.SetBounds(10, 6, 200, 22);
    lblDebits.SetBounds(420, 6, 150, 22);
    lblCredits.SetBounds(590, 6, 150, 22);
    for (ui::TUniLabel* l : {&lblDebits, &lblCredits}) l->FontBold = true;

    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&source_);
    // No column holds a time or a file: the day runs by type and number.
    struct Column {
        const char* field;
        const char *titleA, *titleE;
        int width;
    };
    // The language is read once here, so the voucher name column stays bound to that field for the
    // life of the form.
    const bool rtl = RTL();
    for (const Column& c :
         {Column{rtl ? "TransTypeA" : "TransTypeE", "السند", "Voucher", 200},
          Column{"Trans_id", "المسلسل", "Serial", 90}, Column{"Cust_name", "اسم المريض", "Patient name", 220},
          Column{"Debits", "مدين", "Debits", 100}, Column{"Credits", "دائن", "Credits", 100}}) {
        ui::TUniGridColumn& column = G.AddColumn(c.field, c.titleE, c.width);
        if (std::string_view(c.field) == "Debits" || std::string_view(c.field) == "Credits") {
            column.DisplayFormat = "#,##0.00";
            column.Alignment = ui::taRightJustify;
        }
        Setup.Column(G, int(G.Columns().size()) - 1, c.titleA, c.titleE);
    }
    G.RowStyle = [this](int row) {
        // The column is looked up on each call because the query may not be open yet; -1 then
        // means a normal row. The row number is tested before RowValue reads it.
        const int deleted = db.FindField("Deleted") ? db.FieldByName("Deleted").Index() : -1;
        return deleted >= 0 && row < db.RecordCount() && db.RowValue(row, deleted).AsBool() ? ui::rsGrey : ui::rsNormal;
    };
    db.Name = "DailyTrans";
    db.ReadOnly = true;
    // Moving to another row changes what may be deleted, so the buttons are set again after each
    // scroll.
    db.AfterScroll = [this](Tx60ADODataSet&) { UpdateButtons(); };

    Setup.Caption(*this, "الحركات المالية", "Daily Vouchers Trans")
        .Caption(btnPrior, "السابق", "Prior")
        .Caption(btnNext, "التالي", "Next")
        .Caption(btnDate, "التاريخ", "Date")
        .Caption(btnRefresh, "تحديث", "Refresh")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnEdit, "تعديل", "Edit")
        .Caption(btnDel, "حذف", "Delete")
        .Caption(btnPrint, "طباعة", "Print")
        .Caption(btnClose, "إغلاق", "Close")
        .Caption(lblTotal, "إجمالي اليوم", "Day totals")
        .Caption(mCollect, "سند قبض", "Collecting slip")
        .Caption(mOutlay, "سند صرف", "Outlay slip")
        .Caption(mAdjust, "تسوية", "Adjustment")
        .Caption(mDeposit, "إيداع نقدي", "Cash deposit")
        .Caption(mDraw, "سحب نقدي", "Cash draw")
        .Holder(Fx);

    btnPrior.OnClick = [this] { PriorDay(); };
    btnNext.OnClick = [this] { NextDay(); };
    btnDate.OnClick = [this] { PickDay(); };
    btnRefresh.OnClick = [this] { ShowDay(); };
    btnEdit.OnClick = [this] { EditVoucher(); };
    btnDel.OnClick = [this] { DeleteVoucherAsked(); };
    btnPrint.OnClick = [this] { PrintRep_404(day_); };
    btnClose.OnClick = [this] { Close(); };
    // The receipts, outlays and adjustments have screens of their own.
    mDeposit.OnClick = [this] { AddDeposit(); };
    mDraw.OnClick = [this] { AddDraw(); };
    G.OnDblClick = [this] { EditVoucher(); };
    G.OnKeyDown = [this](ui::TKeyEvent& key) {
        // Enter with Shift, Ctrl or Alt is not marked handled and stays with the grid.
        if (key.Is("Enter") && !key.Shift && !key.Ctrl && !key.Alt) {
            key.Handled = true;
            EditVoucher();
        }
    };
}

void TDailyTrans::ShowDay(int32_t day) {
    day_ = day;
    ShowDay();
}

void TDailyTrans::ShowDay() {
    try {
        if (!OpenQueryOn(module_.Conn, db, DayVouchersSql(), {day_}, true,
                         [this](const std::string& t) { ShowMsg(this, t); }))
            return;
        lblDate.Caption = " " + DayDisplayText(day_) + " ";
        // The column name is joined into the SQL because a parameter cannot stand for a column;
        // both callers pass a literal. Live debits of 20 and 5 beside a deleted 30 give "25". A
        // day without live vouchers sums to null, taken as 0, which "#,#" shows as empty text.
        auto total = [this](const char* column) {
            const Variant sum = module_.Conn.Db().Scalar(
                std::string("Select Sum(") + column + ") From Vouchers Where Trans_date = ? And Deleted = 0", {day_});
            return ui::FormatFloat("#,#", sum.IsNothing() ? 0.0 : sum.AsCurrency().ToDouble());
        };
        lblDebits.Caption = total("Debits");
        lblCredits.Caption = total("Credits");
        lblCount.Caption = " " + Fx.GetItem(1) + " " + std::to_string(db.RecordCount());
        UpdateButtons();
    } catch (const SilentAbort&) {
        // A SilentAbort goes on to the caller without a message; other standard exceptions are
        // reported through ShowFailure.
        throw;
    } catch (const std::exception& e) {
        ShowFailure(this, Name(), e);
    }
}

bool TDailyTrans::CurrentDeleted() { return db.Active() && !db.IsEmpty() && db.FieldByName("Deleted").AsBoolean(); }

void TDailyTrans::UpdateButtons() {
    const bool any = db.Active() && !db.IsEmpty();
    btnEdit.Enabled = any;
    // Edit stays enabled on a deleted voucher, so it can still be opened and looked at; only
    // Delete is switched off.
    btnDel.Enabled = any && !CurrentDeleted();
}

void TDailyTrans::PriorDay() { ShowDay(MovedDay(day_, -1, module_.SetupData.UseHijri)); }

void TDailyTrans::NextDay() { ShowDay(MovedDay(day_, 1, module_.SetupData.UseHijri)); }

void TDailyTrans::PickDay() {
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            // Cancelling, or an OK with a zero date, leaves the shown day as it is.
            if (r == ui::mrOk && calendar.IntDate != 0) ShowDay(calendar.IntDate);
        },
        module_.SetupData.UseHijri, nullptr);
}

// The dialogs test the Edit right of their own key when a change starts.
void TDailyTrans::EditVoucher() {
    if (!db.Active() || db.IsEmpty()) return;
    const int32_t id = db.FieldByName("Trans_id").AsInteger();
    // Only the cash types 3 and 4 have a dialog to open from here; on another type the action does
    // nothing.
    switch (db.FieldByName("Trans_type").AsInteger()) {
        case 3:
            OpenVoucherDeposit(id);
            break;
        case 4:
            OpenVoucherDraw(id);
            break;
        default:
            break;
    }
}

void TDailyTrans::AddDeposit() {
    // The result is not used, so a refusal can keep the dialog from opening only by throwing. The
    // 0 asks the dialog for a new voucher.
    CheckAddPermission("Voucher_Deposit");
    OpenVoucherDeposit(0);
}

void TDailyTrans::AddDraw() {
    CheckAddPermission("Voucher_Draw");
    OpenVoucherDraw(0);
}

// Each type asks for the Delete right of its own screen; a refusal says nothing.
void TDailyTrans::DeleteVoucherAsked() {
    // The method is public and can be called without the button, so the button's conditions are
    // tested again.
    if (!db.Active() || db.IsEmpty() || CurrentDeleted()) return;
    const int32_t type = db.FieldByName("Trans_type").AsInteger(), id = db.FieldByName("Trans_id").AsInteger();
    const std::string key = VoucherDeleteKey(type);
    if (key.empty() || !HasPermission(key, "Delete")) return;
    const std::string name = db.FieldByName(RTL() ? "TransTypeA" : "TransTypeE").AsString();
    // Type and number are captured by value, since the current row may have changed by the time
    // the answer arrives.
    ui::MessageDlg(Fx.GetItem(2) + " " + name + " " + std::to_string(id), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, type, id](ui::TModalResult r) {
                       if (r == ui::mrYes) DeleteVoucherNow(type, id);
                   });
}

// One unit: the ledger engine takes the voucher's postings back and marks it deleted, once;
// its cash posting refuses a month that would go below zero, and says why, and no later
// month may go below zero either. A voucher posted to the accounts stays.
void TDailyTrans::DeleteVoucherNow(int32_t type, int32_t id) {
    // Finding the voucher again also makes it the current row, which the calls below depend on:
    // they read their values from the fields of db. If the shown day no longer holds it, nothing
    // is deleted.
    if (!db.Active() || !db.Locate("Trans_type;Trans_id", {type, id})) return;
    TCashLedger& cash = *module_.CashLedger;
    db::Connection& conn = module_.Conn.Db();
    bool deleted = false;
    {
        db::TransactionGuard unit(conn);
        // The lock comes before the checks, so they and the delete work on the same state of the
        // box.
        cash.LockCashBox();
        // The question may have stood open while the right was taken.
        RequireWriteRight(VoucherDeleteKey(type), "Delete");
        // Posted is read from the table, not from the grid's rows, which may be older than the
        // posting. In both refusals the rollback precedes the message, so no transaction waits on
        // the user.
        if (conn.Scalar("Select Posted From Vouchers Where Trans_type = ? And Trans_id = ?", {type, id}).AsBool()) {
            unit.Rollback();
            ShowMsg(this, Fx.GetItem(3));
        } else if (!CashBoxStaysCovered(cash, db, true)) {
            unit.Rollback();
            const TBiText text = ledger::NegativeCashText();
            // The commit depends on the engine reporting success, and only then is the row sought
            // again below.
            ShowMsg(this, RTL() ? text.arabic : text.english);
        } else if (DeleteVoucherFromFields(cash, db.FieldByName("Trans_type"), db.FieldByName("Trans_id"))) {
            unit.Commit();
            deleted = true;
        }
    }
    // Runs after the transaction's block has closed, and after a refusal too, so the grid shows
    // what is stored. A deleted voucher is still listed, so the cursor can return to it.
    ShowDay();
    if (deleted) db.Locate("Trans_type;Trans_id", {type, id});
}

}  // namespace tallyra
