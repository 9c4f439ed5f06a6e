#pragma once
// The staff register (table Employees): the departments tree on the left, the employees of
// the chosen department in a grid, and the current employee's fields below it. Emp_id is
// the number custody vouchers, the custodian ledger and asset check-outs refer to, so an
// employee they name keeps his number and cannot be deleted. Select goes to an employee by
// number and Find by name ("*" the wildcard: "Ah*"), each changing to his department.
#include <cstdint>
#include <memory>
#include <string>

#include "common/MasterListForm.h"
#include "lib/DataSetSource.h"
#include "platform/ui/Tree.h"

namespace tallyra {

class TUniMainModule;

class TMerevoEmpList : public TMasterListForm {
public:
    explicit TMerevoEmpList(TUniMainModule& module);

    // The department whose employees are listed.
    int32_t CurrentDepartment() const { return department_; }
    // The tree's choice (a pending change is saved first, as moving off a record does).
    void SelectDepartment(int32_t firmId);
    // Select and Find as their prompts' OK runs them.
    void JumpTo(const std::string& typedNumber);
    void FindName(const std::string& typedName);
    // Goes to the employee's department and to him; a missing department shows item 104,
    // an unknown number does nothing.
    void GoToEmployee(const Variant& empId);

    ui::TUniTreeView Firms{*this, "Firms"};
    ui::TUniButton btn_Jump{pnlTools, "btn_Jump"};
    ui::TUniButton btn_Find{pnlTools, "btn_Find"};
    ui::TUniDBGrid G1{pnlData, "G1"};
    ui::TUniPanel pnlFields{pnlData, "pnlFields"};
    ui::TUniLabel lblEmp_id{pnlFields, "lblEmp_id"};
    ui::TUniEdit xEmp_id{pnlFields, "xEmp_id"};
    ui::TUniLabel lblEmp_Code{pnlFields, "lblEmp_Code"};
    ui::TUniEdit xEmp_Code{pnlFields, "xEmp_Code"};
    ui::TUniLabel lblDepartMent{pnlFields, "lblDepartMent"};
    ui::TUniDBLookupComboBox cmbDepartMent{pnlFields, "cmbDepartMent"};
    ui::TUniLabel lblName_a{pnlFields, "lblName_a"};
    ui::TUniEdit xName_a{pnlFields, "xName_a"};
    ui::TUniLabel lblName_e{pnlFields, "lblName_e"};
    ui::TUniEdit xName_e{pnlFields, "xName_e"};
    ui::TUniLabel lblIqama_id{pnlFields, "lblIqama_id"};
    ui::TUniEdit xIqama_id{pnlFields, "xIqama_id"};
    ui::TUniLabel lblEmail{pnlFields, "lblEmail"};
    ui::TUniEdit xEmail{pnlFields, "xEmail"};
    ui::TUniLabel lblJob_id{pnlFields, "lblJob_id"};
    ui::TUniDBLookupComboBox XJob_id{pnlFields, "XJob_id"};
    ui::TUniLabel lblTask_id{pnlFields, "lblTask_id"};
    ui::TUniDBLookupComboBox X_TAsk_id{pnlFields, "X_TAsk_id"};
    ui::TUniLabel lblNational_id{pnlFields, "lblNational_id"};
    ui::TUniDBLookupComboBox xNational_id{pnlFields, "xNational_id"};
    ui::TUniCheckBox chkIsManager{pnlFields, "chkIsManager"};
    ui::TUniCheckBox chkIs_Active{pnlFields, "chkIs_Active"};
    ui::TUniLabel lblManagedDept{pnlFields, "lblManagedDept"};
    ui::TUniDBLookupComboBox cmdbManagedDept{pnlFields, "cmdbManagedDept"};
    ui::TUniLabel lblManagedGroup{pnlFields, "lblManagedGroup"};
    ui::TUniDBLookupComboBox cmdbManagedGroup{pnlFields, "cmdbManagedGroup"};
    ui::TUniLabel lblPhone_No{pnlFields, "lblPhone_No"};
    ui::TUniEdit xPhone_No{pnlFields, "xPhone_No"};
    ui::TUniLabel lblMobile{pnlFields, "lblMobile"};
    ui::TUniEdit xMobile{pnlFields, "xMobile"};
    ui::TUniLabel lblExt{pnlFields, "lblExt"};
    ui::TUniNumberEdit xExt{pnlFields, "xExt"};
    ui::TUniLabel lblRemarks{pnlFields, "lblRemarks"};
    ui::TUniMemo xRemarks{pnlFields, "xRemarks"};

protected:
    std::string ListSql() const override;
    db::Params ListParams() const override { return {department_}; }
    void SetDefaults() override;
    void CheckRecord() override;
    void AfterSaveInUnit() override;
    void BeforeDeleteInUnit(const Variant& key) override;
    std::string DeleteQuestion() override;

private:
    void SetupLookups();
    // One more than the highest number of the register and of the custody records.
    int32_t NextNumber();
    bool AttendanceTable(const char* table);
    int32_t department_ = 0;
    Variant proposedId_;  // the number a new employee was given
    std::unique_ptr<Tx60ADODataSet> nationals_, jobs_, tasks_, departments_, managedDepartments_, groups_;
    std::unique_ptr<TDataSetSource> nationalsSource_, jobsSource_, tasksSource_, departmentsSource_,
        managedDepartmentsSource_, groupsSource_;
};

// Opens the employees screen (the menu's Custody, Employees), or brings it to the front;
// without the Open right of "Emp_List" nothing is shown. Without departments it says so
// and does not open.
void ShowEmpList();

}  // namespace tallyra
