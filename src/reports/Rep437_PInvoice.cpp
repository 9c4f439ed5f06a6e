/*
 * Prints one purchase invoice by handing two queries, a header and its lines, to the shared
 * document print. Both are bound to the same store and number, so the two datasets describe one
 * document. The session's language is read while the SQL text is built, so a print description has
 * to be built anew after the language changes.
 */
#include "reports/Rep437_PInvoice.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "reports/InvoicePaid.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep437_PInvoice", "Purchase invoice", "فاتورة مشتريات"); });

// Bought (5) and postponed (10) invoices share one sequence of numbers: a number names one
// of them, and both print.
std::string HeaderSql() {
    // The language picks StoreName alone; both vendor names are selected in either language.
    const bool arabic = IsArabicSession();
    // The left joins keep the invoice printable when its vendor, user or store row is gone; those
    // names are then null.
    return std::string(
               "Select Trans_a.*, Vendors.Vendor_Name As VendorName, Vendors.Vendor_nameE As VendorNameE, "
               "Vendors.Vendor_Code As VendorCode, secUsers.User_name As UserName, ") +
           PaidByVouchersSql("Trans_a", TInvoiceParty::Vendor) + " As Paid, " +
           CreditedByReturnsSql("Trans_a", TInvoiceParty::Vendor) + " As Returned, " +
           (arabic ? "Stores.Store_name" : "Stores.Store_nameE") +
           " As StoreName "
           "From Trans_a "
           "Left Join Vendors On Vendors.Vendor_id = Trans_a.Vendor_id "
           "Left Join secUsers On secUsers.User_id = Trans_a.User_id "
           "Left Join Stores On Stores.Store_id = Trans_a.Store_id "
           "Where Trans_a.Trans_type In (5, 10) And Trans_a.Store_id = ? And Trans_a.Trans_ID = ?";
}

std::string LinesSql() {
    const bool arabic = IsArabicSession();
    // Coalesce keeps Gross from turning null on a line without tax or discount: cost 12, discount
    // 1, quantity 3 gives (12 + 0 - 1) * 3 = 33. LUnit is keyed by its own Item_id, hence the join
    // from Unit_id.
    return std::string(
               "Select Trans_b.*, "
               "Round(Cast((Trans_b.Cost + Coalesce(Trans_b.TaxAmount, 0) - Coalesce(Trans_b.Disc_a, 0)) * "
               "Trans_b.Qty As Numeric), 4) As Gross, ") +
           (arabic ? "Items.Name_a As ItemName, LUnit.Name_a As UnitName "
                   : "Items.Name_e As ItemName, LUnit.Name_e As UnitName ") +
           "From Trans_b "
           "Left Join Items On Items.Item_id = Trans_b.Item_id "
           "Left Join LUnit On LUnit.Item_id = Trans_b.Unit_id "
           "Where Trans_b.Trans_type In (5, 10) And Trans_b.Store_id = ? And Trans_b.Trans_id = ? "
           "Order By Trans_b.Row_id";
}

}  // namespace

TDocumentPrint Rep437Print(int32_t storeId, int32_t transId) {
    // Store first, then number: the placeholders of both queries stand in this order.
    const db::Params key{storeId, transId};
    return {.ScreenKey = "Rep437_PInvoice",
            .Right = TPrintRight::Shown,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", LinesSql(), key}},
            .Layout = "437"};
}

bool PrintRep437(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep437Print(storeId, transId)); }

}  // namespace tallyra
