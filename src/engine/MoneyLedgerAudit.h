#pragma once
// A check of the monthly money ledgers against their own rules, for tests and for support:
// it lists every difference it finds, empty when the ledgers are sound.
//   - every row's closing pair is the netted opening plus movements;
//   - every month opens at the closing of the account's previous existing month (zero
//     before its first);
//   - Customers and Vendors hold the closing pair of the account's latest month;
//   - with a journal: each account's movements of each month are the journal's sums;
//   - with cashFromVouchersOnly: each cash-box month closes at the cash the vouchers dated
//     up to its last day hold;
//   - with posFromVouchers: each POS_Cash_ledger month closes at the cash its terminal's
//     live POS_Vouchers dated up to its last day hold (receipts and deposits in, refunds
//     and draws out, cash rows only);
//   - Employees hold the closing pair of each custodian's latest month;
//   - with custodyFromVouchers: each custody month moves by its live custody vouchers
//     (a custodian by the Debits and Credits of kinds 0, 1 and 2; the custody box by the
//     cash vouchers of kinds 0, 1, 3 and 4, their Credits on its debit side), and each
//     custody box month closes at the box's cash up to its last day.
// A ledger table the database lacks holds nothing to check.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

struct TLedgerJournalEntry {
    std::string table;    // Cash_ledger, Cust_ledger, Vendors_ledger, POS_Cash_ledger, cCash_ledger or cCust_ledger
    int32_t account = 0;  // Cust_id, Vendor_id or POS_id; 0 for the cash box and the custody box
    int16_t year = 0;
    int16_t month = 0;
    Currency debits;
    Currency credits;
};

struct TMoneyAuditOptions {
    // The postings that were made; every row's movements are compared with their sums.
    std::optional<std::vector<TLedgerJournalEntry>> journal{};
    bool cashFromVouchersOnly = false;
    bool purchaseAffectCashBox = true;
    bool custodyFromVouchers = false;
    bool posFromVouchers = false;
};

std::vector<std::string> AuditMoneyLedgers(db::Connection& conn, const TMoneyAuditOptions& options = {});

}  // namespace tallyra
