/*
 * Takes a login dialog from its showing to its modal result. Each showing prepares the connection
 * and a new TUserSecurity, and OK passes the typed name and password to the virtual TryLogin. A
 * refusal goes to LoginFailed, which counts the tries; a success goes on to settings, database
 * type and session id. That later part reads module_.UserInfo, so a TryLogin must have filled it
 * before it returns true.
 */
#include "shell/SecLogin.h"

#include "common/Messages.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"
#include "shell/SessionConfig.h"
#include "shell/UserSecurity.h"

namespace tallyra {

TLoginForm::TLoginForm(TUniMainModule& module, std::string name, std::string captionA, std::string captionE,
                       std::string nameCaptionA)
    : ui::TUniForm(module, std::move(name)), module_(module) {
    SetClientSize(330, 150);
    lblUserName.SetBounds(16, 20, 110, 22);
    XUserName.SetBounds(130, 18, 180, 24);
    XUserName.MaxLength = 50;
    lblPassword.SetBounds(16, 56, 110, 22);
    XPassword.SetBounds(130, 54, 180, 24);
    XPassword.Password = true;
    btnOk.SetBounds(130, 100, 85, 28);
    btnOk.Default = true;
    btnCancel.SetBounds(225, 100, 85, 28);
    btnCancel.Cancel = true;
    btnOk.OnClick = [this] { Button_Click(btnOk); };
    btnCancel.OnClick = [this] { Button_Click(btnCancel); };
    OnShow = [this] { UniFormShow(); };
    Setup.Caption(*this, std::move(captionA), std::move(captionE))
        .Caption(lblUserName, std::move(nameCaptionA), "User name")
        .Caption(lblPassword, "كلمة المرور", "Password")
        .Caption(btnOk, "موافق", "Ok")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Holder(Fx);
}

void TLoginForm::UniFormShow() {
    // Comes first because the security object below is built on module_.Conn.
    module_.SetUpConnection();
    module_.UserSecurity = std::make_unique<TUserSecurity>(module_.Conn, module_.ClientAddress());
    XUserName.Text = "";
    XPassword.Text = "";
    attempts_ = 3;
    XUserName.SetFocus();
}

void TLoginForm::Button_Click(ui::TUniButton& sender) {
    if (&sender == &btnCancel) {
        SetModalResult(ui::mrCancel);
        return;
    }
    const std::string name = XUserName.Text;
    const std::string password = XPassword.Text;
    // Emptied before the attempt, so the box holds no password whichever way the login ends.
    XPassword.Text = "";
    if (!module_.UserSecurity)
        module_.UserSecurity = std::make_unique<TUserSecurity>(module_.Conn, module_.ClientAddress());
    if (!TryLogin(name, password)) {
        LoginFailed();
        return;
    }
    // A customer loads the settings of user 0, staff those of their own id: User_ID 7 loads 7.
    module_.LoadSettings(module_.UserInfo.ISCustomer ? 0 : module_.UserInfo.User_ID);
    // The type is recorded for the configured database; the login already proved the
    // connection, so a missing entry changes nothing here.
    TDatabaseTypeInfo type;
    InitDatabaseType(type);
    // A new id for the logged-in session: an id seen before the login opens nothing.
    module_.RenewSessionId();
    SetModalResult(ui::mrOk);
}

// The count starts at 3 and drops to 2, 1 and 0, so the third failure cancels the dialog.
void TLoginForm::LoginFailed() {
    const bool throttled = module_.UserSecurity->Throttled();
    const std::string text = throttled ? TooManyAttemptsText(module_.RTL()) : Fx.GetItem(1);
    // The last failure closes the dialog: its message then belongs to the page.
    ShowMsg(--attempts_ < 1 ? nullptr : this, text);
    if (attempts_ < 1) SetModalResult(ui::mrCancel);
}

TSecLogin::TSecLogin(TUniMainModule& module)
    : TLoginForm(module, "SecLogin", "دخول المستخدم", "User login", "اسم المستخدم") {
    InitUniForm(*this, Setup, ui::bsDialog);
}

// An accepted password is not enough: the unpacked account must also count as staff. ClearUser has
// to run before UnpackUserPrivileges, which writes the new user and screen rights into the same
// module.
bool TSecLogin::TryLogin(const std::string& name, const std::string& password) {
    TUniMainModule& m = Module();
    if (!m.UserSecurity->Login_User(EncodeTransport(name), EncodeTransport(password))) return false;
    std::string userText, rightsText;
    m.UserSecurity->GetAccountInfo(name, userText, rightsText);
    m.ClearUser();
    UnpackUserPrivileges(userText, rightsText, m.UserInfo, m.UserScreenPrivileges);
    return m.StaffLoggedIn();
}

TSecLogin& SecLogin() { return UniMainModule().Form<TSecLogin>(); }

}  // namespace tallyra
