#pragma once
// Point-of-sale terminals. A terminal made here is inactive: the shell's options screen
// activates it.
#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TPOSEdit : public TMasterListForm {
public:
    explicit TPOSEdit(TUniMainModule& module);

    ui::TUniLabel lblPOS_id{pnlData, "lblPOS_id"};
    ui::TUniEdit xPOS_id{pnlData, "xPOS_id"};
    ui::TUniLabel lblPOS_name{pnlData, "lblPOS_name"};
    ui::TUniEdit xPOS_name{pnlData, "xPOS_name"};
    ui::TUniCheckBox xIs_active{pnlData, "xIs_active"};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
};

TPOSEdit& OpenPOSEdit();

}  // namespace tallyra
