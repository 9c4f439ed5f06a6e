/*
 * Searches the custody vouchers and prints or deletes what it finds. The search boxes, the date
 * buttons and the user menu leave their choices in the form's fields, and Filter turns these into
 * one bound condition for both the grid and the list print. Find opens the list with it, and
 * UpdateButtons then sets the buttons from the current row. Answers of dialogs arrive later
 * through callbacks, which first check that the form still exists.
 */
#include "custody/cash/Vouchers_Preview.h"

#include "common/DateCriteria.h"
#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "custody/cash/CustodyVoucherPrints.h"
#include "custody/staff/CLGeneralSearch.h"
#include "lib/IntDates.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "shell/MainModule.h"
#include "shell/SessionSqlMain.h"

namespace tallyra {

namespace {

constexpr const char* kFormName = "VouchersPreview";
constexpr const char* kScreenKey = "CLVouchers_Preview";

const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "CLVouchers_Preview Custody ", " عهدة  استعراض السندات");
});

// Left joins keep vouchers that have no custodian, such as deposits, which an inner join would
// drop. V.* also brings Deleted and ExpenseType, which the buttons and the print read though no
// grid column shows them.
const char* const kListSql =
    "Select V.*, VT.Name_a As VoucherTypeNameA, VT.Name_e As VoucherTypeNameE, C.Name_a As CustNameA, "
    "C.Name_e As CustNameE, SU.User_name "
    "From cVouchers V "
    "Left Join cVoucherTypes VT On V.Voucher_type = VT.Voucher_type "
    "Left Join Employees C On V.Cust_id = C.Emp_id "
    "Left Join secUsers SU On V.User_id = SU.User_id";
// Newest first; the kind last makes the order unique, so every window reads its own rows.
const char* const kListOrder = "V.Voucher_date Desc, V.Voucher_id Desc, V.Voucher_type Desc";

// Date 0 means no date and gives an empty text.
std::string DateText(int32_t date) { return date ? IntDateToTextByBiDi(date) : std::string(); }

}  // namespace

// Returns the chosen print's own result. An id of 0 or less stands for no voucher and prints
// nothing.
bool PrintCustodyVoucherOfKind(int32_t kind, int32_t voucherId, bool expense, bool draws) {
    if (voucherId <= 0) return false;
    switch (kind) {
        case 0:
            return PrintRepCL_402(voucherId);
        case 1:
            return expense ? PrintRepCL_465(voucherId) : PrintRepCL_410(voucherId);
        case 2:
            return PrintRepCL_406(voucherId);
        case 3:
            return PrintRepCL_411(voucherId);
        case 4:
            return PrintRepCL_412(voucherId);
        case 5:
            return PrintRepCL_443(voucherId);
        case 6:
            return PrintRepCL_444(voucherId);
        case 7:
            return PrintRepCL_440(voucherId);
        case 8:
            return PrintRepCL_441(voucherId);
        // For these two kinds the && skips the print call itself when draws is unset.
        case 9:
            return draws && PrintRepCL_413(voucherId);
        case 10:
            return draws && PrintRepCL_417(voucherId);
        default:
            return false;
    }
}

// The click handlers hold copies of choose, the id and the name, because they run after this
// function has returned and the dataset is gone.
void FillCustodyUserMenu(ui::TUniPopupMenu& menu, const std::string& allUsers,
                         const std::function<void(int32_t userId, const std::string& name)>& choose) {
    // Without this a second filling would list each user twice.
    menu.ReleaseChildren();
    menu.Add(allUsers).OnClick = [choose, allUsers] { choose(0, allUsers); };
    menu.AddSeparator();
    const std::unique_ptr<Tx60ADODataSet> users = OpenDataSetMain(
        nullptr, "Select User_id, User_name From secUsers Where User_id > 0 And Parent_ID > 0 Order By User_id", {},
        true, false);
    // With no dataset the menu still offers the entry for all users.
    if (!users) return;
    for (users->First(); !users->Eof(); users->Next()) {
        const int32_t id = FieldAsInt(users->FieldByName("User_id"));
        const std::string name = FieldTrimText(users->FieldByName("User_name"));
        menu.Add(name).OnClick = [choose, id, name] { choose(id, name); };
    }
}

// Arrange comes before Texts because the captions address grid columns by number, so the columns
// have to exist first. Setup gets its captions and the messages before InitUniForm receives it.
TVouchersPreview::TVouchersPreview(TUniMainModule& module) : ui::TUniForm(module, kFormName), module_(module) {
    StaffGate(*this);
    Arrange();
    Texts();
    Setup.Holder(Fx);
    InitUniForm(*this, Setup);

    // Opens the custody search and hands an accepted row to chosen. The button handlers keep their
    // own copy of this lambda, as the local one ends with the constructor.
    auto search = [this](TCLSearchKind kind, std::function<void(const Variant&, const std::string&)> chosen) {
        // The token expires with the form, so a late answer never reaches a handler whose this is
        // gone.
        std::weak_ptr<bool> alive = alive_;
        ShowCLGeneralSearch(
            [alive, chosen](TCLGeneralSearch& s, ui::TModalResult r) {
                // Key 0 with the name "0" is no choice; the kind 0 has a name.
                if (!alive.expired() && r == ui::mrOk && s.SelectedName != "0") chosen(s.SelectedKey, s.SelectedName);
            },
            kind, Variant(0), "");
    };
    CustomerName.OnClick = [this, search] {
        search(TCLSearchKind::Employees,
               [this](const Variant&, const std::string& name) { xCustomerNAme.Text = name; });
    };
    // The kind is kept as text so that kind 0 ("0") differs from no choice (empty).
    VTypes.OnClick = [this, search] {
        search(TCLSearchKind::VoucherKinds, [this](const Variant& key, const std::string& name) {
            voucherKind_ = std::to_string(VarAsInt(key));
            xVoucherType.Text = name;
        });
    };
    UserName.OnClick = [this, search] {
        search(TCLSearchKind::Users, [this](const Variant& key, const std::string& name) {
            selectedUser_ = VarAsInt(key);
            xuserName.Text = name;
        });
    };
    // The two buttons of each end set the same pair of dates; they differ in the calendar the
    // dialog opens with.
    btn_From.OnClick = [this] { ChooseDate(false, false); };
    btn_fromH.OnClick = [this] { ChooseDate(false, true); };
    btn_to.OnClick = [this] { ChooseDate(true, false); };
    btn_ToH.OnClick = [this] { ChooseDate(true, true); };
    btnFind.OnClick = [this] { Find(); };
    btnEmpty.OnClick = [this] { Clear(); };
    btnUser.SetDropdownMenu(&UserMenu);
    btnPrintOne.OnClick = [this] { PrintSelected(); };
    btnPrintAll.OnClick = [this] { PrintList(); };
    btnDelete.OnClick = [this] { DeleteSelected(); };
    btnClose.OnClick = [this] { Close(); };
    G.OnSelect = [this] { UpdateButtons(); };
    // The menu is filled once, as the form is built. Choosing here searches at once, while the
    // search buttons wait for Find.
    FillCustodyUserMenu(UserMenu, Fx.GetItem(3), [this](int32_t id, const std::string&) {
        selectedUser_ = id;
        Find();
    });
    // The list is not open yet, so all three row buttons start disabled.
    UpdateButtons();
}

void TVouchersPreview::Arrange() {
    SetClientSize(1000, 620);
    pnlSearch.Align = ui::alTop;
    pnlSearch.Height = 150;
    // The box starts 115 right of its label: from 10 with width 220 it ends at 345, just before
    // the button at 350.
    auto row = [](ui::TUniLabel& label, ui::TUniControl& box, int left, int top, int width) {
        label.SetBounds(left, top + 2, 110, 20);
        box.SetBounds(left + 115, top, width, 24);
    };
    row(lblCustomerName, xCustomerNAme, 10, 10, 220);
    CustomerName.SetBounds(350, 10, 30, 24);
    CustomerName.Hint = "[Ctrl+D]";
    row(lblVoucherType, xVoucherType, 10, 42, 220);
    VTypes.SetBounds(350, 42, 30, 24);
    row(lblUserName, xuserName, 10, 74, 220);
    UserName.SetBounds(350, 74, 30, 24);
    row(lblCustody, xCustody, 10, 106, 220);
    lblFrom.SetBounds(420, 12, 50, 20);
    btn_From.SetBounds(475, 10, 30, 24);
    XFrom.SetBounds(510, 12, 100, 20);
    btn_fromH.SetBounds(615, 10, 30, 24);
    XFromH.SetBounds(650, 12, 100, 20);
    lblTo.SetBounds(420, 44, 50, 20);
    btn_to.SetBounds(475, 42, 30, 24);
    XTo.SetBounds(510, 44, 100, 20);
    btn_ToH.SetBounds(615, 42, 30, 24);
    XToH.SetBounds(650, 44, 100, 20);
    chDeleted.SetBounds(420, 76, 150, 22);
    btnFind.SetBounds(420, 106, 100, 28);
    btnEmpty.SetBounds(525, 106, 100, 28);
    // The kind and the user filter by a code kept behind the box, which typing would not change,
    // so these boxes are filled by the search alone.
    for (ui::TUniEdit* e : {&xCustomerNAme, &xVoucherType, &xuserName}) e->ReadOnly = true;
    xCustody.MaxLength = 100;

    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    // Buttons are 110 wide and placed 114 apart, which leaves a gap of 4.
    int left = 6;
    for (ui::TUniButton* b : {&btnUser, &btnPrintOne, &btnPrintAll, &btnDelete, &btnClose}) {
        b->SetBounds(left, 6, 110, 28);
        left += 114;
    }

    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&List);
    const bool arabic = Session().RTL();
    // Dates are numbers of the form yyyymmdd: 20240305 is shown as 2024-03-05.
    G.AddColumn("Voucher_date", "Date", 90).DisplayFormat = "####-##-##";
    G.AddColumn("Voucher_dateH", "Date H", 90).DisplayFormat = "####-##-##";
    G.AddColumn(arabic ? "VoucherTypeNameA" : "VoucherTypeNameE", "Type", 160);
    G.AddColumn("Voucher_id", "No.", 60);
    G.AddColumn("Asset_name", "Custody", 160);
    G.AddColumn(arabic ? "CustNameA" : "CustNameE", "Employee", 160);
    G.AddColumn("Credits", "Credits", 90).DisplayFormat = "#,#";
    G.AddColumn("Debits", "Debits", 90).DisplayFormat = "#,#";
    // Reads the mark of the row being drawn, not of the current one. A missing mark counts as not
    // deleted.
    G.RowStyle = [this](int row) {
        const Variant deleted = List.ValueOf(row, "Deleted");
        return !deleted.IsNothing() && deleted.AsBool() ? ui::rsGrey : ui::rsNormal;
    };
}

// Column numbers follow the order of the AddColumn calls in Arrange (4 is Asset_name, 7 is
// Debits), so a column inserted there shifts the numbers here.
void TVouchersPreview::Texts() {
    Setup.Caption(*this, "استعراض سندات العهدة", "Custody Vouchers Preview")
        .Caption(lblCustomerName, "اسم الموظف :", "Employee  Name :")
        .Caption(CustomerName, "...", "...")
        .Caption(lblVoucherType, "نوع السند :", "Voucher Type :")
        .Caption(VTypes, "...", "...")
        .Caption(lblUserName, "اسم المستخدم:", "User name:")
        .Caption(UserName, "...", "...")
        .Caption(lblCustody, "العهدة", "Custody")
        .Caption(lblFrom, "من", "From")
        .Caption(btn_From, "...", "...")
        .Caption(btn_fromH, "هـ", "H")
        .Caption(lblTo, "إلى", "To")
        .Caption(btn_to, "...", "...")
        .Caption(btn_ToH, "هـ", "H")
        .Caption(chDeleted, "ملغي", "Deleted")
        .Caption(btnFind, "بحث", "Find")
        .Caption(btnEmpty, "مسح", "Clear")
        .Caption(btnUser, "المستخدم", "User")
        .Caption(btnPrintOne, "طباعة المحدد", "Print Selected")
        .Caption(btnPrintAll, "طباعة القائمة", "Print List")
        .Caption(btnDelete, "حذف", "Delete")
        .Caption(btnClose, "إغلاق", "Close")
        .Column(G, 0, "التاريخ", "Date")
        .Column(G, 1, "التاريخ هـ", "Date H")
        .Column(G, 2, "النوع", "Type")
        .Column(G, 3, "الرقم", "No.")
        .Column(G, 4, "العهدة", "Custody")
        .Column(G, 5, "الموظف", "Employee")
        .Column(G, 6, "دائن", "Credits")
        .Column(G, 7, "مدين", "Debits");
}

// Each condition is appended together with its values, which keeps the question marks and the
// parameters in the same order.
SqlCondition TVouchersPreview::Filter(bool listPrint) const {
    const std::string v = listPrint ? "cVouchers." : "V.";
    const std::string e = listPrint ? "Employees." : "C.";
    SqlCondition where;
    // Added in every case, so the text is never empty and Find can put Where in front of it.
    AppendCriteria({v + "Deleted = ?", {chDeleted.Checked ? 1 : 0}}, where, true);
    // User 0 stands for all users and adds no condition.
    if (selectedUser_ > 0) AppendCriteria({v + "User_id = ?", {selectedUser_}}, where, true);
    // The box holds a whole name taken from the search, so it is compared for equality, in the
    // name column of the screen's language.
    const std::string name = TrimCopy(xCustomerNAme.Text());
    if (!name.empty()) AppendCriteria({e + (RTL() ? "Name_a" : "Name_e") + " = ?", {name}}, where, true);
    // Finds a part of the name with % and quotes taken literally: "50% o'n" finds "Laptop 50%
    // O'Neil" but not "Laptop 50 ONeil".
    if (!IsBlank(xCustody.Text())) {
        SqlCondition custody;
        custody.text =
            SearchContainsCondition(module_.Conn.Db().Engine(), v + "Asset_name", xCustody.Text(), custody.params);
        AppendCriteria(custody, where, true);
    }
    if (!voucherKind_.empty()) AppendCriteria({v + "Voucher_type = ?", {std::stoi(voucherKind_)}}, where, true);
    // Either end may be open (0), and both given days are included. As yyyymmdd numbers, dates
    // compare in calendar order.
    if (from_) AppendCriteria({v + "Voucher_date >= ?", {from_}}, where, true);
    if (to_) AppendCriteria({v + "Voucher_date <= ?", {to_}}, where, true);
    return where;
}

void TVouchersPreview::Find() {
    // A period that starts after it ends stops here with a message, and the list stays as it was.
    CheckPeriodOrder(from_, to_, this);
    const SqlCondition where = Filter(false);
    // kListSql ends before its Where, so the condition follows directly; the order is passed to
    // Open apart from the statement.
    const std::string sql = std::string(kListSql) + " Where " + where.text;
    try {
        List.Open(module_.Conn.Db(), sql, where.params, kListOrder);
    } catch (const db::DbError& e) {
        ShowFailure(this, Name(), e);
    }
    G.Invalidate();
    UpdateButtons();
}

// Returns to an empty list rather than to an unfiltered one. The deleted box keeps its state, so
// the next Find still honours it.
void TVouchersPreview::Clear() {
    for (ui::TUniEdit* e : {&xCustomerNAme, &xVoucherType, &xuserName, &xCustody}) e->Text = "";
    voucherKind_.clear();
    from_ = to_ = fromH_ = toH_ = 0;
    // Has to follow the reset, since the labels are written from the date fields.
    ShowDates();
    selectedUser_ = 0;
    List.Close();
    G.Invalidate();
    UpdateButtons();
}

void TVouchersPreview::UpdateButtons() {
    // Also guards the delete test below, which reads the current row only when there is one.
    const bool rows = List.Active() && List.RecordCount() > 0;
    btnPrintOne.Enabled = rows;
    btnPrintAll.Enabled = rows;
    // A deleted adjustment has been reversed once already.
    btnDelete.Enabled = rows && VarAsInt(List.Current("Voucher_type")) == 2 && !VarIsTrue(List.Current("Deleted"));
}

// Sets one end of the period from the calendar dialog; cancelling or choosing no day leaves it
// unchanged.
void TVouchersPreview::ChooseDate(bool to, bool hijri) {
    std::weak_ptr<bool> alive = alive_;
    ShowCalendarDialog(
        [this, alive, to](TTUniFormCalendar& f, ui::TModalResult r) {
            if (alive.expired() || r != ui::mrOk || f.IntDate == 0) return;
            // The calendar of the answer decides, not the button pressed, because the dialog
            // reports which one its day belongs to.
            const int32_t gregorian = f.ResultIsHijri ? SwapCalendarIntDate(f.IntDate) : f.IntDate;
            // Both forms of the day are set together so they name the same day. Only the Gregorian
            // one reaches the filter; the Hijri one is for display.
            const int32_t hijriDay = f.ResultIsHijri ? f.IntDate : SwapCalendarIntDate(f.IntDate);
            (to ? to_ : from_) = gregorian;
            (to ? toH_ : fromH_) = hijriDay;
            ShowDates();
        },
        hijri, to ? &btn_to : &btn_From);
}

void TVouchersPreview::ShowDates() {
    XFrom.Caption = DateText(from_);
    XFromH.Caption = DateText(fromH_);
    XTo.Caption = DateText(to_);
    XToH.Caption = DateText(toH_);
}

// Prints the current row. A nonzero ExpenseType selects the expense outlay's print, and with draws
// false a cheque or card draw prints nothing.
void TVouchersPreview::PrintSelected() {
    if (!List.Active() || List.CurrentRow() < 0) return;
    PrintCustodyVoucherOfKind(VarAsInt(List.Current("Voucher_type")), VarAsInt(List.Current("Voucher_id")),
                              VarAsInt(List.Current("ExpenseType")) != 0, false);
}

// Prints by the filter as it stands now, not by the rows shown: a box changed since the last Find
// changes the print but not the grid.
void TVouchersPreview::PrintList() {
    CheckPeriodOrder(from_, to_, this);
    PrintRepCL_432(Filter(true), selectedUser_);
}

// Deletes in two steps, a question and its answer, with the right required at both. The button's
// conditions are partly repeated here because the method is public.
void TVouchersPreview::DeleteSelected() {
    if (!List.Active() || List.CurrentRow() < 0 || VarAsInt(List.Current("Voucher_type")) != 2) return;
    RequireScreenRight("CLVoucher_Adjust", "Delete");
    // Taken before the question opens, so the voucher named in it is the one deleted even if the
    // current row changes meanwhile.
    const int32_t id = VarAsInt(List.Current("Voucher_id"));
    std::weak_ptr<bool> alive = alive_;
    ui::MessageDlg(Fx.GetItem(4) + std::to_string(id), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, alive, id](ui::TModalResult r) {
                       if (alive.expired() || r != ui::mrYes) return;
                       // The right as stored now: the question may have stood open meanwhile.
                       RequireWriteRight("CLVoucher_Adjust", "Delete", TRightRefusal::ScreenWide);
                       // The engine claims the row, so a voucher deleted meanwhile is refused
                       // rather than reversed twice.
                       if (!module_.DeleteVoucher(2, id)) ShowMsg(this, module_.LastError);
                       // Reads the list again so that the deleted voucher leaves the live rows and
                       // the buttons follow the new current row.
                       Find();
                   });
}

// The right is tested first, so without it even a preview already open is not brought forward. An
// open one keeps its filters and list.
void ShowVouchersPreview() {
    if (!HasPermission(kScreenKey, "Open")) return;
    if (BringFormToFront(kFormName)) return;
    UniMainModule().Form<TVouchersPreview>().Show();
}

}  // namespace tallyra
