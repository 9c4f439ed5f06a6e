#pragma once
// The customers as the custody menu keeps them: one customer at a time with its codes,
// names, contact details and credit terms, searched by the start of its code or name
// ("*" a wildcard inside). Customer 0, the cash customer, is kept as it is; a customer
// named by offers, invoices, vouchers, point-of-sale documents or an asset sale keeps its
// number and cannot be deleted. It shares the rights of the customers screen ("Cust_Edit")
// and gives way to it: while that screen is open, the command brings it to the front.
#include "masterdata/Cust_Edit.h"

namespace tallyra {

class TUniMainModule;

class TCustEdit_ : public TCustomerRecordForm {
public:
    explicit TCustEdit_(TUniMainModule& module);

    ui::TUniEdit xCust_id{pnlData, "xCust_id"};
    ui::TUniLabel lblCust_Code{pnlData, "lblCust_Code"};
    ui::TUniEdit xCust_Code{pnlData, "xCust_Code"};
    ui::TUniLabel lblCust_name{pnlData, "lblCust_name"};
    ui::TUniEdit xCust_name{pnlData, "xCust_name"};
    ui::TUniLabel lblCust_nameE{pnlData, "lblCust_nameE"};
    ui::TUniEdit xCust_nameE{pnlData, "xCust_nameE"};
    TContactEdits Contacts{pnlData};
    ui::TUniLabel lblMax_credits{pnlData, "lblMax_credits"};
    ui::TUniNumberEdit xMax_credits{pnlData, "xMax_credits"};
    ui::TUniLabel lblMax_period{pnlData, "lblMax_period"};
    ui::TUniNumberEdit xMax_period{pnlData, "xMax_period"};
    ui::TUniCheckBox xIs_active{pnlData, "xIs_active"};

    // The search prompts: the custody prompt, "Go to" and the item's text.
    void PromptGoto(const TGotoItem& item) override;

protected:
    void CheckRecord() override;
};

// The command "CustEdit_": needs the Edit right of "Cust_Edit".
void OpenCustEdit_();

}  // namespace tallyra
