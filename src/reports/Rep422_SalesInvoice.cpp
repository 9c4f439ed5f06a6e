/*
 * Prints one sales invoice from a header and its lines, both found by type, store and number.
 * Rep422Print describes the print and PrintRep422 runs it. In the lines a null discount counts as
 * 0, as it would otherwise make Gross null: (20 - 1.25 - 0.5) x 2 gives 36.50. The design command
 * is registered too, but only shows a message.
 */
#include "reports/Rep422_SalesInvoice.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "reports/InvoicePaid.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep422_SalesInvoice", "Sales invoice", "فاتورة مبيعــات");
    // Registered by name, so the command can be called without this header.
    RegisterProc("DesignRep422", DesignRep422);
});

// The Trans_type that both queries filter on.
constexpr int kSalesInvoice = 7;

// For customer 0 the two Case expressions give null for the English name and the area, while
// Cust_name is selected as it is. The expressions for Paid and Returned are built on the name
// Trans_a, so the main table must keep it. The three placeholders of the Where clause take the
// whole key; another one placed before them would shift the values.
std::string HeaderSql() {
    const bool arabic = IsArabicSession();
    return std::string(
               "Select Trans_a.*, Customers.Cust_name, "
               "Case When Trans_a.Cust_id <> 0 Then Customers.Cust_nameE End As Cust_nameE, "
               "Customers.Cust_Code, Customers.Area_id, "
               "Case When Trans_a.Cust_id <> 0 Then Areas.Area_name End As AreaName, "
               "Commissary.Comm_name, Drivers.Driver_name, secUsers.User_name, ") +
           PaidByVouchersSql("Trans_a", TInvoiceParty::Customer) + " As Paid, " +
           CreditedByReturnsSql("Trans_a", TInvoiceParty::Customer) + " As Returned, " +
           (arabic ? "Stores.Store_name" : "Stores.Store_nameE") +
           " As StoreName "
           "From Trans_a "
           "Left Join Customers On Customers.Cust_id = Trans_a.Cust_id "
           "Left Join Areas On Areas.Area_id = Customers.Area_id "
           "Left Join Commissary On Commissary.Comm_id = Trans_a.Comm_id "
           "Left Join Drivers On Drivers.Driver_id = Trans_a.Driver_id "
           "Left Join secUsers On secUsers.User_id = Trans_a.User_id "
           "Left Join Stores On Stores.Store_id = Trans_a.Store_id "
           "Where Trans_a.Trans_type = ? And Trans_a.Store_id = ? And Trans_a.Trans_ID = ?";
}

// The invoice's own lines, by the header's whole key (the primary key of Trans_b).
const char* const kLinesSql =
    "Select Trans_b.*, "
    "Round((Trans_b.Price - Coalesce(Trans_b.Disc_a, 0) - Coalesce(Trans_b.Disc_a_2, 0)) * Trans_b.Qty, 4) As Gross, "
    "Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE "
    "From Trans_b "
    "Left Join Items On Items.Item_id = Trans_b.Item_id "
    "Left Join LUnit On LUnit.Item_id = Trans_b.Unit_id "
    "Where Trans_b.Trans_type = ? And Trans_b.Store_id = ? And Trans_b.Trans_id = ? "
    "Order By Trans_b.Row_id";

}  // namespace

TDocumentPrint Rep422Print(int32_t storeId, int32_t transId) {
    // Bound to both queries, whose placeholders stand in this order: type, store, number. Keys
    // below holds only the store and the number, as the type is constant.
    const db::Params key{kSalesInvoice, storeId, transId};
    return {.ScreenKey = "Rep422_SalesInvoice",
            .Right = TPrintRight::Shown,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", kLinesSql, key}},
            .Layout = "422"};
}

bool PrintRep422(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep422Print(storeId, transId)); }

void DesignRep422() {
    ShowMsg(nullptr, SessionBiText("لا يعمل مصمم التقارير في المتصفح.", "No report designer runs in a browser."));
}

}  // namespace tallyra
