#include "shell/FirstStart.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/ConnectionSettings.h"
#include "common/Messages.h"
#include "lib/LibraryDialogs.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"
#include "shell/SessionConfig.h"
#include "shell/WorkDatabases.h"

namespace tallyra {

bool NeedsFirstStart(TUniMainModule& module) {
    const TConfigFiles files = SessionConfigFiles(module);
    bool isAccess = false;
    if (ReadCurrentDBEngine(files, isAccess)) return false;
    // A server the program ini names directly is the installation's database even before the
    // first connect records it: the connect takes it, and offers the connection wizard when
    // its database cannot be opened. A file database made here would never be used.
    if (ServerGivenDirectly(files.programIni)) return false;
    return MayConfigureDatabases(files.programIni, module.SetupRequester());
}

namespace {

constexpr size_t kFirmNameWidth = 128;   // a Setting_value
constexpr size_t kStoreNameWidth = 100;  // Store_name and Store_nameE

}  // namespace

TFirstStart::TFirstStart(TUniMainModule& module) : ui::TUniForm(module, "FirstStart"), module_(module) {
    SetClientSize(440, 330);
    CloseButton = false;
    lblIntro.SetBounds(16, 12, 410, 40);
    lblIntro.WordWrap = true;
    int y = 62;
    for (auto [label, edit] : {std::pair{&lblUserName, &XUserName}, std::pair{&lblPassword, &XPassword},
                               std::pair{&lblConfirm, &XConfirm}, std::pair{&lblFirmName, &XFirmName},
                               std::pair{&lblStoreName, &XStoreName}, std::pair{&lblStoreNameE, &XStoreNameE}}) {
        label->SetBounds(16, y + 2, 150, 22);
        edit->SetBounds(170, y, 250, 24);
        y += 36;
    }
    XUserName.MaxLength = 50;
    XPassword.Password = true;
    XConfirm.Password = true;
    btnOk.SetBounds(320, y + 4, 100, 30);
    btnOk.Default = true;
    btnOk.OnClick = [this] {
        if (btnOkClick()) SetModalResult(ui::mrOk);
    };
    btnLanguage.SetBounds(16, y + 4, 100, 30);
    btnLanguage.OnClick = [this] {
        module_.SetRTL(!module_.RTL());
        module_.SaveLanguage(module_.RTL());
    };
    Setup.Caption(*this, "بداية التشغيل", "First start")
        .Caption(lblIntro,
                 "تنشأ قاعدة البيانات الآن. اختر اسم مدير النظام وكلمة مروره، واكتب اسم الشركة والمخزن الأول.",
                 "The database is created now. Choose the administrator's name and password, and name the firm "
                 "and its first store.")
        .Caption(lblUserName, "اسم المستخدم", "User name")
        .Caption(lblPassword, "كلمة المرور", "Password")
        .Caption(lblConfirm, "تأكيد", "Confirm")
        .Caption(lblFirmName, "اسم الشركة", "Firm name")
        .Caption(lblStoreName, "اسم المخزن (عربي)", "Store name (Arabic)")
        .Caption(lblStoreNameE, "اسم المخزن (انجليزي)", "Store name (English)")
        .Caption(btnOk, "موافق", "Ok")
        .Caption(btnLanguage, "English", "عربى")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
}

bool TFirstStart::btnOkClick() {
    const std::string name = XUserName.Text();
    const std::string password = XPassword.Text();
    const std::string confirm = XConfirm.Text();
    const std::string firm = TrimCopy(XFirmName.Text());
    std::string store = TrimCopy(XStoreName.Text()), storeE = TrimCopy(XStoreNameE.Text());
    XPassword.Text = "";
    XConfirm.Text = "";
    // The first refusal found, by its message's number.
    const int refusal = TrimCopy(name).empty() || password.empty()                                  ? 1
                        : password != confirm                                                       ? 2
                        : store.empty() && storeE.empty()                                           ? 3
                        : CharacterCount(firm) > kFirmNameWidth                                     ? 4
                        : std::max(CharacterCount(store), CharacterCount(storeE)) > kStoreNameWidth ? 5
                                                                                                    : 0;
    if (refusal != 0) {
        ShowMsg(this, Fx.GetItem(refusal));
        return false;
    }
    // One name serves both languages until the store editor gives the other.
    if (storeE.empty()) storeE = store;
    if (store.empty()) store = storeE;
    if (!module_.ConnManager)
        module_.ConnManager = std::make_unique<TOrvinAdoConnection>(module_.Conn, SessionConfigFiles(module_),
                                                                    module_.RTL(), module_.SetupRequester());
    TOrvinAdoConnection& manager = *module_.ConnManager;
    auto settings = std::make_unique<TMMConnectionSettings>(SessionConfigFiles(module_), SessionMessageSink());
    settings->DatabaseName = kDefaultDatabaseName;
    settings->Description = kDefaultDatabaseName;
    settings->EngineType = etAccess;
    settings->DataPath = module_.FilesPath;
    settings->AdminGroupName = "Admins";
    settings->AdminUserName = TrimCopy(name);
    settings->AdminUserPass = password;
    settings->FirmName = firm;
    settings->FirstStoreName = store;
    settings->FirstStoreNameE = storeE;
    // Held until the settings name the new database, so that a first start killed before
    // that leaves a file the next one may take over, and no other file is ever replaced.
    std::unique_ptr<TFirstStartClaim> claim;
    try {
        claim = TFirstStartClaim::Take(std::filesystem::path(module_.FilesPath) /
                                       (settings->DatabaseName + std::string(kDatabaseFileExtension)));
    } catch (const std::system_error& e) {
        WriteDebugLog("FirstStart: " + std::string(e.what()));
    }
    if (!claim) {
        ShowMsg(this, ConnectionText(TConnMsg::FileExists).Text(module_.RTL()));
        return false;
    }
    const bool created = manager.CreateNewAccessDatabase(*settings);
    settings->AdminUserPass.clear();
    if (!created) return false;
    manager.ConnectionSettings = std::move(settings);
    if (!manager.OpenMainModuleSpecificConnection()) return false;
    claim->Finish();
    // The connection set-up gives the open connection the session's engines, as a login's does.
    return module_.SetUpConnection();
}

}  // namespace tallyra
