#pragma once
// The first start of a new installation: while no database is configured, the operator's
// first page (a session the database setup rule allows) creates the embedded default
// database in the files folder and its first administrator, whose name and password it
// asks for once (the password twice; it is stored as its hash only). Anyone else is told
// that the database is not available until then.
#include <functional>

#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

// The default database's name: its file is the files folder's "Tallyra.db".
inline constexpr const char* kDefaultDatabaseName = "Tallyra";

// No database is configured and this session may configure one.
bool NeedsFirstStart(TUniMainModule& module);

class TFirstStart : public ui::TUniForm {
public:
    explicit TFirstStart(TUniMainModule& module);

    ui::TUniLabel lblIntro{*this, "lblIntro"};
    ui::TUniLabel lblUserName{*this, "lblUserName"};
    ui::TUniEdit XUserName{*this, "XUserName"};
    ui::TUniLabel lblPassword{*this, "lblPassword"};
    ui::TUniEdit XPassword{*this, "XPassword"};
    ui::TUniLabel lblConfirm{*this, "lblConfirm"};
    ui::TUniEdit XConfirm{*this, "XConfirm"};
    ui::TUniButton btnOk{*this, "btnOk"};
    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "اكتب اسم المدير وكلمة المرور.", "Type the administrator's name and password."},
                         {2, "كلمتا المرور غير متطابقتين.", "The two passwords differ."},
                     }};

    // Creates the database, records it and opens the session's connection on it; false
    // (the reason shown) when it could not.
    bool btnOkClick();

private:
    TUniMainModule& module_;
    TFormSetup Setup{*this};
};

}  // namespace tallyra
