/*
 * Leads an operator through setting up a database connection in up to three steps: engine and
 * administrator, then a server login or the file database page, then the server database page.
 * Choices gather in settings_, while manager_ opens connections and creates, validates or migrates
 * databases. step_ and rgEngine together decide which page and which buttons show, so both must be
 * set before ShowPage. Next checks a page before leaving it; Finish does the database work and, if
 * that succeeds, SaveAndClose stores the settings and closes with OK. StillAllowed is asked again
 * along the way, since permission may end while the wizard is open.
 */
#include "shell/SelectNewConnectionForm.h"

#include <algorithm>

#include "common/ConnectionSettings.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"
#include "shell/SessionConfig.h"
#include "shell/WorkDatabases.h"

namespace tallyra {
namespace {

// Steps: the engine, the server or the file database's page, the server database's page.
enum { kEnginePage = 1, kSecondPage = 2, kServerDatabasePage = 3 };
// The values in these three enums are radio item indexes, so they must keep the order of the '|'
// separated captions given to the groups in the constructor.
enum { kServerEngine = 0, kFileEngine = 1 };
enum { kServiceAccount = 0, kUserLogin = 1 };
// Shared by rgDatabase and rgDatabase_A, whose two caption lists therefore need the same order.
enum { kNewDatabase = 0, kExistingDatabase = 1, kMigration = 2 };

constexpr std::string_view kDefaultServer = "localhost";
// Fills in for a blank description on the file database page; the server page refuses a blank one
// instead.
constexpr std::string_view kDefaultDescription = "TallyraDB";
constexpr long long kDefaultUploadMB = 512;

// Written in lower case because IsDatabaseFile lowers a file's extension before comparing. The
// upload boxes accept the same list, so an uploaded file can also be listed.
const char* const kDatabaseFileTypes[] = {".db", ".mdb", ".accdb"};

// Registers the wizard with the connection manager once, before the server starts.
const bool kRegistered = [] {
    TOrvinAdoConnection::RegisterConnectionWizard(&TSelectNewConnectionForm::Open);
    return true;
}();

// Looks at the last extension alone: "Shop.MDB" passes as ".mdb", while "shop.db.bak" is refused
// as ".bak".
bool IsDatabaseFile(const std::filesystem::path& p) {
    const std::string ext = LowerAscii(p.extension().string());
    return std::any_of(std::begin(kDatabaseFileTypes), std::end(kDatabaseFileTypes),
                       [&](const char* e) { return ext == e; });
}

}  // namespace

// Callers pass fixed numbers counted from 1, so a text's position is its identity: inserting or
// removing one in the middle changes the message behind every later number. Add new texts at the
// end.
const TBiText& WizardText(int number) {
    static const TBiText texts[] = {
        {" من فضلك قم بتحديد الخادم :", "Please choose the SQL Server :"},
        {"لا يوجد اى خادم قاعدة بيانات متاح على الجهاز. ", "There is no available Local SQL server."},
        {"من فضلك قم بتحديد خادم قاعدة البيانات.", "Please Select SQL Server."},
        {"اسم المستخدم غير صحيح. ", "Invalid user name."},
        {"لا توجد صلاحية للاتصال بالخادم.", "No connection authority to the server."},
        {"اسم المستخدم او كلمة السر غير صحيحة ", "Invalid user name or password"},
        {"حدد مسار قاعدة البيانات", "Specify database location"},
        {"من فضلك قم بإدخال وصف قاعدة البيانات.", "Please Fill The Database Description."},
        {"من فضلك قم بإدخال اسم قاعدة البيانات.", "Please Fill The Database Name."},
        {"من فضلك قم بإدخال مسار قاعدة البيانات.", "Please Fill The Database Path."},
        {"الملف موجود.", "File Already Exists."},
        {"من فضلك قم بتحديد قاعدة البيانات", "Please Specify the Database."},
        {"الملف المحدد غير موجود.", "The Specified File doesn't Exist."},
        {"ملف (MDF) موجود.", "MDF File Already Exists."},
        {"ملف (LDF) موجود.", "LDF File Already Exists."},
        {"من فضلك قم بإدخال اسم ملف (MDF).", "Please Fill The MDF File Name."},
        {"من فضلك قم بإدخال اسم ملف (LDF).", "Please Fill The LDF File Name."},
        {"قاعدة البيانات المحددة غير موجودة.", "The Specified Database doesn't Exist."},
        {"خطأ عند ربط قاعدة البيانات.", "Error While Attaching Database."},
        {"من فضلك قم بإدخال اسم قاعدة بيانات Access.", "Please Fill The Access Database Name."},
        {"خطأ فى كلمة مرور مدير النظام.", "Invalid Admin Password."},
        {"اسم مستخدم مرور النظام غير صحيح", "Invalid admin User Name"},
        {"اكتب اسم المدير وكلمة المرور.", "Type the administrator's name and password."},
        {"كلمتا المرور غير متطابقتين.", "The two passwords differ."},
    };
    // Out-of-range numbers are clamped and not read past the table: 0 gives the first text and 99
    // the last, number 24.
    return texts[std::clamp<int>(number, 1, int(std::size(texts))) - 1];
}

// Drops characters instead of rejecting the name, so "my shop.db" becomes "myshopdb" and a name of
// only spaces becomes empty. Callers test for empty after filtering. Dots and slashes are dropped
// too, which keeps a name from turning into a path when FinishFile appends it to the folder.
std::string PreventStrangeCharachters(std::string_view typed) {
    std::u16string out;
    for (char16_t c : Utf8ToUtf16(typed)) {
        const bool ok = c == 8 || c == '(' || c == ')' || c == '-' || c == '_' || (c >= '0' && c <= '9') ||
                        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 193 && c <= 237);
        if (ok) out += c;
    }
    return Utf16ToUtf8(out);
}

TSelectNewConnectionForm::TSelectNewConnectionForm(TUniMainModule& module)
    : TUniForm(module, "SelectNewConnectionForm"), module_(module) {
    const TConfigFiles files = SessionConfigFiles(module);
    filesFolder_ = files.filesFolder;
    settings_ = std::make_unique<TMMConnectionSettings>(files);
    // The wizard has a manager of its own, separate from the one that opens it; Open copies the
    // caller's requester into it.
    manager_ = std::make_unique<TOrvinAdoConnection>(module.Conn, files, module.RTL(), module.SetupRequester());

    Setup.Caption(*this, "اتصال جديد", "New Connection")
        .Caption(btnPrev, "السابق", "Prev")
        .Caption(btnCancel, "الغاء", "Cancel")
        .Caption(btnNext, "التالى", "Next")
        .Caption(btnFinish, "انهاء", "Finish")
        .Caption(lblPage1, "من فضلك حدد نوع قاعدة البيانات:", "Please select the Database Engine:")
        .Caption(lblAdmin, "مدير النظام في قاعدة البيانات الجديدة:", "The new database's administrator:")
        .Caption(lblPage2, " من فضلك قم بتحديد الخادم :", "Please choose the database server :")
        .Caption(lblPage3, "من فضلك قم بتحديد قاعدة بيانات الخادم :", "Please choose the server database :")
        .Caption(lblPage4, "من فضلك قم بتحديد قاعدة بيانات الملف:", "Please choose the file database :")
        .Text([this](const std::string& t) { rgEngine.Items = SplitText(t, '|'); },
              "قاعدة بيانات خادم PostgreSQL|قاعدة بيانات ملف SQLite", "PostgreSQL server database|SQLite file database")
        .Text([this](const std::string& t) { rgAuth.Items = SplitText(t, '|'); },
              "حساب الخدمة نفسها|اسم مستخدم وكلمة سر محددة",
              "The service's own account|Use a specific user name and password")
        .Text([this](const std::string& t) { rgDatabase.Items = SplitText(t, '|'); },
              "إنشاء قاعدة بيانات جديدة|اختيار قاعدة بيانات موجودة|نقل قاعدة بيانات قديمة إلى الخادم",
              "Create New Database|Choose Existed Database|Migrate an older database to the server")
        .Text([this](const std::string& t) { rgDatabase_A.Items = SplitText(t, '|'); },
              "إنشاء قاعدة بيانات جديدة|اختيار قاعدة بيانات موجودة|نقل قاعدة بيانات قديمة",
              "Create New Database|Choose Existed Database|Migrate an older database");
    Setup.Text([this](const std::string& t) { CbSqlServersList.EmptyText = t; },
               "العنوان، أو العنوان:المنفذ، أو مجلد المقبس", "host, host:port or socket folder");

    // Every page is a heading, its choices, and rows of a caption beside its box, laid out
    // from the top of the page down; the upload sits on the pages that list database files,
    // in a row of its own. Tall enough for the longest page (the file database's) above the
    // tool bar.
    SetClientSize(620, 520);
    BorderStyle = ui::bsDialog;
    pnlTools.Align = ui::alBottom;
    pnlTools.Height = 40;
    btnPrev.SetBounds(8, 6, 90, 28);
    btnCancel.SetBounds(412, 6, 90, 28);
    // Next and Finish take turns in one place.
    btnNext.SetBounds(512, 6, 90, 28);
    btnFinish.SetBounds(512, 6, 90, 28);
    pgCntr.Align = ui::alClient;
    // The running top edge shared by place and row. Each page sets it back to 40, just below its
    // heading, which ends at 10 + 22 = 32.
    int y = 0;
    // Puts a control across the full width and moves y past it with a gap of 8: a height of 56
    // placed at 40 leaves the next control at 104.
    auto place = [&y](ui::TUniControl& c, int height) {
        c.SetBounds(16, y, 580, height);
        y += height + 8;
    };
    // Makes the caption label on the same parent as the box, so it lands on the right page.
    // captions_ owns the labels through pointers, which keeps their addresses unchanged as the
    // vector grows.
    auto row = [this, &y](ui::TUniControl& box, const char* arabic, const char* english) {
        auto& caption = *captions_.emplace_back(std::make_unique<ui::TUniLabel>(*box.Parent(), "lbl" + box.Name()));
        caption.SetBounds(16, y + 4, 196, 20);
        Setup.Caption(caption, arabic, english);
        box.SetBounds(216, y, 380, 28);
        y += 34;
    };
    struct Heading {
        ui::TUniTabSheet& page;
        ui::TUniLabel& label;
        const char *tabArabic, *tabEnglish;
    };
    for (const Heading& h : {Heading{Page_1, lblPage1, "نوع قاعدة البيانات", "Database engine"},
                             Heading{Page_2, lblPage2, "الخادم", "Database server"},
                             Heading{Page_3, lblPage3, "قاعدة بيانات الخادم", "Server database"},
                             Heading{Page_4, lblPage4, "قاعدة بيانات الملف", "File database"}}) {
        h.label.SetBounds(16, 10, 580, 22);
        // Captures the page's address and not h, because the heading list is gone once the loop
        // ends while the page is a member of the form.
        Setup.Text([p = &h.page](const std::string& t) { p->Caption = t; }, h.tabArabic, h.tabEnglish);
    }
    y = 40;
    place(rgEngine, 56);
    AdminGroup.Visible = false;
    place(lblAdmin, 22);
    row(UserName, "اسم المستخدم", "User name");
    row(Password1, "كلمة المرور", "Password");
    row(Password2, "تأكيد كلمة المرور", "Confirm password");
    UserName.MaxLength = 50;
    y = 40;
    row(CbSqlServersList, "اسم الخادم", "Server Name");
    place(rgAuth, 56);
    row(eUserName, "اسم المستخدم", "User Name");
    row(ePassword, "كلمة السر", "Password");
    y = 40;
    place(rgDatabase, 76);
    row(xNewDBName, "اسم قاعدة البيانات", "Database Name");
    row(ExistingSQLDbName, "قاعدة البيانات الموجودة", "Existing database");
    row(MigrationDBAccessName, "ملف قاعدة البيانات القديمة", "Old database file");
    row(UploadDB, "رفع ملف قاعدة بيانات", "Upload a database file");
    row(MAccessAdminUserName, "اسم مدير النظام", "Admin User name");
    row(MigrationAccessAdminPassword, "كلمة مرور مدير النظام", "Admin Password");
    row(MigrationSQLDBName, "اسم قاعدة بيانات الخادم", "Server Database Name");
    row(XDBDesc, "وصف قاعدة البيانات", "Database Description");
    // The longest page: 40, one row of 34, the group's 84 and eight more rows end at 430. The
    // client height of 520 less the 40 of the tool bar leaves 480, tabs included, so further rows
    // here need a taller form.
    y = 40;
    row(XDBDesc_A, "وصف قاعدة البيانات", "Database Description");
    place(rgDatabase_A, 76);
    row(xNewDBName_A, "اسم قاعدة البيانات", "Database Name");
    row(xDBPath_A, "مسار قاعدة البيانات", "Database Path");
    row(ExistedAccessDBName, "ملف قاعدة البيانات", "Database file");
    row(MigrationDBAccessName2, "ملف قاعدة البيانات القديمة", "Old database file");
    row(UploadDB_A, "رفع ملف قاعدة بيانات", "Upload a database file");
    row(MAccessAdminUserName2, "اسم مدير النظام", "Admin User name");
    row(MigrationAccessAdminPassword2, "كلمة مرور مدير النظام", "Admin Password");
    row(xNewDBName_A_2, "اسم قاعدة البيانات الجديدة", "New Db Name");
    for (ui::TUniEdit* e :
         {&Password1, &Password2, &ePassword, &MigrationAccessAdminPassword, &MigrationAccessAdminPassword2})
        e->Password = true;
    // Filled by NextClick from filesFolder_ and used by FinishFile as the folder for new
    // databases, so the operator sees the path but does not choose it.
    xDBPath_A.ReadOnly = true;
    ExistingSQLDbName.Style = ui::csDropDown;
    // The name boxes take only the characters a database name may have.
    for (ui::TUniEdit* e : {&xNewDBName, &MigrationSQLDBName, &xNewDBName_A, &xNewDBName_A_2}) {
        e->KeyFilter = ui::TKeyFilter::Only(
            "()-_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
            "ÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìí");
        // Runs on the whole text after a change, so characters that did not come from single key
        // presses, such as pasted ones, are filtered as well.
        e->OnChange = [e] { e->Text = PreventStrangeCharachters(e->Text()); };
    }

    for (ui::TUniButton* b : {&btnPrev, &btnCancel, &btnNext, &btnFinish}) b->OnClick = [this, b] { Button_Click(*b); };
    rgEngine.OnClick = [this] { rSQLServerClick(); };
    rgAuth.OnClick = [this] { rbWinAuthClick(); };
    rgDatabase.OnClick = [this] { rbNewDBClick(); };
    rgDatabase_A.OnClick = [this] { rbAccessCLick(); };
    // The setting is in megabytes and the limit in bytes: the default 512 becomes 536870912. It is
    // read when the form is built, so a changed setting reaches only forms built later.
    const uint64_t maxUpload =
        uint64_t(IniFile(files.programIni).ReadInt("DatabaseSetup", "MaxUploadMB", kDefaultUploadMB) * 1024 * 1024);
    for (ui::TUniFileUpload* upload : {&UploadDB, &UploadDB_A}) {
        upload->Extensions = std::vector<std::string>(std::begin(kDatabaseFileTypes), std::end(kDatabaseFileTypes));
        upload->MaxFileSize = maxUpload;
        // The file is copied under a random name but keeps its extension, without which
        // DatabaseFiles would not list it. copy_file refuses an existing target, so no file is
        // overwritten. A failed copy is only logged, and the lists are refilled either way.
        upload->OnCompleted = [this](const ui::TUploadedFile& file) {
            if (!StillAllowed()) return;
            // A name of the server's choosing, kept inside the files folder.
            const std::filesystem::path target = filesFolder_ / ("Uploaded_" + RandomHex(8) + file.Extension);
            std::error_code ec;
            std::filesystem::copy_file(file.Path, target, ec);
            if (ec) WriteDebugLog("Connection wizard upload: " + ec.message());
            FillFileLists();
        };
    }
    // Comes after all the Setup entries have been added; UniFormCreate then puts the finished
    // controls into their starting state.
    InitUniForm(*this, Setup, ui::bsDialog);
    UniFormCreate();
}

TSelectNewConnectionForm::~TSelectNewConnectionForm() = default;

// The entry point registered with the connection manager. The requester is handed over before
// StillAllowed, because that asks the wizard's own manager for permission.
void TSelectNewConnectionForm::Open(TOrvinAdoConnection& manager) {
    TUniMainModule& module = UniMainModule();
    auto& wizard = module.Form<TSelectNewConnectionForm>();
    wizard.manager_->Requester = manager.Requester;
    wizard.manager_->BiDiMode = wizard.RTL;
    if (!wizard.StillAllowed()) return;
    // Resets here as well as in the constructor, so a form that was used before starts again at
    // the engine page with empty password boxes.
    wizard.UniFormCreate();
    wizard.ShowModal();
}

// InitConn runs first, and the server engine is then set on top of it. settings_->EngineType and
// rgEngine must start out in agreement, since afterwards rSQLServerClick carries the radio choice
// into the settings.
void TSelectNewConnectionForm::UniFormCreate() {
    settings_->InitConn();
    settings_->EngineType = etSQLServer;
    settings_->ConnectionType = dbctServer;
    AdminGroup.Text = "Administrators المديرين";
    UserName.Text = "Admin";
    Password1.Text = "";
    Password2.Text = "";
    rgEngine.ItemIndex = kServerEngine;
    // Must precede ShowPage, which works out the buttons from step_.
    step_ = kEnginePage;
    ShowPage(Page_1);
}

// Returns true without side effects while configuring is allowed. On a refusal it shows the error,
// empties the server boxes and cancels the dialog, so callers only have to return.
bool TSelectNewConnectionForm::StillAllowed() {
    if (manager_->MayConfigure()) return true;
    const TBiText& text = ConnectionText(TConnMsg::NotAllowed);
    ShowErrorBoxBiDi(text.arabic, text.english, RTL);
    // Nothing of what was entered stays to be seen.
    CbSqlServersList.Text = "";
    ExistingSQLDbName.Clear();
    // Open asks before the form is shown; at that point there is no running dialog to cancel.
    if (Visible) SetModalResult(ui::mrCancel);
    return false;
}

void TSelectNewConnectionForm::ShowMsg(int number) {
    const TBiText& text = WizardText(number);
    ShowErrorBoxBiDi(text.arabic, text.english, RTL);
}

// Finish replaces Next where no step follows: at step 3, or at step 2 with the file engine. Step 2
// with the server engine still shows Next. Callers set step_ first.
void TSelectNewConnectionForm::ShowPage(ui::TUniTabSheet& page) {
    for (ui::TUniTabSheet* p : {&Page_1, &Page_2, &Page_3, &Page_4}) p->TabVisible = p == &page;
    pgCntr.SetActivePage(page);
    btnPrev.Enabled = step_ > kEnginePage;
    const bool last = step_ == kServerDatabasePage || (step_ == kSecondPage && rgEngine.ItemIndex == kFileEngine);
    btnNext.Visible = !last;
    btnFinish.Visible = last;
}

void TSelectNewConnectionForm::Button_Click(ui::TUniButton& sender) {
    // Answered ahead of the permission check, so Cancel also works for an operator who may no
    // longer configure.
    if (&sender == &btnCancel) return SetModalResult(ui::mrCancel);
    if (!StillAllowed()) return;
    // Keeps the buttons from being used again while a step runs, as creating or migrating a
    // database can take a while. Both the normal and the exception path must enable the bar again,
    // or the wizard would be stuck.
    pnlTools.Enabled = false;
    try {
        if (&sender == &btnNext) NextClick();
        if (&sender == &btnPrev) PrevClick();
        if (&sender == &btnFinish) FinishClick();
    } catch (...) {
        pnlTools.Enabled = true;
        throw;
    }
    pnlTools.Enabled = true;
}

// Leaves the engine page once the administrator is filled in, and the server page once a
// connection succeeds. A failed check returns with step_ unchanged, so the same page stays open.
void TSelectNewConnectionForm::NextClick() {
    if (step_ == kEnginePage) {
        // No built-in password: the operator chooses the administrator's, typed twice.
        if (IsBlank(UserName.Text()) || Password1.Text().empty()) return ShowMsg(23);
        if (Password1.Text() != Password2.Text()) return ShowMsg(24);
        settings_->AdminGroupName = AdminGroup.Text;
        settings_->AdminUserName = TrimCopy(UserName.Text());
        // Kept in settings_ for the database work at Finish; SaveAndClose clears it after the
        // settings are stored.
        settings_->AdminUserPass = Password1.Text;
        step_ = kSecondPage;
        if (rgEngine.ItemIndex == kFileEngine) {
            // Set before the handler is called, because rbAccessCLick reads the index to decide
            // which boxes are enabled.
            rgDatabase_A.ItemIndex = kNewDatabase;
            rbAccessCLick();
            // The folder with one trailing delimiter, whether or not its name has one.
            xDBPath_A.Text = (filesFolder_ / "").lexically_normal().string();
            // Comes after rbAccessCLick has dropped the old selections; FillFileLists would
            // otherwise pick them again.
            FillFileLists();
            ShowPage(Page_4);
        } else {
            rgAuth.ItemIndex = kServiceAccount;
            rbWinAuthClick();
            CbSqlServersList.Text = std::string(kDefaultServer);
            ShowPage(Page_2);
        }
        return;
    }
    // The file engine has nothing to do here, since its second step is already the last and offers
    // Finish.
    if (step_ == kSecondPage && rgEngine.ItemIndex == kServerEngine) {
        // The login must work before step 3, where the list of server databases is read with these
        // same settings.
        if (!TestServerPage()) return;
        step_ = kServerDatabasePage;
        for (ui::TUniEdit* e : {&xNewDBName, &MigrationAccessAdminPassword, &MigrationSQLDBName}) e->Text = "";
        MAccessAdminUserName.Text = "admin";
        rgDatabase.ItemIndex = kNewDatabase;
        rbNewDBClick();
        ShowPage(Page_3);
    }
}

// Only the server engine reaches step 3, so going back from there leads to Page_2. The file page
// is step 2 and goes straight back to Page_1.
void TSelectNewConnectionForm::PrevClick() {
    if (step_ == kEnginePage) return;
    --step_;
    ShowPage(step_ == kEnginePage ? Page_1 : Page_2);
    btnNext.Visible = true;
    btnFinish.Visible = false;
}

void TSelectNewConnectionForm::rSQLServerClick() {
    // etAccess stands for the file engine and etSQLServer for the server engine, which the
    // captions offer as SQLite and PostgreSQL.
    settings_->EngineType = rgEngine.ItemIndex == kFileEngine ? etAccess : etSQLServer;
}

// Any index other than kUserLogin, including no selection, means the service account. The login is
// then cleared in the boxes and in settings_, so a name typed earlier cannot linger in either.
void TSelectNewConnectionForm::rbWinAuthClick() {
    const bool service = rgAuth.ItemIndex != kUserLogin;
    settings_->Persist_Security_Info = service;
    if (service) {
        eUserName.Text = "";
        ePassword.Text = "";
        settings_->SQLUsr.clear();
        settings_->SQlpasswrd.clear();
    }
    eUserName.Enabled = !service;
    ePassword.Enabled = !service;
}

// Changing the option empties the name boxes and enables only those of the chosen option, so
// Finish does not meet leftovers from another one.
void TSelectNewConnectionForm::rbNewDBClick() {
    const int option = rgDatabase.ItemIndex;
    for (ui::TUniEdit* e : {&xNewDBName, &MigrationAccessAdminPassword, &MigrationSQLDBName}) e->Text = "";
    ExistingSQLDbName.SetText("");
    xNewDBName.Enabled = option == kNewDatabase;
    ExistingSQLDbName.Enabled = option == kExistingDatabase;
    for (ui::TUniControl* c :
         std::initializer_list<ui::TUniControl*>{&MigrationDBAccessName, &UploadDB, &MAccessAdminUserName,
                                                 &MigrationAccessAdminPassword, &MigrationSQLDBName})
        c->Enabled = option == kMigration;
    // Read from the server on each such click, so the list follows databases added since; it also
    // means a new connection each time.
    if (option == kExistingDatabase) FillServerDatabases();
    if (option == kMigration) FillFileLists();
}

void TSelectNewConnectionForm::rbAccessCLick() {
    const int option = rgDatabase_A.ItemIndex;
    for (ui::TUniEdit* e : {&xNewDBName_A, &xNewDBName_A_2, &MigrationAccessAdminPassword2}) e->Text = "";
    ExistedAccessDBName.SetItemIndex(-1);
    MigrationDBAccessName2.SetItemIndex(-1);
    MAccessAdminUserName2.Text = "admin";
    xNewDBName_A.Enabled = option == kNewDatabase;
    ExistedAccessDBName.Enabled = option == kExistingDatabase;
    // An upload serves both an existing file and a migration here. On the server page it serves
    // the migration alone, because existing databases there come from the server.
    UploadDB_A.Enabled = option != kNewDatabase;
    for (ui::TUniControl* c : std::initializer_list<ui::TUniControl*>{
             &MigrationDBAccessName2, &MAccessAdminUserName2, &MigrationAccessAdminPassword2, &xNewDBName_A_2})
        c->Enabled = option == kMigration;
}

// Gives sorted paths relative to the files folder with forward slashes, such as "shop/main.db".
// PickedFile compares against exactly this form, so the two must change together.
std::vector<std::string> TSelectNewConnectionForm::DatabaseFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    // Errors go to ec instead of being thrown by the iteration: a missing folder gives an empty
    // list, and an error on the way ends the walk with what was found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(
             filesFolder_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Entries directly in the folder have depth 0, and directories at depth 3 are not entered.
        // So a/b/c/x.db is listed and a/b/c/d/x.db is not.
        if (it.depth() > 2) it.disable_recursion_pending();
        // Links are skipped because is_regular_file follows them, and a link could lead to a file
        // outside the folder.
        if (it->is_symlink() || !it->is_regular_file() || !IsDatabaseFile(it->path())) continue;
        // Databases under way, or left by a build that was killed.
        if (IsWorkFile(it->path())) continue;
        out.push_back(std::filesystem::relative(it->path(), filesFolder_).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The current text is taken before SetItems replaces the items and is selected again afterwards,
// so a refill after an upload need not cost the operator the choice already made.
void TSelectNewConnectionForm::FillFileLists() {
    const std::vector<std::string> files = DatabaseFiles();
    for (ui::TUniComboBox* box : {&MigrationDBAccessName, &ExistedAccessDBName, &MigrationDBAccessName2}) {
        const std::string chosen = box->Text();
        box->SetItems(files);
        box->SelectValue(chosen);
    }
}

// Reads the folder again instead of relying on the box's items, so a file removed since the list
// was filled gives an empty path. Callers treat an empty path as nothing picked.
std::filesystem::path TSelectNewConnectionForm::PickedFile(const ui::TUniComboBox& box) const {
    const std::string chosen = box.Text();
    if (chosen.empty()) return {};
    // Only a name the wizard listed: nothing typed or sent can point outside the folder.
    for (const std::string& f : DatabaseFiles())
        if (f == chosen) return filesFolder_ / f;
    return {};
}

// The list is emptied first, so a refusal or a failed connection leaves no names from an earlier
// server.
void TSelectNewConnectionForm::FillServerDatabases() {
    ExistingSQLDbName.Clear();
    if (!StillAllowed()) return;
    // Connects to the maintenance database, since the operator has not yet chosen one of the
    // server's own.
    std::unique_ptr<Tx11AdoConnection> server =
        manager_->GetSQLADOConnection(TServerLogin::Of(*settings_), kServerMaintenanceDatabase);
    if (!server) return;
    try {
        db::RecordSet rs =
            server->Db().Query("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname");
        for (size_t r = 0; r < rs.RowCount(); ++r) ExistingSQLDbName.AddItem(rs.Value(r, 0).AsString());
    } catch (const std::exception& e) {
        // A failed query is logged without a message to the operator, and the box keeps whatever
        // names were added before it.
        WriteDebugLog("Connection wizard: " + std::string(e.what()));
    }
}

// Stores the login in settings_ before connecting, because TServerLogin::Of reads it from there.
// The connection itself is dropped at once; only whether it opened counts. A blank server or, for
// a user login, a blank user name is refused first, while an empty password is tried as it is.
bool TSelectNewConnectionForm::TestServerPage() {
    const bool login = rgAuth.ItemIndex == kUserLogin;
    if (IsBlank(CbSqlServersList.Text()) || (login && IsBlank(eUserName.Text()))) {
        ShowMsg(3);
        return false;
    }
    settings_->ServerName = TrimCopy(CbSqlServersList.Text());
    settings_->SQLUsr = login ? eUserName.Text() : "";
    settings_->SQlpasswrd = login ? ePassword.Text() : "";
    settings_->Persist_Security_Info = !login;
    if (!manager_->GetSQLADOConnection(TServerLogin::Of(*settings_), kServerMaintenanceDatabase)) {
        // Text 6 speaks of a wrong user name or password, text 5 of missing authority for the
        // service account.
        ShowMsg(login ? 6 : 5);
        return false;
    }
    return true;
}

// Makes the operator prove to be an administrator of the old database before its data is migrated,
// and shows the message that fits each kind of refusal.
bool TSelectNewConnectionForm::CheckOldAdmin(const TMigrationSource& source, const std::string& user,
                                             const std::string& password) {
    switch (manager_->CheckMigrationAdmin(source, user, password)) {
        case TAdminCheck::Ok:
            return true;
        case TAdminCheck::UnknownUser:
            ShowMsg(22);
            return false;
        case TAdminCheck::WrongPassword:
            ShowMsg(21);
            return false;
        case TAdminCheck::Unreadable: {
            const TBiText& text = ConnectionText(TConnMsg::OldDatabaseUnreadable);
            ShowErrorBoxBiDi(text.arabic, text.english, RTL);
            return false;
        }
    }
    // Reached only by a value outside the cases above, which counts as a refusal.
    return false;
}

// A false result saves nothing and leaves the wizard on its page, so the operator can correct the
// input and finish again.
void TSelectNewConnectionForm::FinishClick() {
    const bool done = rgEngine.ItemIndex == kFileEngine ? FinishFile() : FinishServer();
    if (done) SaveAndClose();
}

// Relies on TestServerPage having stored the server and login in settings_; this step adds the
// description and database name and then has the manager do the work.
bool TSelectNewConnectionForm::FinishServer() {
    TMMConnectionSettings& s = *settings_;
    if (IsBlank(XDBDesc.Text())) {
        ShowMsg(8);
        return false;
    }
    s.Description = XDBDesc.Text;
    switch (rgDatabase.ItemIndex()) {
        case kNewDatabase: {
            const std::string name = PreventStrangeCharachters(xNewDBName.Text());
            if (name.empty()) {
                ShowMsg(9);
                return false;
            }
            s.DatabaseName = name;
            s.InitUSerData = true;
            return manager_->CreateNewSQLServerDatabase(s);
        }
        case kExistingDatabase: {
            const std::string name = TrimCopy(ExistingSQLDbName.Text());
            if (name.empty()) {
                ShowMsg(12);
                return false;
            }
            const auto& listed = ExistingSQLDbName.Items();
            // The name must match a listed one exactly, capitals included, because the box's text
            // could be something other than one of its items.
            if (std::find(listed.begin(), listed.end(), name) == listed.end()) {
                ShowMsg(18);
                return false;
            }
            s.DatabaseName = name;
            // Opens the chosen database itself, not the maintenance one, so that its contents can
            // be validated.
            std::unique_ptr<Tx11AdoConnection> conn = manager_->GetSQLADOConnection(TServerLogin::Of(s), name);
            if (!conn) {
                ShowMsg(19);
                return false;
            }
            return manager_->ValidateApplicationDatabase(*conn);
        }
        // Migration, and also the path when no option is selected. The source file, its
        // administrator and the new name are checked in that order, and migrating starts only
        // after all three pass.
        default: {
            TMigrationSource source;
            source.file = PickedFile(MigrationDBAccessName);
            if (source.file.empty()) {
                ShowMsg(20);
                return false;
            }
            if (!CheckOldAdmin(source, MAccessAdminUserName.Text, MigrationAccessAdminPassword.Text)) return false;
            const std::string name = PreventStrangeCharachters(MigrationSQLDBName.Text());
            if (name.empty()) {
                ShowMsg(9);
                return false;
            }
            s.DatabaseName = name;
            return manager_->MigrateAccessToSQL(s, source);
        }
    }
}

bool TSelectNewConnectionForm::FinishFile() {
    TMMConnectionSettings& s = *settings_;
    if (IsBlank(XDBDesc_A.Text())) XDBDesc_A.Text = std::string(kDefaultDescription);
    s.Description = XDBDesc_A.Text;
    const std::string folder = xDBPath_A.Text;
    // Shared by creating and migrating. The comma expressions show a message and yield false. A
    // name whose file already exists in the folder is refused, and settings_ is changed only after
    // all the checks have passed.
    auto newName = [&](const std::string& typed) -> bool {
        const std::string name = PreventStrangeCharachters(typed);
        if (name.empty()) return ShowMsg(9), false;
        if (IsBlank(folder)) return ShowMsg(10), false;
        if (std::filesystem::exists(std::filesystem::path(folder) / (name + std::string(kDatabaseFileExtension))))
            return ShowMsg(11), false;
        s.DatabaseName = name;
        s.DataPath = folder;
        return true;
    };
    switch (rgDatabase_A.ItemIndex()) {
        case kNewDatabase:
            if (!newName(xNewDBName_A.Text)) return false;
            s.InitUSerData = true;
            return manager_->CreateNewAccessDatabase(s);
        case kExistingDatabase: {
            if (ExistedAccessDBName.Text().empty()) {
                ShowMsg(10);
                return false;
            }
            const std::filesystem::path file = PickedFile(ExistedAccessDBName);
            // The list shows all the accepted file types, but only a file with
            // kDatabaseFileExtension can be used in place; the others are for migration.
            if (file.empty() || LowerAscii(file.extension().string()) != kDatabaseFileExtension) {
                ShowMsg(13);
                return false;
            }
            // Splits the picked path: shop/main.db in the files folder gives the name "main" and a
            // data path ending in "shop/".
            s.DatabaseName = file.stem().string();
            s.DataPath = file.parent_path().string() + "/";
            std::unique_ptr<Tx11AdoConnection> conn = manager_->GetAccessADOConnection(file);
            if (!conn) {
                ShowMsg(19);
                return false;
            }
            return manager_->ValidateApplicationDatabase(*conn);
        }
        default: {
            // Checks the new name before the old file is looked at, so a name already taken is
            // reported without opening the old database.
            if (!newName(xNewDBName_A_2.Text)) return false;
            TMigrationSource source;
            source.file = PickedFile(MigrationDBAccessName2);
            if (source.file.empty()) {
                ShowMsg(20);
                return false;
            }
            if (!CheckOldAdmin(source, MAccessAdminUserName2.Text, MigrationAccessAdminPassword2.Text)) return false;
            return manager_->MigrateAccessToNewAccess(source, s);
        }
    }
}

// Asks for permission once more, because the database work may have lasted some time. When saving
// fails the wizard stays open with the administrator's password still in place, so Finish can be
// tried again; it is cleared only once the settings are stored.
void TSelectNewConnectionForm::SaveAndClose() {
    if (!StillAllowed()) return;
    if (!settings_->SaveDBSettings()) return;
    settings_->AdminUserPass.clear();
    Password1.Text = "";
    Password2.Text = "";
    if (!settings_->DatabaseName.empty()) {
        try {
            // Records the database name in the program's ini file. If the write throws, the error
            // is logged and the wizard stays open without reporting OK.
            IniFile(settings_->Files().programIni).Write("Connection", "DataSource", settings_->DatabaseName);
        } catch (const std::exception& e) {
            WriteDebugLog("Connection wizard: " + std::string(e.what()));
            return;
        }
    }
    SetModalResult(ui::mrOk);
}

}  // namespace tallyra
