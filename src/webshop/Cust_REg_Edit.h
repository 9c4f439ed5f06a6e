#pragma once
// A visitor's registration as a web-shop customer, and a logged-in customer's own account,
// in one form: name, phones, e-mail, address, area, favourite store, map location, and the
// login name and password. The row written is the customer master row that sales, bookings
// and reports use.
//
// The login name is kept in the letter-pair code the customer login looks it up by; the
// password only as its hash: the password boxes start empty and are never sent back, and
// an account saved with both boxes empty keeps its password. A save is one unit of work
// under the customers' lock: its checks (the duplicate name, number and login name among
// them) and the customer's number, one more than the highest, cannot interleave with
// another registration's. Registrations are limited per client address and per hour
// (RegistrationThrottle.h).
#include <cstdint>
#include <memory>
#include <string>

#include "common/FormSetup.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TCustREgEdit : public ui::TUniForm {
public:
    explicit TCustREgEdit(TUniMainModule& module);

    // The customer to open; 0 for a new registration.
    int16_t CustId = 0;
    // A logged-in customer opens their own account, anyone else a new registration.
    void OpenCustomer();
    // Opens the store list and the customer's row; a new row when the number is 0.
    void OpenData();
    // The customer's row, and its source for the bound boxes.
    Tx60ADODataSet db_;

    // Save and Cancel.
    void SaveClick();
    void CancelClick();
    // What the pickers' OK does.
    void SetArea(int32_t areaId);
    void SetLocation(const std::string& latitude, const std::string& longitude);

    ui::TUniLabel lblName{*this, "lblName"};
    ui::TUniEdit xCust_name{*this, "xCust_name"};
    ui::TUniLabel lblPhones{*this, "lblPhones"};
    ui::TUniEdit xPhone_1{*this, "xPhone_1"};
    ui::TUniEdit xPhone_2{*this, "xPhone_2"};
    ui::TUniLabel lblMobile{*this, "lblMobile"};
    ui::TUniEdit xMobile{*this, "xMobile"};
    ui::TUniLabel lblEMail{*this, "lblEMail"};
    ui::TUniEdit xEMail{*this, "xEMail"};
    ui::TUniLabel lblAddress{*this, "lblAddress"};
    ui::TUniMemo xAddress{*this, "xAddress"};
    ui::TUniLabel lblArea{*this, "lblArea"};
    ui::TUniNumberEdit xArea_id{*this, "xArea_id"};
    ui::TUniButton btnPickArea{*this, "btnPickArea"};
    ui::TUniLabel AreaName{*this, "AreaName"};
    ui::TUniLabel lblStore{*this, "lblStore"};
    ui::TUniDBLookupComboBox xStoreN{*this, "xStoreN"};
    ui::TUniLabel lblLocation{*this, "lblLocation"};
    ui::TUniEdit xgps_location{*this, "xgps_location"};
    ui::TUniButton UniSpeedButton1{*this, "UniSpeedButton1"};
    ui::TUniLabel lblUser_name{*this, "lblUser_name"};
    ui::TUniEdit xUser_name{*this, "xUser_name"};
    ui::TUniLabel lblUser_pass{*this, "lblUser_pass"};
    ui::TUniEdit xUser_pass{*this, "xUser_pass"};
    ui::TUniLabel lblConfirm{*this, "lblConfirm"};
    ui::TUniEdit xConfirm{*this, "xConfirm"};
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnSave{pnlTools, "btnSave"};
    ui::TUniButton btnCancel{pnlTools, "btnCancel"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};

    Tx60MsgHolder Fx;

private:
    void LayOut();
    void UpdateButtons();
    void ShowArea();
    // Puts the row into edit mode when a box the row does not hold is changed.
    void EditNow();
    // The checks and completions before the row is written, in their order.
    void dbBeforePost();
    [[noreturn]] void Refuse(int fx, ui::TUniControl* focus = nullptr);
    bool Changed(const char* field) const;

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    TDataSetSource ds_{db_};
    std::unique_ptr<Tx60ADODataSet> stores_;
    std::unique_ptr<TDataSetSource> storesSource_;
    bool saving_ = false;
};

// The command "CusTReguniEdit": the session's registration form, on the logged-in
// customer's own account or on a new registration, shown modally.
void ShowCustomerRegistration();

// One mail address: one "@" with text on both sides, and no blank, comma, semicolon or line
// break (the mail layer would read those as several addresses).
bool IsSingleMailAddress(const std::string& text);

}  // namespace tallyra
