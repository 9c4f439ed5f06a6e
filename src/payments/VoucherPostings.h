#pragma once
// What a money voucher does, by its type: its party's monthly ledger takes its Debits and
// Credits as they stand (customers for types 0 to 2, vendors for 5 to 7; the deposits and
// withdrawals of types 3 and 4 have no party), the cash box
// takes its Credits in and its Debits out when the voucher moves the box
// (VoucherMovesCashBox: paid in cash, customer receipts and outlays always, vendor ones
// only when purchases affect the cash box), and the invoice it settles (Source_id: a
// sales invoice for a customer, a purchase invoice for a vendor) has its paid Amount
// raised by what the voucher pays towards it: Credits - Debits for a customer, Debits -
// Credits for a vendor. The ledger engine's deletion takes back exactly this.
//
//     // inside the save's unit: the stored voucher's effects back, then the new ones
//     if (auto refused = PostVoucherEffects(cash, db1, true)) ErrorAbort(*refused);
//     db1.Post();
//     if (auto refused = PostVoucherEffects(cash, db1, false)) ErrorAbort(*refused);
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;
class Tx60ADODataSet;

// The document type of the invoices a new voucher of the type settles: 5 for the vendor
// vouchers, 7 for the others. A stored voucher settles the type its Source_type names
// (SettledInvoiceType of engine/CashLedgerss.h).
int16_t SettledInvoiceType(int32_t voucherType);
bool IsVendorVoucherType(int32_t voucherType);
// Whether the type posts to a party's ledger (VoucherParty, engine/CashLedgerss.h).
bool HasPartyLedger(int32_t voucherType);

// Posts the effects of the voucher the dataset holds (a Vouchers row), or with stored
// takes back those of the voucher as it was read (the values before the current edit).
// Inside the caller's unit. The refusal's text when a step is refused (a ledger month gone
// negative, amounts beyond the money range), nothing when all was posted; the caller then
// undoes its unit.
// An invoice's own voucher (the sales invoice's receipt) leaves the invoice's Amount to the
// invoice's own save (raiseInvoicePaid false), which writes it with the rest of its row.
std::optional<std::string> PostVoucherEffects(TCashLedger& cash, Tx60ADODataSet& voucher, bool stored,
                                              bool raiseInvoicePaid = true);

// Whether every month of the cash box from the voucher's on still closes at or above zero,
// and the box holds at the end of every day from the voucher's on (CashBoxCoversEveryDay),
// once the voucher takes the place of its stored version (deleting: once it is gone). The
// ledger engine shifts every later month by a posting, so a back-dated withdrawal or a
// deleted deposit must not overdraw a month or a day after its own. Inside the caller's unit, after
// the cash box's lock.
bool CashBoxStaysCovered(TCashLedger& cash, Tx60ADODataSet& voucher, bool deleting);

// Locks the invoice's row for the caller's unit (its writers wait until the unit ends).
void LockInvoice(db::Connection& db, int16_t invoiceType, int32_t invoiceId);

// Adds delta to the paid Amount of invoice (type, number), by one bound statement; the
// text of the amounts being too large when the sum leaves the money range.
std::optional<std::string> AddToInvoicePaid(db::Connection& db, int16_t invoiceType, int32_t invoiceId, Currency delta);

}  // namespace tallyra
