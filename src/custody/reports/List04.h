#pragma once
// The locations and departments assets stand in (L04): a tree of any depth beside the
// current location's number and names. Main adds a top-level location, Add one under the
// current location (a top-level one while there is none). Both names are unique. A
// location with locations below it, or one that an asset or an asset's move names, is
// kept.
#include <cstdint>

#include "common/MasterListForm.h"
#include "common/RecordTree.h"
#include "platform/ui/Tree.h"

namespace tallyra {

class TUniMainModule;

class TList04 : public TMasterListForm {
public:
    explicit TList04(TUniMainModule& module);

    // Reads the locations and the tree again, back on the current one.
    void Load();

    ui::TUniTreeView Firms{*this, "Firms"};
    // The tree's choice (a pending change is saved first), Main and Add.
    TRecordTree Tree{*this, Firms};
    ui::TUniButton btnMain{pnlTools, "btnMain"};
    ui::TUniLabel lblFirm_id{pnlData, "lblFirm_id"};
    ui::TUniEdit xFirm_id{pnlData, "xFirm_id"};
    ui::TUniLabel lblName_a{pnlData, "lblName_a"};
    ui::TUniEdit xName_a{pnlData, "xName_a"};
    ui::TUniLabel lblName_e{pnlData, "lblName_e"};
    ui::TUniEdit xName_e{pnlData, "xName_e"};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    void CheckDeletion() override;
    void RecordChanged(TDataEvent event) override;
    void AfterSave() override { Load(); }
    void AfterDelete() override { Load(); }
};

// The command "List04": the Open right of "List04", silently, then the session's form.
void ShowList04();

}  // namespace tallyra
