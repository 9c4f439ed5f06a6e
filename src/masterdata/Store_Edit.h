#pragma once
// Stores (warehouses, branches), whose stock is kept apart. At most one store is the main
// store and at most one the store of expired goods, and no store is both.
#include "common/MasterListForm.h"

namespace tallyra {

class TUniMainModule;

// Every column that names a store: a store named by any of them keeps its number and cannot
// be deleted.
std::vector<TInUseRef> StoreReferences();

class TStoreEdit : public TMasterListForm {
public:
    explicit TStoreEdit(TUniMainModule& module);

    ui::TUniLabel lblStore_id{pnlData, "lblStore_id"};
    ui::TUniEdit xStore_id{pnlData, "xStore_id"};
    ui::TUniLabel lblStore_name{pnlData, "lblStore_name"};
    ui::TUniEdit xStore_name{pnlData, "xStore_name"};
    ui::TUniLabel lblStore_nameE{pnlData, "lblStore_nameE"};
    ui::TUniEdit xStore_nameE{pnlData, "xStore_nameE"};
    ui::TUniLabel lblContact{pnlData, "lblContact"};
    ui::TUniEdit xContact{pnlData, "xContact"};
    ui::TUniLabel lblPhone{pnlData, "lblPhone"};
    ui::TUniEdit xPhone{pnlData, "xPhone"};
    ui::TUniLabel lblAddress{pnlData, "lblAddress"};
    ui::TUniMemo xAddress{pnlData, "xAddress"};
    ui::TUniCheckBox cbIsMainStore{pnlData, "cbIsMainStore"};
    ui::TUniCheckBox cbIsEpiryStore{pnlData, "cbIsEpiryStore"};
    ui::TUniLabel lblGps{pnlData, "lblGps"};
    ui::TUniEdit xgps_Latitude{pnlData, "xgps_Latitude"};
    ui::TUniEdit xgps_Longitude{pnlData, "xgps_Longitude"};
    ui::TUniButton btnMap{pnlData, "btnMap"};

    // Fills the position as the map picker's OK does.
    void SetPosition(const std::string& latitude, const std::string& longitude);

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    std::string ConfirmText() override;
    void RecordChanged(TDataEvent event) override;
    void AfterSaveInUnit() override;

private:
    // The store other than the current one carrying the flag; 0 when none.
    int32_t OtherFlagged(std::string_view flag);
    bool adding_ = false;  // the record being saved is a new store
};

// The session's store screen, opened on the first store (the Stores menu entry).
TStoreEdit& StoreEdit();

}  // namespace tallyra
