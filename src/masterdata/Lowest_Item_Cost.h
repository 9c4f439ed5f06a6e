#pragma once
// The lowest purchase cost and sales price noted for an item, one row at a time.
#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TLowestItemCost : public TMasterListForm {
public:
    explicit TLowestItemCost(TUniMainModule& module);

    ui::TUniLabel lblTrans_ID{pnlData, "lblTrans_ID"};
    ui::TUniEdit xTrans_ID{pnlData, "xTrans_ID"};
    ui::TUniLabel lblItem_id{pnlData, "lblItem_id"};
    ui::TUniEdit xItem_id{pnlData, "xItem_id"};
    ui::TUniLabel lblItemName{pnlData, "lblItemName"};
    ui::TUniEdit xItemName{pnlData, "xItemName"};
    ui::TUniLabel lblCost{pnlData, "lblCost"};
    ui::TUniNumberEdit xCost{pnlData, "xCost"};
    ui::TUniLabel lblPrice{pnlData, "lblPrice"};
    ui::TUniNumberEdit xPrice{pnlData, "xPrice"};

protected:
    void CheckRecord() override;
};

TLowestItemCost& OpenLowestItemCost();

}  // namespace tallyra
