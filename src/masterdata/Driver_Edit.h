/*
 * Declares the drivers list as a TMasterListForm with one control per edited column; the controls
 * sit on the base's pnlData, and OpenDriverEdit is the way in.
 */
#pragma once
// Delivery drivers, named by the sales invoices.
#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TDriverEdit : public TMasterListForm {
public:
    explicit TDriverEdit(TUniMainModule& module);

    ui::TUniLabel lblDriver_id{pnlData, "lblDriver_id"};
    ui::TUniEdit xDriver_id{pnlData, "xDriver_id"};
    ui::TUniLabel lblDriver_name{pnlData, "lblDriver_name"};
    ui::TUniEdit xDriver_name{pnlData, "xDriver_name"};
    ui::TUniLabel lblRemarks{pnlData, "lblRemarks"};
    ui::TUniMemo xRemarks{pnlData, "xRemarks"};
    ui::TUniCheckBox xIs_active{pnlData, "xIs_active"};

protected:
    // A new driver starts as active.
    void SetDefaults() override;
    void Print() override;
};

TDriverEdit& OpenDriverEdit();

}  // namespace tallyra
