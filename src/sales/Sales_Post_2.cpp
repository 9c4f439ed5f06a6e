/*
 * Fits bookings into the shared posting form. The constructor hands over the bilingual texts, the
 * three overrides answer the form's questions about the list, the lines and the conversion, and
 * all of them work on rows with Trans_type 9. Choosing a booking leads from the list through the
 * check for lines to PostBookingToInvoice, whose result is passed back as it comes.
 */
#include "sales/Sales_Post_2.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "lib/Tx11AdoConnection.h"
#include "sales/SalesConversion.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Sales_Post2", "Sales Post(Booking)", "تحويل حجوزات الاصناف لفواتير مبيعات");
    RegisterProc("SalesPost2", [] {
        if (CheckBranchSelected()) SalesPost2();
    });
});

}  // namespace

TSalesPost2::TSalesPost2(TUniMainModule& module)
    : TSalesPostForm(
          module, "SalesPost2",
          {.title = {"تحويل حجوزات الاصناف لفواتير مبيعات", "Sales Post(Booking)"},
           .numberColumn = {"رقم الحجز", "Reservation No."},
           .confirm = {"سيتم تحويل حجز الأصناف رقم (@) إلى فاتورة مبيعات",
                       "Will post Items booking record (@) to a sales invoice"},
           .bookPrompt = {"أدخل رقم الدفتر", "Enter Book ID"},
           .posted = {"تم تحويل حجز الأصناف إلى فاتورة رقم (@)", "Items booking record posted to invoice no. (@)"}}) {
    OpenList();
}

std::string TSalesPost2::ListSql() const {
    // The caller binds the store to the single "?". A booking leaves the list once it is deleted
    // or posted.
    return "Select a.Store_id, a.Trans_ID As Trans_id, a.Trans_date, c.Cust_name From Trans_a a Inner Join Customers "
           "c On c.Cust_id = a.Cust_id Where a.Trans_type = 9 And a.Deleted = 0 And a.Posted = 0 And a.Store_id = ?";
}

bool TSalesPost2::HasLines(int16_t store, int32_t number) {
    return Module().Conn.DCount("Trans_b", "Store_id = ? And Trans_type = 9 And Trans_id = ?", {int(store), number}) >
           0;
}

int32_t TSalesPost2::Convert(int16_t store, int32_t number, double book) {
    return PostBookingToInvoice(Module(), store, number, book, false);
}

TSalesPost2& SalesPost2() {
    CheckOpenPermission("Sales_Post2");
    TSalesPost2& form = UniMainModule().Form<TSalesPost2>();
    // A form already built for the session would still show the bookings of its last opening, so
    // the list is read again here.
    form.OpenList();
    form.Show();
    return form;
}

}  // namespace tallyra
