#pragma once
// The stores each account may work in: the accounts, and for the chosen one the stores not
// yet allowed and the stores allowed, with Add, Del and Clear. Adding needs the "Add" right
// on "Stores_Allowed", withdrawing the "Delete" right; what may be allowed or withdrawn, and
// on whose account, is the account service's rule (AccountSave.h).
#include <memory>

#include "common/FormSetup.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

inline constexpr const char* kStoresAllowedKey = "Stores_Allowed";

class TStoresAllowed : public ui::TUniForm {
public:
    explicit TStoresAllowed(TUniMainModule& module);

    void LoadUsers();
    // Both store lists of the chosen account.
    void LoadStores();
    void Button_Click(ui::TUniButton& sender);

    Tx60ADODataSet db1, db2, db3;
    TDataSetSource ds1{db1}, ds2{db2}, ds3{db3};
    ui::TUniDBGrid G1{*this, "G1"};
    ui::TUniDBGrid G2{*this, "G2"};
    ui::TUniDBGrid G3{*this, "G3"};
    ui::TUniLabel xUserName{*this, "xUserName"};
    ui::TUniButton btnAdd{*this, "btnAdd"};
    ui::TUniButton btnDel{*this, "btnDel"};
    ui::TUniButton btnClear{*this, "btnClear"};
    ui::TUniButton btnClose{*this, "btnClose"};
    Tx60MsgHolder Fx{"Fx",
                     {
                         {2, "رقم المستخدم خارج المدى.", "The account number is out of range."},
                     }};

private:
    // The chosen account, refused (message, silent abort) when Stores_user cannot hold it.
    int32_t ChosenAccount();
    TUniMainModule& module_;
    TFormSetup Setup{*this};
};

// Shows the screen when the user has the "Open" right on "Stores_Allowed".
void ShowStoresAllowed();

}  // namespace tallyra
