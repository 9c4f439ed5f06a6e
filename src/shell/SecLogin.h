#pragma once
// The two login dialogs of the main form: staff (TSecLogin) and web-shop customers
// (TCustSecLogin, CustSecLogin.h). Each showing allows three tries; each failure shows
// "Incorrect user name or password." (or the throttle's refusal) and the third closes the
// dialog with Cancel. A success fills the session's user, renews the session id and
// closes with OK.
#include <string>

#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

// What both dialogs share: the boxes, the buttons, the tries and the failure handling.
class TLoginForm : public ui::TUniForm {
public:
    TLoginForm(TUniMainModule& module, std::string name, std::string captionA, std::string captionE,
               std::string nameCaptionA);

    int AttemptsLeft() const { return attempts_; }

    ui::TUniLabel lblUserName{*this, "lblUserName"};
    ui::TUniEdit XUserName{*this, "XUserName"};
    ui::TUniLabel lblPassword{*this, "lblPassword"};
    ui::TUniEdit XPassword{*this, "XPassword"};
    ui::TUniButton btnOk{*this, "btnOk"};
    ui::TUniButton btnCancel{*this, "btnCancel"};
    Tx60MsgHolder Fx{"Fx", {{1, "اسم المستخدم  أو كلمة المرور غير صحيحة.", "Incorrect user name or password."}}};

protected:
    // The login itself: true when the credentials opened the account.
    virtual bool TryLogin(const std::string& name, const std::string& password) = 0;
    void Button_Click(ui::TUniButton& sender);
    TUniMainModule& Module() const { return module_; }
    TFormSetup Setup{*this};

private:
    void UniFormShow();
    void LoginFailed();
    TUniMainModule& module_;
    int attempts_ = 3;
};

class TSecLogin : public TLoginForm {
public:
    explicit TSecLogin(TUniMainModule& module);

protected:
    bool TryLogin(const std::string& name, const std::string& password) override;
};

// The session's staff login dialog.
TSecLogin& SecLogin();

}  // namespace tallyra
