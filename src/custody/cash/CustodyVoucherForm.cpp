/*
 * Takes a custody voucher from opening through entry and save to print, with the differences
 * between kinds read from a TCustodyVoucherMember. OpenVoucher loads or inserts the row into db,
 * and oldRow_ keeps the stored row as it stood when editing began. SaveVoucher checks the entry
 * first without locks; WriteVoucher then repeats the limit check in one transaction, reverses the
 * old postings, writes the row, posts it and commits. Refusals leave by exception, which undoes
 * the unit, and SaveVoucher puts the entry back as typed. Dialog answers arrive later, so their
 * callbacks test alive_ before touching the form.
 */
#include "custody/cash/CustodyVoucherForm.h"

#include <stdexcept>

#include "common/AppLog.h"
#include "common/FieldConversions.h"
#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "common/NamedRows.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "custody/cash/Cash_Book.h"
#include "custody/staff/CLGeneralSearch.h"
#include "lib/IntDates.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/DataSource.h"
#include "shell/SessionSqlMain.h"

namespace tallyra {

namespace {

const char* const kDateFields[] = {"Voucher_date", "Voucher_dateH", "Check_date", "Check_dateH"};

// The kinds of voucher a pay method's box balance counts (the engine's rule).
bool CountsFor(TCustodyPay pay, int32_t kind) {
    // Kind 2 is left out for each pay method. Kinds 9 and 10 lower one holding each: a cheque draw
    // counts for Cheque but not for Cash or Card.
    if (kind >= 0 && kind <= 4 && kind != 2) return true;
    return (pay == TCustodyPay::Cheque && kind == 9) || (pay == TCustodyPay::Card && kind == 10);
}

// Whether a row of this kind and pay method reaches the box's and the custodian's ledgers.
bool PostsToBox(const TCLVouchers& row) {
    // A slip of kind 0 paid by cheque reaches the custodian's ledger but not the box's. Kinds 9
    // and 10 lie outside both ranges and so post nowhere.
    return row.Pay_method == 0 && row.Voucher_type <= 4 && row.Voucher_type != 2;
}
bool PostsToCustodian(const TCLVouchers& row) { return row.Voucher_type >= 0 && row.Voucher_type <= 2; }

// The rows a voucher names, read again inside its save's unit under the locks their
// deletions take (the employees, banks and setup lists screens lock their own tables).
const TNamedRow kCustodian{
    .Column = "Cust_id", .Table = "Employees", .KeyColumn = "Emp_id", .What = {"الموظف", "employee"}};
const TNamedRow kBank{
    .Column = "Bank_id", .Table = "Banks", .KeyColumn = "Bank_id", .What = {"البنك", "bank"}, .MaxKey = 32767};
// Several lists share this table and their item numbers overlap, so the scope is needed to tell
// card type 1 from expense type 1.
const TNamedRow kCardType{.Column = "Card_type",
                          .Table = "Lists",
                          .KeyColumn = "Item_Id",
                          .What = {"نوع البطاقة", "card type"},
                          .Scope = "List_Id = 10"};
const TNamedRow kExpenseType{.Column = "ExpenseType",
                             .Table = "Lists",
                             .KeyColumn = "Item_Id",
                             .What = {"نوع المصروفات", "expense type"},
                             .Scope = "List_Id = 11"};

// Dates are whole numbers in year, month, day order: 20240315 is shown as 2024-03-15. Null, zero
// and negative values are shown as an empty text.
std::string MaskedDate(const Variant& value) {
    if (value.IsNothing() || value.AsInt() <= 0) return {};
    return ui::FormatFloat("####-##-##", value.AsFloat());
}

}  // namespace

TBiText VoucherChangedText() {
    return {"تم تعديل هذا السند من مستخدم آخر. افتحه مرة أخرى.",
            "This voucher was changed by another user. Open it again."};
}

// A refusal is spoken only when the member supplies a text for it; with an empty one the opener
// just gets false.
bool CustodyVoucherOpenAllowed(const TCustodyVoucherMember& member) {
    if (HasPermission(member.ScreenKey, "Open")) return true;
    if (!member.OpenRefused.english.empty())
        ShowMsg(nullptr, SessionBiText(member.OpenRefused.arabic, member.OpenRefused.english));
    return false;
}

// The base class and Fx still read member.FormName, so member may be moved into member_ only after
// them. Members are initialized in the order of their declaration, so member_ has to stay declared
// after Fx.
TCustodyVoucherForm::TCustodyVoucherForm(TUniMainModule& module, TCustodyVoucherMember member,
                                         std::initializer_list<MsgHolderItemRec> fx)
    : ui::TUniForm(module, member.FormName),
      db(&module.Conn),
      dbPayMethods(&module.Conn),
      dbBanks(&module.Conn),
      dbCards(&module.Conn),
      dbExpenses(&module.Conn),
      Fx("Fx", fx, member.FormName),
      module_(module),
      member_(std::move(member)) {
    StaffGate(*this);
    db.Name = "db";
    db.OwnerName = Name();
    db.UpdateTable = "cVouchers";
    // Numbers run separately for each kind, so the number alone does not identify a row.
    db.KeyFields = "Voucher_type;Voucher_id";
    for (const char* name : {"DeletedStatus", "CustName", "CustBalance", "Bill_dues"})
        db.AddField(name, db::FieldType::Text, TFieldKind::fkCalculated);
    db.AddField("ShownBalance", db::FieldType::Money, TFieldKind::fkCalculated);
    for (auto [name, size] : {std::pair{"Check_id", 20}, {"Remarks", 100}, {"Check_bank", 50}, {"Asset_name", 100}})
        CreateDatasetField(db, "db", name, size, "TWideStringField", "TWideStringField");
    db.OnCalcFields = [this](Tx60ADODataSet&) { CalcFields(); };
    // The rights hang on the dataset's own events, so an edit begun by a button, the calendar or
    // the time box passes the same check.
    db.BeforeInsert = [this](Tx60ADODataSet&) { RequireScreenRight(member_.ScreenKey, "Add"); };
    db.BeforeEdit = [this](Tx60ADODataSet&) { RequireScreenRight(member_.ScreenKey, "Edit"); };
    db.BeforeDelete = [this](Tx60ADODataSet&) { RequireScreenRight(member_.ScreenKey, "Delete"); };
    // Only the save's unit writes the row: it numbers, locks and posts around it.
    db.BeforePost = [this](Tx60ADODataSet&) {
        // A Post from anywhere but WriteVoucher would store a row without its number, locks and
        // ledger postings, so it fails loudly instead.
        if (!writing_) throw std::logic_error("A custody voucher is written by its save only");
    };
    // Clearing oldRow_ sets its number to 0, which SaveVoucher reads as having no stored row to
    // leave out of the balances.
    db.OnNewRecord = [this](Tx60ADODataSet&) {
        ClearCLVoucherRecord(oldRow_);
        SetDefaults();
    };
    // The copy is taken as the edit begins, before anything is typed. ReadStoredRow later compares
    // it with the database to notice a change made by another session.
    db.AfterEdit = [this](Tx60ADODataSet&) {
        ReadCLVoucherRecord(db, oldRow_);
        UpdateButtons();
    };
    for (Tx60ADODataSet::Event* after : {&db.AfterInsert, &db.AfterPost, &db.AfterCancel, &db.AfterOpen})
        *after = [this](Tx60ADODataSet&) { UpdateButtons(); };
    for (Tx60ADODataSet* list : {&dbPayMethods, &dbBanks, &dbCards, &dbExpenses}) list->ReadOnly = true;

    Arrange();
    Texts();
    Setup.DataSet(db, "db").Holder(Fx);
    InitUniForm(*this, Setup, ui::bsSingle);
    db.RightToLeft = RTL();
    BindFields();

    btnSave_db.OnClick = [this] { SaveVoucher(); };
    btnCancel_db.OnClick = [this] { CancelVoucher(); };
    btnPrint_db.OnClick = [this] { PrintVoucher(false); };
    btnDesign.OnClick = [this] { PrintVoucher(true); };
    btnClose.OnClick = [this] { Close(); };
    xCust_Id.OnClick = [this] { ChooseCustodian(); };
    for (ui::TUniButton* b : {&btn_Voucher_date, &btn_Voucher_dateH, &btn_Check_date, &btn_Check_dateH})
        b->OnClick = [this, b] { DateButtonClick(*b); };
    xTime.OnChange = [this] { TimeChanged(); };
}

TCustodyVoucherForm::~TCustodyVoucherForm() = default;

void TCustodyVoucherForm::Arrange() {
    const bool custodian = member_.Custodian, pays = member_.PayMethods;
    SetClientSize(640, 0);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = 6;
    for (ui::TUniButton* b : {&btnSave_db, &btnCancel_db, &btnPrint_db, &btnDesign, &btnClose}) {
        // A hidden Design button takes no place: Close then stands at 288 instead of 382.
        if (b == &btnDesign && !member_.Design) {
            b->Visible = false;
            continue;
        }
        b->SetBounds(left, 6, 90, 28);
        left += 94;
    }
    lblDeleted.SetBounds(430, 52, 200, 20);
    lblDeleted.FontColor = ui::clRed;
    int top = 50;
    // One line of the form: a caption and its box, left out (hidden) when the member has
    // no such line.
    auto line = [&](ui::TUniLabel& label, ui::TUniControl& box, bool shown, int width) {
        label.Visible = shown;
        box.Visible = shown;
        // Leaving before top moves on closes the gap of a hidden line, so the next one shown takes
        // its place.
        if (!shown) return;
        label.SetBounds(10, top + 2, 150, 20);
        box.SetBounds(165, top, width, 24);
        top += 32;
    };
    line(lblVoucher_id, xVoucher_id, true, 100);
    line(lblCustName, xCustName, custodian, 300);
    xCust_Id.Visible = custodian;
    xCust_Id.SetBounds(470, xCustName.Top, 30, 24);
    // Dues are shown for a kind with a custodian and pay methods, unless it already shows a box
    // balance.
    line(lblBill_dues, xBill_dues, custodian && member_.ShownBalance == std::nullopt && pays, 200);
    line(lblCustBalance, xCustBalance, custodian, 200);
    line(lblBalance, xBalance, member_.ShownBalance.has_value(), 200);
    line(lblAsset_name, xAsset_name, member_.CustodyName, 400);
    line(lblAmount, xAmount, true, 150);
    const bool both = member_.Amount == TVoucherAmount::Either;
    // Visibility is set here because line() is called for the credits only when both amounts are
    // entered.
    lblCredits.Visible = xCredits.Visible = both;
    if (both) line(lblCredits, xCredits, true, 150);
    line(lblVoucher_date, btn_Voucher_date_, true, 100);
    // The calendar buttons and the Hijri box copy the Top that line() has just given the date box,
    // so they must be placed after it.
    btn_Voucher_date.SetBounds(270, btn_Voucher_date_.Top, 30, 24);
    btn_Voucher_dateH_.SetBounds(310, btn_Voucher_date_.Top, 100, 24);
    btn_Voucher_dateH.SetBounds(415, btn_Voucher_date_.Top, 30, 24);
    line(lblTime, xTime, true, 100);
    line(lblExpenseType, xExpenseType, member_.ExpenseTypes, 300);
    line(lblRemarks, xRemarks, member_.Remarks, 400);
    line(lblPay_method, xPay_method, pays, 200);
    line(lblCheck_id, xCheck_id, pays, 200);
    line(lblCheck_date, btn_Check_date_, pays, 100);
    for (ui::TUniControl* c :
         std::initializer_list<ui::TUniControl*>{&btn_Check_date, &btn_Check_dateh_, &btn_Check_dateH})
        c->Visible = pays;
    btn_Check_date.SetBounds(270, btn_Check_date_.Top, 30, 24);
    btn_Check_dateh_.SetBounds(310, btn_Check_date_.Top, 100, 24);
    btn_Check_dateH.SetBounds(415, btn_Check_date_.Top, 30, 24);
    line(lblBank_id, xBank_id, pays, 300);
    line(lblCard_type, xCard_type, pays, 300);
    // The height is known only now, after the lines this kind shows have been counted into top.
    SetClientSize(640, top + 10);
    for (ui::TUniEdit* e : {&xVoucher_id, &xCustName, &xBill_dues, &xCustBalance, &xBalance, &btn_Voucher_date_,
                            &btn_Voucher_dateH_, &btn_Check_date_, &btn_Check_dateh_})
        e->ReadOnly = true;
    for (ui::TUniEdit* e : {&xCustName, &xBill_dues, &xCustBalance, &xBalance}) e->Enabled = false;
    // The user types whole units here; the fraction of the balance is added by CheckLimit when the
    // whole part is typed.
    if (member_.WholeUnits) xAmount.AllowDecimals = false;
    xCredits.AllowDecimals = xAmount.AllowDecimals;
}

void TCustodyVoucherForm::Texts() {
    const bool box = !member_.Custodian;
    Setup.Caption(*this, member_.Caption.arabic, member_.Caption.english)
        .Caption(btnSave_db, "حفظ", "Save")
        .Caption(btnCancel_db, "إلغاء", "Cancel")
        .Caption(btnPrint_db, "طباعة", "Print")
        .Caption(btnDesign, "تصميم", "Design")
        .Caption(btnClose, "إغلاق", "Close")
        .Caption(xCust_Id, "...", "...")
        .Caption(lblVoucher_id, "رقم السند :", "Voucher no.:")
        .Caption(lblCustName, "الموظف :", "Employee :")
        .Caption(lblBill_dues, "المستحق :", "Dues :")
        .Caption(lblCustBalance, "رصيد الموظف :", "Employee Balance  :")
        .Caption(lblBalance, box ? "النقدية :" : "الرصيد :", box ? "Cash :" : "Balance  :")
        .Caption(lblAsset_name, "العهدة :", "Custody :")
        .Caption(lblAmount, member_.Amount == TVoucherAmount::Either ? "مدين :" : "المبلغ :",
                 member_.Amount == TVoucherAmount::Either ? "Debits :" : "Amount :")
        .Caption(lblCredits, "دائن :", "Credits :")
        .Caption(lblVoucher_date, "التاريخ :", "Date :")
        .Caption(btn_Voucher_date, "...", "...")
        .Caption(btn_Voucher_dateH, "هـ", "H")
        .Caption(lblTime, "الوقت :", "Time :")
        .Caption(lblExpenseType, "نوع المصروفات :", "Expense Type :")
        .Caption(lblRemarks, "ملاحظات :", "Remarks :")
        .Caption(lblPay_method, "طريقة الدفع :", "Pay method :")
        .Caption(lblCheck_id, "رقم الشيك/البطاقة :", "Cheque/card no.:")
        .Caption(lblCheck_date, "تاريخ الاستحقاق :", "Maturity date :")
        .Caption(btn_Check_date, "...", "...")
        .Caption(btn_Check_dateH, "هـ", "H")
        .Caption(lblBank_id, "البنك :", "Bank name:")
        .Caption(lblCard_type, "نوع البطاقة :", "Card type :");
}

void TCustodyVoucherForm::BindFields() {
    // The boxes name their fields in their hints, as the data edits of the forms do.
    auto hinted = [this](ui::TUniCustomEdit& edit, const char* field) {
        edit.BindField(ds, "");
        edit.Hint = field;
    };
    hinted(xVoucher_id, "Voucher_id");
    hinted(xCustName, "CustName");
    hinted(xBill_dues, "Bill_dues");
    hinted(xCustBalance, "CustBalance");
    hinted(xBalance, "ShownBalance");
    hinted(xAsset_name, "Asset_name");
    hinted(xAmount, member_.Amount == TVoucherAmount::Credits ? "Credits" : "Debits");
    hinted(xCredits, "Credits");
    hinted(xRemarks, "Remarks");
    hinted(xCheck_id, "Check_id");
    hinted(btn_Voucher_date_, "Voucher_date");
    hinted(btn_Voucher_dateH_, "Voucher_dateH");
    hinted(btn_Check_date_, "Check_date");
    hinted(btn_Check_dateh_, "Check_dateH");
    BindDBEditsFromHints(*this);
    lblDeleted.BindField(ds, "DeletedStatus");
    // The part before the bar says whether the calendar opens in Hijri, the part after it names
    // the Gregorian field. Both buttons of a pair name the same field, and WriteDate adds the H.
    btn_Voucher_date.Hint = "0|Voucher_date";
    btn_Voucher_dateH.Hint = "1|Voucher_date";
    btn_Check_date.Hint = "0|Check_date";
    btn_Check_dateH.Hint = "1|Check_date";

    const bool arabic = RTL();
    xPay_method.SetListSource(dsPayMethods, "Pay_method", arabic ? "Name_a" : "Name_e");
    xPay_method.BindField(ds, "Pay_method");
    xBank_id.SetListSource(dsBanks, "Bank_id", arabic ? "Bank_name" : "Bank_nameE");
    xBank_id.BindField(ds, "Bank_id");
    xCard_type.SetListSource(dsCards, "Item_Id", arabic ? "Name_a" : "Name_e");
    xCard_type.BindField(ds, "Card_type");
    // The chosen item's own number is stored, so a gap in the list changes nothing.
    xExpenseType.SetListSource(dsExpenses, "Item_id", arabic ? "Name_a" : "Name_e");
    xExpenseType.BindField(ds, "ExpenseType");
}

// The lists are closed and read again at each opening, so a form opened again offers the present
// banks and types. Lists this kind does not show are not queried.
void TCustodyVoucherForm::OpenLists() {
    auto open = [](Tx60ADODataSet& list, const char* sql) {
        list.Close();
        OpenQueryMain(list, sql, {}, true);
    };
    if (member_.PayMethods) {
        open(dbPayMethods, "Select Pay_method, Name_a, Name_e From PayMethods Order By Pay_method");
        open(dbBanks, "Select Bank_id, Bank_name, Bank_nameE From Banks Order By Bank_id");
        open(dbCards, "Select Item_Id, Name_a, Name_e From Lists Where List_Id = 10 Order By Item_Id");
    }
    if (member_.ExpenseTypes)
        open(dbExpenses, "Select Item_id, Name_a, Name_e From Lists Where List_Id = 11 Order By Item_id");
}

void TCustodyVoucherForm::OpenVoucher(int32_t voucherId, Currency custId) {
    voucherId_ = voucherId;
    // Kept before the insert below, because SetDefaults runs inside it and takes the custodian
    // from here.
    custId_ = custId;
    // A stored voucher keeps its custodian: its postings are reversed from him.
    xCust_Id.Enabled = custId == Currency() && voucherId == 0;
    ClearCLVoucherRecord(oldRow_);
    OpenLists();
    db.Close();
    // With number 0 the query serves to open the dataset with its columns, so that Insert has
    // something to add a row to. OpenCondition narrows which stored vouchers this member may open.
    const bool opened =
        OpenQueryMain(db, "Select * From cVouchers Where Voucher_type = ? And Voucher_id = ?" + member_.OpenCondition,
                      {int(member_.VoucherType), voucherId}, false);
    if (!opened) return;
    for (const char* name : kDateFields)
        db.FieldByName(name).OnGetText = [](const TField& f, std::string& text, bool) { text = MaskedDate(f.Value()); };
    db.FieldByName("Pay_method").OnChange = [this](TField&) { SetPayMethodControls(); };
    if (voucherId == 0) {
        try {
            db.Insert();
        } catch (const SilentAbort&) {
            // Without the Add right the user has read the refusal; the form stays empty.
        }
    } else if (!db.IsEmpty()) {
        // The time box is not bound to a field: it is filled here and in SetDefaults, and
        // TimeChanged carries a typed time back.
        xTime.Time = FieldAsInt(db.FieldByName("Voucher_time"));
    }
    UpdateButtons();
    SetPayMethodControls();
}

// Fills a new row from the server's clock, so the day does not depend on the user's machine. No
// number is given yet; WriteVoucher takes it while saving, so an entry that is abandoned uses none
// up.
void TCustodyVoucherForm::SetDefaults() {
    int32_t day = 0, time = 0;
    module_.GetServerDateTime(day, time);
    db.FieldByName("Voucher_type").SetValue(int(member_.VoucherType));
    db.FieldByName("Voucher_date").SetValue(day);
    db.FieldByName("Voucher_dateH").SetValue(SwapCalendarIntDate(day));
    db.FieldByName("Voucher_time").SetValue(time);
    xTime.Time = time;
    db.FieldByName("Debits").SetValue(Currency());
    db.FieldByName("Credits").SetValue(Currency());
    db.FieldByName("Pay_method").SetValue(int(member_.PayMethod));
    db.FieldByName("User_id").SetValue(module_.UserInfo.User_ID);
    if (custId_ != Currency()) db.FieldByName("Cust_id").SetValue(custId_);
    for (const char* flag : {"Deleted", "Posted", "Is_Transfer", "Is_insTransfer"})
        db.FieldByName(flag).SetValue(false);
}

void TCustodyVoucherForm::CalcFields() {
    const bool deleted = FieldAsBool(db.FieldByName("Deleted"));
    db.FieldByName("DeletedStatus").SetValue(deleted ? Fx.GetItem(member_.DeletedFx) : std::string());
    if (member_.Custodian) {
        const Currency cust = FieldAsCurr(db.FieldByName("Cust_id"));
        std::string name;
        if (cust != Currency()) {
            // Some kinds show the Arabic name whatever the session's language.
            const char* column = member_.ArabicCustodianName || RTL() ? "Name_a" : "Name_e";
            const Variant found = DLookupMain("Employees", column, "Emp_id = ?", {Variant(cust)});
            name = found.IsNothing() ? std::string() : found.AsString();
        }
        db.FieldByName("CustName").SetValue(name);
        const std::string balance = CustodyBalanceText(cust);
        db.FieldByName("CustBalance").SetValue(balance);
        db.FieldByName("Bill_dues").SetValue(balance);
    }
    if (member_.ShownBalance) {
        // No stored row is passed, so the figure shown includes this voucher once it is saved,
        // unlike the one the limit check uses. It is cut to its whole part: 650.75 is shown as
        // 650.
        const Currency balance = BoxBalance(*member_.ShownBalance, nullptr);
        db.FieldByName("ShownBalance").SetValue(Currency::FromInt64(balance.Trunc()));
    }
}

// Cash (0) disables all of these boxes, a cheque (1) enables the number, maturity date and bank,
// and a card (2) the number and card type. Values already entered are not cleared.
void TCustodyVoucherForm::SetPayMethodControls() {
    if (!member_.PayMethods || !db.Active()) return;
    const int pay = FieldAsInt(db.FieldByName("Pay_method"));
    const bool cheque = pay == 1, card = pay == 2;
    xCheck_id.Enabled = cheque || card;
    for (ui::TUniControl* c : std::initializer_list<ui::TUniControl*>{&btn_Check_date, &btn_Check_dateH, &xBank_id})
        c->Enabled = cheque;
    xCard_type.Enabled = card;
}

void TCustodyVoucherForm::UpdateButtons() { SetupDataFormButtons(Setup); }

// An insert or an edit under way is left as it is. From browsing, db.Edit checks the Edit right
// and takes the oldRow_ copy through its events.
void TCustodyVoucherForm::EditRecord() {
    if (db.State() == TDataSetState::dsBrowse) db.Edit();
}

void TCustodyVoucherForm::ChooseCustodian() {
    std::weak_ptr<bool> alive = alive_;
    const char* name = RTL() ? "Name_a" : "Name_e";
    ShowCLGeneralSearch(
        [this, alive](TCLGeneralSearch& s, ui::TModalResult r) {
            // The form may have been closed while the search was open, so alive is tested first,
            // before db or another member is touched.
            if (alive.expired() || r != ui::mrOk || !db.Active()) return;
            const Currency chosen = VarAsCurr(s.SelectedKey);
            if (chosen <= Currency()) return;
            EditRecord();
            db.FieldByName("Cust_id").SetValue(chosen);
        },
        TCLSearchKind::Employees, db.Active() ? db.FieldByName("Cust_id").Value() : Variant(0), name);
}

// For the hint "1|Check_date" the calendar opens in Hijri and the field is Check_date. The box
// next to the button is found by the button's name with an underscore added, so the names of the
// two belong together.
void TCustodyVoucherForm::DateButtonClick(const ui::TUniButton& button) {
    const std::string hint = button.Hint;
    const size_t bar = hint.find('|');
    if (bar == std::string::npos || !db.Active()) return;
    const bool hijri = hint.substr(0, bar) == "1";
    const std::string field = hint.substr(bar + 1);
    ui::TUniControl* edit = FindFormComponent(*this, button.Name() + "_");
    std::weak_ptr<bool> alive = alive_;
    ShowCalendarDialog(
        [this, alive, field](TTUniFormCalendar& f, ui::TModalResult r) {
            if (alive.expired() || r != ui::mrOk || f.IntDate == 0 || !db.Active()) return;
            EditRecord();
            WriteDate(field, f.IntDate, f.ResultIsHijri);
        },
        hijri, edit);
}

void TCustodyVoucherForm::WriteDate(const std::string& field, int32_t picked, bool hijri) {
    // The pair is written from the calendar's answer: the day in its own calendar and its
    // twin in the other.
    try {
        // A Hijri day picked for Voucher_date goes into Voucher_dateH and its conversion into
        // Voucher_date; a Gregorian pick does the reverse.
        db.FieldByName(hijri ? field + "H" : field).SetValue(picked);
        db.FieldByName(hijri ? field : field + "H").SetValue(SwapCalendarIntDate(picked));
    } catch (const db::DbError& e) {
        WriteAppLogQuietly(Name() + ": " + e.what());  // the field keeps its previous value
    }
}

void TCustodyVoucherForm::TimeChanged() {
    if (!db.Active() || db.IsEmpty()) return;
    EditRecord();
    db.FieldByName("Voucher_time").SetValue(int32_t(xTime.Time));
}

// ---- the save ------------------------------------------------------------------------------

TField& TCustodyVoucherForm::AmountField() {
    // A kind that takes either side reads Debits here. CheckAmounts looks at both columns itself.
    return db.FieldByName(member_.Amount == TVoucherAmount::Credits ? "Credits" : "Debits");
}
Currency TCustodyVoucherForm::Amount() { return FieldAsCurr(AmountField()); }
Currency TCustodyVoucherForm::Custodian() { return FieldAsCurr(db.FieldByName("Cust_id")); }
int32_t TCustodyVoucherForm::VoucherUser() { return FieldAsInt(db.FieldByName("User_id")); }

int32_t TCustodyVoucherForm::VoucherDay() {
    // A row without a date is measured at the server's present day, so a balance can be worked out
    // before the date is filled.
    const int32_t day = FieldAsInt(db.FieldByName("Voucher_date"));
    if (day != 0) return day;
    int32_t today = 0, time = 0;
    module_.GetServerDateTime(today, time);
    return today;
}

Currency TCustodyVoucherForm::BoxBalance(TCustodyPay pay, const TCLVouchers* stored) {
    const int32_t user = VoucherUser(), day = VoucherDay();
    Currency balance;
    // CashAmount takes the user first and the day second, the other two the day first. Both are
    // plain integers, so swapped arguments would still compile and give a wrong balance.
    switch (pay) {
        case TCustodyPay::Cash:
            balance = module_.CashAmount(user, day);
            break;
        case TCustodyPay::Cheque:
            balance = module_.CheckAmount(day, user);
            break;
        case TCustodyPay::Card:
            balance = module_.CreditCardAmount(day, user);
            break;
    }
    // The voucher being edited is left out: its stored row is about to be replaced.
    const bool anyUser = pay == TCustodyPay::Cash && user <= 0;
    // The row is taken out only if the balance counted it: not deleted, same pay method, a counted
    // kind, dated by this day. A stored draw of 100 in a balance of 400 gives 400 - (0 - 100) =
    // 500, the sum available to its new amount.
    if (stored && !stored->Deleted && stored->Pay_method == int(pay) && CountsFor(pay, stored->Voucher_type) &&
        stored->Voucher_date <= day && (anyUser || stored->User_ID == user))
        balance -= stored->Credits - stored->Debits;
    return balance;
}

// Each @ in the message becomes the amount. ShowErrorAbort leaves by exception, and callers count
// on that: the BoxCash case of CheckLimit has no return after its last refusal.
void TCustodyVoucherForm::Refuse(int fx, const std::string& amount) {
    std::string text = Fx.GetItem(fx);
    if (!amount.empty()) text = ReplaceWithFlags(text, "@", amount, rfReplaceAll);
    ShowErrorAbort(text, this);
}

void TCustodyVoucherForm::CheckAmounts() {
    if (member_.Amount == TVoucherAmount::Either) {
        TField& debits = db.FieldByName("Debits");
        TField& credits = db.FieldByName("Credits");
        if (credits.IsNull()) credits.SetValue(Currency());
        if (debits.IsNull()) debits.SetValue(Currency());
        const Currency d = debits.AsCurrency(), c = credits.AsCurrency(), zero;
        // Exactly one side must be above zero and neither below it: 100 and 0 pass, while 0 and 0,
        // 100 and 100, or 100 and -5 are refused.
        const bool one = d >= zero && c >= zero && (d > zero) != (c > zero);
        if (!one) Refuse(member_.AmountFx);
        return;
    }
    const Currency amount = Amount();
    // Zero passes only for a kind that allows it; a negative amount is refused for each kind that
    // comes here.
    if (amount < Currency() || (amount == Currency() && !member_.ZeroAmount)) Refuse(member_.AmountFx);
}

void TCustodyVoucherForm::CheckPayDetails() {
    TField& pay = db.FieldByName("Pay_method");
    // An empty pay method is stored as 0, cash, so the ledger rules and the checks below have a
    // number to work with.
    if (pay.IsNull()) pay.SetValue(0);
    const int method = pay.AsInteger();
    if (method == 1 &&
        (IsBlank(FieldTrimText(db.FieldByName("Check_id"))) ||
         !IsValidIntDate(FieldAsInt(db.FieldByName("Check_date"))) || FieldAsInt(db.FieldByName("Bank_id")) == 0))
        Refuse(member_.ChequeFx);
    if (method == 2 && member_.CardNeedsType && FieldAsInt(db.FieldByName("Card_type")) == 0) {
        // The focus is moved first because Refuse does not come back.
        xCard_type.SetFocus();
        Refuse(member_.CardFx);
    }
}

// This first pass runs before a transaction is opened, so simple mistakes are answered without
// taking locks. The order decides which refusal the user reads first, and LimitBeforePayMethod
// moves the limit ahead of the cheque and card details. Confirm is passed up for SaveVoucher to
// ask its question.
TCustodyVoucherForm::TLimitAnswer TCustodyVoucherForm::CheckEntry(bool confirmed, const TCLVouchers* stored) {
    if (member_.Custodian && Custodian() == Currency())
        ShowErrorAbort(SessionBiText("يجب احتيار موظف", "You Must selet Employee"), this);
    if (member_.PayMethods) db.FieldByName("Check_bank").SetValue(xBank_id.Text());
    if (!IsValidIntDate(FieldAsInt(db.FieldByName("Voucher_date")))) Refuse(member_.DateFx);
    CheckAmounts();
    if (member_.ExpenseTypes) {
        const int32_t type = FieldAsInt(db.FieldByName("ExpenseType"));
        if (type < 1) Refuse(member_.ExpenseFx);
        const Variant name = DLookupMain("Lists", RTL() ? "Name_a" : "Name_e", "List_Id = 11 And Item_Id = ?", {type});
        // The lookup answers the number 0 for a type that is not there any more.
        if (!name.IsText()) Refuse(member_.ExpenseFx);
        // The name in the session's language replaces whatever the remarks held, at each save.
        db.FieldByName("Remarks").SetValue(name.AsString());
    }
    TLimitAnswer answer = TLimitAnswer::Accepted;
    if (member_.LimitBeforePayMethod) answer = CheckLimit(confirmed, stored, false);
    if (member_.PayMethods) CheckPayDetails();
    if (!member_.LimitBeforePayMethod) answer = CheckLimit(confirmed, stored, false);
    return answer;
}

// Answers Accepted or Confirm, or leaves through Refuse. With apply false the entry is only
// examined; WriteVoucher passes true, so the exact balance is written into the amount when it is
// known under the locks.
TCustodyVoucherForm::TLimitAnswer TCustodyVoucherForm::CheckLimit(bool confirmed, const TCLVouchers* stored,
                                                                  bool apply) {
    Currency amount = Amount();
    switch (member_.Limit) {
        case TVoucherLimit::None:
            return TLimitAnswer::Accepted;
        case TVoucherLimit::CustodianHolds: {
            // A custodian who holds custody money has a negative balance.
            const Currency cust = Custodian();
            Currency balance = CustodyBalance(cust);
            // The stored slip is taken out first: a custodian at -300 after a slip of 200 is
            // measured at -300 - 200 = -500, so that slip may be raised to 500.
            if (stored && !stored->Deleted && stored->Cust_id == cust) balance -= stored->Credits - stored->Debits;
            // At -500 an amount of 500 passes and 501 is refused with 500 in the text. At 0
            // nothing can be taken. Above 0 the user is asked, and after a yes the amount is not
            // limited.
            if (balance > Currency()) return confirmed ? TLimitAnswer::Accepted : TLimitAnswer::Confirm;
            if (balance == Currency()) Refuse(member_.LimitFx, "0");
            if (amount > -balance) Refuse(member_.OverFx, (-balance).ToString());
            return TLimitAnswer::Accepted;
        }
        case TVoucherLimit::BoxCash: {
            // Only whole units count as available: with 99.75 in the box, 99 passes and 99.50 is
            // refused. A box at -20 is reported through OverFx as 20, without the sign.
            const Currency available = Currency::FromInt64(BoxBalance(TCustodyPay::Cash, stored).Trunc());
            if (amount <= available) return TLimitAnswer::Accepted;
            if (available >= Currency()) Refuse(member_.LimitFx, available.ToString());
            Refuse(member_.OverFx, (-available).ToString());
        }
        case TVoucherLimit::WholePart:
        case TVoucherLimit::WholePartCapped: {
            const TCustodyPay pay = member_.PayMethod == 1   ? TCustodyPay::Cheque
                                    : member_.PayMethod == 2 ? TCustodyPay::Card
                                                             : TCustodyPay::Cash;
            const Currency exact = BoxBalance(pay, stored);
            // Typing the whole part of the balance shown empties the user's box exactly.
            if (amount == Currency::FromInt64(exact.Trunc())) {
                amount = exact;
                if (apply) AmountField().SetValue(exact);
            }
            // The cap compares with the exact balance, after the replacement above. Plain
            // WholePart does the replacement but lets a larger amount through.
            if (member_.Limit == TVoucherLimit::WholePartCapped && amount > exact) Refuse(member_.LimitFx);
            return TLimitAnswer::Accepted;
        }
    }
    return TLimitAnswer::Accepted;
}

void TCustodyVoucherForm::CheckNamedRows() {
    const int pay = FieldAsInt(db.FieldByName("Pay_method"));
    auto check = [this](const TNamedRow& named, int fx) {
        // With fx 0 the refusal names the row that is gone and its number; the expense type uses
        // the kind's own message instead.
        const Variant value = db.FieldByName(named.Column).Value();
        if (NamedRowExists(module_.Conn.Db(), named, value)) return;
        if (fx) Refuse(fx);
        ShowErrorAbort(NamedRowGoneText(named, value).Text(RTL()), this);
    };
    if (member_.Custodian) check(kCustodian, 0);
    // The bank and the card type count only for the pay method they belong to.
    if (member_.PayMethods && pay == 1) check(kBank, 0);
    if (member_.PayMethods && pay == 2) check(kCardType, 0);
    if (member_.ExpenseTypes) check(kExpenseType, member_.ExpenseFx);
}

// Reads the row again inside the unit by its old key and returns it if it still equals the copy
// taken when editing began. A row that is no longer there is answered as changed.
TCLVouchers TCustodyVoucherForm::ReadStoredRow() {
    Tx60ADODataSet stored(&module_.Conn);
    stored.CommandText = "Select * From cVouchers Where Voucher_type = ? And Voucher_id = ?";
    stored.Parameters = {oldRow_.Voucher_type, oldRow_.Voucher_id};
    stored.ReadOnly = true;
    stored.Open();
    const TBiText changed = VoucherChangedText();
    if (stored.IsEmpty()) ShowErrorAbort(changed.Text(RTL()), this);
    TCLVouchers row;
    ReadCLVoucherRecord(stored, row);
    // Tested before the comparison, since a deletion changes the row as well and the user would
    // otherwise read that it was changed.
    if (row.Deleted) Refuse(member_.DeletedFx);
    if (!(row == oldRow_)) ShowErrorAbort(changed.Text(RTL()), this);
    return row;
}

// Sign 1 posts a row and -1 takes it back. Debits and credits change places between the two calls,
// because what is given to the custodian leaves the box. The posting user is the one signed in,
// not the voucher's. A kind that reaches neither ledger succeeds without a call.
void TCustodyVoucherForm::Post(const TCLVouchers& row, int sign) {
    const Currency s(sign);
    const int32_t user = module_.UserInfo.User_ID;
    const bool done =
        (!PostsToCustodian(row) ||
         module_.UpdateCustLedger(user, row.Voucher_date, row.Cust_id, row.Debits * s, row.Credits * s)) &&
        (!PostsToBox(row) || module_.UpdateCashLedger(user, row.Voucher_date, row.Credits * s, row.Debits * s));
    if (!done) ShowErrorAbort(module_.LastError, this);
}

TCustodyVoucherForm::TLimitAnswer TCustodyVoucherForm::WriteVoucher(bool confirmed) {
    db::Connection& conn = module_.Conn.Db();
    const bool isNew = db.State() == TDataSetState::dsInsert;
    try {
        // The unit is undone unless Commit is reached, so a refusal, a failure and the early
        // Confirm return all leave the database as it was.
        db::TransactionGuard unit(conn);
        // The number is taken inside the unit, per kind, so that two saves at the same time do not
        // end up with the same one.
        if (isNew)
            db.FieldByName("Voucher_id")
                .SetValue(GetNextIDMain("cVouchers", "Voucher_id", "Voucher_type = ?", {int(member_.VoucherType)}));
        const Currency custodian = member_.Custodian ? Custodian() : Currency();
        // Locks come before the named rows, the stored row and the balances are read, so what is
        // checked stays true until the commit. Kind 2 does not move the box and passes false for
        // it.
        if (!module_.LockForVoucher(member_.VoucherType != 2, custodian)) ShowErrorAbort(module_.LastError, this);
        CheckNamedRows();
        std::optional<TCLVouchers> stored;
        if (!isNew) stored = ReadStoredRow();
        // The same limit as in CheckEntry, now under the locks: another session may have taken the
        // money in between. This is what lets a last cheque be drawn once.
        if (CheckLimit(confirmed, stored ? &*stored : nullptr, true) == TLimitAnswer::Confirm)
            return TLimitAnswer::Confirm;
        // Whatever the limit of the kind, no month of the box or the custodian may close
        // below zero afterwards, from the earlier of the old and the new date on.
        int32_t from = FieldAsInt(db.FieldByName("Voucher_date"));
        // A voucher moved from the 5th to the 20th is checked from the 5th on, because the days
        // between lose its amount.
        if (stored && stored->Voucher_date < from) from = stored->Voucher_date;
        // The holdings of the users whose pay methods the stored row and the new one move.
        std::vector<TCustodyCash::THolder> holders;
        // Both the old and the new pay method are listed: a slip changed from cheque to cash takes
        // from the user's cheques, which may already have been drawn, and adds to his cash.
        auto holds = [&holders](int32_t kind, int32_t pay, int32_t user) {
            if (pay >= 0 && pay <= 2 && CountsFor(TCustodyPay(pay), kind)) holders.push_back({user, TCustodyPay(pay)});
        };
        if (stored && !stored->Deleted) holds(stored->Voucher_type, stored->Pay_method, stored->User_ID);
        holds(member_.VoucherType, FieldAsInt(db.FieldByName("Pay_method")), VoucherUser());
        TCustodyCash::TClosingsBefore before;
        // The closings must be read before the old postings are reversed; ClosingsSound needs them
        // as the state before this save.
        if (!module_.CustodyCash.ReadClosings(from, member_.VoucherType != 2, custodian, before, holders))
            ShowErrorAbort(module_.LastError, this);
        // The reversal uses the stored row, not the entry, so it hits the old date, custodian and
        // amount. Changing 200 to 150 posts -200 and then 150, a net of -50.
        if (stored) Post(*stored, -1);
        // Opens the BeforePost guard for this one Post. It is closed again on failure too, or a
        // later Post from elsewhere would slip through.
        writing_ = true;
        try {
            db.Post();
        } catch (...) {
            writing_ = false;
            throw;
        }
        writing_ = false;
        // Read back from the dataset after the write, so the postings carry the values of the
        // saved row, including a number or exact amount set in this unit.
        TCLVouchers row;
        ReadCLVoucherRecord(db, row);
        Post(row, 1);
        // Tested after both postings and before the commit, so a month or holding that would close
        // below zero undoes the whole save.
        if (!module_.CustodyCash.ClosingsSound(before)) ShowErrorAbort(module_.LastError, this);
        unit.Commit();
    } catch (const db::DbError& e) {
        // A clash with another session gets its own text. Other database errors are reported by
        // ShowFailure, and Abort then ends the save without a second message.
        if (db::IsConcurrencyConflict(e)) ShowErrorAbort(db::ConcurrencyConflictText(RTL()), this);
        ShowFailure(this, Name(), e);
        Abort();
    }
    return TLimitAnswer::Accepted;
}

void TCustodyVoucherForm::AskToConfirm() {
    std::weak_ptr<bool> alive = alive_;
    const TBiText& question = member_.PositiveBalanceQuestion;
    // A yes starts the whole save again with confirmed set, so rights, entry and limits are
    // checked afresh, as things may have changed while the question stood open.
    Sure(SessionBiText(question.arabic, question.english), false, [this, alive](bool yes) {
        if (yes && !alive.expired()) SaveVoucher(true);
    });
}

void TCustodyVoucherForm::SaveVoucher(bool confirmed) {
    if (!db.Active() || (db.State() != TDataSetState::dsEdit && db.State() != TDataSetState::dsInsert)) return;
    // The right the entry began with must still stand, at Save and after the balance question.
    RequireWriteRight(member_.ScreenKey, db.State() == TDataSetState::dsInsert ? "Add" : "Edit",
                      TRightRefusal::ScreenWide);
    // The checks write into the entry themselves: zeros, remarks, the bank's name, the new number
    // and the exact amount. The snapshot lets a failed save drop them again.
    const Tx60ADODataSet::TEditSnapshot before = db.TakeEditSnapshot();
    TLimitAnswer answer = TLimitAnswer::Accepted;
    try {
        // A new voucher has number 0 in oldRow_ and so no earlier amount to leave out of the
        // balances.
        const std::optional<TCLVouchers> read =
            oldRow_.Voucher_id != 0 ? std::optional<TCLVouchers>(oldRow_) : std::nullopt;
        answer = CheckEntry(confirmed, read ? &*read : nullptr);
        if (answer == TLimitAnswer::Accepted) answer = WriteVoucher(confirmed);
    } catch (...) {
        // The entry as typed, and the buttons of its state (a rolled-back post set them).
        db.RestoreEdit(before);
        UpdateButtons();
        throw;
    }
    // Nothing has been written at this point, since an unconfirmed unit was undone. The entry goes
    // back to its typed state before the question is put.
    if (answer == TLimitAnswer::Confirm) {
        db.RestoreEdit(before);
        UpdateButtons();
        AskToConfirm();
        return;
    }
    AfterSaved();
}

void TCustodyVoucherForm::AfterSaved() {
    // Keeps the number a new voucher was given, for the print below.
    voucherId_ = FieldAsInt(db.FieldByName("Voucher_id"));
    UpdateButtons();
    NotifyDatasetChanged(db, member_.ScreenKey, true);
    // The browser tells the server of no activation: the cash book is shown the voucher now.
    RefreshShownCashBook();
    Close();
    // The voucher is committed by now, so a print that stops or fails is reported or passed over
    // and does not turn into a failed save.
    try {
        member_.Print(voucherId_, false);
    } catch (const SilentAbort&) {
        // The print told the user why it stopped; the voucher stays saved.
    } catch (const std::exception& e) {
        ShowFailure(nullptr, Name(), e);
    }
}

void TCustodyVoucherForm::CancelVoucher() {
    if (db.State() == TDataSetState::dsEdit || db.State() == TDataSetState::dsInsert) db.Cancel();
    UpdateButtons();
    // A new voucher has nothing to go back to, so its form closes. A stored one stays open, and
    // its boxes are enabled again for the pay method that the cancel restored.
    if (voucherId_ == 0) {
        Close();
        return;
    }
    SetPayMethodControls();
}

void TCustodyVoucherForm::PrintVoucher(bool design) {
    // The print receives the number alone, 0 when no row is open, so changes typed but not yet
    // saved are not handed to it.
    const int32_t number = db.Active() && !db.IsEmpty() ? FieldAsInt(db.FieldByName("Voucher_id")) : 0;
    member_.Print(number, design);
}

}  // namespace tallyra
