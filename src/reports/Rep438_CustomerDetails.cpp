/*
 * Prints a customer's card from a single query keyed by the customer's id. At start-up it
 * registers the screen's titles and hands the print to the customers' screen as a callback, which
 * is how that screen's button gets here. A direct call of the print function takes the same path.
 */
#include "reports/Rep438_CustomerDetails.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "masterdata/Cust_Edit.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep438_CustomerDetails", "Customer details", "بيانات عميل");
    // The callback takes an id and returns nothing, so the result of PrintRep438 is dropped here.
    SetCustomerCardPrint([](int32_t custId) { PrintRep438(custId); });
});

// The customer's own columns are listed: the card never reads the login's name and hash.
std::string CustomerSql() {
    // A customer without an area or class still gets a card, since both are left joined and their
    // names come back null. ClassName repeats one of the two class names, chosen by the session's
    // language.
    return std::string(
               "Select Customers.Cust_id, Customers.Cust_Code, Customers.Cust_name, Customers.Cust_nameE, "
               "Customers.Area_id, Customers.Class_id, Customers.Comm_id, Customers.Contact, Customers.Phone_1, "
               "Customers.Phone_2, Customers.Fax, Customers.Mobile, Customers.EMail, Customers.WEB, "
               "Customers.Address, Customers.Remarks, Customers.Max_credits, Customers.Max_period, "
               "Customers.Is_active, Customers.Approved, Customers.Reg_Date, "
               "Areas.Area_name, Cust_class.Name_a As ClassNameA, Cust_class.Name_e As ClassNameE, ") +
           (IsArabicSession() ? "Cust_class.Name_a" : "Cust_class.Name_e") +
           " As ClassName "
           "From Customers "
           "Left Join Areas On Areas.Area_id = Customers.Area_id "
           "Left Join Cust_class On Cust_class.Class_id = Customers.Class_id "
           "Where Customers.Cust_id = ?";
}

}  // namespace

TDocumentPrint Rep438Print(int32_t custId) {
    return {.ScreenKey = "Rep438_CustomerDetails",
            .Right = TPrintRight::Shown,
            .Keys = {custId},
            .DataSets = {{"db", CustomerSql(), {custId}}},
            .Layout = "438"};
}

bool PrintRep438(int32_t custId) { return RunDocumentPrint(Rep438Print(custId)); }

}  // namespace tallyra
