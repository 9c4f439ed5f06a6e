#pragma once
// The location change screen: the available assets with their location, chosen from the
// locations list. A save that changes the location records the move in the asset's one
// Trans_2 row (made by the first move, dated that day; later moves overwrite where from
// and where to) and writes the asset's new location, in one unit under the asset's lock
// that moves the asset only while it is still available. A save that leaves the location
// as it was writes nothing.
#include <cstdint>
#include <memory>

#include "common/MasterListForm.h"
#include "lib/DataSetSource.h"

namespace tallyra {

class TUniMainModule;

class TLocChange : public TMasterListForm {
public:
    explicit TLocChange(TUniMainModule& module);

    // Find's OK: moves to the asset, or says it is not among the rows.
    void FindAsset(int64_t number);

    ui::TUniButton btnFind{pnlTools, "btnFind"};
    ui::TUniLabel lblAsset_id{pnlData, "lblAsset_id"};
    ui::TUniEdit xAsset_id{pnlData, "xAsset_id"};
    ui::TUniLabel lblAsset_name{pnlData, "lblAsset_name"};
    ui::TUniEdit xAsset_name{pnlData, "xAsset_name"};
    ui::TUniLabel lblLocation_id{pnlData, "lblLocation_id"};
    ui::TUniDBLookupComboBox cmbLocation_id{pnlData, "cmbLocation_id"};

protected:
    void CheckRecord() override;

private:
    std::unique_ptr<Tx60ADODataSet> locations_;
    std::unique_ptr<TDataSetSource> locationsSource_;
};

// The command "LocChange": the Open right, silently; an open screen comes to the front.
void ShowLocChange();

}  // namespace tallyra
