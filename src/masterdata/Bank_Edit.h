/*
 * Declares the bank form and its opener. The controls are public members built on the panel
 * pnlData that the base class supplies, while the record hooks stay protected.
 */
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
    // Not a single box but a group, which the constructor places from row 4 on through
    // BindContacts.
    TContactEdits Contacts{pnlData};
    ui::TUniCheckBox xIs_active{pnlData, "xIs_active"};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    std::string ConfirmText() override;
    void Print() override;
};

TBankEdit& OpenBankEdit();

}  // namespace tallyra
