/*
 * Prints one booking for two kinds of session. A staff login gets the document by store and number
 * alone; a logged-in customer's id is added as a third condition on the header, and any other
 * session is turned away before a query is built. The header SQL and its parameters are chosen by
 * the same test on the customer id, so they must change together.
 */
#include "sales/Rep442_1_Booking.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"

namespace tallyra {

namespace {

// No screen carries the key; the web shop's sessions print through it too.
const TRegistrar registration([] { RegisterShopKey("Rep442_1_Booking_Site"); });

// The customer condition is appended last, so its value must come last in the parameters. Store
// and state names are picked by the session's language at the time of the call.
std::string HeaderSql(bool customerOnly) {
    const bool arabic = IsArabicSession();
    return std::string(
               "Select Trans_a.*, Customers.Cust_Code, Customers.Cust_name, Customers.Cust_nameE, "
               "Commissary.Comm_name, secUsers.User_name, ") +
           (arabic ? "Stores.Store_name" : "Stores.Store_nameE") + " As StoreName, " +
           (arabic ? "LDeliveryState.Name_a" : "LDeliveryState.Name_e") +
           " As StateName From Trans_a "
           "Left Join Customers On Customers.Cust_id = Trans_a.Cust_id "
           "Left Join Commissary On Commissary.Comm_id = Trans_a.Comm_id "
           "Left Join secUsers On secUsers.User_id = Trans_a.User_id "
           "Left Join Stores On Stores.Store_id = Trans_a.Store_id "
           "Left Join LDeliveryState On LDeliveryState.Item_id = Trans_a.DeliveryStatus_id "
           "Where Trans_a.Trans_type = 9 And Trans_a.Store_id = ? And Trans_a.Trans_ID = ?" +
           (customerOnly ? " And Trans_a.Cust_id = ?" : "");
}

// The lines are not limited by customer; ownership is decided by the header query alone.
const char* const kLinesSql =
    "Select Trans_b.*, Round((Trans_b.Price - Trans_b.Disc_a) * Trans_b.Qty, 4) As Gross, "
    "Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE "
    "From Trans_b "
    "Left Join Items On Items.Item_id = Trans_b.Item_id "
    "Left Join LUnit On LUnit.Item_id = Trans_b.Unit_id "
    "Where Trans_b.Trans_type = 9 And Trans_b.Store_id = ? And Trans_b.Trans_id = ? "
    "Order By Trans_b.Row_id";

}  // namespace

TDocumentPrint Rep442_1Print(int32_t storeId, int32_t transId, int32_t customerId) {
    // Three placeholders need three values: customer 15 asking for booking 40123 of store 1 binds
    // 1, 40123, 15, while an id of 0 binds just the first two.
    const db::Params header = customerId > 0 ? db::Params{storeId, transId, customerId} : db::Params{storeId, transId};
    return {.ScreenKey = "Rep442_1_Booking_Site",
            .Right = TPrintRight::Shown,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", HeaderSql(customerId > 0), header}, {"db2", kLinesSql, {storeId, transId}}},
            .Layout = "442_1"};
}

bool PrintRep442_1(int32_t storeId, int32_t transId) {
    const TSessionUser* user = CurrentSessionUser();
    // Staff are tested first and leave customerId at its default of 0, so they can print the
    // booking of any customer.
    if (user && user->StaffLoggedIn()) return RunDocumentPrint(Rep442_1Print(storeId, transId));
    // The web shop: the logged-in customer's own bookings only; a visitor's none.
    if (!user || !user->CustomerLoggedIn()) return false;
    // In a customer's session User_ID is compared with Trans_a.Cust_id, so it has to hold the
    // customer's number.
    return RunDocumentPrint(Rep442_1Print(storeId, transId, user->UserInfo.User_ID));
}

}  // namespace tallyra
