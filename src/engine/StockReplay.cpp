/*
 * Recomputes stock balances and monthly item movements from the stored document lines, then
 * compares them with the stored tables. Run loads the kits first, because Post has to know whether
 * an item is one, then passes the lines through PostLine, which feeds the stock map by way of Post
 * and the ledger map directly. Openings and closings exist only after CloseMonths has run at the
 * end. AuditStock runs a replay, reads both tables into maps with the same key types and lists the
 * columns that differ. Nothing here writes to the database.
 */
#include "engine/StockReplay.h"

#include <algorithm>

#include "engine/LedgerMonths.h"

namespace tallyra {

namespace {

// A NULL quantity counts as zero, so it neither moves stock nor shows up as a difference against
// zero.
Currency Money(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

// The join on Is_asm leaves out part rows whose item is not marked as a kit; such an item keeps
// stock of its own.
void TStockReplay::LoadKits() {
    const db::RecordSet parts = conn_.Query(
        "SELECT m.Item_id, m.Asm_id, m.Qty FROM Items_asm m JOIN Items i ON i.Item_id = m.Item_id "
        "WHERE i.Is_asm <> 0 ORDER BY m.Item_id, m.Asm_id");
    for (size_t r = 0; r < parts.RowCount(); ++r)
        kits_[parts.Value(r, 0).AsString()].emplace_back(parts.Value(r, 1).AsString(), Money(parts.Value(r, 2)));
    // Kits without parts still are kits: taking one moves nothing.
    const db::RecordSet empty = conn_.Query("SELECT Item_id FROM Items WHERE Is_asm <> 0");
    // The bare subscript creates an empty part list where none exists and leaves a list loaded
    // above untouched.
    for (size_t r = 0; r < empty.RowCount(); ++r) kits_[empty.Value(r, 0).AsString()];
}

// Calls itself for each part, multiplying quantities on the way down: 2 of a kit holding 2 P each
// post 4 P. The path holds the kits now open, outermost first.
void TStockReplay::Post(Move move, int32_t store, const std::string& item, int32_t batch, int32_t exp, Currency qty,
                        std::vector<std::string>& path) {
    const auto kit = kits_.find(item);
    const bool isKit = kit != kits_.end();
    if (!isKit) {
        TStockBalance& row = stock_[{store, item, batch, exp}];
        if (move == Move::Receive) row.qtyIn += qty;
        // A reservation lands here as well as in qtyBook, so received minus issued is already net
        // of booked goods.
        if (move != Move::Receive) row.qtyOut += qty;
        if (move == Move::Reserve) row.qtyBook += qty;
    }
    // A kit met again inside itself stops here, which ends the recursion on circular part lists.
    // Only the open path is searched, so a sub-kit used in two separate branches still counts in
    // both.
    if (!isKit || std::find(path.begin(), path.end(), item) != path.end()) return;
    path.push_back(item);
    for (const auto& [part, perKit] : kit->second)
        if (perKit > Currency()) Post(move, store, part, batch, exp, qty * perKit, path);
    path.pop_back();
}

void TStockReplay::PostLine(Move move, int32_t store, const std::string& item, int32_t batch, int32_t exp, int32_t date,
                            Currency qty) {
    // Without this return, a zero quantity would create empty stock and ledger entries through the
    // map subscripts, and Ledger would list a month in which nothing moved.
    if (qty == Currency()) return;
    std::vector<std::string> path;
    Post(move, store, item, batch, exp, qty, path);
    const ledger::TMonth filed = ledger::MonthOfDate(date);
    // The ledger takes the line's own item and quantity, unexploded: selling 1 kit adds 1 to the
    // kit's month and nothing to the months of its parts.
    TLedgerMonth& month = ledger_[{store, item, filed.year, filed.month}];
    (move == Move::Receive ? month.qtyIn : month.qtyOut) += qty;
}

void TStockReplay::Run() {
    // Clearing all three maps lets Run be repeated on the same object without counting lines
    // twice.
    kits_.clear();
    stock_.clear();
    ledger_.clear();
    LoadKits();
    // Read in pages along the key, so a large database is never held whole in memory.
    constexpr int kPage = 50000;
    // The first page starts after the lowest 16-bit store and type and the lowest 32-bit ids, so
    // negative keys are read too.
    db::Params after{Variant(-32768), Variant(-32768), Variant(INT32_MIN), Variant(INT32_MIN)};
    for (;;) {
        // Left joins keep lines that have no header or stocktaking. The compared key and the ORDER
        // BY must name the same columns in the same order, or pages would skip or repeat lines.
        // Each join must match at most one row per line, or its quantity would count twice.
        const db::RecordSet lines = conn_.Query(
            "SELECT b.Store_id, b.Trans_type, b.Item_id, b.Batch_id, b.Exp_date, b.Trans_date, b.Qty_in, b.Qty_out, "
            "a.TStore_id, a.Posted, a.Deleted, s.Trans_date, b.Trans_id, b.Row_id FROM Trans_b b LEFT JOIN Trans_a a "
            "ON "
            "a.Store_id = b.Store_id AND a.Trans_type = b.Trans_type AND a.Trans_ID = b.Trans_id LEFT JOIN Stock_a s "
            "ON "
            "b.Trans_type = 3 AND s.Posted = 1 AND s.V_Trans_type = 3 AND s.V_Serial_id = b.Trans_id AND "
            "s.V_Store_id = b.Store_id WHERE b.Deleted = 0 AND (b.Store_id, b.Trans_type, b.Trans_id, b.Row_id) > "
            "(?, ?, ?, ?) ORDER BY b.Store_id, b.Trans_type, b.Trans_id, b.Row_id LIMIT " +
                std::to_string(kPage),
            after);
        for (size_t r = 0; r < lines.RowCount(); ++r) {
            const int32_t store = lines.Value(r, 0).AsInt(), type = lines.Value(r, 1).AsInt();
            const std::string item = lines.Value(r, 2).AsString();
            const int32_t batch = lines.Value(r, 3).AsInt(), exp = lines.Value(r, 4).AsInt();
            // An adaptation's movements belong to the month of its stocktaking.
            const Variant counted = lines.Value(r, 11);
            // The stocktaking date is NULL for all lines but adapted adjustments; NULL or 0 falls
            // back to the line's own date.
            const int32_t date =
                counted.IsNothing() || counted.AsInt() == 0 ? lines.Value(r, 5).AsInt() : counted.AsInt();
            const Currency in = Money(lines.Value(r, 6)), out = Money(lines.Value(r, 7));
            switch (type) {
                case 1:
                case 5:
                case 8:
                    PostLine(Move::Receive, store, item, batch, exp, date, in);
                    break;
                case 3:
                    PostLine(Move::Receive, store, item, batch, exp, date, in);
                    PostLine(Move::Issue, store, item, batch, exp, date, out);
                    break;
                case 4:
                    PostLine(Move::Issue, store, item, batch, exp, date, out);
                    // The receiving store is known only from the header; without it the transfer
                    // still leaves the sending store but arrives nowhere.
                    if (!lines.Value(r, 8).IsNothing())
                        PostLine(Move::Receive, lines.Value(r, 8).AsInt(), item, batch, exp, date, out);
                    break;
                case 2:
                case 6:
                case 7:
                    PostLine(Move::Issue, store, item, batch, exp, date, out);
                    break;
                case 9:
                    // A booking whose header is absent reserves nothing. The NULL test must come
                    // first, since the flags are read only once a header is known to be there.
                    if (!lines.Value(r, 9).IsNothing() && !lines.Value(r, 9).AsBool() && !lines.Value(r, 10).AsBool())
                        PostLine(Move::Reserve, store, item, batch, exp, date, out);
                    break;
                default:
                    break;
            }
        }
        // A full last page costs one more query, which returns no rows and stops here, before the
        // subtraction below could wrap around on an empty page.
        if (lines.RowCount() < size_t(kPage)) break;
        const size_t last = lines.RowCount() - 1;
        // Columns 12 and 13 are Trans_id and Row_id, selected only to continue the key.
        after = {lines.Value(last, 0), lines.Value(last, 1), lines.Value(last, 12), lines.Value(last, 13)};
    }
    const db::RecordSet pos = conn_.Query(
        "SELECT Store_id, Trans_type, Item_id, Batch_id, Exp_date, Trans_date, Qty_in, Qty_out FROM Trans_pos_b "
        "WHERE Deleted = 0 AND Trans_type IN (7, 8)");
    for (size_t r = 0; r < pos.RowCount(); ++r) {
        const bool sale = pos.Value(r, 1).AsInt() == 7;
        // A sale takes Qty_out from column 7, a return Qty_in from column 6.
        PostLine(sale ? Move::Issue : Move::Receive, pos.Value(r, 0).AsInt(), pos.Value(r, 2).AsString(),
                 pos.Value(r, 3).AsInt(), pos.Value(r, 4).AsInt(), pos.Value(r, 5).AsInt(),
                 Money(pos.Value(r, sale ? 7 : 6)));
    }
    CloseMonths();
}

// Relies on the map order of store, item, year, month, so each account's months come together and
// in time order. With 3 in and 5 out in March, then 10 in during April, March closes at -2 and
// April opens at -2 and closes at 8; negative closings carry on unclamped.
void TStockReplay::CloseMonths() {
    const TLedgerRowKey* account = nullptr;
    Currency running;
    for (auto& [key, month] : ledger_) {
        if (!account || account->store != key.store || account->item != key.item) running = Currency();
        account = &key;
        month.qtyStart = running;
        month.qtyEnd = running + month.qtyIn - month.qtyOut;
        running = month.qtyEnd;
    }
}

// Steps back from the first key not below the wanted one to the latest earlier month. If March is
// asked for and January closed at 12, it opens and closes at 12; with no earlier month of the same
// store and item, all stays zero.
TLedgerMonth TStockReplay::QuietMonth(const TLedgerRowKey& key) const {
    auto it = ledger_.lower_bound(key);
    TLedgerMonth month;
    if (it != ledger_.begin()) {
        --it;
        if (it->first.store == key.store && it->first.item == key.item) month.qtyStart = it->second.qtyEnd;
    }
    month.qtyEnd = month.qtyStart;
    return month;
}

std::map<TStockRowKey, TStockBalance> ReadStockTable(db::Connection& conn) {
    std::map<TStockRowKey, TStockBalance> stock;
    const db::RecordSet rs =
        conn.Query("SELECT Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book FROM Items_stock");
    for (size_t r = 0; r < rs.RowCount(); ++r)
        stock[{rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsString(), rs.Value(r, 2).AsInt(), rs.Value(r, 3).AsInt()}] = {
            Money(rs.Value(r, 4)), Money(rs.Value(r, 5)), Money(rs.Value(r, 6))};
    return stock;
}

std::map<TLedgerRowKey, TLedgerMonth> ReadLedgerTable(db::Connection& conn) {
    std::map<TLedgerRowKey, TLedgerMonth> ledger;
    const db::RecordSet ls = conn.Query(
        "SELECT Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end FROM Items_ledger");
    for (size_t r = 0; r < ls.RowCount(); ++r)
        ledger[{ls.Value(r, 0).AsInt(), ls.Value(r, 1).AsString(), ls.Value(r, 2).AsInt(), ls.Value(r, 3).AsInt()}] = {
            Money(ls.Value(r, 4)), Money(ls.Value(r, 5)), Money(ls.Value(r, 6)), Money(ls.Value(r, 7))};
    return ledger;
}

std::vector<TStockDifference> AuditStock(db::Connection& conn) {
    TStockReplay replay(conn);
    replay.Run();
    std::vector<TStockDifference> out;
    std::string item;  // of the key being compared
    const auto compare = [&](const char* table, const std::string& key, const char* column, Currency expected,
                             Currency actual) {
        // The item is captured by reference, so both loops must set it before they compare.
        if (expected != actual) out.push_back({table, key, column, expected, actual, item});
    };

    const std::map<TStockRowKey, TStockBalance> stock = ReadStockTable(conn);
    std::map<TStockRowKey, TStockBalance> keys = stock;
    // The subscript adds the replay's keys to those of the table, so a row present on only one
    // side is compared too. The values in this map are never used.
    for (const auto& [key, row] : replay.Stock()) keys[key];
    for (const auto& [key, unused] : keys) {
        const auto e = replay.Stock().find(key);
        const auto a = stock.find(key);
        // A row missing on either side stands for zeros, so a stored row of all zeros without
        // documents is no difference.
        const TStockBalance expected = e == replay.Stock().end() ? TStockBalance{} : e->second;
        const TStockBalance actual = a == stock.end() ? TStockBalance{} : a->second;
        item = key.item;
        const std::string text = "store " + std::to_string(key.store) + ", item " + key.item + ", batch " +
                                 std::to_string(key.batch) + ", expiry " + std::to_string(key.exp);
        compare("Items_stock", text, "Qty_in", expected.qtyIn, actual.qtyIn);
        compare("Items_stock", text, "Qty_out", expected.qtyOut, actual.qtyOut);
        compare("Items_stock", text, "Qty_book", expected.qtyBook, actual.qtyBook);
    }

    const std::map<TLedgerRowKey, TLedgerMonth> ledger = ReadLedgerTable(conn);
    std::map<TLedgerRowKey, TLedgerMonth> months = ledger;
    for (const auto& [key, month] : replay.Ledger()) months[key];
    for (const auto& [key, unused] : months) {
        const auto e = replay.Ledger().find(key);
        const auto a = ledger.find(key);
        // A key the replay lacks came from the table, so its row must carry the earlier closing
        // forward rather than hold zeros. A month absent from both sides is not asked for.
        const TLedgerMonth expected = e == replay.Ledger().end() ? replay.QuietMonth(key) : e->second;
        const TLedgerMonth actual = a == ledger.end() ? TLedgerMonth{} : a->second;
        item = key.item;
        const std::string text = "store " + std::to_string(key.store) + ", item " + key.item + ", " +
                                 std::to_string(key.year) + "/" + std::to_string(key.month);
        compare("Items_ledger", text, "Qty_start", expected.qtyStart, actual.qtyStart);
        compare("Items_ledger", text, "Qty_in", expected.qtyIn, actual.qtyIn);
        compare("Items_ledger", text, "Qty_out", expected.qtyOut, actual.qtyOut);
        // One wrong movement can give several differences: a stored inflow of 4 without documents
        // differs in Qty_in and again in Qty_end.
        compare("Items_ledger", text, "Qty_end", expected.qtyEnd, actual.qtyEnd);
    }
    return out;
}

std::string DescribeStockDifferences(const std::vector<TStockDifference>& differences) {
    std::string text;
    for (const TStockDifference& d : differences)
        text += d.table + " " + d.key + ": " + d.column + " expected " + d.expected.ToString() + ", found " +
                d.actual.ToString() + "\n";
    return text;
}

}  // namespace tallyra
