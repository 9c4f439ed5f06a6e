#pragma once
// What a money voucher settles and what the cash box must still hold once it is saved:
// the rules every voucher path (the voucher screens, the day book, an invoice's own payment,
// a deletion through the ledger engine) asks in the same words.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Criteria.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

class TCashLedger;

// The document type of the invoice a voucher (of voucherType, naming sourceType) settles: a
// vendor voucher's is the purchase invoice (5), or the postponed invoice (10) when it names
// one (that invoice's own payment); any other's is the credit sales invoice (7).
int16_t SettledInvoiceType(int32_t voucherType, const Variant& sourceType);

// What the live returns of an invoice of invoiceType settled of it: a SQL expression over
// the invoice's row of Trans_a (named invoiceAlias), whose Trans_ID its returns name. Its
// paid Amount counts it: a payment is held to the net cost less all the Amount holds, while
// a refund taken back (lowered or deleted) is held only so that the money paid stays within
// the net cost.
std::string SettledByReturnsSql(int16_t invoiceType, std::string_view invoiceAlias);

// Whether the cash box, its live cash vouchers read with one voucher's effect replaced
// (storedNet put into the box on storedDate taken out, newNet on newDate put in; a date of
// 0: no such effect), holds at the end of every day from the earlier date on, wherever it
// held before: a back-dated draw may not take what a later day already paid out. The box's
// month rows give the cash a month starts and ends with: asked before the voucher or its
// month is written, in the unit that writes both.
bool CashBoxCoversEveryDay(TCashLedger& cash, int32_t storedDate, Currency storedNet, int32_t newDate, Currency newNet);

// The same of a till's cash (its live cash receipts and deposits in, refunds and draws out,
// of the till the criterion names), with one voucher's effect replaced: every day from the
// earlier date on holds. Asked before the voucher is written or changed, in its unit.
bool TillCoversEveryDay(TCashLedger& cash, const SqlCondition& till, int32_t storedDate, Currency storedNet,
                        int32_t newDate, Currency newNet);

}  // namespace tallyra
