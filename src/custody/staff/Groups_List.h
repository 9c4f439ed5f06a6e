#pragma once
// Employee groups (table Table_02), edited in a grid, beside the members of the current
// group. An employee belongs to at most one group (Employees.Group_id, 0 for none): adding
// him through the employee picker moves him from any other group. Deleting a group takes
// its members out of it (and out of its management), and renumbering a group carries its
// members along, so a later group given the old number inherits nobody. Emp's opens the
// members screen (TGroupEdit) for moving employees in bulk.
#include <cstdint>
#include <string>

#include "common/MasterListForm.h"
#include "common/QueryWindowSource.h"

namespace tallyra {

class TUniMainModule;

class TGroupsList : public TMasterListForm {
public:
    explicit TGroupsList(TUniMainModule& module);

    // The current group's number; 0 while there is none (or it is not saved yet).
    int32_t CurrentGroup();
    // Re-reads the members of the current group.
    void LoadMembers();
    // The member buttons, as their prompts and pickers' OK run them.
    void AddMember(const std::string& chosenEmpId);
    void RemoveMember();
    void RemoveAllMembers();
    void JumpToMember(const std::string& typedNumber);
    void OpenMembersScreen();

    ui::TUniButton btn_Emps{pnlTools, "btn_Emps"};
    ui::TUniPanel pnlMembers{*this, "pnlMembers"};
    ui::TUniPanel pnlMembersTitle{pnlMembers, "pnlMembersTitle"};
    ui::TUniPanel pnlMemberTools{pnlMembers, "pnlMemberTools"};
    ui::TUniButton btn_Add2{pnlMemberTools, "btn_Add2"};
    ui::TUniButton btn_Del2{pnlMemberTools, "btn_Del2"};
    ui::TUniButton btn_DelAll{pnlMemberTools, "btn_DelAll"};
    ui::TUniButton btn_Jump{pnlMemberTools, "btn_Jump"};
    ui::TUniDBGrid G2{pnlMembers, "G2"};
    TQueryWindowSource db2;
    Tx60MsgHolder MSG2{"MSG2",
                       {
                           {10, "تحديد", "Jump"},
                           {11, "رقم الموظف", "Emp. no."},
                           {100, "رقم الموظف غير موجود.", "Employee number not found."},
                       }};

protected:
    void CheckRecord() override;
    void AfterSaveInUnit() override;
    void BeforeDeleteInUnit(const Variant& key) override;
    void RecordChanged(TDataEvent event) override;

private:
    // Runs one membership statement after the Edit right of the groups screen; into: the
    // group it puts an employee into, 0 when it takes members out.
    void UpdateMembership(const std::string& sql, const db::Params& values, int32_t into);
    Variant renumberedFrom_;  // the group's number before the save that changes it
    int32_t membersOf_ = -1;  // the group whose members db2 holds
};

// Opens the groups screen (the menu's Custody, Emp. Groups), or brings it to the front;
// without the Open right of "Groups_List" nothing is shown.
void ShowGroupsList();

}  // namespace tallyra
