#pragma once
// What an invoice's money vouchers paid: the one figure a print calls "Paid". An invoice's
// Amount also grows by what its returns took back, so a print never reads it as paid; what
// the returns took back is a figure of its own, "Returned", and the net less both is what
// the invoice still owes.
#include <string>

namespace tallyra {

enum class TInvoiceParty { Customer, Vendor };

// A scalar SQL expression over the invoice row of that alias: the vouchers of its party
// that name it and are not deleted, receipts less payments back for a customer, payments
// less receipts back for a vendor.
std::string PaidByVouchersSql(const std::string& invoice, TInvoiceParty party);

// A scalar SQL expression over the invoice row of that alias: the net cost its live
// returns booked (sales returns of a sales invoice, purchase returns of a purchase one),
// as each return credited it.
std::string CreditedByReturnsSql(const std::string& invoice, TInvoiceParty party);

}  // namespace tallyra
