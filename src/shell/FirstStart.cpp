#include "shell/FirstStart.h"

#include "common/ConnectionSettings.h"
#include "common/Messages.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"
#include "shell/SessionConfig.h"

namespace tallyra {

bool NeedsFirstStart(TUniMainModule& module) {
    const TConfigFiles files = SessionConfigFiles(module);
    bool isAccess = false;
    if (ReadCurrentDBEngine(files, isAccess)) return false;
    return MayConfigureDatabases(files.programIni, TSetupRequester{module.ClientAddress(), {}});
}

TFirstStart::TFirstStart(TUniMainModule& module) : ui::TUniForm(module, "FirstStart"), module_(module) {
    SetClientSize(420, 220);
    CloseButton = false;
    lblIntro.SetBounds(16, 12, 390, 40);
    lblIntro.WordWrap = true;
    lblUserName.SetBounds(16, 64, 130, 22);
    XUserName.SetBounds(150, 62, 250, 24);
    XUserName.MaxLength = 50;
    lblPassword.SetBounds(16, 100, 130, 22);
    XPassword.SetBounds(150, 98, 250, 24);
    XPassword.Password = true;
    lblConfirm.SetBounds(16, 136, 130, 22);
    XConfirm.SetBounds(150, 134, 250, 24);
    XConfirm.Password = true;
    btnOk.SetBounds(300, 176, 100, 30);
    btnOk.Default = true;
    btnOk.OnClick = [this] {
        if (btnOkClick()) SetModalResult(ui::mrOk);
    };
    Setup.Caption(*this, "بداية التشغيل", "First start")
        .Caption(lblIntro, "تنشأ قاعدة البيانات الآن. اختر اسم مدير النظام وكلمة مروره.",
                 "The database is created now. Choose the administrator's name and password.")
        .Caption(lblUserName, "اسم المستخدم", "User name")
        .Caption(lblPassword, "كلمة المرور", "Password")
        .Caption(lblConfirm, "تأكيد", "Confirm")
        .Caption(btnOk, "موافق", "Ok")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
}

bool TFirstStart::btnOkClick() {
    const std::string name = XUserName.Text();
    const std::string password = XPassword.Text();
    const std::string confirm = XConfirm.Text();
    XPassword.Text = "";
    XConfirm.Text = "";
    if (TrimCopy(name).empty() || password.empty()) {
        ShowMsg(this, Fx.GetItem(1));
        return false;
    }
    if (password != confirm) {
        ShowMsg(this, Fx.GetItem(2));
        return false;
    }
    if (!module_.ConnManager)
        module_.ConnManager = std::make_unique<TOrvinAdoConnection>(
            module_.Conn, SessionConfigFiles(module_), module_.RTL(), TSetupRequester{module_.ClientAddress(), {}});
    TOrvinAdoConnection& manager = *module_.ConnManager;
    auto settings = std::make_unique<TMMConnectionSettings>(SessionConfigFiles(module_), SessionMessageSink());
    settings->DatabaseName = kDefaultDatabaseName;
    settings->Description = kDefaultDatabaseName;
    settings->EngineType = etAccess;
    settings->DataPath = module_.FilesPath;
    settings->AdminGroupName = "Admins";
    settings->AdminUserName = TrimCopy(name);
    settings->AdminUserPass = password;
    const bool created = manager.CreateNewAccessDatabase(*settings);
    settings->AdminUserPass.clear();
    if (!created) return false;
    manager.ConnectionSettings = std::move(settings);
    return manager.OpenMainModuleSpecificConnection();
}

}  // namespace tallyra
