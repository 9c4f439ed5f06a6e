/*
 * Prints five master tables whole, each by its own command. Every report registers a screen and a
 * named procedure; the procedure calls its PrintRepC function, which gets a print description
 * built by WholeTable and hands it to RunDocumentPrint. The description and the run are separate
 * functions, so a caller can have the statement and layout of a list without printing it.
 */
#include "custody/reports/C_Rep_Lists.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    // The locations' list is run only by its command: no menu leaf and no catalogue leaf
    // name it.
    RegisterScreen("C_Rep_409", "Locations list", "قوائم الاقسام/المواقع");
    // The lambdas drop the bool that the print functions return, so a caller by name does not
    // learn whether anything was printed.
    RegisterProc("PrintRepC_409", [] { PrintRepC_409(); });
    RegisterScreen("C_Rep_410", "Makers list", "قوائم المصنعين");
    RegisterProc("PrintRepC_410", [] { PrintRepC_410(); });
    RegisterScreen("C_Rep_411", "Dealers list", "قوائم الموردين");
    RegisterProc("PrintRepC_411", [] { PrintRepC_411(); });
    RegisterScreen("C_Rep_412", "Customers list", "قوائم العملاء");
    RegisterProc("PrintRepC_412", [] { PrintRepC_412(); });
    RegisterScreen("C_Rep_413", "Employees list", "قوائم الموظفين");
    RegisterProc("PrintRepC_413", [] { PrintRepC_413(); });
});

// The statement carries no parameters, and the rows go to the layout as the one dataset "db1", so
// a layout used here must read that name.
TDocumentPrint WholeTable(const char* screenKey, const char* sql, const char* layout) {
    return {.ScreenKey = screenKey, .Right = TPrintRight::Silent, .DataSets = {{"db1", sql}}, .Layout = layout};
}

}  // namespace

TDocumentPrint C_Rep409Print() { return WholeTable("C_Rep_409", "Select * From L04 Order By Item_id", "C_409"); }
bool PrintRepC_409() { return RunDocumentPrint(C_Rep409Print()); }

TDocumentPrint C_Rep410Print() { return WholeTable("C_Rep_410", "Select * From Makers Order By Maker_id", "C_410"); }
bool PrintRepC_410() { return RunDocumentPrint(C_Rep410Print()); }

TDocumentPrint C_Rep411Print() { return WholeTable("C_Rep_411", "Select * From Dealers Order By Dealer_id", "C_411"); }
bool PrintRepC_411() { return RunDocumentPrint(C_Rep411Print()); }

TDocumentPrint C_Rep412Print() {
    // The columns are named one by one, where the first three lists take Select *: a column added
    // to Customers stays out of the print until it is named here.
    return WholeTable("C_Rep_412",
                      "Select Cust_id, Cust_Code, Cust_name, Cust_nameE, Area_id, Class_id, Comm_id, Contact, "
                      "Phone_1, Phone_2, Fax, Mobile, EMail, WEB, Address, Remarks, Max_credits, Max_period, "
                      "Is_active, Debits, Credits, Approved, Reg_Date From Customers Order By Cust_id",
                      "C_412");
}
bool PrintRepC_412() { return RunDocumentPrint(C_Rep412Print()); }

TDocumentPrint C_Rep413Print() {
    // Named columns here too, so that Select * does not hand the attendance password to the
    // layout.
    return WholeTable("C_Rep_413",
                      "Select Emp_id, Emp_Code, Firm_id, Name_a, Name_e, Group_id, Job_id, Task_id, National_id, "
                      "Iqama_id, Email, IsManager, Phone_No, Ext, Mobile, Is_Active, Address, Title, Location_id, "
                      "Remarks, Debits, Credits From Employees Order By Emp_id",
                      "C_413");
}
bool PrintRepC_413() { return RunDocumentPrint(C_Rep413Print()); }

}  // namespace tallyra
