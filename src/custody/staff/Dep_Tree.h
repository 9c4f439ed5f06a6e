#pragma once
// The departments: a tree of any depth (table Firms, each row naming its parent, 0 for a
// main department) beside the current department's fields. Main adds a main department,
// Add a sub-department of the current one; a new department's code is its parent's number
// followed by one more than the highest number among its siblings ("1" then "4" gives
// "14"). The employees screen files every employee under one of these departments, so a
// department with sub-departments or employees is kept, and a department cannot be moved
// under itself or under one of its own sub-departments.
#include <cstdint>
#include <string>

#include "common/MasterListForm.h"
#include "common/RecordTree.h"
#include "platform/ui/Tree.h"

namespace tallyra {

class TUniMainModule;

class TDepTree : public TMasterListForm {
public:
    explicit TDepTree(TUniMainModule& module);

    // Main: a new main department; Add: a sub-department of the current one (a main one
    // while there is none).
    void btn_MainClick();
    void btn_AddClick();
    // The tree's choice: the department's row becomes current (a pending change is saved
    // first, as moving off a record does).
    void FirmsChange(int32_t firmId);
    // Reads the parent list, the departments and the tree again, back on the current one.
    void Load();

    ui::TUniTreeView Firms{*this, "Firms"};
    ui::TUniButton btn_Main{pnlTools, "btn_Main"};
    ui::TUniLabel lblFirm_id{pnlData, "lblFirm_id"};
    ui::TUniEdit xFirm_id{pnlData, "xFirm_id"};
    ui::TUniLabel lblName_a{pnlData, "lblName_a"};
    ui::TUniEdit xName_a{pnlData, "xName_a"};
    ui::TUniLabel lblName_e{pnlData, "lblName_e"};
    ui::TUniEdit xName_e{pnlData, "xName_e"};
    ui::TUniLabel lblDepartment{pnlData, "lblDepartment"};
    ui::TUniComboBox cmbDepartment{pnlData, "cmbDepartment"};
    ui::TUniLabel lblAddress{pnlData, "lblAddress"};
    ui::TUniEdit xAddress{pnlData, "xAddress"};
    ui::TUniLabel lblPhone{pnlData, "lblPhone"};
    ui::TUniEdit xPhone{pnlData, "xPhone"};
    ui::TUniLabel lblFax{pnlData, "lblFax"};
    ui::TUniEdit xFax{pnlData, "xFax"};
    ui::TUniLabel lblManagerName{pnlData, "lblManagerName"};
    ui::TUniEdit xManagerName{pnlData, "xManagerName"};
    // The tree's choice, Main and Add; its CurParent is the parent the next new department
    // gets.
    TRecordTree Tree{*this, Firms};

protected:
    void SetDefaults() override;
    void CheckRecord() override;
    void CheckDeletion() override;
    void BeforeDeleteInUnit(const Variant& key) override;
    std::string ConfirmText() override;
    void RecordChanged(TDataEvent event) override;
    void AfterSave() override { Load(); }
    void AfterDelete() override { Load(); }

private:
    // The code a new department under Parent gets: the parent's number and the next
    // number among its siblings.
    std::string NewCode(const Variant& parent);
    void cmbDepartmentChange();
    std::string proposedCode_;  // the code the new record was given
};

// Opens the departments screen (the menu's Custody, Departments), or brings it to the
// front; without the Open right of "Dep_Tree" nothing is shown.
void ShowDepTree();

}  // namespace tallyra
