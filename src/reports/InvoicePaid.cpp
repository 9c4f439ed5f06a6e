#include "reports/InvoicePaid.h"

namespace tallyra {

// Customer vouchers are types 0 to 2 and credit what they receive; vendor vouchers are 5
// to 7 and debit what they pay.
std::string PaidByVouchersSql(const std::string& invoice, TInvoiceParty party) {
    const bool vendor = party == TInvoiceParty::Vendor;
    return std::string("(Select Round(Coalesce(Sum(") +
           (vendor ? "Vouchers.Debits - Vouchers.Credits" : "Vouchers.Credits - Vouchers.Debits") +
           "), 0), 4) From Vouchers Where Vouchers.Trans_type Between " + (vendor ? "5 And 7" : "0 And 2") +
           " And Vouchers.Source_type = " + invoice + ".Trans_type And Vouchers.Source_id = " + invoice +
           ".Trans_ID And Vouchers.Deleted = 0)";
}

}  // namespace tallyra
