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

// A return names its invoice by number (Serial_id) in the invoice's own store.
std::string CreditedByReturnsSql(const std::string& invoice, TInvoiceParty party) {
    const bool vendor = party == TInvoiceParty::Vendor;
    return std::string("(Select Round(Coalesce(Sum(Ret.Net_cost), 0), 4) From Trans_a Ret Where ") +
           invoice + ".Trans_type = " + (vendor ? "5" : "7") + " And Ret.Trans_type = " + (vendor ? "6" : "8") +
           " And Ret.Store_id = " + invoice + ".Store_id And Ret.Serial_id = " + invoice +
           ".Trans_ID And Ret.Deleted = 0)";
}

}  // namespace tallyra
