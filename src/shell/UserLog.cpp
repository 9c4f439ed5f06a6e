/*
 * Shows one user's log in a grid, narrows it by date, prints it and deletes a range of it.
 * ShowUserLog sets the user and blank bounds, then Search fills db, which feeds the grid, the name
 * label and the report alike. A bound is kept twice, as a number in DateFrom or DateTo and as text
 * in its box, and the two must change together. Clearing ignores these bounds and asks for its own
 * range in a dialog.
 */
#include "shell/UserLog.h"

#include "common/AppLog.h"
#include "common/DataFrTools.h"
#include "common/DateCriteria.h"
#include "common/Messages.h"
#include "common/ReportDataSet.h"
#include "common/ReportLoading.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "platform/db/Transaction.h"
#include "shell/AskForRange.h"
#include "shell/MainModule.h"
#include "shell/SessionSqlMain.h"
#include "shell/UserFlagBoxes.h"
#include "shell/UserSecurity.h"

namespace tallyra {

TUserLog::TUserLog(TUniMainModule& module) : ui::TUniForm(module, "UserLog"), db(&module.Conn), module_(module) {
    StaffGate(*this);
    SetClientSize(620, 460);
    btnOk.SetBounds(10, 8, 80, 28);
    btnClear.SetBounds(100, 8, 120, 28);
    btnPrint.SetBounds(230, 8, 80, 28);
    lblUser.SetBounds(10, 46, 110, 22);
    xUserName.SetBounds(120, 46, 200, 22);
    lblFrom.SetBounds(10, 76, 40, 22);
    xDateFrom.SetBounds(50, 72, 100, 24);
    btnFrom.SetBounds(152, 72, 28, 24);
    lblTo.SetBounds(200, 76, 40, 22);
    xDateTo.SetBounds(240, 72, 100, 24);
    btnTo.SetBounds(342, 72, 28, 24);
    btnSearch.SetBounds(380, 72, 40, 24);
    btnSearch.Hint = "Search in specific period ";
    G.SetBounds(10, 104, 600, 346);
    G.ReadOnly = true;
    G.SetDataSource(&ds);
    // Hidden, but still column 0: the captions declared below count from it, so Date is column 1.
    G.AddColumn("User_id", "#", 40).Visible = false;
    G.AddColumn("Log_date", "Date", 90).DisplayFormat = "####-##-##";
    G.AddColumn("Log_time", "Time", 70);
    G.AddColumn("OP_Remarks", "Remark", 380);
    // The name comes with the log rows, through the join with secUsers in Search.
    xUserName.BindField(ds, "User_name");
    // The boxes take no typing, so text and number cannot drift apart; Backspace clears both at
    // once.
    for (ui::TUniEdit* box : {&xDateFrom, &xDateTo}) {
        box->ReadOnly = true;
        box->OnKeyDown = [this, box](ui::TKeyEvent& k) {
            if (!k.Is("Backspace")) return;
            k.Handled = true;
            box->Text = "";
            (box == &xDateFrom ? DateFrom : DateTo) = 0;
        };
    }
    for (ui::TUniButton* b : {&btnOk, &btnClear, &btnPrint, &btnSearch, &btnFrom, &btnTo})
        b->OnClick = [this, b] { Button_Click(*b); };
    Setup.Caption(*this, "سجل مستخدم", "User Log")
        .Caption(btnOk, "موافق", "Ok")
        .Caption(btnClear, "حذف سجل مستخدم", "Clear Log")
        .Caption(btnPrint, "طباعة", "Print")
        .Caption(btnSearch, "...", "...")
        .Caption(btnFrom, "...", "...")
        .Caption(btnTo, "...", "...")
        .Caption(lblUser, "اسم المستخدم :", "User Name :")
        .Caption(lblFrom, "من :", "From")
        .Caption(lblTo, "إلى", "To")
        .Column(G, 1, "التاريخ", "Date")
        .Column(G, 2, "الوقت", "Time")
        .Column(G, 3, "ملاحظات", "Remark");
    InitUniForm(*this, Setup);
    CloseOnEscape(*this);
}

void TUserLog::Search() {
    // A blank box is no bound: the widest range stands in for it.
    const int32_t from = xDateFrom.Text().empty() ? 0 : DateFrom;
    const int32_t to = xDateTo.Text().empty() ? 99991231 : DateTo;
    // Stands before the query so that a backwards range, such as 20240110 to 20240105, leaves the
    // rows already listed in place.
    CheckPeriodOrder(from, to, this);
    OpenQueryMain(db,
                  "Select secLog.Log_date, secLog.Log_time, secLog.User_id, secLog.OP_Remarks, secLog.Sec_ID, "
                  "secUsers.User_name From secLog Inner Join secUsers On (secLog.User_id = secUsers.User_id) "
                  "Where (secLog.User_id = ?) And (secLog.Log_date >= ?) And (secLog.Log_date <= ?) "
                  "Order By secLog.Log_date, secLog.Log_time",
                  {UserId, from, to}, true);
}

// Value and box are held by reference until the dialog closes, so both must be members of the
// form, as they are in Button_Click. Cancelling, or a date of 0, changes neither.
void TUserLog::PickDate(int32_t& value, ui::TUniEdit& box) {
    ShowCalendarDialog(
        [&value, &box](TTUniFormCalendar& f, ui::TModalResult r) {
            if (r != ui::mrOk || f.IntDate == 0) return;
            value = f.IntDate;
            box.Text = std::to_string(value);
        },
        false, &box);
}

// Prints the rows now in db, without a new query. The report walks the same dataset as the grid,
// so the controls are detached meanwhile; the catch lets a failed print still reach
// EnableControls.
void TUserLog::Print() {
    db.DisableControls();
    try {
        report::Report rep;
        TfrxDBDataset rows(db);
        // The English layout's name carries an "e" in front: "eUserLog.fr3".
        if (LoadReportFile(rep, SessionBiText("", "e") + "UserLog")) {
            LastLayout = rep.FileName();
            rep.SetDataSource("frxDBDataset1", &rows);
            if (!DataFrTools().MyFrxShowStreamed(rep)) WriteAppLogQuietly("UserLog print: " + rep.LastError());
        }
    } catch (const std::exception& e) {
        WriteAppLogQuietly("UserLog print: " + std::string(e.what()));
    }
    db.EnableControls();
}

void TUserLog::ClearLog() {
    if (!HasPermission(kUserLogKey, "Delete"))
        ShowErrorAbort(
            SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"), this);
    // Copied, so that the range confirmed later clears the user the dialog was opened for,
    // whatever UserId holds by then.
    const int32_t userId = UserId;
    AskForDateRange([this, userId](TAskForRangeF& range, ui::TModalResult r) {
        if (r != ui::mrOk) return;
        // The right as stored now: the range's dialog may have stood open meanwhile.
        RequireWriteRight(kUserLogKey, "Delete", TRightRefusal::ScreenWide);
        // The check of the right stays outside this block, so that its refusal keeps its own
        // message and is not shown as a failure of the delete.
        try {
            db::TransactionGuard unit(module_.Conn.Db());
            TUserSecurity(module_.Conn).CLearUserLog(userId, range.DateFrom, range.DateTo);
            unit.Commit();
        } catch (const std::exception& e) {
            ShowFailure(this, Name(), e);
        }
    });
}

void TUserLog::Button_Click(ui::TUniButton& sender) {
    if (&sender == &btnOk)
        Close();
    else if (&sender == &btnClear)
        ClearLog();
    else if (&sender == &btnPrint)
        Print();
    else if (&sender == &btnSearch)
        Search();
    else if (&sender == &btnFrom)
        PickDate(DateFrom, xDateFrom);
    else if (&sender == &btnTo)
        PickDate(DateTo, xDateTo);
}

// Without the right nothing happens and nothing is said. The module hands out the form, which may
// still hold the bounds of an earlier showing, so they are reset before Search.
void ShowUserLog(int32_t userId) {
    if (!HasPermission(kUserLogKey, "Open")) return;
    TUserLog& form = UniMainModule().Form<TUserLog>();
    form.UserId = userId;
    form.DateFrom = form.DateTo = 0;
    form.xDateFrom.Text = "";
    form.xDateTo.Text = "";
    form.Search();
    form.ShowModal();
}

}  // namespace tallyra
