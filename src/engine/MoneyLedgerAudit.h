#pragma once
// A check of the monthly money ledgers against their own rules, for tests and for support:
// it lists every difference it finds, empty when the ledgers are sound.
//   - every row's closing pair is the netted opening plus movements;
//   - every month opens at the closing of the account's previous existing month (zero
//     before its first);
//   - Customers and Vendors hold the closing pair of the account's latest month;
//   - with a journal: each account's movements of each month are the journal's sums;
//   - with cashFromVouchersOnly: each cash-box month closes at the cash the vouchers dated
//     up to its last day hold.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

struct TLedgerJournalEntry {
    std::string table;    // Cash_ledger, Cust_ledger, Vendors_ledger or POS_Cash_ledger
    int32_t account = 0;  // Cust_id, Vendor_id or POS_id; 0 for the cash box
    int16_t year = 0;
    int16_t month = 0;
    Currency debits;
    Currency credits;
};

struct TMoneyAuditOptions {
    // The postings that were made; every row's movements are compared with their sums.
    std::optional<std::vector<TLedgerJournalEntry>> journal;
    bool cashFromVouchersOnly = false;
    bool purchaseAffectCashBox = true;
};

std::vector<std::string> AuditMoneyLedgers(db::Connection& conn, const TMoneyAuditOptions& options = {});

}  // namespace tallyra
