// The stock rebuild: the replay recomputes Items_stock and Items_ledger from the document
// lines in memory, and only the rows that differ are written. Everything happens in one
// unit that holds both tables against postings before the documents are read, so a
// posting is either in the documents the replay reads or waits and applies on top.
#include "common/Messages.h"
#include "engine/RuleGate.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"

namespace tallyra {

namespace {

// A NULL column counts as zero, so the arithmetic and comparisons below need no separate case for
// it.
Currency Money(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

// The tables whose lines record a unit factor without base quantities of their own.
constexpr const char* kFactorOnlyTables[] = {"Purchase_b", "Purchase_b_REQ", "Purchase_Offers_b", "Offers_b",
                                             "Imported_Data_b"};

}  // namespace

TBiText StockRebuildNoticeText() {
    return {"إعادة احتساب الأرصدة عملية صيانة: ينتظر باقي المستخدمين حتى تنتهي.",
            "Recalculating stock is a maintenance action: other users' postings wait until it ends."};
}

// Runs the stock audit and names each differing item once, sorted by code, however many of its
// rows differ. Each entry ends in a space and later ones begin with a comma and a space. An empty
// text means the audit found no difference.
std::string TTStock::GetItemsStockProblem() {
    std::set<std::string> items;
    for (const TStockDifference& d : AuditStock(DBStockCon.Db())) items.insert(d.item);
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? " " : ", ") + DBStockCon.QuoteText(item) + " ";
    return list;
}

// Adds the stock rows that document lines refer to but the table lacks, all with zero quantities.
// It computes no balances; RecalcItemsStock does that. A NULL batch or date is taken as 0 both in
// the new row and in the search for an existing one, so running it again adds nothing for the same
// lines.
void TTStock::FixMissedITemInItemsStock() {
    if (!DBStockCon.Connected()) return;
    try {
        db::TransactionGuard unit(DBStockCon.Db());
        // The second pass sees the rows added by the first, so a key used in both tables is
        // inserted once.
        for (const char* table : {"Trans_b", "Trans_pos_b"})
            DBStockCon.Db().Execute(
                std::string("INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, "
                            "Qty_book) SELECT DISTINCT Store_id, Item_id, COALESCE(Batch_id, 0), "
                            "COALESCE(Exp_date, 0), 0, 0, 0 FROM ") +
                table +
                " b WHERE NOT EXISTS (SELECT 1 FROM Items_stock s WHERE s.Store_id = b.Store_id AND s.Item_id = "
                "b.Item_id AND s.Batch_id = COALESCE(b.Batch_id, 0) AND s.Exp_date = COALESCE(b.Exp_date, 0))");
        unit.Commit();
    } catch (const db::DbError&) {
        // The repair is best effort: the rows are made again by the next posting.
    }
}

// Lines recorded with another factor than their unit's: (quantity / recorded) x current.
// A recorded factor of 0 cannot be converted: the line is left and reported. An adjustment
// is typed in base units, its unit only labelling the line: it has no factor to follow.
void TTStock::RefreshUnitFactors() {
    db::Connection& db = DBStockCon.Db();
    // Point of sale lines need the cashier to identify a row; the other table does not.
    struct Source {
        const char* table;
        const char* key;
    } sources[] = {{"Trans_b", "Store_id, Trans_type, Trans_id, Row_id"},
                   {"Trans_pos_b", "Store_id, Trans_type, Trans_id, Cashier_id, Row_id"}};
    for (const Source& src : sources) {
        const std::string keyColumns = src.key;
        // The columns are read by position below: recorded factor, in, out, current factor, then
        // the key from 4 on, with the cashier last at 8. The list and the indexes must change
        // together. A line whose unit is not listed for its item, or whose factor is NULL, is not
        // selected and keeps its figures.
        const db::RecordSet rs =
            db.Query("SELECT b.Unit_qty, b.Qty_in, b.Qty_out, u.Qty, " +
                     std::string("b.Store_id, b.Trans_type, b.Trans_id, b.Row_id") +
                     (std::string(src.table) == "Trans_pos_b" ? ", b.Cashier_id" : "") + " FROM " + src.table +
                     " b JOIN Items_units u ON u.Item_id = b.Item_id AND u.Unit_id = b.Unit_id "
                     "WHERE b.Unit_qty <> u.Qty AND b.Trans_type <> 3");
        const bool pos = std::string(src.table) == "Trans_pos_b";
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            const Currency recorded = Money(rs.Value(r, 0)), factor = Money(rs.Value(r, 3));
            db::Params key{rs.Value(r, 4), rs.Value(r, 5), rs.Value(r, 6), rs.Value(r, 7)};
            if (pos) key.push_back(rs.Value(r, 8));
            if (recorded == Currency()) {
                RebuildReport.zeroFactorLines.push_back(std::string(src.table) + " store " + key[0].AsString() +
                                                        ", type " + key[1].AsString() + ", number " +
                                                        key[2].AsString() + ", row " + key[3].AsString());
                // The line keeps its quantities, so the replay still reads them as they were
                // recorded.
                continue;
            }
            // For example, 24 recorded at 12 per unit is 2 units; if the unit now holds 10, the
            // quantity becomes 20. The factor must be stored together with the quantities: it is
            // what stops the next run from selecting the line and rescaling it again.
            db::Params params{Variant(factor), Variant(RescaleQuantity(Money(rs.Value(r, 1)), recorded, factor)),
                              Variant(RescaleQuantity(Money(rs.Value(r, 2)), recorded, factor))};
            // The key values follow the three new ones, in the order of the placeholders in the
            // WHERE clause, with the cashier last where there is one.
            params.insert(params.end(), key.begin(), key.end());
            db.Execute(std::string("UPDATE ") + src.table +
                           " SET Unit_qty = ?, Qty_in = ?, Qty_out = ? WHERE Store_id = ? AND Trans_type = ? AND "
                           "Trans_id = ? AND Row_id = ?" +
                           (pos ? " AND Cashier_id = ?" : ""),
                       params);
        }
    }
    // Only the factor is copied here, as there is no quantity to rescale. The EXISTS condition
    // limits the update to lines whose factor differs, and keeps a line with no matching unit from
    // having its factor set to NULL.
    for (const char* table : kFactorOnlyTables)
        db.Execute(std::string("UPDATE ") + table +
                   " SET Unit_qty = (SELECT u.Qty FROM Items_units u WHERE u.Item_id = " + table +
                   ".Item_id AND u.Unit_id = " + table +
                   ".Unit_id) WHERE EXISTS (SELECT 1 FROM Items_units u "
                   "WHERE u.Item_id = " +
                   table + ".Item_id AND u.Unit_id = " + table + ".Unit_id AND u.Qty <> " + table + ".Unit_qty)");
}

// Lines whose document number and type have no header.
void TTStock::DeleteOrphanLines() {
    // Besides removing lines, this fills in missing values, so that the audit and the replay that
    // follow read neither orphans nor NULL quantities.
    db::Connection& db = DBStockCon.Db();
    db.Execute(
        "DELETE FROM Trans_pos_b WHERE NOT EXISTS (SELECT 1 FROM Trans_pos_a a WHERE a.Trans_id = "
        "Trans_pos_b.Trans_id AND a.Trans_type = Trans_pos_b.Trans_type)");
    db.Execute(
        "DELETE FROM Trans_b WHERE NOT EXISTS (SELECT 1 FROM Trans_a a WHERE a.Trans_ID = Trans_b.Trans_id "
        "AND a.Trans_type = Trans_b.Trans_type)");
    for (const char* table : {"Trans_b", "Trans_pos_b"}) {
        db.Execute(std::string("UPDATE ") + table + " SET Qty_in = 0 WHERE Qty_in IS NULL");
        db.Execute(std::string("UPDATE ") + table + " SET Qty_out = 0 WHERE Qty_out IS NULL");
        // Batch and date are cleared as a pair: a line with batch 3 and a NULL date ends up with 0
        // in both.
        db.Execute(std::string("UPDATE ") + table +
                   " SET Exp_date = 0, Batch_id = 0 WHERE Batch_id IS NULL OR Exp_date IS NULL");
    }
}

// Writes the rows that differ from the replay (of the listed items only, when given).
void TTStock::WriteReplay(const TStockReplay& replay, const std::set<std::string>* items) {
    db::Connection& db = DBStockCon.Db();
    // No set means every item is wanted. An empty set would mean none, which is why the caller
    // stops before the replay when the audit names no item.
    const auto wanted = [&](const std::string& item) { return !items || items->count(item) > 0; };

    // The table is read once, before any write, so both loops below compare with the rows as they
    // stood at the start.
    const std::map<TStockRowKey, TStockBalance> stock = ReadStockTable(db);
    // One parameter list serves both statements: the INSERT names its columns in the order the
    // UPDATE binds them, quantities first and key last. A change to the order in kStockRowWhere
    // has to be followed here.
    const auto writeStock = [&](const TStockRowKey& key, const TStockBalance& b, bool exists) {
        const db::Params values{Variant(b.qtyIn),  Variant(b.qtyOut),  Variant(b.qtyBook), Variant(key.store),
                                Variant(key.item), Variant(key.batch), Variant(key.exp)};
        if (exists)
            db.Execute(
                "UPDATE Items_stock SET Qty_in = ?, Qty_out = ?, Qty_book = ? WHERE " + std::string(kStockRowWhere),
                values);
        else
            db.Execute(
                "INSERT INTO Items_stock (Qty_in, Qty_out, Qty_book, Store_id, Item_id, Batch_id, Exp_date) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                values);
        ++RebuildReport.rowsWritten;
    };
    for (const auto& [key, expected] : replay.Stock()) {
        if (!wanted(key.item)) continue;
        // A row with more out than in, such as 5 in and 8 out, is reported even when the table
        // already holds those figures. It is not corrected: the replayed figures stand.
        if (expected.qtyOut > expected.qtyIn) RebuildReport.negativeStock.push_back(key);
        const auto a = stock.find(key);
        if (a == stock.end()) {
            writeStock(key, expected, false);
            continue;
        }
        const TStockBalance& actual = a->second;
        // Rows that already agree are left alone, so rebuilding a correct table writes no stock
        // row.
        if (actual.qtyIn != expected.qtyIn || actual.qtyOut != expected.qtyOut || actual.qtyBook != expected.qtyBook)
            writeStock(key, expected, true);
    }
    // Rows no live line reaches hold nothing.
    for (const auto& [key, actual] : stock)
        if (wanted(key.item) && !replay.Stock().count(key) &&
            (actual.qtyIn != Currency() || actual.qtyOut != Currency() || actual.qtyBook != Currency()))
            writeStock(key, TStockBalance{}, true);

    const std::map<TLedgerRowKey, TLedgerMonth> ledger = ReadLedgerTable(db);
    // Works as writeStock does, with the four figures first and the key last, and adds to the same
    // count of rows written.
    const auto writeMonth = [&](const TLedgerRowKey& key, const TLedgerMonth& m, bool exists) {
        const db::Params values{Variant(m.qtyStart), Variant(m.qtyIn),  Variant(m.qtyOut), Variant(m.qtyEnd),
                                Variant(key.store),  Variant(key.item), Variant(key.year), Variant(key.month)};
        if (exists)
            db.Execute(
                "UPDATE Items_ledger SET Qty_start = ?, Qty_in = ?, Qty_out = ?, Qty_end = ? WHERE Store_id = ? "
                "AND Item_id = ? AND Year_id = ? AND Month_id = ?",
                values);
        else
            db.Execute(
                "INSERT INTO Items_ledger (Qty_start, Qty_in, Qty_out, Qty_end, Store_id, Item_id, Year_id, "
                "Month_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                values);
        ++RebuildReport.rowsWritten;
    };
    // The opening and closing figures are compared too, because a correction in one month shifts
    // them in later months whose own movements are right.
    const auto same = [](const TLedgerMonth& a, const TLedgerMonth& b) {
        return a.qtyStart == b.qtyStart && a.qtyIn == b.qtyIn && a.qtyOut == b.qtyOut && a.qtyEnd == b.qtyEnd;
    };
    for (const auto& [key, expected] : replay.Ledger()) {
        if (!wanted(key.item)) continue;
        const auto a = ledger.find(key);
        if (a == ledger.end())
            writeMonth(key, expected, false);
        else if (!same(a->second, expected))
            writeMonth(key, expected, true);
    }
    // Months without lines keep their rows, holding the earlier closing.
    for (const auto& [key, actual] : ledger) {
        // Months that the replay did reach were settled in the loop above.
        if (!wanted(key.item) || replay.Ledger().count(key)) continue;
        const TLedgerMonth quiet = replay.QuietMonth(key);
        if (!same(actual, quiet)) writeMonth(key, quiet, true);
    }
}

// SQLite's write unit already holds the database against other writers.
void TTStock::HoldStockAgainstPostings() {
    db::Connection& db = DBStockCon.Db();
    // In PostgreSQL this mode still lets plain reads through but blocks other writers. The lock
    // lasts until the transaction ends, so the call belongs inside an open unit.
    if (db.Engine() == db::EngineType::Postgres) db.Execute("LOCK TABLE Items_stock, Items_ledger IN EXCLUSIVE MODE");
}

// Rebuilds stock and ledger, for all items or only for those the audit names. Returns true when
// the work is committed, also when there was nothing to correct, and RebuildReport then tells what
// was done. On a refusal or a database error it returns false with the reason in ErrorMsg; other
// exceptions pass to the caller.
bool TTStock::RecalcItemsStock(bool itemsWithProbOnly) {
    // Cleared first, so the report never mixes this run with an earlier one.
    RebuildReport = {};
    db::Connection& db = DBStockCon.Db();
    try {
        db::TransactionGuard unit(db);
        // Postings wait from here on; the documents are read only after.
        HoldStockAgainstPostings();
        // Both steps change the document lines, so they come before the audit and the replay,
        // which would otherwise work from old factors and orphan lines.
        RefreshUnitFactors();
        DeleteOrphanLines();
        std::set<std::string> problems;
        if (itemsWithProbOnly) {
            for (const TStockDifference& d : AuditStock(db)) problems.insert(d.item);
            if (problems.empty()) {
                // Committing here keeps the refreshed factors and the cleaned lines, even though
                // no balance needs writing.
                unit.Commit();
                return true;  // nothing to do
            }
        }
        // The replay is not given the list of problem items; the narrowing happens only when its
        // results are written.
        TStockReplay replay(db);
        replay.Run();
        WriteReplay(replay, itemsWithProbOnly ? &problems : nullptr);
        // Comes after the rebuilt rows are written and before the commit, so it belongs to the
        // same unit as they do.
        PassRestatedStockMonths(db);
        unit.Commit();
        return true;
    } catch (const TBiTextError& refusal) {
        // The rows counted so far were not committed, so the report must not show them as done.
        RebuildReport = {};
        ErrorMsg = "Failed to fix\r\n" + EngineText(refusal.Message());
        return false;
    } catch (const db::DbError& e) {
        RebuildReport = {};
        // A clash with another user's work gets the text asking to try again; other database
        // errors are shown with their own details.
        const bool conflict = db::IsConcurrencyConflict(e);
        ErrorMsg =
            "Failed to fix\r\n" + (conflict ? EngineText(StockTryAgainText()) : FailureShown("Failed to fix", e));
        return false;
    }
}

// Shows the message only after a committed rebuild. On failure nothing is shown here, and the
// caller finds the reason in ErrorMsg.
void TTStock::RecalcItemStockAndLedger(bool onlyWithProb) {
    if (RecalcItemsStock(onlyWithProb))
        ShowInfoAbort(
            EngineBiText("تم إعادة احتساب أرصدة الأصناف ودفتر الأصناف", "Items stock and Ledger Recalculated"));
}

}  // namespace tallyra
