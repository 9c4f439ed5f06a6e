/*
 * Lets a web-shop customer log in, or go to registration instead. TryLogin checks the name and
 * password first and only then loads the account into the session's user data.
 */
#include "shell/CustSecLogin.h"

#include "common/Registries.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"
#include "shell/UserSecurity.h"

namespace tallyra {

TCustSecLogin::TCustSecLogin(TUniMainModule& module)
    : TLoginForm(module, "CustSecLogin", "دخول عميل", "Customer  login", "اسم العميل") {
    SetClientSize(330, 185);
    btnNewCust.SetBounds(130, 140, 180, 28);
    btnNewCust.OnClick = [this] {
        // Registration is called by its registered name; the login then closes as cancelled.
        CallRegisteredProc("CusTReguniEdit");
        SetModalResult(ui::mrCancel);
    };
    Setup.Caption(btnNewCust, "عميل جديد", "New Customer");
    InitUniForm(*this, Setup, ui::bsDialog);
}

bool TCustSecLogin::TryLogin(const std::string& name, const std::string& password) {
    TUniMainModule& m = Module();
    if (!m.UserSecurity->Login_CustUser(EncodeTransport(name), EncodeTransport(password))) return false;
    std::string userText, rightsText;
    m.UserSecurity->GetCustAccountInfo(name, userText, rightsText);
    // Clears the session's user before the customer's details and rights are unpacked into it.
    m.ClearUser();
    UnpackUserPrivileges(userText, rightsText, m.UserInfo, m.UserScreenPrivileges);
    return m.CustomerLoggedIn();
}

TCustSecLogin& CustSecLogin() { return UniMainModule().Form<TCustSecLogin>(); }

}  // namespace tallyra
