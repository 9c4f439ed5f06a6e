#pragma once
// The removal screen: pieces of an asset written off on a date, one Trans_4 row each,
// numbered in one numbering for all assets. It opens on a new removal dated today. Save
// checks the removal, then asks whether to proceed: Yes re-plans the asset's schedule for
// the pieces that remain, lowers its quantity and salvage value, locks it and writes the
// removal locked with its schedule position, all in one unit under the asset's lock that
// reads the quantity and the schedule again; No stores the removal unlocked with no effect
// (it can be edited and confirmed later). A locked removal is neither edited nor deleted.
#include <cstdint>

#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

class TAssetRemove : public TMasterListForm {
public:
    explicit TAssetRemove(TUniMainModule& module);

    // Save: the checks, the question, the save in its answer (Yes applies the removal).
    void ConfirmSave();
    // The picker's OK: the removal takes the asset.
    void SetAsset(int32_t assetId);

    ui::TUniLabel lblAsset_id{pnlData, "lblAsset_id"};
    ui::TUniEdit xAsset_id{pnlData, "xAsset_id"};
    ui::TUniButton btnAsset{pnlData, "btnAsset"};
    ui::TUniEdit xAssetN{pnlData, "xAssetN"};
    ui::TUniLabel lblCqty{pnlData, "lblCqty"};
    ui::TUniEdit xCqty{pnlData, "xCqty"};
    ui::TUniLabel lblRemoved_Qty{pnlData, "lblRemoved_Qty"};
    ui::TUniNumberEdit xRemoved_Qty{pnlData, "xRemoved_Qty"};
    ui::TUniLabel lblTrans_id{pnlData, "lblTrans_id"};
    ui::TUniEdit xTrans_id{pnlData, "xTrans_id"};
    ui::TUniLabel lblTrans_Date{pnlData, "lblTrans_Date"};
    ui::TUniEdit xTrans_Date{pnlData, "xTrans_Date"};
    ui::TUniButton btnTrans_Date{pnlData, "btnTrans_Date"};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    void CheckEditing() override;
    void CheckDeletion() override;
    void BeforeDeleteInUnit(const Variant& key) override;
    void AfterSave() override;
    void Print() override;
    void RecordChanged(TDataEvent event) override;

private:
    // The removal's checks, in their order, on the stored asset and schedule; false when
    // the asset or its schedule is missing (the screen then closes).
    bool CheckRemoval();
    bool Locked();
    bool StoredLocked();

    bool ready_ = false, closing_ = false;
    bool confirmed_ = false;   // the save in progress applies the removal
    bool tooPrecise_ = false;  // the quantity was typed with more than four decimals
    int32_t shownAsset_ = -1;
};

// The command "AssetRemove": the Open right, silently; an open screen comes to the front.
void ShowAssetRemove();

}  // namespace tallyra
