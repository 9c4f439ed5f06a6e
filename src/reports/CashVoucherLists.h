#pragma once
// What the lists of money vouchers share (the cash book, the financial transactions and
// the user daily report): the voucher types that move the cash box, and the one query
// that reads vouchers with their type, party, pay method and user.
#include <string>

#include "common/Criteria.h"

namespace tallyra {

// Whether vendor slips move the cash box: the installation's setting PurchaseAffectCashBox
// as saved now, which the box's postings follow, not the session's copy from its login.
bool PurchasesMoveCashBox();

// The types the cash box moves by: never the customer and vendor levelings (2 and 7),
// and the vendor slips (5 and 6) only when PurchasesMoveCashBox.
SqlCondition CashBoxTypesCriteria();

// "Select ... From Vouchers Left Join ...": every column of Vouchers, then TypeNameA and
// TypeNameE (LVType), Cust_name, Cust_nameE, Cust_Code, Vendor_Code, Vendor_name,
// Vendor_nameE, and in the session's language TypeName, PartyCode and PartyName (the
// vendor's for the vendor types 5 to 7, else the customer's), PayModeName (an empty pay
// mode is cash) and the recording user's User_name.
std::string VoucherListSelect();

}  // namespace tallyra
