/*
 * Checks the stored monthly ledgers by recomputing what each row should hold and returns one
 * sentence per mismatch. All reads are queued in one batch and run together; then each ledger's
 * rows are walked in account and period order, so a row's neighbours show where an account begins
 * and ends. Journal sums and custody voucher movements are held in maps from which each matching
 * row removes its entry. What is left in them afterwards is movement for which the ledger has no
 * row.
 */
#include "engine/MoneyLedgerAudit.h"

#include <climits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "engine/LedgerMonths.h"
#include "platform/db/QueryBatch.h"
#include "platform/rtl/Text.h"

namespace tallyra {

using namespace ledger;

namespace {

// Drives the whole audit: a null key makes the ledger a single account numbered 0, and a null
// master skips the comparison of totals.
struct TLedgerTable {
    const char* table;
    const char* key;  // nullptr for the cash box and the custody box
    const char* master;
    const char* masterKey;
    bool custody;
};

// Journal entries are matched to these table names by exact spelling, so an entry spelled with
// other capitals would be reported as having no row. The order here is also the order of the
// reported differences.
constexpr TLedgerTable kTables[] = {
    {"Cash_ledger", nullptr, nullptr, nullptr, false},
    {"Cust_ledger", "Cust_id", "Customers", "Cust_id", false},
    {"Vendors_ledger", "Vendor_id", "Vendors", "Vendor_id", false},
    {"POS_Cash_ledger", "POS_id", nullptr, nullptr, false},
    {"cCash_ledger", nullptr, nullptr, nullptr, true},
    {"cCust_ledger", "Cust_id", "Employees", "Emp_id", true},
};

using TRowKey = std::tuple<std::string, int32_t, int32_t>;  // table, account, period

std::string Money(Currency c) { return c.ToString(); }
std::string PairText(const TPair& p) { return "(" + Money(p.debits) + ", " + Money(p.credits) + ")"; }

// One stored month; period is in the form 202403, so comparing periods as numbers compares months.
struct TAuditRow {
    int32_t account = 0;
    int32_t period = 0;
    TPair start, trans, end;
};

// LedgerRows reads these columns by position, so both must change together. The order by account,
// then period, is what lets the audit take the previous row as the previous month.
std::string LedgerSql(const TLedgerTable& t) {
    const std::string key = t.key ? t.key : "0";
    return "SELECT " + key +
           ", Year_id * 100 + Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, "
           "End_credits FROM " +
           t.table + " ORDER BY 1, 2";
}

std::vector<TAuditRow> LedgerRows(const db::RecordSet& rs) {
    std::vector<TAuditRow> rows;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        auto m = [&](size_t c) { return rs.Value(r, c).AsCurrency(); };
        rows.push_back({rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsInt(), {m(2), m(3)}, {m(4), m(5)}, {m(6), m(7)}});
    }
    return rows;
}

// Gives "Cust_ledger Cust_id 1 month 202403", or "Cash_ledger month 202403" for a ledger without a
// key. The tests compare these texts word for word.
std::string Where(const TLedgerTable& t, const TAuditRow& row) {
    return std::string(t.table) + (t.key ? " " + std::string(t.key) + " " + std::to_string(row.account) : "") +
           " month " + std::to_string(row.period);
}

// A box's live cash vouchers by account and day, each day's in less out: one query for the
// whole ledger, however many months and accounts it holds.
class TCashByDay {
public:
    // A sum whose CASE has no ELSE is null on a day without a matching voucher, so a null side
    // counts as zero.
    explicit TCashByDay(const db::RecordSet& rs) {
        for (size_t r = 0; r < rs.RowCount(); ++r)
            moved_[{rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsInt()}] =
                (rs.Value(r, 2).IsNothing() ? Currency() : rs.Value(r, 2).AsCurrency()) -
                (rs.Value(r, 3).IsNothing() ? Currency() : rs.Value(r, 3).AsCurrency());
    }
    // What the account's vouchers dated up to the day hold.
    Currency UpTo(int32_t account, int32_t day) const {
        Currency held;
        // Starts at the account's earliest day and stops at the next account or the first later
        // day. With 100 in on 20240305 and 30 out on 20240402, the day 20240331 gives 100 and
        // 20240430 gives 70.
        for (auto it = moved_.lower_bound({account, INT32_MIN}); it != moved_.end() && it->first.first == account &&
                                                                 it->first.second <= day;
             ++it)
            held += it->second;
        return held;
    }

private:
    // Keyed by (account, day); UpTo relies on this sort order to find an account's days side by
    // side.
    std::map<std::pair<int32_t, int32_t>, Currency> moved_;
};

std::string CashOfVouchersSql(bool purchases) {
    // With purchases on, type 5 also counts as cash in and type 6 as cash out. The constant 0 in
    // the first column is the account number that LedgerSql gives a box.
    return std::string("SELECT 0, Trans_date, SUM(CASE WHEN Trans_type IN (") + (purchases ? "0,3,5" : "0,3") +
           ") THEN Credits END), SUM(CASE WHEN Trans_type IN (" + (purchases ? "1,4,6,8" : "1,4,8") +
           ") THEN Debits END) FROM Vouchers WHERE Trans_date IS NOT NULL AND (Pay_mode = 0 OR Pay_mode IS NULL) AND "
           "Deleted = 0 GROUP BY Trans_date";
}

// The cash in each terminal's box, from its live cash vouchers.
constexpr const char* kPosCashOfVouchers =
    "SELECT POS_id, Trans_date, SUM(CASE WHEN Trans_type IN (0, 3) THEN Credits ELSE 0 END), SUM(CASE WHEN "
    "Trans_type IN (1, 4) THEN Debits ELSE 0 END) FROM POS_Vouchers WHERE POS_id IS NOT NULL AND Trans_date IS NOT "
    "NULL AND (Pay_mode = 0 OR Pay_mode IS NULL) AND Deleted = 0 GROUP BY POS_id, Trans_date";

// The cash in the custody box, from its live cash vouchers.
constexpr const char* kCustodyCashOfVouchers =
    "SELECT 0, Voucher_date, SUM(Credits), SUM(Debits) FROM cVouchers WHERE Voucher_date IS NOT NULL AND Pay_method "
    "= 0 AND Deleted = 0 AND Voucher_type IN (0, 1, 3, 4) GROUP BY Voucher_date";

// Each party's totals in its master table.
std::string MasterSql(const TLedgerTable& t) {
    return "SELECT " + std::string(t.masterKey) + ", Debits, Credits FROM " + t.master + " WHERE " + t.masterKey +
           " IS NOT NULL";
}
std::map<int32_t, TPair> MasterTotals(const db::RecordSet& rs) {
    std::map<int32_t, TPair> totals;
    // If a key occurs twice, emplace keeps the first row read.
    for (size_t r = 0; r < rs.RowCount(); ++r)
        totals.emplace(rs.Value(r, 0).AsInt(), TPair{rs.Value(r, 1).AsCurrency(), rs.Value(r, 2).AsCurrency()});
    return totals;
}

// Each custody month's movements as its live vouchers give them, by account and period.
std::string CustodyMovementsSql(const TLedgerTable& t) {
    // Dividing the date by 100 turns 20240305 into 202403, the same period number LedgerSql
    // builds, so the two sides can be matched by key.
    return t.key ? "SELECT Cust_id, Voucher_date / 100, SUM(Debits), SUM(Credits) FROM cVouchers "
                   "WHERE Deleted = 0 AND Voucher_type IN (0, 1, 2) GROUP BY Cust_id, Voucher_date / 100"
                 : "SELECT 0, Voucher_date / 100, SUM(Credits), SUM(Debits) FROM cVouchers "
                   "WHERE Deleted = 0 AND Pay_method = 0 AND Voucher_type IN (0, 1, 3, 4) GROUP BY Voucher_date / 100";
}
std::map<std::pair<int32_t, int32_t>, TPair> CustodyMovements(const db::RecordSet& rs) {
    std::map<std::pair<int32_t, int32_t>, TPair> moves;
    for (size_t r = 0; r < rs.RowCount(); ++r)
        moves[{rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsInt()}] = {rs.Value(r, 2).AsCurrency(),
                                                                   rs.Value(r, 3).AsCurrency()};
    return moves;
}

// What the audit reads of one ledger, sent with the other ledgers' reads in one batch: its
// rows and, where the options ask, its custody movements, the cash its box's vouchers hold,
// and its parties' totals.
struct TLedgerReads {
    // Points into kTables, which lives as long as the program.
    const TLedgerTable* table;
    size_t rows;
    // Positions in the batch, like rows; empty when the check was not asked for or its table is
    // absent.
    std::optional<size_t> movements, cash, masters;
};

}  // namespace

std::vector<std::string> AuditMoneyLedgers(db::Connection& conn, const TMoneyAuditOptions& options) {
    std::vector<std::string> differences;
    auto differ = [&](const std::string& text) { differences.push_back(text); };

    std::map<TRowKey, TPair> expected;
    if (options.journal)
        for (const TLedgerJournalEntry& e : *options.journal) {
            // Entries for the same account and month add up: debits of 7 and 3 for the cash box in
            // 2024/3 become one expected movement of 10 under period 202403.
            TPair& sum = expected[{e.table, e.account, int32_t(e.year) * 100 + e.month}];
            sum.debits += e.debits;
            sum.credits += e.credits;
        }

    std::set<std::string> tables;
    // Both sides of the lookup are lowered, so a table is found however the database capitalises
    // its name.
    for (const std::string& name : conn.TableNames()) tables.insert(LowerAscii(name));
    db::QueryBatch batch(conn);
    std::vector<TLedgerReads> reads;
    for (const TLedgerTable& t : kTables) {
        const auto has = [&](const char* table) { return tables.count(LowerAscii(table)) > 0; };
        // A query on a missing table is thus kept out of the shared batch. Journal sums for that
        // ledger stay in expected and are reported at the end.
        if (!has(t.table)) continue;
        // The reference holds until the next emplace_back, so it must not be kept beyond this pass
        // of the loop.
        TLedgerReads& r = reads.emplace_back(TLedgerReads{&t, batch.Add(LedgerSql(t)), {}, {}, {}});
        // A database without the vouchers' or the parties' table holds none of them.
        if (t.custody && options.custodyFromVouchers && has("cVouchers")) {
            r.movements = batch.Add(CustodyMovementsSql(t));
            if (!t.key) r.cash = batch.Add(kCustodyCashOfVouchers);
        }
        if (options.cashFromVouchersOnly && !t.key && !t.custody && has("Vouchers"))
            r.cash = batch.Add(CashOfVouchersSql(options.purchaseAffectCashBox));
        if (options.posFromVouchers && t.key && std::string_view(t.table) == "POS_Cash_ledger" && has("POS_Vouchers"))
            r.cash = batch.Add(kPosCashOfVouchers);
        if (t.master && has(t.master)) r.masters = batch.Add(MasterSql(t));
    }
    // Every query has to be added before this point, and the results are read after it.
    batch.Run();

    for (const TLedgerReads& read : reads) {
        const TLedgerTable& t = *read.table;
        const std::vector<TAuditRow> rows = LedgerRows(batch.Rows(read.rows));
        // Stays true when the voucher table is absent: the months are then compared with no
        // movements at all, not skipped.
        const bool fromVouchers = t.custody && options.custodyFromVouchers;
        std::map<std::pair<int32_t, int32_t>, TPair> vouchers;
        if (read.movements) vouchers = CustodyMovements(batch.Rows(*read.movements));
        const std::optional<TCashByDay> boxCash =
            read.cash ? std::optional(TCashByDay(batch.Rows(*read.cash))) : std::nullopt;
        const std::map<int32_t, TPair> masters =
            read.masters ? MasterTotals(batch.Rows(*read.masters)) : std::map<int32_t, TPair>{};
        for (size_t i = 0; i < rows.size(); ++i) {
            const TAuditRow& row = rows[i];
            const bool first = i == 0 || rows[i - 1].account != row.account;
            // Opening (0, 0) with movements (10, 4) must close at (6, 0): one side of a netted
            // pair is zero.
            const TPair net = Net(row.start.debits + row.trans.debits, row.start.credits + row.trans.credits);
            if (row.end != net)
                differ(Where(t, row) + ": closes at " + PairText(row.end) + ", not at " + PairText(net));
            // Taken from the previous row's stored closing, not from a recomputed one, so a wrong
            // closing is not reported again in a month that carried it on. Gaps are allowed: after
            // January closes at (0, 5), a March row must open at (0, 5).
            const TPair opening = first ? TPair{} : Opening(rows[i - 1].end.debits - rows[i - 1].end.credits);
            if (row.start != opening)
                differ(Where(t, row) + ": opens at " + PairText(row.start) + ", not at " + PairText(opening));
            if (options.journal) {
                auto found = expected.find({t.table, row.account, row.period});
                // The pair is copied before the erase below, which ends the iterator. A month
                // without an entry is expected to move nothing.
                const TPair want = found == expected.end() ? TPair{} : found->second;
                if (found != expected.end()) expected.erase(found);
                if (row.trans != want)
                    differ(Where(t, row) + ": moves " + PairText(row.trans) + ", the journal " + PairText(want));
            }
            if (fromVouchers) {
                auto found = vouchers.find({row.account, row.period});
                const TPair want = found == vouchers.end() ? TPair{} : found->second;
                // Removing the matched month leaves just the months without a row for the loop
                // after the rows.
                if (found != vouchers.end()) vouchers.erase(found);
                if (row.trans != want)
                    differ(Where(t, row) + ": moves " + PairText(row.trans) + ", the vouchers " + PairText(want));
                if (!t.key) {
                    // Day 31 serves as the end of every month: 202402 gives 20240231, which is no
                    // real date but lies after 20240229 and before 20240301. Without voucher reads
                    // the box is expected to hold zero.
                    const Currency cash = boxCash ? boxCash->UpTo(0, row.period * 100 + 31) : Currency();
                    if (row.end.debits - row.end.credits != cash)
                        differ(Where(t, row) + ": closes at " + Money(row.end.debits - row.end.credits) +
                               ", the vouchers hold " + Money(cash));
                }
            }
            // Repeats the conditions under which the cash was queued, except for the table's
            // presence, so a missing voucher table means an expected cash of zero. A change to one
            // set of conditions needs the same change in the other.
            const bool cashChecked = (options.cashFromVouchersOnly && !t.key && !t.custody) ||
                                     (options.posFromVouchers && t.key && std::string_view(t.table) == "POS_Cash_ledger");
            if (cashChecked) {
                const Currency held = boxCash ? boxCash->UpTo(t.key ? row.account : 0, row.period * 100 + 31) : Currency();
                if (row.end.debits - row.end.credits != held)
                    differ(Where(t, row) + ": closes at " + Money(row.end.debits - row.end.credits) +
                           ", the vouchers hold " + Money(held));
            }
            // Master totals mirror the latest month, so they are compared once per account, at its
            // last row.
            const bool last = i + 1 == rows.size() || rows[i + 1].account != row.account;
            if (last && t.master) {
                const auto m = masters.find(row.account);
                // A party without a master row is compared with its own closing, which reports
                // nothing.
                const TPair totals = m == masters.end() ? row.end : m->second;
                if (totals != row.end)
                    differ(std::string(t.master) + " " + std::to_string(row.account) + ": totals " + PairText(totals) +
                           ", the latest month " + PairText(row.end));
            }
        }
        // Filled for the custody ledgers when their vouchers are checked, and empty otherwise. A
        // month whose sums are both zero needs no row, while (5, 5) is still reported.
        for (const auto& [key, pair] : vouchers)
            if (pair != TPair{})
                differ(std::string(t.table) + " " + std::to_string(key.first) + " month " + std::to_string(key.second) +
                       ": the vouchers move " + PairText(pair) + ", but there is no row");
    }
    // Runs after all the ledgers, since each of them removes its own entries from the shared map.
    for (const auto& [key, pair] : expected)
        if (pair != TPair{})
            differ(std::get<0>(key) + " " + std::to_string(std::get<1>(key)) + " month " +
                   std::to_string(std::get<2>(key)) + ": the journal moves " + PairText(pair) +
                   ", but there is no row");
    return differences;
}

}  // namespace tallyra
