#pragma once
// The first start of a new installation: while no database is configured, the operator's
// first page (a session the database setup rule allows) creates the embedded default
// database in the files folder with its first administrator, whose name and password it
// asks for once (the password twice; it is stored as its hash only), the firm's name and
// the first store, allowed to that administrator, so that the documents can be reached at
// once. Anyone else is told that the database is not available until then.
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
    ui::TUniLabel lblFirmName{*this, "lblFirmName"};
    ui::TUniEdit XFirmName{*this, "XFirmName"};
    ui::TUniLabel lblStoreName{*this, "lblStoreName"};
    ui::TUniEdit XStoreName{*this, "XStoreName"};
    ui::TUniLabel lblStoreNameE{*this, "lblStoreNameE"};
    ui::TUniEdit XStoreNameE{*this, "XStoreNameE"};
    ui::TUniButton btnOk{*this, "btnOk"};
    // The other language, as the main form's language button (which the dialog covers)
    // switches it: the page starts again with the dialog in that language.
    ui::TUniButton btnLanguage{*this, "btnLanguage"};
    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "اكتب اسم المدير وكلمة المرور.", "Type the administrator's name and password."},
                         {2, "كلمتا المرور غير متطابقتين.", "The two passwords differ."},
                         {3, "اكتب اسم المخزن الأول.", "Type the first store's name."},
                         {4, "اسم الشركة أطول من 128 حرفاً.", "The firm's name is longer than 128 characters."},
                         {5, "اسم المخزن أطول من 100 حرف.", "The store's name is longer than 100 characters."},
                     }};

    // Creates the database, records it and opens the session's connection on it; false
    // (the reason shown) when it could not.
    bool btnOkClick();

private:
    TUniMainModule& module_;
    TFormSetup Setup{*this};
};

}  // namespace tallyra
