#include "webshop/Cust_REg_Edit.h"

#include <optional>

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/ShopView.h"
#include "common/TreesAndLists.h"
#include "common/UniMiscellaneousGoogleMaps.h"
#include "common/UserRights.h"
#include "common/WebCart.h"
#include "lib/IntDates.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "masterdata/Select_Area.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"
#include "shell/PasswordHash.h"
#include "webshop/RegistrationThrottle.h"

namespace tallyra {
namespace {

// The form's rights are tested on a key no screen registers: staff hold it unless a rights
// row says otherwise, and visitors and customers may use it.
constexpr const char* kScreenKey = "Cust_REg_Edit";

const TRegistrar registration([] {
    RegisterShopKey(kScreenKey);
    RegisterProc(
        "CusTReguniEdit", [] { ShowCustomerRegistration(); }, TProcAudience::Shop);
});

constexpr int kNameBoxWidth = 60;
constexpr int kUserNameWidth = 50;              // Customers.User_name holds the letter-pair code
constexpr int32_t kLastCustomerNumber = 32767;  // Cust_id is 16-bit

// Fx numbers of the texts the original form keeps without one.
enum : int {
    kBadEmail = 81,
    kPasswordMismatch,
    kUserNameRepeated,
    kBadPassword,
    kBadUserName,
    kNoPermission,
    kRegistrationDone,
    kNoMoreNumbers,
    kUserNameTooLong,
    kBadStore,
    kBadPhone,
    kAccountSaved,
};

bool Blank(const TField& f) { return f.IsNull() || TrimCopy(f.AsString()).empty(); }

bool SameStored(const Variant& a, const Variant& b) {
    if (a.IsNothing() || b.IsNothing()) return a.IsNothing() == b.IsNothing();
    return a.AsString() == b.AsString();
}

// Whether a row meets the condition; a database error ends the save (its unit rolls back).
bool RowExists(db::Connection& db, const std::string& where, const db::Params& params) {
    return db.Scalar("Select Count(*) From Customers Where " + where, params).AsInt64() > 0;
}

// Whether a row holds the same key or name (SameKeyCondition: letter case aside).
bool SameValueExists(db::Connection& db, std::string_view column, const Variant& value) {
    db::Params values;
    const std::string where = SameKeyCondition(column, value, values);
    return RowExists(db, where, values);
}

bool PhoneText(const std::string& text) {
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '-') return false;
    return true;
}

}  // namespace

bool IsSingleMailAddress(const std::string& text) {
    const size_t at = text.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= text.size() || text.find('@', at + 1) != std::string::npos)
        return false;
    return text.find_first_of(" \t\r\n,;") == std::string::npos;
}

TCustREgEdit::TCustREgEdit(TUniMainModule& module)
    : ui::TUniForm(module, "CustREgEdit"),
      db_(&module.Conn),
      Fx("Fx",
         {
             {2, "اسم العميل غير صحيح.", "Incorrect customer name."},
             {3, "رقم العميل مكرر.", "Duplicated customer number."},
             {4, "اسم العميل موجود بالفعل في سجل مختلف.", "Customer name already exists in another record."},
             {5, "رقم المدينة أو المنطقة غير صحيح.", "incorrect city/zone number."},
             {78, "كود العميل مكرر.", "Duplicated customer Code."},
             {79, "لا يوجد كود للعميل.", "There Is no Customer Code ."},
             {80, "لا يمكنك حذف او تعديل العميل النقدى.", "You can't delete or edit cash customer."},
             {kBadEmail, "الايميل غير صحيح", "Incorrect Email"},
             {kPasswordMismatch, "كلمة السر غير متطابقة", "Password does not match"},
             {kUserNameRepeated, "اسم المستخدم مكرر", "User name is repeated"},
             {kBadPassword, "كلمة السر غير صحيحة", "Incorrect password"},
             {kBadUserName, "اسم المستخدم غير صحيح", "Incorrect user name"},
             {kNoPermission, "ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"},
             {kRegistrationDone,
              "تمت عملية التسجيل، سيتم الاتصال بك عن طريق الايميل او عن طريق هاتفك لتفعيل عملية التسجيل",
              "Registration done, system will call you or send you email for activation"},
             {kNoMoreNumbers, "لا يمكن تسجيل عملاء آخرين.", "No more customers can be registered."},
             {kAccountSaved, "تم حفظ بيانات حسابك.", "Your account was saved."},
             {kUserNameTooLong, "اسم المستخدم أطول من المسموح.", "The user name is too long."},
             {kBadStore, "رقم المستودع غير صحيح.", "Incorrect store number."},
             {kBadPhone, "أرقام الهواتف لا تقبل إلا الأرقام و \"-\".", "Phone numbers take only digits and \"-\"."},
         }),
      module_(module) {
    LayOut();
    db_.Name = "db_";
    db_.UpdateTable = "Customers";
    db_.KeyFields = "Cust_id";
    db_.BeforeInsert = [this](Tx60ADODataSet&) {
        if (!HasPermission(kScreenKey, "Add")) Refuse(kNoPermission);
    };
    db_.BeforeEdit = [this](Tx60ADODataSet&) {
        if (!HasPermission(kScreenKey, "Edit")) Refuse(kNoPermission);
        if (db_.FieldByName("Cust_id").AsInteger() == 0) Refuse(80);
    };
    db_.BeforeDelete = [this](Tx60ADODataSet&) {
        if (!HasPermission(kScreenKey, "Delete")) Refuse(kNoPermission);
    };
    db_.OnNewRecord = [this](Tx60ADODataSet& ds) {
        ds.FieldByName("Cust_id").SetValue(0);
        ds.FieldByName("Cust_Code").SetValue("0");
        ds.FieldByName("Is_active").SetValue(false);
        ds.FieldByName("Max_credits").SetValue(0);
        ds.FieldByName("Max_period").SetValue(0);
        ds.FieldByName("User_id").SetValue(module_.StaffLoggedIn() ? module_.UserInfo.User_ID : 0);
        // A registered customer logs in at once; staff may close her login later.
        ds.FieldByName("EnableLogin").SetValue(true);
        ds.FieldByName("Parent_id").SetValue(0);
        ds.FieldByName("User_name").SetValue("");
        ds.FieldByName("User_pass").SetValue("");
        ds.FieldByName("Features").SetValue(4095);
        ds.FieldByName("Expires").SetValue(false);
        ds.FieldByName("Expired").SetValue(false);
        ds.FieldByName("Expire_date").SetValue(0);
        ds.FieldByName("Approved").SetValue(false);
        ds.FieldByName("Reg_Date").SetValue(DateToInt(Now()));
    };
    db_.BeforePost = [this](Tx60ADODataSet&) {
        // A row is written only by Save, inside its unit of work.
        if (!saving_) Abort();
        dbBeforePost();
    };
    for (Tx60ADODataSet::Event* e :
         {&db_.AfterOpen, &db_.AfterPost, &db_.AfterCancel, &db_.AfterInsert, &db_.AfterEdit})
        *e = [this](Tx60ADODataSet&) { UpdateButtons(); };

    xCust_name.BindField(ds_, "Cust_name");
    xCust_name.MaxLength = kNameBoxWidth;
    // Phones take digits and "-" only; the browser filters the keys and the server checks
    // the text again.
    for (ui::TUniEdit* phone : {&xPhone_1, &xPhone_2, &xMobile}) phone->KeyFilter = ui::TKeyFilter::Only("0123456789-");
    xPhone_1.BindField(ds_, "Phone_1");
    xPhone_2.BindField(ds_, "Phone_2");
    xMobile.BindField(ds_, "Mobile");
    xEMail.BindField(ds_, "EMail");
    xAddress.BindField(ds_, "Address");
    xArea_id.BindField(ds_, "Area_id");
    xArea_id.AllowDecimals = false;
    xArea_id.AllowNegative = false;
    xArea_id.DecimalPrecision = 0;
    xArea_id.OnChange = [this] { ShowArea(); };
    xgps_location.BindField(ds_, "gps_location");
    xgps_location.MaxLength = 200;
    xUser_name.MaxLength = kUserNameWidth;
    xUser_pass.Password = true;
    xConfirm.Password = true;
    for (ui::TUniEdit* box : {&xUser_name, &xUser_pass, &xConfirm}) box->OnChange = [this] { EditNow(); };

    btnSave.OnClick = [this] { SaveClick(); };
    btnSave.Hint = "حفظ";
    btnCancel.OnClick = [this] { CancelClick(); };
    btnCancel.Hint = "إهمال";
    btnClose.OnClick = [this] { Close(); };
    btnClose.Hint = "خروج [ESC]";
    btnClose.Cancel = true;
    btnPickArea.OnClick = [this] {
        ShowSelectArea(
            [this](TUniFormSelectArea& picker, ui::TModalResult result) {
                if (result == ui::mrOk && picker.Area_id >= 1) SetArea(picker.Area_id);
            },
            1);
    };
    UniSpeedButton1.OnClick = [this] {
        ShowMapPicker([this](TUniMiscellaneousGoogleMaps& picker, ui::TModalResult result) {
            if (result == ui::mrOk) SetLocation(picker.PickedLatitude, picker.PickedLongitude);
        });
    };
    OnShow = [this] { xCust_name.SetFocus(); };

    Setup.Caption(*this, "تسجيل عميل جديد", "New Customer registration ")
        .Caption(lblName, "الاسم", "Name")
        .Caption(lblPhones, "الهواتف", "Phones")
        .Caption(lblMobile, "الجوال", "Mobile")
        .Caption(lblEMail, "البريد الالكترونى", "E-Mail")
        .Caption(lblAddress, "العنوان", "Address")
        .Caption(lblArea, "المدينة/المنطقة", "City/zone")
        .Caption(btnPickArea, "...", "...")
        .Caption(lblStore, "اسم المستودع", "Store name")
        .Caption(lblLocation, "موقعى", "My  Location")
        .Caption(UniSpeedButton1, "...", "...")
        .Caption(lblUser_name, "اسم المستخدم:", "User name:")
        .Caption(lblUser_pass, "كلمة السر :", "Password :")
        .Caption(lblConfirm, "تأكيد :", "Confirm :")
        .Caption(btnSave, "حفظ", "Save")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
}

void TCustREgEdit::LayOut() {
    SetClientSize(560, 470);
    auto row = [](ui::TUniLabel& label, ui::TUniControl& control, int line, int width, int height = 24) {
        const int top = 10 + line * 32;
        label.SetBounds(10, top + 2, 130, 20);
        control.SetBounds(150, top, width, height);
    };
    row(lblName, xCust_name, 0, 300);
    row(lblPhones, xPhone_1, 1, 145);
    xPhone_2.SetBounds(305, 42, 145, 24);
    row(lblMobile, xMobile, 2, 145);
    row(lblEMail, xEMail, 3, 300);
    row(lblAddress, xAddress, 4, 300, 56);
    row(lblArea, xArea_id, 6, 60);
    btnPickArea.SetBounds(215, 202, 30, 24);
    AreaName.SetBounds(250, 204, 250, 20);
    row(lblStore, xStoreN, 7, 300);
    row(lblLocation, xgps_location, 8, 260);
    UniSpeedButton1.SetBounds(415, 266, 35, 24);
    row(lblUser_name, xUser_name, 9, 200);
    row(lblUser_pass, xUser_pass, 10, 200);
    row(lblConfirm, xConfirm, 11, 200);
    pnlTools.Align = ui::alBottom;
    pnlTools.Height = 40;
    pnlTools.Width = 560;  // the design width the close button keeps its distance to
    btnSave.SetBounds(10, 6, 100, 28);
    btnCancel.SetBounds(116, 6, 100, 28);
    btnClose.SetBounds(516, 6, 36, 28);
    btnClose.Anchors = ui::akTop | ui::akRight;
}

void TCustREgEdit::Refuse(int fx, ui::TUniControl* focus) {
    if (focus) focus->SetFocus();
    ShowErrorAbort(Fx.GetItem(fx), this);
}

void TCustREgEdit::OpenCustomer() {
    if (module_.CustomerLoggedIn()) CustId = int16_t(module_.UserInfo.User_ID);
    try {
        OpenData();
    } catch (const db::DbError& e) {
        ShowFailure(this, Name(), e);
        return;
    }
    if (CustId == 0) db_.Append();
}

void TCustREgEdit::OpenData() {
    SetupLookupCombo(*this, xStoreN, stores_, storesSource_,
                     "Select Store_id, Store_Name As NameA, Store_NameE As NameE From Stores Order By Store_id",
                     "Favourite_Store_id", "Store_id", "NameA", "NameE", &ds_);
    db_.Close();
    db_.CommandText = "Select * From Customers Where Cust_id = ? Order By Cust_id";
    db_.Parameters = {Variant(int32_t(CustId))};
    db_.Open();
    xUser_name.Text =
        db_.IsEmpty() ? std::string() : DecodeLetterPairs(TrimCopy(db_.FieldByName("User_name").AsString()));
    xUser_pass.Text = "";
    xConfirm.Text = "";
    ShowArea();
    UpdateButtons();
}

void TCustREgEdit::UpdateButtons() {
    const bool editing =
        db_.Active() && (db_.State() == TDataSetState::dsEdit || db_.State() == TDataSetState::dsInsert);
    btnSave.Enabled = editing;
    btnCancel.Enabled = editing;
}

void TCustREgEdit::ShowArea() {
    const TField* area = db_.Active() && !db_.IsEmpty() ? db_.FindField("Area_id") : nullptr;
    std::string name;
    if (area && !area->IsNull() && area->AsInteger() > 0) {
        const Variant found = module_.Conn.DLookup("Areas", "Area_name", "Area_id = ?", {area->Value()});
        if (!found.IsNothing() && found != Variant(0)) name = found.AsString();
    }
    AreaName.Caption = name;
}

void TCustREgEdit::EditNow() {
    if (db_.Active() && !db_.IsEmpty() && db_.State() == TDataSetState::dsBrowse) db_.Edit();
    UpdateButtons();
}

void TCustREgEdit::SetArea(int32_t areaId) {
    EditNow();
    db_.FieldByName("Area_id").SetValue(areaId);
    ShowArea();
}

void TCustREgEdit::SetLocation(const std::string& latitude, const std::string& longitude) {
    EditNow();
    db_.FieldByName("gps_location").SetValue("Lat:" + latitude + "|" + " Long:" + longitude);
}

bool TCustREgEdit::Changed(const char* field) const {
    const TField& f = const_cast<Tx60ADODataSet&>(db_).FieldByName(field);
    return db_.State() == TDataSetState::dsInsert || !SameStored(f.Value(), f.OldValue());
}

void TCustREgEdit::dbBeforePost() {
    db::Connection& db = module_.Conn.Db();
    TField& key = db_.FieldByName("Cust_id");
    TField& code = db_.FieldByName("Cust_Code");
    TField& name = db_.FieldByName("Cust_name");
    TField& nameE = db_.FieldByName("Cust_nameE");
    TField& email = db_.FieldByName("EMail");
    const bool inserting = db_.State() == TDataSetState::dsInsert;
    // The account may have been deleted on the customers screen since it was opened: an
    // update would then write nothing and still be reported as saved.
    if (!inserting && !RowExists(db, "Cust_id = ?", {key.OldValue()}))
        ShowErrorAbort(CustomerAccountGoneText().Text(RTL()), this);
    // 1. The login boxes.
    const std::string userName = TrimCopy(xUser_name.Text());
    const std::string password = xUser_pass.Text();
    const std::string stored = inserting ? std::string() : db_.FieldByName("User_pass").OldValue().AsString();
    // Both password boxes left empty on a saved account keep its password.
    const bool keepsPassword = password.empty() && xConfirm.Text().empty() && IsPasswordHash(stored);
    // 2. to 4. The name and the e-mail. Names are kept trimmed, as the customers screen keeps
    // them, so a blank typed around a taken name does not make it another.
    for (TField* f : {&name, &nameE})
        if (!f->IsNull()) f->SetValue(TrimCopy(f->AsString()));
    if (Blank(name) && Blank(nameE)) Refuse(2, &xCust_name);
    // One address only: the mail layer would send to every address of a list.
    if (Blank(email) || !IsSingleMailAddress(TrimCopy(email.AsString()))) Refuse(kBadEmail, &xEMail);
    if (Blank(name)) name.SetValue(nameE.Value());
    if (Blank(nameE)) nameE.SetValue(name.Value());
    // 5. The number, taken inside the save's unit under the column's lock, so that two
    // registrations at once get two numbers.
    if (inserting && (key.IsNull() || key.AsInteger() <= 0 || Blank(code))) {
        const Variant next = module_.Conn.GetNextID("Customers", "Cust_id");
        const int64_t number = next.IsNothing() ? 1 : std::max<int64_t>(1, int64_t(next.AsFloat()));
        if (number > kLastCustomerNumber) Refuse(kNoMoreNumbers);
        key.SetValue(int32_t(number));
        code.SetValue(std::to_string(number));
    } else if (!inserting && Blank(code)) {
        code.SetValue(code.OldValue());
        Refuse(79);
    }
    // 6. to 9. A code and a name are taken whatever their letter case, as on the customers
    // screen.
    if (Changed("Cust_id") && RowExists(db, "Cust_id = ?", {key.Value()})) Refuse(3);
    if (Changed("Cust_Code") && SameValueExists(db, "Cust_Code", code.Value())) Refuse(78);
    if (Changed("Cust_name") && SameValueExists(db, "Cust_name", name.Value())) {
        xCust_name.SetFocus();
        ShowInfoAbort(Fx.GetItem(4), this);
    }
    const TField& area = db_.FieldByName("Area_id");
    if (!area.IsNull() && area.AsInteger() > 0 &&
        db.Scalar("Select Count(*) From Areas Where Area_id = ?", {area.Value()}).AsInt64() == 0)
        Refuse(5, &xArea_id);
    const TField& store = db_.FieldByName("Favourite_Store_id");
    if (!store.IsNull() && store.AsInteger() != 0 &&
        db.Scalar("Select Count(*) From Stores Where Store_id = ?", {store.Value()}).AsInt64() == 0)
        Refuse(kBadStore, &xStoreN);
    for (auto [field, box] : {std::pair{"Phone_1", &xPhone_1}, {"Phone_2", &xPhone_2}, {"Mobile", &xMobile}})
        if (!PhoneText(db_.FieldByName(field).AsString())) Refuse(kBadPhone, box);
    // 10. to 12. The login: the name is compared in its stored code, exactly.
    if (userName.empty()) Refuse(kBadUserName, &xUser_name);
    if (password.empty() && !keepsPassword) Refuse(kBadPassword, &xUser_pass);
    if (password != xConfirm.Text()) Refuse(kPasswordMismatch, &xConfirm);
    const std::string coded = EncodeLetterPairs(userName);
    if (Utf16Length(coded) > size_t(kUserNameWidth)) Refuse(kUserNameTooLong, &xUser_name);
    if (RowExists(db, "(Cust_id <> ?) And (User_name = ?)", {key.Value(), coded}))
        Refuse(kUserNameRepeated, &xUser_name);
    // 13. The name in its code, the password only as its hash.
    db_.FieldByName("User_name").SetValue(coded);
    if (!keepsPassword) db_.FieldByName("User_pass").SetValue(HashPassword(password));
    // 15. The column of the staff user who saved: 0 for a visitor or a customer.
    for (const char* limit : {"Max_credits", "Max_period"}) {
        TField& f = db_.FieldByName(limit);
        if (!f.IsNull() && f.AsCurrency() < Currency()) f.SetValue(0);
    }
    db_.FieldByName("User_id").SetValue(module_.StaffLoggedIn() ? module_.UserInfo.User_ID : 0);
}

void TCustREgEdit::SaveClick() {
    if (!db_.Active() || (db_.State() != TDataSetState::dsEdit && db_.State() != TDataSetState::dsInsert)) return;
    const bool inserting = db_.State() == TDataSetState::dsInsert;
    // The right the edit began under may have been taken since: it is asked again as it writes.
    if (!HasPermission(kScreenKey, inserting ? "Add" : "Edit")) Refuse(kNoPermission);
    // A customer's own account is saved only while her login stands: staff may have ended
    // the account since the window opened.
    if (!inserting && !CustomerWindowStands(*this)) {
        db_.Cancel();
        db_.Close();
        Abort();
    }
    // Staff register customers in their own screens; the limit is for the shop's visitors.
    std::optional<TRegistrationGate> gate;
    if (inserting && !module_.StaffLoggedIn()) {
        gate.emplace(
            TRegistrationThrottle::Process().Begin(module_.Conn.Db(), module_.ClientAddress(), ReadRegistrationLimits()));
        if (!gate->Allowed()) ShowErrorAbort(TooManyRegistrationsText(RTL()), this);
    }
    db::Connection& db = module_.Conn.Db();
    bool posted = false;
    saving_ = true;
    try {
        // Checks, number and row: one unit under the customers' lock.
        db::TransactionGuard unit(db);
        db.LockForUnit("Customers");
        db_.Post();
        posted = true;
        unit.Commit();
    } catch (const db::DbError& e) {
        saving_ = false;
        if (posted) db_.Close();  // the row went with its unit: the form shows none
        ShowFailure(this, Name(), e);
        Abort();
    } catch (...) {
        saving_ = false;
        throw;
    }
    saving_ = false;
    if (gate) gate->Keep();
    // The account's own store is the shop's store for this customer from now on.
    if (!inserting && module_.CustomerLoggedIn()) {
        module_.UserInfo.Favourite_Store_id = db_.FieldByName("Favourite_Store_id").AsInteger();
        // The session is her account's, under the login name she has just given it.
        module_.UserInfo.User_name = db_.FieldByName("User_name").AsString();
        if (TShopHost* host = SessionShopHost()) host->RefreshShopView();
    }
    xUser_pass.Text = "";
    xConfirm.Text = "";
    db_.Close();
    SetModalResult(ui::mrOk);
    // A registration waits for its activation; a change of one's own account is simply saved.
    ShowInfoAbort(Fx.GetItem(inserting ? kRegistrationDone : kAccountSaved));
}

void TCustREgEdit::CancelClick() {
    if (db_.State() == TDataSetState::dsEdit || db_.State() == TDataSetState::dsInsert) db_.Cancel();
    if (db_.Active() && !db_.IsEmpty()) db_.Last();
    SetModalResult(ui::mrCancel);
}

void ShowCustomerRegistration() {
    // A customer's window shows her account only while her login stands: one ended since
    // (deleted, and its number maybe another's now) shows nothing.
    TUniMainModule& module = UniMainModule();
    if (module.CustomerLoggedIn() && !module.CustomerStillLoggedIn()) return;
    TCustREgEdit& form = UniMainModule().Form<TCustREgEdit>();
    form.CustId = 0;
    form.OpenCustomer();
    form.ShowModal();
}

}  // namespace tallyra
