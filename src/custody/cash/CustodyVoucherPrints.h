#pragma once
// The custody cash prints, members of the document print model (reports/DocumentPrint.h):
// each kind of custody voucher printed by its number, the list of vouchers a search found,
// and the custody cash book of a day. The voucher prints are rows of one table of members
// (CustodyVoucherPrints.cpp): the kind and condition a member reads, its layouts by pay
// method, the amount it writes in words, the advice footer lines it prints and whether a
// refused right is told.
//
// Every print reads one dataset "db": the voucher's columns with its dates as texts
// (Voucherdate, VoucherdateH, Checkdate, CheckdateH), its time (Vouchertime), and the
// names joined in: Cust_name (the custodian, in the session's language), User_name,
// CreditCardNameA/E, VoucherTypeNameA/E, ExpenceTypeNameA/E and PaymentMethodName.
// Layouts are "CL_" + number (+ "-" + pay method + 1), the English twin with "_e".
#include <cstdint>

#include "common/Criteria.h"
#include "reports/DocumentPrint.h"

namespace tallyra {

// A voucher of the member's kind by number; a number without one says "Voucher not
// found.". The design flag prints as well: no report designer runs in a browser.
bool PrintRepCL_402(int32_t voucherId, bool design = false);  // collecting slip
bool PrintRepCL_410(int32_t voucherId, bool design = false);  // outlay slip
bool PrintRepCL_465(int32_t voucherId, bool design = false);  // expense outlay slip
bool PrintRepCL_406(int32_t voucherId);                       // adjustment
bool PrintRepCL_411(int32_t voucherId);                       // box deposit
bool PrintRepCL_412(int32_t voucherId);                       // box draw, also of an expense
bool PrintRepCL_443(int32_t voucherId, bool design = false);  // insurance collecting slip
bool PrintRepCL_444(int32_t voucherId, bool design = false);  // insurance outlay slip
bool PrintRepCL_440(int32_t voucherId);                       // insurance deposit
bool PrintRepCL_441(int32_t voucherId);                       // insurance draw
bool PrintRepCL_413(int32_t voucherId);                       // cheque draw
bool PrintRepCL_417(int32_t voucherId);                       // credit-card draw

// The vouchers that meet the criteria (columns named through their tables, cVouchers. and
// Employees.), newest first, titled with the user's name or "All users" for user 0.
bool PrintRepCL_432(const SqlCondition& criteria, int32_t userId);
// The custody cash book of a day: its live vouchers of the box's kinds and, by pay
// method, the box's balance before the day, the day's credits and debits and the balance
// after it; user 0 takes every user's vouchers.
bool PrintRepCL_407(int32_t day, int32_t userId);

// The descriptions the routines run. report is the member's number (402, 410, ...).
TDocumentPrint CustodyVoucherPrint(int report, int32_t voucherId);
TDocumentPrint CustodyVouchersListPrint(const SqlCondition& criteria, int32_t userId);
TDocumentPrint CustodyCashBookPrint(int32_t day, int32_t userId);

}  // namespace tallyra
