#pragma once
// Banks: a code, Arabic and English names and contact details. Vouchers name their bank.
#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TBankEdit : public TMasterListForm {
public:
    explicit TBankEdit(TUniMainModule& module);

    ui::TUniLabel lblBank_id{pnlData, "lblBank_id"};
    ui::TUniEdit xBank_id{pnlData, "xBank_id"};
    ui::TUniLabel lblBank_Code{pnlData, "lblBank_Code"};
    ui::TUniEdit xBank_Code{pnlData, "xBank_Code"};
    ui::TUniLabel lblBank_name{pnlData, "lblBank_name"};
    ui::TUniEdit xBank_name{pnlData, "xBank_name"};
    ui::TUniLabel lblBank_nameE{pnlData, "lblBank_nameE"};
    ui::TUniEdit xBank_nameE{pnlData, "xBank_nameE"};
    ui::TUniLabel lblContact{pnlData, "lblContact"};
    ui::TUniEdit xContact{pnlData, "xContact"};
    ui::TUniLabel lblPhone_1{pnlData, "lblPhone_1"};
    ui::TUniEdit xPhone_1{pnlData, "xPhone_1"};
    ui::TUniLabel lblPhone_2{pnlData, "lblPhone_2"};
    ui::TUniEdit xPhone_2{pnlData, "xPhone_2"};
    ui::TUniLabel lblFax{pnlData, "lblFax"};
    ui::TUniEdit xFax{pnlData, "xFax"};
    ui::TUniLabel lblMobile{pnlData, "lblMobile"};
    ui::TUniEdit xMobile{pnlData, "xMobile"};
    ui::TUniLabel lblEMail{pnlData, "lblEMail"};
    ui::TUniEdit xEMail{pnlData, "xEMail"};
    ui::TUniLabel lblWEB{pnlData, "lblWEB"};
    ui::TUniEdit xWEB{pnlData, "xWEB"};
    ui::TUniLabel lblAddress{pnlData, "lblAddress"};
    ui::TUniMemo xAddress{pnlData, "xAddress"};
    ui::TUniLabel lblRemarks{pnlData, "lblRemarks"};
    ui::TUniMemo xRemarks{pnlData, "xRemarks"};
    ui::TUniCheckBox xIs_active{pnlData, "xIs_active"};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    std::string ConfirmText() override;
    void Print() override;
};

TBankEdit& OpenBankEdit();

}  // namespace tallyra
