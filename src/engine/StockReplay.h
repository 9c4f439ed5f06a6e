#pragma once
// What Items_stock and Items_ledger must hold, replayed in memory from the documents, and
// the audit that compares the tables with it.
//
// The replay reads the stock lines (Trans_b, with the header of a transfer for its
// receiving store and of a booking for its state) and the point-of-sale lines
// (Trans_pos_b), lines with Deleted = 0 only, and counts them as the postings do:
//   received Qty_in:  Trans_b types 1 Addition, 3 Adjustment, 5 Purchase, 8 Return;
//                     Trans_pos_b type 8; transfers (type 4) receive their Qty_out in the
//                     header's TStore_id
//   issued Qty_out:   Trans_b types 2 Outlay, 3 Adjustment, 4 Transfer, 6 Rejected,
//                     7 Sales; Trans_pos_b type 7
//   reserved Qty_out: open bookings (type 9 whose header is neither deleted nor posted),
//                     into Qty_out and Qty_book, and as outflow of the item ledger
// A kit explodes as the postings do: it holds no stock of its own, every movement counts on
// its parts alone (part quantity per kit). The item ledger counts
// each line under its own item and the month of its date; a month opens at the sum of all
// earlier net movements of its store and item. An adjustment made by adapting a stocktaking
// counts in the month of its stocktaking (Stock_a.Trans_date), where its posting went.
//
//     std::vector<TStockDifference> d = AuditStock(conn);   // empty: the tables agree
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

struct TStockRowKey {
    int32_t store = 0;
    std::string item;
    int32_t batch = 0;
    int32_t exp = 0;
    auto operator<=>(const TStockRowKey&) const = default;
};

struct TLedgerRowKey {
    int32_t store = 0;
    std::string item;
    int32_t year = 0;
    int32_t month = 0;
    auto operator<=>(const TLedgerRowKey&) const = default;
};

struct TStockBalance {
    Currency qtyIn, qtyOut, qtyBook;
};

struct TLedgerMonth {
    Currency qtyStart, qtyIn, qtyOut, qtyEnd;
};

class TStockReplay {
public:
    explicit TStockReplay(db::Connection& conn) : conn_(conn) {}

    // Reads the kits and the lines and builds both tables.
    void Run();

    const std::map<TStockRowKey, TStockBalance>& Stock() const { return stock_; }
    // The months that have lines, with their openings and closings.
    const std::map<TLedgerRowKey, TLedgerMonth>& Ledger() const { return ledger_; }
    // What a month without lines holds (its row made by a zero posting): opening and
    // closing at the earlier net movements, nothing moved.
    TLedgerMonth QuietMonth(const TLedgerRowKey& key) const;

private:
    enum class Move { Receive, Issue, Reserve };
    void LoadKits();
    void Post(Move move, int32_t store, const std::string& item, int32_t batch, int32_t exp, Currency qty,
              std::vector<std::string>& path);
    void PostLine(Move move, int32_t store, const std::string& item, int32_t batch, int32_t exp, int32_t date,
                  Currency qty);
    void CloseMonths();

    db::Connection& conn_;
    std::map<std::string, std::vector<std::pair<std::string, Currency>>> kits_;
    std::map<TStockRowKey, TStockBalance> stock_;
    std::map<TLedgerRowKey, TLedgerMonth> ledger_;
};

struct TStockDifference {
    std::string table;   // "Items_stock" or "Items_ledger"
    std::string key;     // "store 1, item A100, batch 7, expiry 20251231" / "store 1, item A100, 2019/3"
    std::string column;  // Qty_in, Qty_out, Qty_book, Qty_start, Qty_end
    Currency expected, actual;
    std::string item;  // the item code alone
};

// What the tables hold now.
std::map<TStockRowKey, TStockBalance> ReadStockTable(db::Connection& conn);
std::map<TLedgerRowKey, TLedgerMonth> ReadLedgerTable(db::Connection& conn);
// The differences between the tables and the replay, by key and column.
std::vector<TStockDifference> AuditStock(db::Connection& conn);
// One line per difference: "Items_stock store 1, item A, batch 7, expiry 20251231: Qty_out
// expected 3, found 4".
std::string DescribeStockDifferences(const std::vector<TStockDifference>& differences);

}  // namespace tallyra
