/*
 * Edits customers, with an optional login for them and a tab for sending mail. TCustomerRecordForm
 * holds the number, name, credit and delete rules that customer forms can share, and TCustEdit
 * adds area, store, login and mail. The pickers write through SetArea, SetExpireDate and
 * SetLocation, which start an edit first. The login boxes are not bound to columns: RecordChanged
 * fills them and CheckLogin writes them back at a save. CheckRecord settles the number first,
 * because the login step relies on it.
 */
#include "masterdata/Cust_Edit.h"

#include <limits>

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/SettingsMail.h"
#include "common/StoreRights.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "common/UniMiscellaneousGoogleMaps.h"
#include "common/UserRights.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "masterdata/Select_Area.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"
#include "shell/PasswordHash.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Cust_Edit", "Customer details", "بيانات عميل");
    RegisterProc("CusTuniEdit", [] { OpenCustEdit(); });
});

constexpr int kUserNameWidth = 50;  // Customers.User_name holds the letter-pair code

// Starts from the description shared by the customer forms and adds the references to look up. The
// area is refused with message 5, while class and store carry their own words in What.
TMasterListMember MemberDescription() {
    TMasterListMember member = TCustomerRecordForm::CustomerMember(
        {GotoMenu("الرمز", "Code", 7, TGotoPattern::Prefix, "Cust_Code", 1),
         GotoMenu("الاسم", "Name", 77, TGotoPattern::Prefix, "Cust_name", 1, "Cust_nameE")});
    // The class, the area and the store chosen on the screen, read again at the save.
    member.Names = {{.Column = "Class_id",
                     .Table = "Cust_class",
                     .KeyColumn = "Class_id",
                     .What = {"فئة الخصم", "discount class"},
                     .MaxKey = 32767},
                    {.Column = "Area_id", .Table = "Areas", .KeyColumn = "Area_id", .Fx = 5, .MaxKey = 32767},
                    {.Column = "Favourite_Store_id",
                     .Table = "Stores",
                     .KeyColumn = "Store_id",
                     .What = {"المستودع", "store"},
                     .MaxKey = 32767}};
    return member;
}

// A null flag counts as off; the null test comes first, so AsBoolean is asked only of a real
// value.
bool FlagOf(const TField& f) { return !f.IsNull() && f.AsBoolean(); }

}  // namespace

mail::SendResult SendCustomerMail(const TAppSetupDataRec& settings, const std::string& from,
                                  const std::string& password, const std::string& to, const std::string& subject,
                                  const std::string& body) {
    // The settings supply the server and the message; the typed sender then replaces the one in
    // the message, with or without a password.
    mail::Server server = MailServerFromSettings(settings);
    mail::Message message = MailFromSettings(settings, to, subject, body);
    message.from = TrimCopy(from);
    // A password typed on the tab logs in as the typed sender; an empty box keeps the
    // settings' login, which never leaves the server.
    if (!password.empty()) {
        server.user = message.from;
        server.password = password;
    }
    return mail::Send(server, message);
}

// Callable without an object, because its result is an argument to the base constructor. Each
// table in the loop holds the customer's number in Cust_id and blocks a delete while it uses that
// number.
TMasterListMember TCustomerRecordForm::CustomerMember(std::vector<TGotoItem> gotoItems) {
    std::vector<TInUseRef> refs;
    // Its ledger months go with the customer (BeforeDeleteInUnit). The custody vouchers
    // and the custodian ledger name employees in their Cust_id, not customers; an asset
    // names its buyer.
    for (const char* table : {"Offers_a", "Trans_a", "Vouchers", "Trans_pos_a", "POS_Vouchers", "Assets"})
        refs.push_back({table, "Cust_id"});
    return {
        .ScreenKey = "Cust_Edit",
        .Table = "Customers",
        .KeyColumn = "Cust_id",
        .ListSql = "Select * From Customers Order By Cust_id",
        .DupNumberFx = 3,
        .DupNameFx = 4,
        .InUseFx = 8,
        .NotFoundFx = 1,
        .NameColumn = "Cust_name",
        .InUse = refs,
        // The counter's cash customer.
        .InUseSettings = {156},
        .ConfirmDeleteFx = 9,
        .Goto = std::move(gotoItems),
        .ZeroRecordFx = 80,
    };
}

void TCustomerRecordForm::SetDefaults() {
    SetField("Cust_Code", "0");
    SetField("Is_active", true);
    SetField("Max_credits", 0);
    SetField("Max_period", 0);
    if (TSessionUser* user = CurrentSessionUser()) SetField("User_id", user->UserInfo.User_ID);
}

// The refusals here and in CheckTerms go by number, so a form built on this class must list
// messages 2, 3, 4, 78, 79 and 87 and, if it refuses negative credit, 86.
void TCustomerRecordForm::CheckNumberCodeAndNames() {
    CheckNamePair("Cust_name", "Cust_nameE", 2);
    TField& code = F("Cust_Code");
    TField& key = F("Cust_id");
    bool blankCode = TrimCopy(code.AsString()).empty();
    // A new record lacking a positive key or a code takes both from NextKey(): with 25 next, key 0
    // and code "0" become 25 and "25". A typed key 40 with code "A7" is kept.
    if (DataSet().State() == TDataSetState::dsInsert && (key.IsNull() || key.AsLargeInt() <= 0 || blankCode)) {
        key.SetValue(NextKey());
        code.SetValue(key.AsString());
    } else if (blankCode) {
        // A saved customer's code may not be blanked; the old one is restored before the refusal.
        code.SetValue(code.OldValue());
        Refuse(79);
    }
    CheckKeyRange(3);
    CheckDuplicateKey(3);
    CheckDuplicate("Cust_Code", 78, false);
    CheckDuplicate("Cust_name", 4, true);
}

void TCustomerRecordForm::CheckTerms(bool refuseNegativeCredit) {
    // A limit of 0 means no limit to the sales: the sales screen refuses a negative one
    // rather than let it become that; the custody screen stores it as 0.
    TField& credits = F("Max_credits");
    if (!credits.IsNull() && credits.AsCurrency() < Currency(0)) {
        if (refuseNegativeCredit) Refuse(86);
        credits.SetValue(0);
    }
    // The column is held to the 16-bit maximum but compared as a large integer: 32767 passes,
    // 32768 is refused, -5 becomes 0 and null stays null.
    TField& period = F("Max_period");
    if (!period.IsNull() && period.AsLargeInt() > std::numeric_limits<int16_t>::max()) Refuse(87);
    if (!period.IsNull() && period.AsLargeInt() < 0) period.SetValue(0);
    // Stamped again at each check, so after a save by another user User_id names that user and not
    // the one who entered the customer.
    if (TSessionUser* user = CurrentSessionUser()) SetField("User_id", user->UserInfo.User_ID);
}

std::string TCustomerRecordForm::ConfirmText() { return F("Cust_id").AsString() + ": " + F("Cust_name").AsString(); }

// Cust_ledger is absent from the in-use tables, so its rows do not stop a delete; they are removed
// here so that none stay behind for a customer who is gone.
void TCustomerRecordForm::BeforeDeleteInUnit(const Variant& key) {
    Conn().Db().Execute("Delete From Cust_ledger Where Cust_id = ?", {key});
}

TCustEdit::TCustEdit(TUniMainModule& module)
    : TCustomerRecordForm(
          module, "CustEdit", MemberDescription(),
          {
              {1, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
              {2, "اسم العميل غير صحيح.", "Incorrect customer name."},
              {3, "رقم العميل مكرر.", "Duplicated customer number."},
              {4, "اسم العميل موجود في سجل آخر.", "Customer name already exists in another record."},
              {5, "رقم المدينة أو المنطقة غير صحيح.", "incorrect city/zone number."},
              {7, "رمز العميل", "Cust. Code"},
              {8, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
              {9, "سيتم حذف العميل رقم (@)", "Attempt to delete customer record number (@)"},
              {77, "اسم العميل", "Customer name"},
              {78, "رمز العميل مكرر.", "Duplicated customer Code."},
              {79, "لا يوجد رمز للعميل .", "There Is no Customer Code ."},
              {80, "لا يمكن حذف أو تعديل العميل النقدي.", "You can't delete or edit cash customer."},
              {81, "اسم المستخدم غير صحيح", "Incorrect user name"},
              {82, "كلمة السر غير صحيحة", "Incorrect password"},
              {83, "كلمة السر غير متطابقة", "Password does not match"},
              {84, "اسم المستخدم مكرر", "User name is repeated"},
              {85, "اسم المستخدم أطول من المسموح.", "The user name is too long."},
              {86, "حد الائتمان لا يكون سالبا.", "The credit limit cannot be negative."},
              {87, "مدة السداد أكبر من المسموح.", "The payment period is too long."},
          }) {
    // Wide enough for the approval filter to stand on one line beside the record buttons.
    SetClientSize(810, 660);
    chCustneedApproval.SetBounds(612, 10, 190, 22);
    UniPageControl1.Align = ui::alClient;
    // The number is bound below but not shown; the code is what the screen displays instead.
    xCust_id.Visible = false;
    PlaceRow(lblCust_Code, xCust_Code, 0, 160);
    PlaceRow(lblCust_name, xCust_name, 1);
    PlaceRow(lblCust_nameE, xCust_nameE, 2);
    PlaceRow(lblArea, xArea_id, 3, 60);
    xAreaName.SetBounds(230, 106, 190, 24);
    btnPickArea.SetBounds(425, 106, 30, 24);
    PlaceRow(lblClass_id, xClass_id, 4, 200);
    BindContacts(Contacts, 5);
    PlaceRow(lblMax_credits, xMax_credits, 15, 120);
    PlaceRow(lblMax_period, xMax_period, 16, 80);
    xIs_active.SetBounds(470, 10, 120, 22);
    UniDBCheckBox1.SetBounds(470, 40, 120, 22);
    lblReg_Date.SetBounds(470, 70, 120, 20);
    UniDBEdit1.SetBounds(590, 70, 100, 24);
    lblStore.SetBounds(470, 102, 120, 20);
    xStore_id.SetBounds(590, 102, 40, 24);
    xStoreName_.SetBounds(470, 132, 220, 24);
    lblLocation.SetBounds(470, 164, 120, 20);
    UniDBMemo1.SetBounds(470, 188, 190, 48);
    btnPickLocation.SetBounds(665, 188, 30, 24);
    xEnableLogin.SetBounds(470, 244, 160, 22);
    pnlLogin.SetBounds(470, 270, 250, 190);  // clear of the address and remarks beside it
    lblUser_name.SetBounds(6, 8, 90, 20);
    xUser_name.SetBounds(100, 6, 140, 24);
    lblUser_pass.SetBounds(6, 40, 90, 20);
    xUser_pass.SetBounds(100, 38, 140, 24);
    lblpass.SetBounds(6, 72, 90, 20);
    xpass.SetBounds(100, 70, 140, 24);
    xUserExpires.SetBounds(6, 104, 200, 22);
    lblExpire_date.SetBounds(6, 134, 90, 20);
    xExpire_date.SetBounds(100, 132, 100, 24);
    btnPickDate.SetBounds(205, 132, 30, 24);
    PlaceRow(lblFrom, edTUniForm, 0);
    PlaceRow(lblPassword, edtPassword, 1, 200);
    PlaceRow(lblTo, MTo, 2);
    PlaceRow(lblSubject, edtSubject, 3);
    PlaceRow(lblBody, MBody, 4, 400, 160);
    UniSpeedButton1.SetBounds(165, 300, 120, 28);
    Setup.Caption(*this, "  بيانات عميل", "  Customer details")
        .Caption(chCustneedApproval, "بانتظار الموافقة فقط", "Customer need approval  only")
        .Caption(UniTabSheet1, "بيانات العميل", "Customer Data")
        .Caption(UniTabSheet2, "إرسال بريد", "Mail Sender")
        .Caption(lblCust_Code, "رمز العميل", "Cust. code.")
        .Caption(lblCust_name, "الاسم العربي", "Arabic name")
        .Caption(lblCust_nameE, "الاسم الانجليزي", "English name")
        .Caption(lblArea, "المدينة/المنطقة", "City/zone")
        .Caption(btnPickArea, "...", "...")
        .Caption(lblClass_id, "فئة الخصم", "Disc. class")
        .Caption(xIs_active, "مفعل", "Enabled")
        .Caption(lblMax_credits, "حد الائتمان", "Max. credits")
        .Caption(lblMax_period, "مدة السداد", "Max. period")
        .Caption(UniDBCheckBox1, "معتمد", "Approved")
        .Caption(lblReg_Date, "تاريخ التسجيل :", "Registration date :")
        .Caption(lblStore, "المستودع", "Store name")
        .Caption(lblLocation, "موقعي", "My  Location")
        .Caption(btnPickLocation, "...", "...")
        .Caption(xEnableLogin, "السماح بالدخول", "Enable Login")
        .Caption(lblUser_name, "اسم المستخدم:", "User name:")
        .Caption(lblUser_pass, "كلمة السر :", "Password :")
        .Caption(lblpass, "تأكيد :", "Confirm :")
        .Caption(xUserExpires, "الحساب ينتهي :", "Account Expire :")
        .Caption(lblExpire_date, "تاريخ الانتهاء:", "Expire Date:")
        .Caption(btnPickDate, "...", "...")
        .Caption(lblFrom, "من", "From")
        .Caption(lblPassword, "كلمة السر", "Password")
        .Caption(lblTo, "إلى", "To")
        .Caption(lblSubject, "الموضوع ", "Subject ")
        .Caption(lblBody, "النص", "Body")
        .Caption(UniSpeedButton1, "إرسال البريد", "Send Email");

    BindKey(xCust_id, 4);
    Bind(xCust_Code, "Cust_Code", 60);
    xCust_Code.KeyFilter = CodeKeyFilter();
    Bind(xCust_name, "Cust_name", 60);
    Bind(xCust_nameE, "Cust_nameE", 60);
    Bind(xArea_id, "Area_id", 4);
    xArea_id.KeyFilter = ui::TKeyFilter::Digits();
    xAreaName.ReadOnly = true;
    Bind(xIs_active, "Is_active");
    Bind(xMax_credits, "Max_credits", 14);
    Bind(xMax_period, "Max_period", 10);
    Bind(UniDBCheckBox1, "Approved");
    Bind(UniDBEdit1, "Reg_Date");
    UniDBEdit1.ReadOnly = true;
    Bind(xStore_id, "Favourite_Store_id", 4);
    Bind(UniDBMemo1, "gps_location");
    // Changed through the map picker, since SetLocation has to write the coordinate columns along
    // with this text.
    UniDBMemo1.ReadOnly = true;
    Bind(xEnableLogin, "EnableLogin");
    Bind(xUserExpires, "Expires");
    Bind(xExpire_date, "Expire_date");
    xExpire_date.ReadOnly = true;
    // The login name and password are read and written by the save, never bound: the
    // stored values are a code and a hash.
    xUser_name.MaxLength = kUserNameWidth;
    xUser_pass.Password = true;
    xpass.Password = true;
    edtPassword.Password = true;
    // These boxes have no column, so typing in them would not start an edit by itself; without
    // this, a new password alone would leave the record in browse state.
    for (ui::TUniEdit* box : {&xUser_name, &xUser_pass, &xpass}) box->OnChange = [this] { EditNow(); };

    SetupLookupCombo(*this, xClass_id, classes_, classesSource_,
                     "Select Class_id, Name_a As NameA, Name_e As NameE From Cust_class Order By Class_id", "Class_id",
                     "Class_id", "NameA", "NameE", &Source());
    // Only the session's own store can be chosen.
    SetupLookupCombo(*this, xStoreName_, stores_, storesSource_,
                     "Select Store_id, Store_name As NameA, Store_nameE As NameE From Stores Where Store_id = ?",
                     "Favourite_Store_id", "Store_id", "NameA", "NameE", &Source(), {module.CurrStore_id});

    const TAppSetupDataRec& settings = module.SetupData;
    // An address of "0" in the settings counts as none and shows an empty box.
    edTUniForm.Text = settings.MailSenderAdress == "0" ? std::string() : settings.MailSenderAdress;
    UniTabSheet2.Visible = settings.AllowMailSender;
    UniPageControl1.SetActivePage(UniTabSheet1);
    edtSubject.Text = "Customer Status";
    MBody.Text = "Dear Customer :\nYou ACtivation status is ...\nThanks";

    btnPickArea.OnClick = [this] {
        ShowSelectArea(
            [this](TUniFormSelectArea& picker, ui::TModalResult r) {
                if (r == ui::mrOk && picker.Area_id >= 1) SetArea(picker.Area_id);
            },
            1);
    };
    // The box accepts digits only, so a plain space is free to open the area picker.
    xArea_id.OnKeyDown = [this](ui::TKeyEvent& key) {
        if (key.Is(" ") && !key.Shift && !key.Ctrl && !key.Alt) btnPickArea.OnClick();
    };
    // A date of 0 is ignored, so the picker can replace the expiry date but not clear it.
    btnPickDate.OnClick = [this] {
        ShowCalendarDialog(
            [this](TTUniFormCalendar& f, ui::TModalResult r) {
                if (r == ui::mrOk && f.IntDate != 0) SetExpireDate(f.IntDate);
            },
            false, nullptr);
    };
    btnPickLocation.OnClick = [this] {
        ShowMapPicker([this](TUniMiscellaneousGoogleMaps& f, ui::TModalResult r) {
            if (r == ui::mrOk) SetLocation(f.PickedLatitude, f.PickedLongitude);
        });
    };
    UniSpeedButton1.OnClick = [this] { SendMail(); };
    // ListSql and RecordChanged read controls of this class, which do not exist yet while the base
    // constructor runs, so the set-up is finished from here.
    InitMasterForm();
    xCust_name.SetFocus();
}

// The approval filter lists customers with Approved = 0 and leaves out numbers of 0 and below; a
// null Approved does not match either. The condition has to go in before Order By.
std::string TCustEdit::ListSql() const {
    std::string sql = "Select * From Customers";
    if (chCustneedApproval.Checked()) sql += " Where (Approved = 0) And (Cust_id > 0)";
    return sql + " Order By Cust_id";
}

// Moves a record being viewed into edit state before a field is set from code. During an edit or
// insert it does nothing, and an empty list has no record to edit.
void TCustEdit::EditNow() {
    if (DataSet().Active() && DataSet().State() == TDataSetState::dsBrowse && !DataSet().IsEmpty()) DataSet().Edit();
}

void TCustEdit::SetArea(int32_t area) {
    EditNow();
    SetField("Area_id", area);
}

void TCustEdit::SetExpireDate(int32_t yyyymmdd) {
    EditNow();
    SetField("Expire_date", yyyymmdd);
}

// Keeps three columns in step: for 24.7 and 46.6, gps_location reads "Lat:24.7| Long:46.6", while
// the two values also go to columns of their own.
void TCustEdit::SetLocation(const std::string& latitude, const std::string& longitude) {
    EditNow();
    SetField("gps_location", "Lat:" + latitude + "|" + " Long:" + longitude);
    SetField("gps_Latitude", latitude);
    SetField("gps_Longitude", longitude);
}

void TCustEdit::SetDefaults() {
    TCustomerRecordForm::SetDefaults();
    SetField("EnableLogin", false);
    SetField("Parent_id", 0);
    SetField("User_name", "");
    SetField("User_pass", "");
    SetField("Features", 4095);
    SetField("Expires", false);
    SetField("Expire_date", 0);
    SetField("Expired", false);
    // A customer entered here starts approved and so stays out of the approval filter in ListSql.
    SetField("Approved", true);
    SetField("Reg_Date", DateToInt(Now()));
}

void TCustEdit::RecordChanged(TDataEvent event) {
    if (!DataSet().Active()) return;
    bool hasRecord = !DataSet().IsEmpty();
    const TField& area = F("Area_id");
    Variant areaName;
    // The name is looked up only for a positive area; otherwise areaName stays unset and the box
    // is emptied, so no name is left over from the previous record.
    if (hasRecord && !area.IsNull() && area.AsInteger() > 0)
        SelectValueOn(Conn(), "Areas", "Area_name", areaName, "Area_id = ?", {area.Value()});
    xAreaName.Text = areaName.IsNothing() || areaName == Variant(0) ? std::string() : areaName.AsString();
    // Stands outside the event test below, so a field change such as ticking EnableLogin also
    // opens or closes the panel.
    pnlLogin.Enabled = hasRecord && FlagOf(F("EnableLogin"));
    // A record shown afresh: its login name decoded, the password boxes empty.
    if (event != TDataEvent::FieldChanged && DataSet().State() != TDataSetState::dsEdit) {
        // Skipped during an edit, because the first key typed starts one through EditNow and a
        // refresh would wipe it. The FieldChanged test guards the boxes in the same way during an
        // insert, where the state is not dsEdit.
        xUser_name.Text = hasRecord ? DecodeLetterPairs(F("User_name").AsString()) : std::string();
        xUser_pass.Text = "";
        xpass.Text = "";
        MTo.Text = hasRecord ? TrimCopy(F("EMail").AsString()) : std::string();
    }
}

void TCustEdit::CheckLogin() {
    std::string name = TrimCopy(xUser_name.Text());
    std::string password = TrimCopy(xUser_pass.Text());
    std::string coded = EncodeLetterPairs(name);
    // The width applies to the coded name, since that is what the column holds, and it is checked
    // even with the login off.
    if (Utf16Length(coded) > size_t(kUserNameWidth)) Refuse(85);
    // Only an edit has an old password to keep; a new customer with the login enabled must be
    // given one.
    std::string stored = DataSet().State() == TDataSetState::dsEdit ? F("User_pass").OldValue().AsString() : "";
    // An empty box on a saved customer keeps the stored password.
    bool keepsPassword = xUser_pass.Text().empty() && xpass.Text().empty() && IsPasswordHash(stored);
    if (FlagOf(F("EnableLogin"))) {
        if (name.empty()) Refuse(81);
        // A password of blanks trims to nothing yet does not count as an untouched box, so it is
        // refused instead of keeping the old one.
        if (password.empty() && !keepsPassword) Refuse(82);
        if (xUser_pass.Text() != xpass.Text()) Refuse(83);
        // Names are compared in coded form, as stored. The key must be set by now: in SQL, Cust_id
        // <> null is true for no row, and a duplicate would go unseen.
        if (RecordExistsOn(Conn(), "Customers", "Cust_id", "Cust_id <> ? And User_name = ?",
                           {F("Cust_id").Value(), coded}))
            Refuse(84);
    }
    // The name is stored with the login on or off; the password column changes only when something
    // was typed, and takes a hash of the trimmed text.
    SetField("User_name", coded);
    if (!password.empty()) SetField("User_pass", HashPassword(password));
}

void TCustEdit::CheckRecord() {
    // Comes first because it assigns a new customer's key, which CheckLogin needs when it searches
    // for the same user name.
    CheckNumberCodeAndNames();
    // The store list offers the session's own store; a number typed into the store's box
    // reaches no further than the user's stores.
    const TField& store = F("Favourite_Store_id");
    // Only a changed store is tested, so a customer already tied to some other store can still be
    // edited without touching it.
    if (!store.IsNull() && store.AsLargeInt() > 0 && Changed("Favourite_Store_id")) {
        const int64_t stores[] = {store.AsLargeInt()};
        if (const auto refused = FirstStoreNotAllowed(stores)) ShowErrorAbort(StoreNotAllowedText(*refused), this);
    }
    CheckLogin();
    CheckTerms(true);
}

namespace {
// Installed once while the program starts, read by the sessions afterwards.
TCustomerCardPrint& CustomerCardPrint() {
    // Built on the first call, so it can be set while static objects of other files are still
    // being constructed.
    static TCustomerCardPrint print;
    return print;
}
}  // namespace

// A later call replaces the earlier function; with none set, Print falls back to the registered
// PrintRep438.
void SetCustomerCardPrint(TCustomerCardPrint print) { CustomerCardPrint() = std::move(print); }

void TCustEdit::Print() {
    // An unsaved record is not printed, since the printer is given only Cust_id and not the values
    // on the screen.
    if (DataSet().IsEmpty() || DataSet().State() != TDataSetState::dsBrowse) return;
    if (!CustomerCardPrint()) return CallRegisteredProc("PrintRep438");
    CustomerCardPrint()(F("Cust_id").AsInteger());
}

void TCustEdit::SendMail() {
    if (TrimCopy(MTo.Text()).empty()) return;
    mail::SendResult sent = SendCustomerMail(UniMainModule().SetupData, edTUniForm.Text(), edtPassword.Text(),
                                             MTo.Text(), edtSubject.Text(), MBody.Text());
    if (!sent) ShowErrorAbort(SessionBiText("لم يرسل البريد: ", "The mail was not sent: ") + sent.error, this);
}

TCustEdit& OpenCustEdit() {
    // The right is asked for before the form is fetched or shown.
    RequireScreenRight("Cust_Edit", "Edit");
    TCustEdit& form = UniMainModule().Form<TCustEdit>();
    form.StartKey = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
