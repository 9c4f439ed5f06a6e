#pragma once
// The sale screen: the available and the sold assets, each with its sale date, invoice
// number, buyer and price. The asset comes from the picker (available or sold); a save is
// one unit under the asset's lock that sets the sale columns and makes the asset sold only
// while it is still available or sold, then reads the rows again on the same asset. A sale
// is dated on or after the asset's last check-out, check-in and confirmed removal. A sold
// asset's sale can be corrected and stays sold. No asset is added or deleted here.
#include <memory>

#include "common/MasterListForm.h"
#include "lib/DataSetSource.h"

namespace tallyra {

class TUniMainModule;

class TAssetsell : public TMasterListForm {
public:
    explicit TAssetsell(TUniMainModule& module);

    // The picker's OK: the screen moves to the asset's row.
    void GoToAsset(int32_t assetId);

    ui::TUniLabel lblAsset_id{pnlData, "lblAsset_id"};
    ui::TUniEdit xAsset_id{pnlData, "xAsset_id"};
    ui::TUniButton btnAsset{pnlData, "btnAsset"};
    ui::TUniEdit xAsset_name{pnlData, "xAsset_name"};
    ui::TUniLabel lblStatus{pnlData, "lblStatus"};
    ui::TUniLabel lblStatusName{pnlData, "lblStatusName"};
    ui::TUniLabel lblSell_date{pnlData, "lblSell_date"};
    ui::TUniEdit xSell_date{pnlData, "xSell_date"};
    ui::TUniButton btnSell_date{pnlData, "btnSell_date"};
    ui::TUniLabel lblInvoice_2{pnlData, "lblInvoice_2"};
    ui::TUniNumberEdit xInvoice_2{pnlData, "xInvoice_2"};
    ui::TUniLabel lblCust_id{pnlData, "lblCust_id"};
    ui::TUniDBLookupComboBox cmbCust_id{pnlData, "cmbCust_id"};
    ui::TUniLabel lblPrice{pnlData, "lblPrice"};
    ui::TUniNumberEdit xPrice{pnlData, "xPrice"};

protected:
    void CheckRecord() override;
    void RecordChanged(TDataEvent event) override;

private:
    std::unique_ptr<Tx60ADODataSet> customers_;
    std::unique_ptr<TDataSetSource> customersSource_;
    bool ready_ = false;
};

// The command "Assetsell": the Open right, silently; an open screen comes to the front.
void ShowAssetsell();

}  // namespace tallyra
