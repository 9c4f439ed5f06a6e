/*
 * Edits one asset at a time together with its information rows, its read-only depreciation
 * schedule and its documents. The base form calls the hooks here during a save: CheckRecord takes
 * the asset's lock and validates, AfterSaveInUnit moves a renumbered asset's rows and builds the
 * schedule again, AfterSave reloads the details. Details hang on CurrentAsset, which is 0 while a
 * new asset is unsaved, so adding a detail row or a file saves the asset first. loadedAsset_ and
 * loadedClass_ record what the grids show and spare repeated queries. Files live outside the
 * database and are deleted after their rows.
 */
#include "custody/assets/Asset_Edit.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/AppLog.h"
#include "common/DataFrTools.h"
#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionServices.h"
#include "common/SessionSql.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "custody/assets/AssetMoves.h"
#include "custody/assets/Depreciation.h"
#include "custody/reports/C_Rep_400.h"
#include "custody/staff/Ask_For.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "lib/Tx11DateField.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "shell/DB_Table_Operation.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Runs during static initialisation, before any session exists. The two names differ on purpose of
// use: "Asset_Edit" is the key the rights are checked under, "AsseTEdit" the form's name, which
// the constructor and ShowAssetEdit must spell the same way.
const TRegistrar registration([] {
    RegisterScreen("Asset_Edit", "Assets details", "بيانات الأصول");
    RegisterProc("AsseTEdit", ShowAssetEdit);
});

// 10 * 1024 * 1024, the 10 MB that message 25 speaks of. The upload control gets the same limit,
// and CheckInAssetDocument measures the received file against it again.
constexpr uint64_t kMaxDocumentBytes = 10485760;
constexpr const char* kScreenKey = "Asset_Edit";

// The members ending in Fx are numbers of the message list in the constructor, so 16 here is
// "Incorrect asset number."; renumbering a message means changing it here too. ConfirmDeleteFx
// names the question whose (@) stands for what ConfirmText returns.
TMasterListMember AssetsMember() {
    return {
        .ScreenKey = kScreenKey,
        .Table = "Assets",
        .KeyColumn = "Asset_id",
        .ListSql = "Select * From Assets Order By Asset_id",
        .BadNumberFx = 16,
        .DupNumberFx = 17,
        .InUseFx = 8,
        .NotFoundFx = 6,
        .Names = {{.Column = "Location_id",
                   .Table = "L04",
                   .KeyColumn = "Item_id",
                   .What = {"الموقع", "location"},
                   .MaxKey = 32767},
                  {.Column = "Class_id",
                   .Table = "L05",
                   .KeyColumn = "Item_id",
                   .What = {"التصنيف", "class"},
                   .MaxKey = 32767},
                  {.Column = "Maker_id",
                   .Table = "Makers",
                   .KeyColumn = "Maker_id",
                   .What = {"المصنّع", "manufacturer"},
                   .MaxKey = 32767},
                  {.Column = "Dealer_id",
                   .Table = "Dealers",
                   .KeyColumn = "Dealer_id",
                   .What = {"المورد", "dealer"},
                   .MaxKey = 32767}},
        .ConfirmDeleteFx = 9,
        .LastAfterCancel = false,
        .OpensOnNew = false,
        .RefreshKeepsRecord = true,
    };
}

// 0 stands for no logged-in user, so a save outside a login stores 0 instead of failing.
int32_t UserId() {
    TSessionUser* user = CurrentSessionUser();
    return user ? user->UserInfo.User_ID : 0;
}

// Runs in clean-up and in catch blocks, where a second exception would hide the first one. The
// error_code overload reports a missing or busy file without throwing, and an empty path, meaning
// there was no such file, is passed over.
void RemoveQuietly(const std::filesystem::path& file) {
    if (file.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// Composed from three integers, so no text typed in the form enters the SQL. Asset 12, document 3,
// row 1 gives "(Asset_id=12)and (Doc_id=3)and (Row_ID=1) ".
std::string DocumentCriteria(int32_t asset, int32_t doc, int32_t row) {
    return "(Asset_id=" + std::to_string(asset) + ")and (Doc_id=" + std::to_string(doc) +
           ")and (Row_ID=" + std::to_string(row) + ") ";
}

}  // namespace

// The extension is compared with its leading dot and without regard to case: ".JPG" is a picture,
// "jpg" is not. CheckInAssetDocument stores the files accepted here as ".gif" and keeps others as
// they came.
bool IsConvertedPicture(const std::string& extension) {
    const std::string e = LowerAscii(extension);
    for (const char* p : {".gif", ".png", ".jpg", ".jpeg", ".bmp", ".tiff", ".tif"})
        if (e == p) return true;
    return false;
}

// The length includes the dot, so 2 to 10 characters means one to nine letters or digits: ".pdf"
// passes, "." is too short and ".tar.gz" fails on its second dot. No path separator can get
// through either.
bool IsStorableExtension(const std::string& extension) {
    if (extension.size() < 2 || extension.size() > 10 || extension[0] != '.') return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // holds for bytes above 127 on many platforms.
    return std::all_of(extension.begin() + 1, extension.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The numbers in the message list are the ones Refuse and Fx.GetItem use throughout this form and
// AssetsMember, so a message keeps its number even when the list around it changes. ready_ stays
// false for most of the body, which makes RecordChanged and LoadAssetDetails ignore the events
// that opening the data causes.
TAssetEdit::TAssetEdit(TUniMainModule& module)
    : TMasterListForm(
          module, "AsseTEdit", AssetsMember(),
          {
              {2, "من فضلك أدخل وصف مختصر للأصل.", "Please enter breif description for asset."},
              {3, "القيمة المبدئية للأصل غير صحيحة بالنسبة للقيمة النهائية.",
               "Initial asset value and/or salvage value is incorrect."},
              {4, "بند المعلومات الإضافية غير صحيح.", "Incorrect item for additional information."},
              {5, "من فضلك أدخل نص المعلومات.", "Please enter information."},
              {6, "السجل المحدد غير موجود.", "Record not found."},
              {8, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
               "Can't delete this record because it is being deployed."},
              {9, "سيتم إلغاء بيانات السجل رقم (@).", "Attempt to delete record number (@)."},
              {10, "سجل محدد", "Go to"},
              {11, "رقم الأصل", "Asset no."},
              {12, "قم باختيار القسم/الموقع", "please select Asset location"},
              {13, "لا يمكن تعديل هذا العنصر", "This item can't be edited"},
              {14, "لا يمكن حذف هذا العنصر", "This item can't be deleted"},
              {15, "سيتم تخريد الاصل", "The asset will be set unavailable"},
              {16, "رقم الأصل غير صحيح.", "Incorrect asset number."},
              {17, "رقم الأصل مستخدم لأصل آخر.", "The asset number is used by another asset."},
              {18, "طريقة الإهلاك غير صحيحة.", "The depreciation method is not valid."},
              {19, "وحدة العمر غير صحيحة.", "The life unit is not valid."},
              {20, "التاريخ غير صحيح، أدخله بالصيغة yyyymmdd.", "The date is not valid; enter it as yyyymmdd."},
              {21, "العمر الافتراضي يجب أن يكون من 1 إلى 32767.", "The life count must be between 1 and 32767."},
              {22, "المستند محمل عليه ملف هل تريد الكتابة عليه",
               "Document has attachment file do you want overwrite it "},
              {23, "تم التحميل بنجاح", "File Upload done"},
              {24, "تم نسخ الملف ", "file copied successfully"},
              {25, "الملف أكبر من 10 ميجابايت.", "The file is larger than 10 MB."},
              {26, "امتداد الملف غير مقبول: حروف وأرقام فقط، 9 على الأكثر.",
               "The file's extension is not accepted: letters and digits only, at most 9."},
              {27, "تعذر تخزين المستند.", "The document could not be stored."},
              {28, "تعذر عرض المستند.", "The document could not be shown."},
              {29, "لا يوجد ملف لهذا المستند.", "This document has no file."},
              {30, "للأصل معلومات إضافية خاصة بتصنيفه: احذفها قبل تغيير التصنيف.",
               "This asset has additional information of its class: delete it before changing the class."},
              {31, "القيمة النهائية لا يمكن أن تكون أقل من صفر.", "The salvage value cannot be below zero."},
              {32, "تحرك الأصل: لا يمكن تغيير بياناته وقيمته وطريقة إهلاكه.",
               "The asset has moved: its description, value and depreciation can no longer be changed."},
              {33, "العمر الافتراضي يتجاوز آخر تاريخ في التقويم.", "The life runs past the last date of the calendar."},
          }),
      db2(&module.Conn),
      db3(&module.Conn),
      dbDocD(&module.Conn) {
    SetClientSize(900, 640);
    LayOut();
    Captions();
    SetupDetails();
    // The box accepts the whole 32-bit range and leaves the judging to FindAsset, so a number such
    // as 40000 is answered with "Record not found."
    btnFind.OnClick = [this] {
        AskForNumber(
            [this](TUniFormAskFor& f, ui::TModalResult r) {
                if (r == ui::mrOk) FindAsset(f.Number());
            },
            Fx.GetItem(10), Fx.GetItem(11), 0, -2147483647, 2147483647);
    };
    // Asks just for an available asset that is not being edited. The answer comes later, when the
    // record may be another one or have changed, so ScrapOut looks at the state once more before
    // it writes.
    btnScrap.OnClick = [this] {
        if (!DataSet().Active() || DataSet().IsEmpty() || DataSet().State() != TDataSetState::dsBrowse) return;
        if (FieldAsInt(F("Status_id")) != 0) return;
        ui::MessageDlg(Fx.GetItem(15), ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
            if (r == ui::mrYes) ScrapOut();
        });
    };
    btnPurchase_date.OnClick = [this] { PickDate("Purchase_date"); };
    btnDep_date.OnClick = [this] { PickDate("Dep_date"); };
    InitMasterForm();
    SetupLookups();
    Pages.SetActivePage(pgAdditional);
    // From here on record events are acted upon. The lookups and the detail datasets have to be
    // set up by now, because the first event may load them.
    ready_ = true;
    // An empty register opens on its first asset being added.
    if (DataSet().Active() && DataSet().IsEmpty()) {
        // The insert can be refused with SilentAbort. It is swallowed so that the constructor
        // still finishes and the form exists, with an empty register.
        try {
            DataSet().Insert();
        } catch (const SilentAbort&) {
        }
    }
    LoadAssetDetails();
    // The first asset's state and buttons, as every later move shows them.
    if (DataSet().Active() && !DataSet().IsEmpty()) RecordChanged(TDataEvent::Scrolled);
}

// Datasets may still report events while the members are taken down; with ready_ false,
// RecordChanged and LoadAssetDetails return before they touch any of them.
TAssetEdit::~TAssetEdit() { ready_ = false; }

void TAssetEdit::LayOut() {
    ArrangeToolbar({&btnSave, &btnCancel, &btnAdd, &btnFirst, &btnPrior, &btnNext, &btnLast, &btnDel, &btnPrint,
                    &btnFind, &btnScrap, &btnClose},
                   64);
    pnlHead.Align = ui::alTop;
    pnlHead.Height = 170;
    PlaceRow(lblAsset_id, xAsset_id, 0, 90);
    PlaceRow(lblAsset_name, xAsset_name, 1, 300);
    PlaceRow(lblLocation, cmbLocation, 2, 220);
    PlaceRow(lblClass, cmbClass, 3, 220);
    PlaceRow(lblStatus, lblStatusName, 4, 220);
    // The right-hand column is placed by hand on a 32-pixel row step. Remarks, on row 3, starts at
    // 10 + 3 * 32 = 106 and is 56 high where the others are 24.
    for (auto [label, control, row] : {std::tuple<ui::TUniLabel*, ui::TUniControl*, int>{&lblBar_code, &xBar_code, 0},
                                       {&lblSerial_id, &xSerial_id, 1},
                                       {&lblModel_id, &xModel_id, 2},
                                       {&lblRemarks, &xRemarks, 3}}) {
        label->SetBounds(490, 12 + row * 32, 100, 20);
        control->SetBounds(595, 10 + row * 32, 260, row == 3 ? 56 : 24);
    }
    Pages.Align = ui::alClient;
    pnlInfoTools.Align = ui::alTop;
    pnlInfoTools.Height = 36;
    int left = 4;
    for (ui::TUniButton* b : {&btnCancel_db2, &btnSave_db2, &btnAdd_db2, &btnDel_db2}) {
        b->SetBounds(left, 4, 70, 28);
        left += 72;
    }
    G2.Align = ui::alClient;
    PlaceRow(lblQty, xQty, 0, 120);
    PlaceRow(lblDealer, cmbDealer, 1, 240);
    PlaceRow(lblMaker, cmbMaker, 2, 240);
    PlaceRow(lblPurchase_date, xPurchase_date, 3, 110);
    // The top has to follow the date box's row: 106 is 10 + 3 * 32 for row 3, and the 170 of
    // btnDep_date further down is 10 + 5 * 32 for row 5. Moving a box to another row means
    // changing its button as well.
    btnPurchase_date.SetBounds(280, 106, 28, 24);
    PlaceRow(lblInvoice_1, xInvoice_1, 4, 120);
    pnlDep.Align = ui::alRight;
    // Room for the longest method's name in either language ("Double declining-balance").
    pnlDep.Width = 390;
    G3.Align = ui::alClient;
    PlaceRow(lblValue_start, xValue_start, 0, 120);
    PlaceRow(lblLife_count, xLife_count, 1, 80);
    PlaceRow(lblLife_unit, cmbLife_unit, 2, 140);
    PlaceRow(lblDep_method, cmbDep_method, 3, 215);
    PlaceRow(lblDep_percent, xDep_percent, 4, 80);
    PlaceRow(lblDep_date, xDep_date, 5, 110);
    btnDep_date.SetBounds(280, 170, 28, 24);
    PlaceRow(lblValue_salvage, xValue_salvage, 6, 120);
    pnlDocTools.Align = ui::alTop;
    pnlDocTools.Height = 36;
    left = 4;
    // Six buttons at a step of 92 from 4 leave left at 556, so the progress bar starts at 560. A
    // button added to this list pushes the bar along by itself.
    for (ui::TUniButton* b : {&btnSave_Doc, &btnCancel_Doc, &btnAdd_Doc, &btnDel_Doc, &btnCopyDoc, &btnDocAddCurrent}) {
        b->SetBounds(left, 4, 90, 28);
        left += 92;
    }
    Progress.SetBounds(left + 4, 10, 140, 16);
    upDoc.Align = ui::alTop;
    upDoc.Height = 60;
    upDoc.Visible = false;
    GDocs.Align = ui::alClient;

    // Five digits are enough for 32767, the highest number FindAsset looks for.
    BindKey(xAsset_id, 5);
    xAsset_id.KeyFilter = ui::TKeyFilter::Digits();
    Bind(xAsset_name, "Asset_name", 100);
    Bind(xBar_code, "Bar_code", 30);
    Bind(xSerial_id, "Serial_id", 30);
    Bind(xModel_id, "Model_id", 30);
    Bind(xRemarks, "Remarks");
    Bind(xQty, "Qty");
    Bind(xInvoice_1, "Invoice_1", 9);
    xInvoice_1.AllowDecimals = false;
    // A date box whatever its column is called: a Hijri date typed in it is kept as its
    // Gregorian day, and it shows in the session's calendar.
    DataSet().DeclareField<Tx11DateField>("Purchase_date");
    Bind(xPurchase_date, "Purchase_date", 8);
    DataSet().DeclareField<Tx11DateField>("Dep_date");
    Bind(xDep_date, "Dep_date", 8);
    xPurchase_date.KeyFilter = ui::TKeyFilter::Digits();
    xDep_date.KeyFilter = ui::TKeyFilter::Digits();
    Bind(xValue_start, "Value_start");
    Bind(xLife_count, "Life_count", 5);
    xLife_count.AllowDecimals = false;
    xLife_count.AllowNegative = false;
    Bind(xDep_percent, "Dep_percent");
    xDep_percent.DecimalPrecision = 4;
    Bind(xValue_salvage, "Value_salvage");
    xValue_salvage.DecimalPrecision = 4;
    xValue_start.DecimalPrecision = 4;
}

void TAssetEdit::Captions() {
    Setup.Caption(*this, "  بيانات الأصول", "  Assets details")
        .Caption(btnSave, "حفظ", "Save")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnDel, "حذف", "Delete")
        .Caption(btnPrint, "طباعة", "Print")
        .Caption(btnFind, "بحث", "Find")
        .Caption(btnScrap, "تخريد", "Scrap out")
        .Caption(btnClose, "خروج", "Close")
        .Caption(lblAsset_id, "رقم الأصل", "Asset no.")
        .Caption(lblAsset_name, "الوصف", "Description")
        .Caption(lblLocation, "القسم/الموقع", "Location")
        .Caption(lblClass, "التصنيف", "Class")
        .Caption(lblStatus, "الحالة", "Status")
        .Caption(lblBar_code, "الباركود", "Bar code")
        .Caption(lblSerial_id, "الرقم التسلسلي", "Serial no.")
        .Caption(lblModel_id, "الموديل", "Model")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(pgAdditional, "معلومات إضافية", "Additional")
        .Caption(pgPurchase, "بيانات الشراء", "Purchase info")
        .Caption(pgDepreciation, "الإهلاك", "Depreciation")
        .Caption(pgDocuments, "المستندات", "Documents")
        .Caption(btnCancel_db2, "إهمال", "Cancel")
        .Caption(btnSave_db2, "حفظ", "Save")
        .Caption(btnAdd_db2, "إضافة", "Add")
        .Caption(btnDel_db2, "حذف", "Delete")
        .Caption(lblQty, "الكمية", "Quantity")
        .Caption(lblDealer, "المورد", "Dealer")
        .Caption(lblMaker, "المصنّع", "Manufacturer")
        .Caption(lblPurchase_date, "تاريخ الشراء", "Purchase date")
        .Caption(btnPurchase_date, "...", "...")
        .Caption(lblInvoice_1, "رقم سند الشراء", "Voucher no.")
        .Caption(lblValue_start, "القيمة المبدئية", "Initial value")
        .Caption(lblLife_count, "العمر الافتراضي", "Life count")
        .Caption(lblLife_unit, "وحدة العمر", "Life unit")
        .Caption(lblDep_method, "طريقة الإهلاك", "Method")
        .Caption(lblDep_percent, "النسبة %", "Percentage %")
        .Caption(lblDep_date, "تاريخ بدء الخدمة", "In service from")
        .Caption(btnDep_date, "...", "...")
        .Caption(lblValue_salvage, "القيمة النهائية", "Salvage value")
        .Caption(btnSave_Doc, "حفظ", "Save")
        .Caption(btnCancel_Doc, "إهمال", "Cancel")
        .Caption(btnAdd_Doc, "إضافة", "Add")
        .Caption(btnDel_Doc, "حذف", "Delete")
        .Caption(btnCopyDoc, "عرض المستند", "Copy Doc")
        .Caption(btnDocAddCurrent, "تحميل ملف", "Doc add Current");
}

void TAssetEdit::SetupLookups() {
    const bool arabic = RTL();
    const std::string byName = arabic ? "Name_a" : "Name_e";
    SetupLookupCombo(*this, cmbLife_unit, units_, unitsSource_, "Select * From L01 Order By Name_a", "Life_unit",
                     "Item_id", "Name_a", "Name_e", &Source());
    SetupLookupCombo(*this, cmbDep_method, methods_, methodsSource_, "Select * From L00 Order By Name_a", "Dep_method",
                     "Item_id", "Name_a", "Name_e", &Source());
    SetupLookupCombo(*this, cmbClass, classes_, classesSource_, "Select * From L05 Order By " + byName, "Class_id",
                     "Item_id", "Name_a", "Name_e", &Source());
    SetupLookupCombo(*this, cmbLocation, locations_, locationsSource_, "Select * From L04 Order By " + byName,
                     "Location_id", "Item_id", "Name_a", "Name_e", &Source());
    SetupLookupCombo(*this, cmbMaker, makers_, makersSource_,
                     "Select Maker_id, Maker_name From Makers Order By Maker_name", "Maker_id", "Maker_id",
                     "Maker_name", "Maker_name", &Source());
    SetupLookupCombo(*this, cmbDealer, dealers_, dealersSource_,
                     "Select Dealer_id, Dealer_name From Dealers Order By Dealer_name", "Dealer_id", "Dealer_id",
                     "Dealer_name", "Dealer_name", &Source());
    // A class picked in the combo changes the list of items at once, before the asset is saved.
    // The asset itself is still the loaded one, so LoadAssetDetails refreshes the pick list and
    // leaves the open detail rows alone.
    cmbClass.OnChange = [this] { LoadAssetDetails(); };
}

// Hooks up the three detail datasets and their grids; no rows are read here, since
// LoadAssetDetails sets each query and opens it for the current asset.
void TAssetEdit::SetupDetails() {
    const bool arabic = RTL();
    // Additional information: the item chosen by its name among the class's items.
    db2.Name = "db2";
    db2.OwnerName = Name();
    db2.UpdateTable = "Assets_info";
    db2.KeyFields = "Asset_id;Item_id";
    // The asset is saved first because a new one has no stored number for the row to carry. If it
    // still has none afterwards, the insert is aborted rather than leave a row that belongs to
    // asset 0.
    db2.BeforeInsert = [this](Tx60ADODataSet&) {
        SaveAssetFirst();
        RequireScreenRight(kScreenKey, "Add");
        if (CurrentAsset() == 0) Abort();
    };
    db2.BeforeEdit = [](Tx60ADODataSet&) { RequireScreenRight(kScreenKey, "Edit"); };
    db2.BeforeDelete = [](Tx60ADODataSet&) { RequireScreenRight(kScreenKey, "Delete"); };
    // Item 0 is a placeholder that BeforePost refuses, so the user has to choose an item before
    // the row can be stored.
    db2.OnNewRecord = [this](Tx60ADODataSet& d) {
        d.FieldByName("Asset_id").SetValue(CurrentAsset());
        d.FieldByName("Item_id").SetValue(0);
    };
    // Checks against the items loaded for the class shown, which costs no query; SaveInfo asks the
    // database again under the lock. The text is trimmed before the test, so a box of spaces
    // counts as empty and is refused with message 5.
    db2.BeforePost = [this](Tx60ADODataSet& d) {
        const int32_t item = FieldAsInt(d.FieldByName("Item_id"));
        const bool ofClass =
            std::any_of(classItems_.begin(), classItems_.end(), [item](const auto& i) { return i.first == item; });
        if (item <= 0 || !ofClass) Refuse(4);
        TField& info = d.FieldByName("Info");
        info.SetValue(TrimCopy(info.AsString()));
        if (info.AsString().empty()) Refuse(5);
    };
    G2.SetDataSource(&ds2);
    G2.AddColumn("Item_id", arabic ? "البند" : "Item", 260);
    G2.AddColumn("Info", arabic ? "المعلومات" : "Information", 420).MaxLength = 100;
    Setup.Column(G2, 0, "البند", "Item").Column(G2, 1, "المعلومات", "Information");
    btnAdd_db2.OnClick = [this] { db2.Append(); };
    btnCancel_db2.OnClick = [this] {
        if (db2.State() == TDataSetState::dsEdit || db2.State() == TDataSetState::dsInsert) db2.Cancel();
    };
    btnSave_db2.OnClick = [this] { SaveInfo(); };
    // The right is checked before the question, so a user without it is not asked in vain, and
    // BeforeDelete checks it again at the deletion. The answer handler tests the dataset anew
    // because it runs after this click has returned.
    btnDel_db2.OnClick = [this] {
        if (!db2.Active() || db2.IsEmpty() || db2.State() != TDataSetState::dsBrowse) return;
        RequireScreenRight(kScreenKey, "Delete");
        ui::MessageDlg(SessionBiText("سيتم حذف هذا السجل ", "This record will be deleted "), ui::mtConfirmation,
                       {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
                           if (r == ui::mrYes && db2.Active() && !db2.IsEmpty()) db2.Delete();
                       });
    };

    // The schedule, read only.
    db3.Name = "db3";
    db3.OwnerName = Name();
    db3.ReadOnly = true;
    G3.SetDataSource(&ds3);
    G3.ReadOnly = true;
    G3.AddColumn("Trans_id", "#", 50);
    G3.AddColumn("Trans_date", "Date", 100).DisplayFormat = "####-##-##";
    G3.AddColumn("Amount", "Amount", 110).DisplayFormat = "#,##0.0000";
    G3.AddColumn("Total", "Total", 110).DisplayFormat = "#,##0.0000";
    G3.AddColumn("Cur_Val", "Current value", 110).DisplayFormat = "#,##0.0000";
    // Titles start at column 1: column 0 shows "#" in both languages.
    Setup.Column(G3, 1, "التاريخ", "Date")
        .Column(G3, 2, "القيمة", "Amount")
        .Column(G3, 3, "الإجمالي", "Total")
        .Column(G3, 4, "القيمة الحالية", "Current value");

    // Documents.
    dbDocD.Name = "dbDocD";
    dbDocD.OwnerName = Name();
    dbDocD.UpdateTable = "Asset_Docs";
    dbDocD.KeyFields = "Asset_id;Doc_id;Row_ID";
    dbDocD.BeforeInsert = [this](Tx60ADODataSet&) {
        SaveAssetFirst();
        RequireScreenRight(kScreenKey, "Add");
        if (CurrentAsset() == 0) Abort();
    };
    // Pending changes of the asset go in before a document is edited, so a number typed but not
    // yet saved cannot leave the document row under the old one.
    dbDocD.BeforeEdit = [this](Tx60ADODataSet&) {
        RequireScreenRight(kScreenKey, "Edit");
        SaveAssetFirst();
    };
    GuardFurtherRows(dbDocD);
    // The document number set here is provisional, so that the grid has something to show. It is
    // read without the asset's lock, and another session may take it meanwhile; SaveDocument and
    // CheckInAssetDocument number a new row again under the lock.
    dbDocD.OnNewRecord = [this](Tx60ADODataSet& d) {
        const int32_t asset = CurrentAsset();
        d.FieldByName("Asset_id").SetValue(asset);
        d.FieldByName("Doc_id").SetValue(NextDocId(asset));
        d.FieldByName("Row_ID").SetValue(1);
        d.FieldByName("DocAdd_date").SetValue(TodayIntDate());
        d.FieldByName("Follow_up").SetValue(0);
    };
    GDocs.SetDataSource(&dsDoc);
    GDocs.AddColumn("Doc_id", "#", 50).ReadOnly = true;
    GDocs.AddColumn("Doc_name", "Name", 260).MaxLength = 256;
    GDocs.AddColumn("DocAdd_date", "Add date", 100).ReadOnly = true;
    GDocs.Columns().back().DisplayFormat = "####-##-##";
    GDocs.AddColumn("Follow_up", "Follow up", 80).ReadOnly = true;
    GDocs.AddColumn("Doc_Data", "Remark", 260).MaxLength = 200;
    Setup.Column(GDocs, 1, "اسم المستند", "Name")
        .Column(GDocs, 2, "تاريخ الإضافة", "Add date")
        .Column(GDocs, 3, "متابعة", "Follow up")
        .Column(GDocs, 4, "ملاحظات", "Remark");
    btnAdd_Doc.OnClick = [this] { dbDocD.Append(); };
    btnCancel_Doc.OnClick = [this] {
        if (dbDocD.State() == TDataSetState::dsEdit || dbDocD.State() == TDataSetState::dsInsert) dbDocD.Cancel();
    };
    btnSave_Doc.OnClick = [this] { SaveDocument(); };
    btnDel_Doc.OnClick = [this] { DeleteDocument(); };
    btnCopyDoc.OnClick = [this] { PreviewDocument(); };
    btnDocAddCurrent.OnClick = [this] { AskUpload(); };
    upDoc.MaxFileSize = kMaxDocumentBytes;
    LocalizeUploadDialog(upDoc);
    // The panel is hidden before the file is processed, because a refusal leaves by an exception
    // and would otherwise keep it on the screen.
    upDoc.OnCompleted = [this](const ui::TUploadedFile& file) {
        upDoc.Visible = false;
        CheckInAssetDocument(file);
    };
    upDoc.OnError = [this](const std::string& message) {
        upDoc.Visible = false;
        ShowMsg(this, message);
    };
}

// ---- the asset -------------------------------------------------------------------------

int32_t TAssetEdit::CurrentAsset() {
    if (!DataSet().Active() || DataSet().IsEmpty()) return 0;
    const TField& key = F("Asset_id");
    return DataSet().State() == TDataSetState::dsInsert ? 0
                                                        : FieldAsInt(key, DataSet().State() == TDataSetState::dsEdit);
}

// The table name becomes part of the statement, so callers pass literals; the asset number goes as
// a parameter.
bool TAssetEdit::HasAnyRow(const char* table, int32_t assetId) {
    return RecordExistsOn(Conn(), table, "Asset_id", "Asset_id = ?", {assetId});
}

// An asset counts as moved once a schedule row is posted or a row exists in Trans_2 or Trans_3. A
// check-out that has been returned still counts, since its row stays. A new asset, number 0, has
// not moved and costs no query.
bool TAssetEdit::AssetHasMovements(int32_t assetId) {
    if (assetId <= 0) return false;
    return RecordExistsOn(Conn(), "Trans_1", "Asset_id", "Asset_id = ? And Posted <> 0", {assetId}) ||
           HasAnyRow("Trans_2", assetId) || HasAnyRow("Trans_3", assetId);
}

// Stricter than AssetHasMovements: a row in Trans_4 also keeps the number in use, although it does
// not count as a movement there.
bool TAssetEdit::IsKeyInUse(const Variant& key) {
    const int32_t id = VarAsInt(key);
    return AssetHasMovements(id) || HasAnyRow("Trans_4", id);
}

namespace {

// What an asset was and how it depreciates: the fields a movement freezes.
constexpr const char* kFrozenTexts[] = {"Asset_name", "Bar_code", "Serial_id", "Model_id"};
// Compared as Currency in FrozenValuesChanged, so 5 and 5.00 are equal. ApplyEditState closes the
// controls of these fields and of the texts above; a field added here needs its control added
// there, or the user can type a change that the save then refuses.
constexpr const char* kFrozenNumbers[] = {"Qty",       "Invoice_1",  "Purchase_date", "Value_start",   "Life_count",
                                          "Life_unit", "Dep_method", "Dep_percent",   "Value_salvage", "Dep_date"};

}  // namespace

// Compares the values read when the edit began with the ones about to be saved. A missing number
// equals 0 and a missing text equals "", so emptying an Invoice_1 that held 0 is no change, while
// 7 turned into 8 is one.
bool TAssetEdit::FrozenValuesChanged(int32_t assetId) {
    if (!AssetHasMovements(assetId)) return false;
    // An empty box and a missing value are the same to the user: no change.
    for (const char* name : kFrozenTexts) {
        const TField& f = F(name);
        const Variant read(f.OldValue());
        if ((read.IsNothing() ? std::string() : read.AsString()) != (f.IsNull() ? std::string() : f.AsString()))
            return true;
    }
    for (const char* name : kFrozenNumbers) {
        const TField& f = F(name);
        const Variant read(f.OldValue());
        if ((read.IsNothing() ? Currency() : read.AsCurrency()) != (f.IsNull() ? Currency() : f.AsCurrency()))
            return true;
    }
    return false;
}

// A new asset starts available and unlocked. Some of the zeros are completed or refused by
// CheckRecord: a value of 0 is raised to 1, a Dep_date of 0 gets a day, and a Location_id of 0 is
// refused until the user picks one.
void TAssetEdit::SetDefaults() {
    SetField("Qty", 1);
    SetField("Life_count", 1);
    SetField("Life_unit", kYear);
    SetField("Dep_method", kConstantPercent);
    SetField("Dep_percent", 0);
    SetField("Value_start", 0);
    SetField("Value_salvage", 0);
    SetField("Status_id", 0);
    SetField("Locked", 0);
    SetField("Maker_id", 0);
    SetField("Dealer_id", 0);
    SetField("Purchase_date", 0);
    SetField("Dep_date", 0);
    SetField("Class_id", 0);
    SetField("Location_id", 0);
}

// Reads the database and not the form, whose copy may be old. An asset that is checked out, sold
// or scrapped, or that is locked after a removal, is refused; the lock matters because a save
// builds the schedule again and would undo the plan the removal made. A new or missing asset
// passes.
void TAssetEdit::CheckStoredState(int32_t assetId) {
    if (assetId < 1) return;
    db::RecordSet rs = Conn().Db().Query("Select Status_id, Locked From Assets Where Asset_id = ?", {assetId});
    if (rs.Empty()) return;
    if (rs.Value(0, 0).AsInt() != 0 || rs.Value(0, 1).AsBool()) Refuse(13);
}

// Tells the user at the start of an edit, before anything is typed. No lock is held between this
// moment and the save, so CheckRecord repeats the check.
void TAssetEdit::CheckEditing() { CheckStoredState(FieldAsInt(F("Asset_id"))); }

// The order counts: the lock comes first for a stored asset, then the checks against what is
// stored, then the checks and corrections of the fields, which build on one another. A refusal
// leaves by an exception, so nothing after it runs. savedFrom_ is cleared first, so that
// AfterSaveInUnit cannot take the number of an earlier save for this one's.
void TAssetEdit::CheckRecord() {
    const bool editing = DataSet().State() == TDataSetState::dsEdit;
    savedFrom_ = 0;
    if (editing) {
        // Under the asset's lock: a movement another session made since the edit began.
        const int32_t stored = FieldAsInt(F("Asset_id"), true);
        savedFrom_ = stored;
        Conn().Db().LockForUnit(AssetLock(stored));
        CheckStoredState(stored);
        // Once the asset has moved, what it was and how it depreciates stay as they were
        // when it first went out; a form opened before the move finds that out here,
        // under the lock every movement takes.
        if (FrozenValuesChanged(stored)) Refuse(32);
        // The information rows are items of the asset's class: a new class waits until the
        // old one's are deleted, rather than keep rows no item of the asset names (read
        // under the asset's lock, which an information row's save takes too).
        if (Changed("Class_id") &&
            !Conn()
                 .Db()
                 .Query("Select 1 From Assets_info i Where i.Asset_id = ? And Not Exists (Select 1 From L02 Where "
                        "L02.Item_id = i.Item_id And L02.Class_id = ?) Limit 1",
                        {stored, FieldAsInt(F("Class_id"))})
                 .Empty())
            Refuse(30);
    }
    CheckKeyRange(16);
    CheckDuplicateKey(17);
    CheckNameBlank("Asset_name", 2);
    if (FieldAsInt(F("Location_id")) <= 0) Refuse(12);
    // Quantity and initial value are raised to 1 rather than refused, so an untouched new asset
    // has the value 1. The salvage is compared after that: with both boxes at 0 it is 0 against 1
    // and passes, while a salvage of 1 against an empty value is refused with message 3.
    if (F("Qty").AsCurrency() < Currency(1)) SetField("Qty", Currency(1));
    if (F("Value_start").AsCurrency() < Currency(1)) SetField("Value_start", Currency(1));
    if (F("Value_salvage").AsCurrency() >= F("Value_start").AsCurrency()) Refuse(3);
    if (F("Value_salvage").AsCurrency() < Currency()) Refuse(31);
    // Read as a 64-bit number so that an overlong entry is refused by the upper limit instead of
    // being cut to a number that fits.
    if (F("Life_count").AsLargeInt() < 1) SetField("Life_count", 1);
    if (F("Life_count").AsLargeInt() > 32767) Refuse(21);
    const int method = FieldAsInt(F("Dep_method")), unit = FieldAsInt(F("Life_unit"));
    if (method < 0 || method > 3) Refuse(18);
    if (unit < 0 || unit > 3) Refuse(19);
    // 0 means that no date was given and is let through; anything else has to be a real calendar
    // day.
    for (const char* date : {"Purchase_date", "Dep_date"}) {
        const int64_t value = F(date).AsLargeInt();
        if (value != 0 && !IsCalendarIntDate(value)) Refuse(20);
    }
    // With a constant percentage, the life and the salvage follow from the value and the
    // percentage, so what the user typed for them is replaced. This has to come before
    // ScheduleFitsCalendar, which must judge the life that will be stored.
    if (method == kConstantPercent) {
        TPercentPlan plan = NormalisePercent(F("Value_start").AsCurrency(), F("Dep_percent").AsCurrency());
        SetField("Dep_percent", plan.Dep_percent);
        SetField("Life_count", plan.Life_count);
        SetField("Value_salvage", plan.Value_salvage);
    }
    // The periods count from the day the asset went into service: the purchase date when
    // none was given, today when neither was.
    if (FieldAsInt(F("Dep_date")) == 0)
        SetField("Dep_date", FieldAsInt(F("Purchase_date")) != 0 ? FieldAsInt(F("Purchase_date")) : TodayIntDate());
    // Needs the final starting day, unit and life, so it stands after the default day and the
    // percentage plan. A life within 32767 units can still be too long: 9000 years from 2024 would
    // run past the year 9999.
    if (!ScheduleFitsCalendar(FieldAsInt(F("Dep_date")), unit, FieldAsInt(F("Life_count")))) Refuse(33);
    SetField("Bar_code", UpperAscii(TrimCopy(F("Bar_code").AsString())));
    SetField("User_id", UserId());
    // An edited asset was locked above under its stored number. A new one is locked under the
    // number it is about to get, when it has one, and the lock then covers the building of its
    // schedule.
    if (!editing && FieldAsInt(F("Asset_id")) != 0) Conn().Db().LockForUnit(AssetLock(FieldAsInt(F("Asset_id"))));
}

// Runs in the unit of the save, so the asset, its details and its schedule are stored together or
// not at all. With savedFrom_ 5 and the new number 8, the information and documents of 5 move to
// 8, the schedule rows of 5 are deleted and those of 8 are built.
void TAssetEdit::AfterSaveInUnit() {
    const int32_t id = FieldAsInt(F("Asset_id"));
    db::Connection& db = Conn().Db();
    if (savedFrom_ != 0 && savedFrom_ != id) {
        // A renumbered asset takes its information and documents along; its schedule is
        // built again below.
        db.Execute("Update Assets_info Set Asset_id = ? Where Asset_id = ?", {id, savedFrom_});
        db.Execute("Update Asset_Docs Set Asset_id = ? Where Asset_id = ?", {id, savedFrom_});
        db.Execute("Delete From Trans_1 Where Asset_id = ?", {savedFrom_});
    }
    BuildDepreciationSchedule(db, id);
}

// The save may have built a new schedule under the same number, and LoadAssetDetails skips an
// asset it has already loaded. Setting loadedAsset_ to -1 makes it read the rows again.
void TAssetEdit::AfterSave() {
    loadedAsset_ = -1;
    LoadAssetDetails();
}

// Gives two reasons: message 14 for an asset that is not available, message 8 for one that a
// removal has locked. A row that is already gone is not refused here.
void TAssetEdit::CheckDeletion() {
    const int32_t id = FieldAsInt(F("Asset_id"));
    db::RecordSet rs = Conn().Db().Query("Select Status_id, Locked From Assets Where Asset_id = ?", {id});
    if (rs.Empty()) return;
    if (rs.Value(0, 0).AsInt() != 0) Refuse(14);
    if (rs.Value(0, 1).AsBool()) Refuse(8);
}

std::string TAssetEdit::ConfirmText() { return F("Asset_id").AsString(); }

// The file names have to be collected before the document rows that hold them are deleted. The
// files themselves wait for AfterDelete: a rollback brings rows back, but not files. Clearing the
// list first drops names left by a deletion that did not go through.
void TAssetEdit::BeforeDeleteInUnit(const Variant& key) {
    const int32_t id = VarAsInt(key);
    db::Connection& db = Conn().Db();
    db.LockForUnit(AssetLock(id));
    deletedFiles_.clear();
    db::RecordSet docs = db.Query("Select Doc_path From Asset_Docs Where Asset_id = ?", {id});
    for (size_t r = 0; r < docs.RowCount(); ++r)
        if (std::string path = TrimCopy(docs.Value(r, 0).AsString()); !path.empty()) deletedFiles_.push_back(path);
    db.Execute("Delete From Assets_info Where Asset_id = ?", {id});
    db.Execute("Delete From Trans_1 Where Asset_id = ?", {id});
    db.Execute("Delete From Asset_Docs Where Asset_id = ?", {id});
}

// Only bare names are deleted, all from the "files/" folder. A Doc_path with a slash or backslash
// points elsewhere, and its file is left where it is.
void TAssetEdit::AfterDelete() {
    for (const std::string& name : deletedFiles_)
        if (name.find_first_of("/\\") == std::string::npos) RemoveQuietly(UniMainModule().FilesPath + "files/" + name);
    deletedFiles_.clear();
    loadedAsset_ = -1;
    LoadAssetDetails();
}

void TAssetEdit::Print() {
    const int32_t id = CurrentAsset();
    if (id > 0) PrintRepC_400(id);
}

// The record being edited is left first, whatever the number. The range is checked on the 64-bit
// value before it is narrowed; otherwise 4294967297 would turn into 1 and find the wrong asset.
void TAssetEdit::FindAsset(int64_t number) {
    LeaveRecord();
    if (number < 1 || number > 32767) {
        ShowMsg(this, Fx.GetItem(6));
        return;
    }
    LocateRecord(int32_t(number));
}

// Goes through an ordinary edit and SaveRecord, so the checks and the asset's lock in CheckRecord
// apply here too: an asset checked out by another session since the question is refused, not
// scrapped.
void TAssetEdit::ScrapOut() {
    if (!DataSet().Active() || DataSet().IsEmpty() || FieldAsInt(F("Status_id")) != 0) return;
    DataSet().Edit();
    SetField("Status_id", 3);
    SaveRecord();
}

// Does nothing while the asset is merely being viewed. Callers go on to test CurrentAsset for 0,
// because the register may hold no asset at all.
void TAssetEdit::SaveAssetFirst() {
    if (DataSet().State() == TDataSetState::dsEdit || DataSet().State() == TDataSetState::dsInsert) SaveRecord();
}

void TAssetEdit::RecordChanged(TDataEvent event) {
    if (!ready_ || closing_) return;
    if (DataSet().State() == TDataSetState::dsBrowse && DataSet().IsEmpty() &&
        (event == TDataEvent::StateChanged || event == TDataEvent::RowsChanged || event == TDataEvent::Scrolled)) {
        // The last asset deleted, or the first one not saved: nothing left to show.
        closing_ = true;
        Close();
        return;
    }
    if (event == TDataEvent::Scrolled || event == TDataEvent::Opened || event == TDataEvent::RowsChanged ||
        event == TDataEvent::StateChanged) {
        // Several events arrive for one move of the record; comparing the numbers keeps the
        // details from being read again for each of them. A new asset gives 0, which empties the
        // grids.
        if (CurrentAsset() != loadedAsset_) LoadAssetDetails();
        lblStatusName.Caption = "";
        if (DataSet().Active() && !DataSet().IsEmpty()) {
            Variant name = Conn().Db().Scalar(
                std::string("Select ") + (RTL() ? "Name_a" : "Name_e") + " From L03 Where Item_id = ?",
                {FieldAsInt(F("Status_id"))});
            lblStatusName.Caption = name.AsString();
        }
        // The common buttons come first, then the three that need a stored record in view:
        // scrapping, finding and printing are off during an edit and on an empty register.
        UpdateButtons();
        btnScrap.Enabled = DataSet().State() == TDataSetState::dsBrowse && !DataSet().IsEmpty();
        btnFind.Enabled = btnScrap.Enabled;
        btnPrint.Enabled = btnScrap.Enabled;
    }
}

// A closed control is a help to the user; the rule itself is kept by FrozenValuesChanged at the
// save. A new asset has number 0, counts as not moved and stays open to typing.
void TAssetEdit::ApplyEditState() {
    const int32_t id = CurrentAsset();
    const bool moved = AssetHasMovements(id);
    SetEditsEditable({&xAsset_id, &xAsset_name, &xBar_code, &xSerial_id, &xModel_id, &xQty, &xInvoice_1,
                      &xPurchase_date, &xValue_start, &xLife_count, &xDep_percent, &xValue_salvage, &xDep_date},
                     !moved);
    // Nor do its calendars and its depreciation's method and unit change what the edits keep.
    for (ui::TUniButton* b : {&btnPurchase_date, &btnDep_date}) b->Enabled = !moved;
    cmbDep_method.ReadOnly = moved;
    cmbLife_unit.ReadOnly = moved;
    // Once moved or checked out, only the location change screen moves it.
    const bool located = id > 0 && (HasAnyRow("Trans_3", id) || HasAnyRow("Trans_2", id));
    cmbLocation.ReadOnly = located;
}

// Reads class items and detail rows under separate conditions, since picking another class changes
// the first and not the second. The classId comes from the field as edited, the asset number from
// the stored record.
void TAssetEdit::LoadAssetDetails() {
    if (!ready_) return;
    const int32_t id = CurrentAsset();
    const int32_t classId = DataSet().Active() && !DataSet().IsEmpty() ? FieldAsInt(F("Class_id")) : 0;
    ApplyEditState();
    try {
        if (classId != loadedClass_) {
            classItems_.clear();
            db::RecordSet items = Conn().Db().Query(
                "Select Item_id, Name_a, Name_e From L02 Where Class_id = ? Order By Item_id", {classId});
            for (size_t r = 0; r < items.RowCount(); ++r)
                classItems_.emplace_back(items.Value(r, 0).AsInt(), items.Value(r, RTL() ? 1 : 2).AsString());
            std::vector<std::string> names;
            for (const auto& item : classItems_) names.push_back(item.second);
            // The grid offers names while the column holds numbers; the two handlers set below
            // translate between them through classItems_.
            G2.Column(0).PickList = names;
            loadedClass_ = classId;
        }
        // The Active test lets the first load through, when nothing is open yet.
        if (id == loadedAsset_ && db2.Active()) return;
        db2.CommandText = "Select * From Assets_info Where Asset_id = ? Order By Item_id";
        db2.Parameters = {id};
        db2.Close();
        db2.Open();
        TField& item = db2.FieldByName("Item_id");
        // An item that is not among the class's items shows as an empty cell rather than as its
        // number.
        item.OnGetText = [this](const TField& f, std::string& text, bool) {
            const int32_t itemId = f.AsInteger();
            text.clear();
            for (const auto& i : classItems_)
                if (i.first == itemId) text = i.second;
        };
        // Turns the chosen name into its number. With two items of one name the lower number is
        // taken, because the list is ordered by Item_id. A text that is no item's name is read as
        // a number, and BeforePost refuses one outside the class.
        item.OnSetText = [this](TField& f, std::string_view text) {
            for (const auto& i : classItems_)
                if (i.second == text) {
                    f.SetValue(i.first);
                    return;
                }
            f.SetValue(VarAsInt(Variant(std::string(text))));
        };
        db3.CommandText = "Select * From Trans_1 Where Asset_id = ? Order By Trans_id";
        db3.Parameters = {id};
        db3.Close();
        db3.Open();
        dbDocD.CommandText = "Select * From Asset_Docs Where Asset_id = ? Order By Doc_id";
        dbDocD.Parameters = {id};
        dbDocD.Close();
        dbDocD.Open();
        // Set after all three datasets have opened. If one of them fails, the old value stays and
        // the next record event tries again.
        loadedAsset_ = id;
    } catch (const db::DbError& e) {
        ShowFailure(this, Name(), e);
    }
}

// ---- additional information --------------------------------------------------------------

void TAssetEdit::SaveInfo() {
    if (db2.State() != TDataSetState::dsEdit && db2.State() != TDataSetState::dsInsert) return;
    // Taken before the post so that a failed save can give the user the typed row back instead of
    // losing it.
    auto before = db2.TakeEditSnapshot();
    try {
        db::TransactionGuard unit(Conn().Db());
        const int32_t asset = CurrentAsset();
        Conn().Db().LockForUnit(AssetLock(asset));
        // The item read again: still there, and of the asset's class as it is stored now.
        const TNamedRow item{.Column = "Item_id",
                             .Table = "L02",
                             .KeyColumn = "Item_id",
                             .Scope = "Class_id = (Select Class_id From Assets Where Asset_id = ?)",
                             .ScopeValues = {asset},
                             .Required = true,
                             .MaxKey = 32767};
        if (!NamedRowExists(Conn().Db(), item, db2.FieldByName("Item_id").Value())) Refuse(4);
        db2.Post();
        unit.Commit();
    } catch (const db::DbError& e) {
        db2.RestoreEdit(before);
        // The key is asset and item, so a unique violation means that the asset already has this
        // item, and the user is told that the item is incorrect.
        if (db::IsUniqueViolation(e)) Refuse(4);
        ShowFailureAbort(this, Name(), e);
    } catch (...) {
        // A refusal before the post leaves the row in edit, with nothing to restore. In browse
        // state the post had succeeded and a later step failed, so the row has to be put back into
        // edit.
        if (db2.State() == TDataSetState::dsBrowse) db2.RestoreEdit(before);
        throw;
    }
}

// ---- documents -----------------------------------------------------------------------------

int32_t TAssetEdit::NextDocId(int32_t assetId) {
    Variant next = Conn().GetNextID("Asset_Docs", "Doc_id", "Asset_id = ?", {assetId});
    return next.IsNothing() ? 1 : std::max<int32_t>(1, int32_t(next.AsFloat()));
}

// Stores the document's row alone; its file arrives through CheckInAssetDocument. After the commit
// the list is read again and the saved document found by its number, which is why doc is kept
// outside the try block.
void TAssetEdit::SaveDocument() {
    if (dbDocD.State() != TDataSetState::dsEdit && dbDocD.State() != TDataSetState::dsInsert) return;
    auto before = dbDocD.TakeEditSnapshot();
    const int32_t asset = CurrentAsset();
    int32_t doc = 0;
    try {
        db::TransactionGuard unit(Conn().Db());
        Conn().Db().LockForUnit(AssetLock(asset));
        // The number is taken under the asset's lock: two sessions adding at once get two.
        if (dbDocD.State() == TDataSetState::dsInsert) dbDocD.FieldByName("Doc_id").SetValue(NextDocId(asset));
        TField& name = dbDocD.FieldByName("Doc_name");
        // A document without a name gets its row number in brackets, so a new row, numbered 1, is
        // called "(1)".
        if (TrimCopy(name.AsString()).empty()) name.SetValue("(" + dbDocD.FieldByName("Row_ID").AsString() + ")");
        doc = FieldAsInt(dbDocD.FieldByName("Doc_id"));
        dbDocD.Post();
        unit.Commit();
    } catch (const db::DbError& e) {
        dbDocD.RestoreEdit(before);
        ShowFailureAbort(this, Name(), e);
    } catch (...) {
        if (dbDocD.State() == TDataSetState::dsBrowse) dbDocD.RestoreEdit(before);
        throw;
    }
    RequeryAndLocate(&dbDocD, "Doc_id", Variant(doc));
}

void TAssetEdit::DeleteDocument() {
    if (!dbDocD.Active() || dbDocD.IsEmpty() || dbDocD.State() != TDataSetState::dsBrowse) return;
    RequireScreenRight(kScreenKey, "Delete");
    ui::MessageDlg(SessionBiText("سيتم حذف هذا السجل ", "This record will be deleted "), ui::mtConfirmation,
                   {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
                       if (r != ui::mrYes || !dbDocD.Active() || dbDocD.IsEmpty()) return;
                       // The file name is read before the deletion, because afterwards the dataset
                       // stands on another row or on none. The file goes last: if the deletion
                       // fails, the row still has its file.
                       const std::string stored = TrimCopy(dbDocD.FieldByName("Doc_path").AsString());
                       dbDocD.Delete();
                       if (!stored.empty() && stored.find_first_of("/\\") == std::string::npos)
                           RemoveQuietly(UniMainModule().FilesPath + "files/" + stored);
                   });
}

// Nothing is received here; the panel is just shown, and the work starts in upDoc.OnCompleted. The
// asset is saved first, so that an incomplete one is refused before the user uploads a file for
// it.
void TAssetEdit::AskUpload() {
    if (!DataSet().Active() || DataSet().IsEmpty()) return;
    CheckEditPermission(kScreenKey);
    SaveAssetFirst();
    if (CurrentAsset() == 0) return;
    // Passed by copy into the question below, which is answered after this method has returned.
    auto show = [this] {
        upDoc.Visible = true;
        Pages.SetActivePage(pgDocuments);
    };
    const bool hasFile = dbDocD.Active() && !dbDocD.IsEmpty() && dbDocD.State() == TDataSetState::dsBrowse &&
                         !TrimCopy(dbDocD.FieldByName("Doc_path").AsString()).empty();
    if (!hasFile) {
        show();
        return;
    }
    Sure(Fx.GetItem(22), false, [show](bool yes) {
        if (yes) show();
    });
}

// Takes an uploaded file into the store: checks it, turns a picture into a GIF, then stores the
// file and its row under the asset's lock. The uploaded file and the converted one are temporary,
// and cleanUp removes them on each way out, by success or by exception.
void TAssetEdit::CheckInAssetDocument(const ui::TUploadedFile& file) {
    const std::filesystem::path uploaded = file.Path;
    std::filesystem::path converted;
    std::string storedName;
    auto cleanUp = [&] {
        RemoveQuietly(uploaded);
        RemoveQuietly(converted);
    };
    try {
        std::error_code sizeError;
        const uint64_t size = std::filesystem::file_size(uploaded, sizeError);
        // Both the size measured on the disk and the one the upload reported have to be within the
        // limit. A file that cannot be measured is refused with the same message.
        if (sizeError || size > kMaxDocumentBytes || file.Size > kMaxDocumentBytes) Refuse(25);
        std::string ext = LowerAscii(file.Extension);
        if (!IsStorableExtension(ext)) Refuse(26);
        SaveAssetFirst();
        const int32_t asset = CurrentAsset();
        if (asset == 0) Abort();
        std::filesystem::path source = uploaded;
        if (IsConvertedPicture(ext)) {
            // Why a conversion failed goes to the log, while the user gets message 27. Refuse
            // leaves by an exception, so source is not set to a file that was never made.
            try {
                const std::filesystem::path temp = UniMainModule().FilesPath + "Temp";
                std::filesystem::create_directories(temp);
                converted = ConvertImageFile(uploaded, 100, 0, temp);
            } catch (const std::exception& e) {
                WriteAppLog(std::string("Upload_DocImage:") + e.what());
                Refuse(27);
            }
            source = converted;
            ext = ".gif";
        }
        Progress.Max = int(std::min<uint64_t>(size, 0x7fffffff));
        Progress.Position = 0;
        std::string replaced;
        int32_t doc = 0;
        db::Connection& db = Conn().Db();
        // Taken before the unit, because the row may be appended or put into edit inside it; a
        // failure returns the dataset to the state the user left it in.
        auto before = dbDocD.TakeEditSnapshot();
        try {
            db::TransactionGuard unit(db);
            db.LockForUnit(AssetLock(asset));
            // Each way leads to an open row: an empty list gets a new one, a row in view is put
            // into edit, and a row already being added or edited is used as it is. A new row then
            // takes its number under the lock.
            if (dbDocD.State() == TDataSetState::dsBrowse && dbDocD.IsEmpty()) dbDocD.Append();
            if (dbDocD.State() == TDataSetState::dsBrowse) dbDocD.Edit();
            if (dbDocD.State() == TDataSetState::dsInsert) dbDocD.FieldByName("Doc_id").SetValue(NextDocId(asset));
            doc = FieldAsInt(dbDocD.FieldByName("Doc_id"));
            const int32_t row = FieldAsInt(dbDocD.FieldByName("Row_ID"));
            TField& name = dbDocD.FieldByName("Doc_name");
            if (TrimCopy(name.AsString()).empty()) name.SetValue("(" + std::to_string(row) + ")");
            // The earlier file's name is remembered while the row still has it, for removal once
            // the new one is committed. A new row replaces nothing.
            replaced = dbDocD.State() == TDataSetState::dsEdit
                           ? TrimCopy(dbDocD.FieldByName("Doc_path").OldValue().AsString())
                           : std::string();
            // The name offered joins asset, document and row, as in "12_3_1" for asset 12,
            // document 3, row 1. What comes back is the name to store, and an empty one means
            // failure.
            storedName = UniMainModule().DocCheckIn(
                UserId(), "Asset_Docs", "", DocumentCriteria(asset, doc, row),
                std::to_string(asset) + "_" + std::to_string(doc) + "_" + std::to_string(row), source, false);
            if (storedName.empty()) Refuse(27);
            dbDocD.FieldByName("Doc_path").SetValue(storedName);
            dbDocD.FieldByName("Doc_Extention").SetValue(ext);
            dbDocD.Post();
            unit.Commit();
        } catch (...) {
            // A rollback undoes the row but not what was written to the disk, so the stored file
            // needs a removal of its own.
            if (!storedName.empty()) RemoveQuietly(UniMainModule().FilesPath + "files/" + storedName);
            dbDocD.RestoreEdit(before);
            throw;
        }
        Progress.Position = Progress.Max;
        // Done after the commit, so that a failed save still has the old file to go with the old
        // row. When the new file took the same name there is nothing to remove, and deleting it
        // would lose the new document.
        if (!replaced.empty() && replaced != storedName && replaced.find_first_of("/\\") == std::string::npos)
            RemoveQuietly(UniMainModule().FilesPath + "files/" + replaced);
        cleanUp();
        RequeryAndLocate(&dbDocD, "Doc_id", Variant(doc));
        ui::ShowMessage(Fx.GetItem(23));
    } catch (const TRowChangedError& e) {
        // The row was deleted or given another file meanwhile: nothing is stored, and the
        // user hears it in the words of every other save over a changed row.
        cleanUp();
        ShowFailureAbort(this, Name(), e);
    } catch (const db::DbError& e) {
        cleanUp();
        // The database's own words go to the log; the user sees the plain message 27.
        WriteAppLog(std::string("Upload_DocImage:") + e.what());
        ShowErrorAbort(Fx.GetItem(27), this);
    } catch (...) {
        cleanUp();
        throw;
    }
}

// Works on a stored row only, since the copy is looked up by the row's key. A document without a
// file, a copy that fails and a viewer that cannot show it each end the method before the closing
// message.
void TAssetEdit::PreviewDocument() {
    if (!dbDocD.Active() || dbDocD.IsEmpty() || dbDocD.State() != TDataSetState::dsBrowse) return;
    const std::string stored = TrimCopy(dbDocD.FieldByName("Doc_path").AsString());
    if (stored.empty()) ShowErrorAbort(Fx.GetItem(29), this);
    const int32_t asset = FieldAsInt(dbDocD.FieldByName("Asset_id")), doc = FieldAsInt(dbDocD.FieldByName("Doc_id")),
                  row = FieldAsInt(dbDocD.FieldByName("Row_ID"));
    std::string ext = TrimCopy(dbDocD.FieldByName("Doc_Extention").AsString());
    // A row without an extension is shown as ".gif", the form in which pictures are stored.
    if (ext.empty()) ext = ".gif";
    const std::string path =
        UniMainModule().DocCopyOutForPreview(UserId(), "Asset_Docs", "", "Asset_id = ? And Doc_id = ? And Row_ID = ?",
                                             stored, Variant(), false, {asset, doc, row});
    if (path.empty()) {
        WriteAppLog("Metho_FreeF_List:" + UniMainModule().LastError);
        ShowErrorAbort(Fx.GetItem(28), this);
    }
    const std::filesystem::path file(path);
    TFastReportShow& viewer = FastReportShowForm();
    if (!ShowServerFileInFrame(viewer, file.parent_path(), file.filename().string(), ext)) Abort();
    viewer.Show();
    ui::ShowMessage(Fx.GetItem(24));
}

// The right to open comes first, so a user without it gets nothing, not even an open form. A form
// already open is brought to the front with its unsaved work instead of being shown anew.
void ShowAssetEdit() {
    if (!HasPermission(kScreenKey, "Open")) return;
    if (BringFormToFront("AsseTEdit")) return;
    UniMainModule().Form<TAssetEdit>().Show();
}

}  // namespace tallyra
