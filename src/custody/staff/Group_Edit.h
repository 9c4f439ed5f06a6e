#pragma once
// The members of one group, moved in bulk: the employees without a group on one side, the
// group's members on the other, several rows chosen at once (Ctrl+click, Shift+click).
// Add moves the chosen employees (or the current one) into the group, the unnamed button
// (Shift+F4) every employee without a group; Del and Delete all take members out.
#include <cstdint>
#include <string>
#include <vector>

#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TGroupEdit : public ui::TUniForm {
public:
    explicit TGroupEdit(TUniMainModule& module);

    int32_t GroupId = 0;
    // Reads both lists for GroupId, the chosen rows cleared.
    void Load();

    void btn_AddClick();
    void btn_AddAllClick();
    void btn_DelClick();
    void btn_DelAllClick();

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btn_Add{pnlTools, "btn_Add"};
    ui::TUniButton btn_AddAll{pnlTools, "btn_AddAll"};
    ui::TUniButton btn_Del{pnlTools, "btn_Del"};
    ui::TUniButton btn_DelAll{pnlTools, "btn_DelAll"};
    ui::TUniButton btn_Close{pnlTools, "btn_Close"};
    ui::TUniPanel pnlRight{*this, "pnlRight"};
    ui::TUniDBGrid G1{*this, "G1"};
    ui::TUniDBGrid G2{pnlRight, "G2"};
    TQueryWindowSource db1, db2;

private:
    // The Emp_id of the chosen rows, or of the current row when none is chosen; empty for
    // an empty list.
    std::vector<Variant> ChosenEmployees(ui::TUniDBGrid& grid, TQueryWindowSource& list);
    // Runs one membership statement after the Edit right, then reads both lists again;
    // into: the group it puts employees into, 0 when it takes them out.
    void Move(const std::string& sql, const db::Params& values, int32_t into);
    TFormSetup Setup{*this};
};

// Shows the members screen of a group; without the Open right of "Group_Edit" nothing.
void ShowGroupEdit(int32_t groupId);

// Runs one membership statement in a unit of its own, a failure shown on the form. One
// that puts employees into a group (into, not 0) first reads the group again under the
// groups' lock, which the group's deletion takes too: nobody joins a group deleted
// meanwhile; that is refused by name.
void ChangeMembership(ui::TUniForm& form, const std::string& sql, const db::Params& values, int32_t into);

// "Emp_id In (?, ?, ?)" with the numbers appended to Values; the numbers are bound.
std::string EmployeesIn(const std::vector<Variant>& empIds, db::Params& values);

}  // namespace tallyra
