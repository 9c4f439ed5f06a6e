#pragma once
// Customers: the parties of offers, invoices and vouchers, and the web shop's accounts.
// Beside the number a free code, names, area, discount class, contact details, credit
// limit and period, the favourite store, a map location, and the login: a name (kept in
// the letter-pair code the login looks it up by) and a password kept only as its hash. The
// password boxes always start empty and are never sent back; an empty box on a saved
// customer keeps the stored hash. Customer 0 is the cash customer, kept as it is. A second
// tab mails the customer (the approval notice).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/MasterListForm.h"
#include "lib/DataSetSource.h"
#include "platform/mail/Mail.h"

namespace tallyra {

class TUniMainModule;
struct TAppSetupDataRec;

// What the customers screens of the sales and the custody menus share: the data that keeps
// a customer, a new customer's number and code, the names, number and code checks, the
// credit terms, and the ledger rows that go with a deleted customer. Their Fx holders
// number these texts alike (2, 3, 4, 78, 79, 86, 87).
class TCustomerRecordForm : public TMasterListForm {
public:
    using TMasterListForm::TMasterListForm;
    // The screens' member description, with their go-to items.
    static TMasterListMember CustomerMember(std::vector<TGotoItem> gotoItems);

protected:
    void SetDefaults() override;
    // Names (2), a new customer's number as its code, a cleared code put back (79), and the
    // number (3), code (78) and name (4, information) unique.
    void CheckNumberCodeAndNames();
    // A negative credit limit refused (86) or taken as 0; a period too long refused (87), a
    // negative one taken as 0; the session's user.
    void CheckTerms(bool refuseNegativeCredit);
    std::string ConfirmText() override;
    void BeforeDeleteInUnit(const Variant& key) override;
};

class TCustEdit : public TCustomerRecordForm {
public:
    explicit TCustEdit(TUniMainModule& module);

    ui::TUniCheckBox chCustneedApproval{pnlTools, "chCustneedApproval"};
    ui::TUniPageControl UniPageControl1{pnlData, "UniPageControl1"};
    ui::TUniTabSheet& UniTabSheet1 = UniPageControl1.AddPage("Customer Data", "UniTabSheet1");
    ui::TUniTabSheet& UniTabSheet2 = UniPageControl1.AddPage("Mail Sender", "UniTabSheet2");

    ui::TUniEdit xCust_id{UniTabSheet1, "xCust_id"};
    ui::TUniLabel lblCust_Code{UniTabSheet1, "lblCust_Code"};
    ui::TUniEdit xCust_Code{UniTabSheet1, "xCust_Code"};
    ui::TUniLabel lblCust_name{UniTabSheet1, "lblCust_name"};
    ui::TUniEdit xCust_name{UniTabSheet1, "xCust_name"};
    ui::TUniLabel lblCust_nameE{UniTabSheet1, "lblCust_nameE"};
    ui::TUniEdit xCust_nameE{UniTabSheet1, "xCust_nameE"};
    ui::TUniLabel lblArea{UniTabSheet1, "lblArea"};
    ui::TUniEdit xArea_id{UniTabSheet1, "xArea_id"};
    ui::TUniEdit xAreaName{UniTabSheet1, "xAreaName"};
    ui::TUniButton btnPickArea{UniTabSheet1, "btnPickArea"};
    ui::TUniLabel lblClass_id{UniTabSheet1, "lblClass_id"};
    ui::TUniDBLookupComboBox xClass_id{UniTabSheet1, "xClass_id"};
    TContactEdits Contacts{UniTabSheet1};
    ui::TUniCheckBox xIs_active{UniTabSheet1, "xIs_active"};
    ui::TUniLabel lblMax_credits{UniTabSheet1, "lblMax_credits"};
    ui::TUniNumberEdit xMax_credits{UniTabSheet1, "xMax_credits"};
    ui::TUniLabel lblMax_period{UniTabSheet1, "lblMax_period"};
    ui::TUniNumberEdit xMax_period{UniTabSheet1, "xMax_period"};
    ui::TUniCheckBox UniDBCheckBox1{UniTabSheet1, "UniDBCheckBox1"};
    ui::TUniLabel lblReg_Date{UniTabSheet1, "lblReg_Date"};
    ui::TUniEdit UniDBEdit1{UniTabSheet1, "UniDBEdit1"};
    ui::TUniLabel lblStore{UniTabSheet1, "lblStore"};
    ui::TUniEdit xStore_id{UniTabSheet1, "xStore_id"};
    ui::TUniDBLookupComboBox xStoreName_{UniTabSheet1, "xStoreName_"};
    ui::TUniLabel lblLocation{UniTabSheet1, "lblLocation"};
    ui::TUniMemo UniDBMemo1{UniTabSheet1, "UniDBMemo1"};
    ui::TUniButton btnPickLocation{UniTabSheet1, "btnPickLocation"};
    ui::TUniCheckBox xEnableLogin{UniTabSheet1, "xEnableLogin"};
    ui::TUniPanel pnlLogin{UniTabSheet1, "pnlLogin"};
    ui::TUniLabel lblUser_name{pnlLogin, "lblUser_name"};
    ui::TUniEdit xUser_name{pnlLogin, "xUser_name"};
    ui::TUniLabel lblUser_pass{pnlLogin, "lblUser_pass"};
    ui::TUniEdit xUser_pass{pnlLogin, "xUser_pass"};
    ui::TUniLabel lblpass{pnlLogin, "lblpass"};
    ui::TUniEdit xpass{pnlLogin, "xpass"};
    ui::TUniCheckBox xUserExpires{pnlLogin, "xUserExpires"};
    ui::TUniLabel lblExpire_date{pnlLogin, "lblExpire_date"};
    ui::TUniEdit xExpire_date{pnlLogin, "xExpire_date"};
    ui::TUniButton btnPickDate{pnlLogin, "btnPickDate"};

    ui::TUniLabel lblFrom{UniTabSheet2, "lblFrom"};
    ui::TUniEdit edTUniForm{UniTabSheet2, "edTUniForm"};
    ui::TUniLabel lblPassword{UniTabSheet2, "lblPassword"};
    ui::TUniEdit edtPassword{UniTabSheet2, "edtPassword"};
    ui::TUniLabel lblTo{UniTabSheet2, "lblTo"};
    ui::TUniEdit MTo{UniTabSheet2, "MTo"};
    ui::TUniLabel lblSubject{UniTabSheet2, "lblSubject"};
    ui::TUniEdit edtSubject{UniTabSheet2, "edtSubject"};
    ui::TUniLabel lblBody{UniTabSheet2, "lblBody"};
    ui::TUniMemo MBody{UniTabSheet2, "MBody"};
    ui::TUniButton UniSpeedButton1{UniTabSheet2, "UniSpeedButton1"};

    // What the pickers' OK does.
    void SetArea(int32_t area);
    void SetExpireDate(int32_t yyyymmdd);
    void SetLocation(const std::string& latitude, const std::string& longitude);
    // The mail tab's send.
    void SendMail();

protected:
    std::string ListSql() const override;
    void SetDefaults() override;
    void CheckRecord() override;
    void RecordChanged(TDataEvent event) override;
    void Print() override;

private:
    void CheckLogin();
    void EditNow();
    std::unique_ptr<Tx60ADODataSet> classes_, stores_;
    std::unique_ptr<TDataSetSource> classesSource_, storesSource_;
};

// One message through the mail layer; an empty password is the settings' one. The
// reason of a refusal or a failed send comes back in the result.
mail::SendResult SendCustomerMail(const TAppSetupDataRec& settings, const std::string& from,
                                  const std::string& password, const std::string& to, const std::string& subject,
                                  const std::string& body);

// The command: needs the Edit right of "Cust_Edit".
TCustEdit& OpenCustEdit();

// The customer card's print, which the reports (built above the master data) install as
// the program starts; Print runs it with the customer shown. Without one installed, Print
// says that the command "PrintRep438" is not registered.
using TCustomerCardPrint = std::function<void(int32_t custId)>;
void SetCustomerCardPrint(TCustomerCardPrint print);

}  // namespace tallyra
