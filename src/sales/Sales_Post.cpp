/*
 * Lists a store's offers that are neither deleted nor posted, and turns a chosen one into a sales
 * invoice. The class supplies the texts, the query and the offer-specific steps to TSalesPostForm,
 * while stock checking and conversion are delegated to free functions.
 */
#include "sales/Sales_Post.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "lib/Tx11AdoConnection.h"
#include "sales/SalesConversion.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Runs during static initialisation; the branch check waits until the registered lambda is called.
const TRegistrar registration([] {
    RegisterScreen("Sales_Post", "Sales Post(offers)", "تحويل عرض اسعار لفاتورة مبيعات");
    RegisterProc("SalesPost", [] {
        if (CheckBranchSelected()) SalesPost();
    });
});

}  // namespace

TSalesPost::TSalesPost(TUniMainModule& module)
    : TSalesPostForm(module, "SalesPost",
                     {.title = {"تحويل عرض اسعار لفاتورة مبيعات", "Sales Post(offers)"},
                      .numberColumn = {"رقم العرض", "Order  no."},
                      .confirm = {"سيتم تحويل عرض الأسعار رقم (@) إلى فاتورة مبيعات",
                                  "Will post offer no. (@) to a sales invoice"},
                      .bookPrompt = {"رقم الدفتر", "Book ID"},
                      .posted = {"تم تحويل العرض إلى فاتورة رقم (@)", "Sales order posted to invoice no. (@)"}}) {
    OpenList();
}

// The single placeholder takes the store. The inner join drops offers whose customer has no
// Customers row.
std::string TSalesPost::ListSql() const {
    return "Select o.Store_id, o.Trans_id, o.Trans_date, c.Cust_name From Offers_a o Inner Join Customers c On "
           "c.Cust_id = o.Cust_id Where o.Deleted = 0 And o.Posted = 0 And o.Store_id = ?";
}

bool TSalesPost::HasLines(int16_t store, int32_t number) {
    return Module().Conn.DCount("Offers_b", "Store_id = ? And Trans_id = ?", {int(store), number}) > 0;
}

// Signals a shortage by throwing; a normal return means stock suffices.
void TSalesPost::CheckBeforeBook(int16_t store, int32_t number) {
    if (!OfferStockSuffices(Module(), store, number)) throw TBiTextError(StockNotEnoughText());
}

int32_t TSalesPost::Convert(int16_t store, int32_t number, double book) {
    return PostOfferToInvoice(Module(), store, number, book);
}

TSalesPost& SalesPost() {
    // Must precede the form lookup, because constructing the form already loads the list.
    CheckOpenPermission("Sales_Post");
    TSalesPost& form = UniMainModule().Form<TSalesPost>();
    // Refreshes the list even when Form returns an existing instance.
    form.OpenList();
    form.Show();
    return form;
}

}  // namespace tallyra
