#pragma once
// What the point-of-sale documents must keep, one line per difference, empty when sound
// (for tests and for support, beside the stock and money audits):
//  - each sale's and return's Items_cost and TaxAmount are its own lines' (by the whole
//    key: store, type, terminal and number);
//  - each sale line's Qty_in is the quantity its live returns took back, and each sale's
//    AmountRejected the net cost of its live returns;
//  - each sale's live receipt vouchers (type 0 of its terminal, Source_type 7) credit
//    Amount_Cash + Amount_Credit + AmountRejected, and its cash and card links name live
//    vouchers of the sale holding Amount_Cash and Amount_Credit (none while an amount is 0).
#include <string>
#include <vector>

namespace tallyra {

namespace db {
class Connection;
}

std::vector<std::string> AuditPosDocuments(db::Connection& conn);

}  // namespace tallyra
