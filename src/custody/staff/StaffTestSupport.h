#pragma once
// The staff rows the custody staff tests share: two main departments with a sub-department,
// and employees whose names carry a hamza form, a quote and a "%".
#include <string>

#include "masterdata/MasterListsTestSupport.h"

namespace tallyra::testing {

inline void SeedDepartments(db::Connection& db) {
    db.Execute(
        "Insert Into Firms (Firm_ID, Firm_Code, Parent_id, Desc_Name_a, Desc_Name_e) Values "
        "(1, '01', 0, 'الإدارة', 'Management'), (2, '02', 0, 'المالية', 'Finance'), (3, '11', 1, 'الموارد', 'HR')");
}

inline void AddEmployee(db::Connection& db, int id, const std::string& nameA, const std::string& nameE, int firm = 1,
                        int group = 0) {
    db.Execute("Insert Into Employees (Emp_id, Emp_Code, Firm_id, Name_a, Name_e, Group_id) Values (?, ?, ?, ?, ?, ?)",
               {id, std::to_string(id), firm, nameA, nameE, group});
}

// Employees 1, 2, 3 and 17 in department 1, 5 in department 3.
inline void SeedEmployees(db::Connection& db) {
    AddEmployee(db, 1, "أحمد علي", "Ahmad Ali");
    AddEmployee(db, 2, "علي حسن", "Ali Hassan");
    AddEmployee(db, 3, "سالم", "Salem");
    AddEmployee(db, 17, "اوبراين", "O'Brien 50%");
    AddEmployee(db, 5, "آمنة", "Amna", 3);
}

}  // namespace tallyra::testing
