/*
 * Declares the representatives form, whose controls sit on the inherited pnlData, and its opener.
 * The form also owns the dataset behind the deal type combo.
 */
#pragma once
// Sales representatives: target sales, commission rate and deal type, active and collector
// flags.
#include <memory>

#include "common/MasterListForm.h"
#include "lib/DataSetSource.h"

namespace tallyra {

class TUniMainModule;

class TCommEdit : public TMasterListForm {
public:
    explicit TCommEdit(TUniMainModule& module);

    ui::TUniLabel lblComm_id{pnlData, "lblComm_id"};
    ui::TUniEdit xComm_id{pnlData, "xComm_id"};
    ui::TUniLabel lblComm_name{pnlData, "lblComm_name"};
    ui::TUniEdit xComm_name{pnlData, "xComm_name"};
    ui::TUniLabel lblAmount{pnlData, "lblAmount"};
    ui::TUniNumberEdit xAmount{pnlData, "xAmount"};
    ui::TUniLabel lblRate{pnlData, "lblRate"};
    ui::TUniNumberEdit xRate{pnlData, "xRate"};
    ui::TUniLabel lblDeal_type{pnlData, "lblDeal_type"};
    ui::TUniDBLookupComboBox xDeal_type{pnlData, "xDeal_type"};
    ui::TUniCheckBox xIs_active{pnlData, "xIs_active"};
    ui::TUniCheckBox xCollect{pnlData, "xCollect"};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    void Print() override;

private:
    // Holds the combo's rows, set up in the constructor by SetupLookupCombo. Members are destroyed
    // in reverse order, so the source declared below goes before the dataset; keep the two in this
    // order.
    std::unique_ptr<Tx60ADODataSet> dealTypes_;
    std::unique_ptr<TDataSetSource> dealTypesSource_;
};

TCommEdit& OpenCommEdit();

}  // namespace tallyra
