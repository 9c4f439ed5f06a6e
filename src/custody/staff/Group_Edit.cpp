/*
 * Moves employees into and out of one group by changing Employees.Group_id in bulk. Load fills G1
 * with the employees whose Group_id is 0 and G2 with those of GroupId. The member buttons each
 * build one Update with bound values and give it to Move, which checks the right, runs it through
 * ChangeMembership and reads both lists again. GroupId has to be set before Load, as ShowGroupEdit
 * does, because the second list and the buttons' statements depend on it.
 */
#include "custody/staff/Group_Edit.h"

#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "common/NamedRows.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "platform/db/Transaction.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Group_Edit", "Employees for specific group", "الموظفين لمجموعة محددة");
});

// Serves both lists: binding 0 gives the employees without a group.
constexpr const char* kEmployees = "Select Emp_id, Name_a, Name_e, Group_id From Employees Where Group_id = ?";

}  // namespace

// The numbers are appended after whatever values already holds, so a caller must push the values
// of earlier placeholders before the call and those of later ones after it. An empty empIds would
// give "Emp_id In ()", so the callers return first when nobody is chosen.
std::string EmployeesIn(const std::vector<Variant>& empIds, db::Params& values) {
    std::string marks;
    for (const Variant& id : empIds) {
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(id);
    }
    return "Emp_id In (" + marks + ")";
}

TGroupEdit::TGroupEdit(TUniMainModule& module) : ui::TUniForm(module, "GroupEdit") {
    StaffGate(*this);
    SetClientSize(760, 460);
    KeyPreview = true;
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = 4;
    for (ui::TUniButton* b : {&btn_Add, &btn_AddAll, &btn_Del, &btn_DelAll, &btn_Close}) {
        b->SetBounds(left, 6, 80, 28);
        left += 84;
    }
    pnlRight.Align = ui::alRight;
    pnlRight.Width = 380;
    G1.Align = ui::alClient;
    G2.Align = ui::alClient;
    for (auto [grid, list] : {std::pair{&G1, &db1}, std::pair{&G2, &db2}}) {
        grid->ReadOnly = true;
        grid->MultiSelect = true;
        grid->SetDataSource(list);
        grid->AddColumn("Emp_id", "Emp. no.", 90);
        grid->AddColumn(module.RTL() ? "Name_a" : "Name_e", "Employee name", 260);
    }
    btn_AddAll.Hint = "Shift+F4";
    Setup.Caption(*this, "  الموظفين لمجموعة محددة", "  Employees for specific group")
        .Caption(btn_Add, "إضافة", "Add")
        // The button had only a picture; without pictures here it says what it does.
        .Caption(btn_AddAll, "إضافة الكل", "Add all")
        .Caption(btn_Del, "إلغاء", "Del")
        .Caption(btn_DelAll, "إلغاءالكل", "Delete all ")
        .Caption(btn_Close, "خروج", "Close")
        .Column(G1, 0, "رقم الموظف", "Emp. no.")
        .Column(G1, 1, "اسم الموظف", "Employee name")
        .Column(G2, 0, "رقم الموظف", "Emp. no.")
        .Column(G2, 1, "اسم الموظف", "Employee name");
    InitUniForm(*this, Setup);
    btn_Add.OnClick = [this] { btn_AddClick(); };
    btn_AddAll.OnClick = [this] { btn_AddAllClick(); };
    btn_Del.OnClick = [this] { btn_DelClick(); };
    btn_DelAll.OnClick = [this] { btn_DelAllClick(); };
    btn_Close.OnClick = [this] { Close(); };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        // The modifiers must match exactly: Ctrl+Shift+F4 does not add everyone.
        if (key.Is("F4") && key.Shift && !key.Ctrl && !key.Alt) {
            key.Handled = true;
            btn_AddAllClick();
        } else if (key.Is("Escape") && !key.Shift && !key.Ctrl && !key.Alt) {
            key.Handled = true;
            Close();
        }
    };
}

void TGroupEdit::Load() {
    Tx11AdoConnection& conn = UniMainModule().Conn;
    try {
        db1.Open(conn.Db(), kEmployees, {0}, "Emp_id");
        db2.Open(conn.Db(), kEmployees, {GroupId}, "Emp_id");
    } catch (const db::DbError& e) {
        ShowFailure(this, Name(), e);
    }
    // The selection is kept as row positions. After a reload the same positions may hold other
    // employees, so it is cleared.
    for (ui::TUniDBGrid* grid : {&G1, &G2}) {
        grid->ClearSelection();
        grid->Invalidate();
    }
}

std::vector<Variant> TGroupEdit::ChosenEmployees(ui::TUniDBGrid& grid, TQueryWindowSource& list) {
    std::vector<Variant> ids;
    for (int row : grid.SelectedRows()) ids.push_back(list.ValueOf(row, "Emp_id"));
    if (ids.empty() && list.RecordCount() > 0 && list.CurrentRow() >= 0) ids.push_back(list.Current("Emp_id"));
    return ids;
}

void ChangeMembership(ui::TUniForm& form, const std::string& sql, const db::Params& values, int32_t into) {
    const TNamedRow group{.Column = "Group_id",
                          .Table = "Table_02",
                          .KeyColumn = "Group_id",
                          .What = {"المجموعة", "group"},
                          .Required = true,
                          .MaxKey = 32767};
    db::Connection& db = UniMainModule().Conn.Db();
    try {
        // The check of the group and the Update share one transaction, so the answer of the check
        // still holds when the Update runs. Taking employees out (into is 0) needs no such check.
        db::TransactionGuard unit(db);
        if (into != 0 && !NamedRowExists(db, group, Variant(into)))
            ShowErrorAbort(NamedRowGoneText(group, Variant(into)).Text(form.RTL()), &form);
        db.Execute(sql, values);
        unit.Commit();
    } catch (const db::DbError& e) {
        ShowFailure(&form, form.Name(), e);
    }
}

void TGroupEdit::Move(const std::string& sql, const db::Params& values, int32_t into) {
    // Opening the screen asks for the Open right alone, so Edit is tested here at each change.
    RequireScreenRight("Group_Edit", "Edit");
    ChangeMembership(*this, sql, values, into);
    Load();
}

void TGroupEdit::btn_AddClick() {
    std::vector<Variant> ids = ChosenEmployees(G1, db1);
    if (ids.empty() || GroupId <= 0) return;
    // GroupId goes in first because its placeholder, in Set, stands before the list. For employees
    // 7 and 9 and group 3 the bound values are 3, 7, 9.
    db::Params values{GroupId};
    // Only employees still without a group: a choice made on a list another user has
    // changed since moves nobody out of his group.
    std::string where = EmployeesIn(ids, values) + " And Group_id = 0";
    Move("Update Employees Set Group_id = ? Where " + where, values, GroupId);
}

void TGroupEdit::btn_AddAllClick() {
    if (GroupId <= 0) return;
    Move("Update Employees Set Group_id = ? Where Group_id = 0", {GroupId}, GroupId);
}

void TGroupEdit::btn_DelClick() {
    std::vector<Variant> ids = ChosenEmployees(G2, db2);
    if (ids.empty()) return;
    db::Params values;
    std::string where = EmployeesIn(ids, values) + " And Group_id = ?";
    // Pushed after the employees, as this placeholder comes last in the statement. The condition
    // leaves alone an employee who was moved to another group since the list was read.
    values.push_back(GroupId);
    Move("Update Employees Set Group_id = 0 Where " + where, values, 0);
}

void TGroupEdit::btn_DelAllClick() { Move("Update Employees Set Group_id = 0 Where Group_id = ?", {GroupId}, 0); }

void ShowGroupEdit(int32_t groupId) {
    if (!HasPermission("Group_Edit", "Open")) return;
    TGroupEdit& form = UniMainModule().Form<TGroupEdit>();
    form.GroupId = groupId;
    // Read at each call, as the form may still hold the lists of the group it showed before.
    form.Load();
    form.Show();
}

}  // namespace tallyra
