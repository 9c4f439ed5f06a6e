// The monthly item ledger: one row per store, item and month. A posting into a month
// creates its row from the latest earlier closing when it is missing and shifts every
// later month by the net amount, all under one lock per store and item, so that two
// sessions never both create the month or shift from a stale closing.
#include <stdexcept>
#include <tuple>

#include "common/DateTexts.h"
#include "engine/CashLedgerTexts.h"
#include "engine/LedgerMonths.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/HeldRefusal.h"
#include "platform/db/Transaction.h"

namespace tallyra {

void TTStock::RefuseLedger(const TBiText& text) {
    Refuse(kItemLedgerTag, EngineText(text));
    throw TStockError(text);
}

void TTStock::DoUpdateItemLedger(std::string_view storeId, std::string_view itemId, int16_t yearId,
                                 int16_t monthId, Currency qtyIn, Currency qtyOut) {
    UpdateItemLedgerOn(storeId, itemId, yearId, monthId, qtyIn, qtyOut, 0);
}

void TTStock::UpdateItemLedgerOn(std::string_view storeId, std::string_view itemId, int16_t yearId, int16_t monthId,
                                 Currency qtyIn, Currency qtyOut, int32_t day) {
    const std::optional<int16_t> store = StoreNumberFromText(storeId);
    if (!store) RefuseLedger(FillBiText(StockBadStoreText(), storeId));
    if (const ledger::TMonth month{yearId, monthId}; !month.Valid())
        RefuseLedger(FillBiText(StockBadDateText(), month.Text()));
    try {
        db::TransactionGuard unit(DBStockCon.Db());
        LedgerPosting(*store, itemId, yearId, monthId, qtyIn, qtyOut, day);
        if (qtyIn - qtyOut < Currency()) KeepLaterMonthsCovered(*store, itemId, yearId, monthId);
        unit.Commit();
    } catch (const std::overflow_error&) {
        RefuseLedger(ledger::AmountTooLargeText());
    } catch (const db::DbError& e) {
        // A refusal held back to the commit of the posting's own unit is told here, in the
        // engine's words; inside a caller's unit, by that unit's owner.
        if (!DBStockCon.Db().InTransaction()) db::ExplainHeldRefusal(e);
        RefuseDbError(kItemLedgerTag, e);
        throw;
    }
}

namespace {

TBiText StockLaterMonthFromText() {
    return {"رصيد الصنف (@1 - @2 ) سيصبح سالباً في شهر @3 أو بعده، مستند لاحق أخذ هذه الكمية بالفعل.",
            "Balance of item (@1 - @2 ) would fall below nothing in month @3 or later: a later document already "
            "took it."};
}

// The item's months from the posted one on (year and month: the last two values) that close
// below nothing while a month after the posted one exists. A kit's months log its own
// movements only: its parts hold its stock.
constexpr const char* kSunkMonthWhere =
    "l.Store_id = ? AND l.Item_id = ? AND (l.Year_id, l.Month_id) >= (?, ?) AND l.Qty_end < -0.00005 AND EXISTS "
    "(SELECT 1 FROM Items_ledger n WHERE n.Store_id = l.Store_id AND n.Item_id = l.Item_id AND (n.Year_id, "
    "n.Month_id) > (?, ?)) AND NOT EXISTS (SELECT 1 FROM Items i WHERE i.Item_id = l.Item_id AND i.Is_asm <> 0)";

}  // namespace

// A posting that lowers a month's balance may leave that month, or one after it, closing
// below nothing while a later month rests on it: the first such month refuses it. A month
// before this one is read back at once (with the posting, in its round trip). From this
// month on, the everyday case, the stock rows the unit lowered are mostly held on the days
// after it already; otherwise a later month is rare (documents dated ahead): the posted
// month is changed to itself only while none sinks, held to the unit's next round trip on
// the server, and read back only when that refuses.
void TTStock::KeepLaterMonthsCovered(int16_t storeId, std::string_view itemId, int16_t yearId, int16_t monthId) {
    const ledger::TMonth month{yearId, monthId};
    const Variant store{int(storeId)}, item{itemId}, year{int(yearId)}, mon{int(monthId)};
    db::Connection& db = DBStockCon.Db();
    if (month.Period() >= ledger::MonthOfDate(TodayIntDate()).Period()) {
        // The unit holds the item's rows in the store on every day from the posting's on (a
        // sale's take, a receipt lowered, a document moved): its months are held with them.
        for (const auto& [row, posted] : DatedRows().rows)
            if (std::get<0>(row) == storeId && posted == itemId) return;
        const bool covered = db.ExecuteLaterChangingRow(
            std::string("UPDATE Items_ledger SET Qty_end = Qty_end WHERE Store_id = ? AND Item_id = ? AND Year_id = ? "
                        "AND Month_id = ? AND NOT EXISTS (SELECT 1 FROM Items_ledger l WHERE ") +
                kSunkMonthWhere + ")",
            {store, item, year, mon, store, item, year, mon, year, mon}, [this, posted = std::string(itemId), month] {
                RefuseLedger(FillBiText(StockLaterMonthFromText(), posted, ItemName(posted), month.Text()));
            });
        if (covered) return;
    }
    const db::RecordSet sunk = db.Query(std::string("SELECT l.Year_id, l.Month_id FROM Items_ledger l WHERE ") +
                                            kSunkMonthWhere + " ORDER BY l.Year_id, l.Month_id LIMIT 1",
                                        {store, item, year, mon, year, mon});
    if (sunk.Empty()) return;
    const ledger::TMonth first{int16_t(sunk.Value(0, 0).AsInt()), int16_t(sunk.Value(0, 1).AsInt())};
    RefuseLedger(FillBiText(StockLaterMonthText(), itemId, ItemName(itemId), first.Text()));
}

void TTStock::UpdateItemLedgerRep(int16_t storeId, int16_t yearId, int16_t monthId) {
    if (const ledger::TMonth month{yearId, monthId}; !month.Valid())
        RefuseLedger(FillBiText(StockBadDateText(), month.Text()));
    try {
        db::Connection& db = DBStockCon.Db();
        db::TransactionGuard unit(db);
        const db::RecordSet items =
            db.Query("SELECT DISTINCT Item_id FROM Items_ledger WHERE Store_id = ? AND Year_id * 100 + Month_id < ? "
                     "ORDER BY Item_id",
                     {Variant(int(storeId)), Variant(yearId * 100 + monthId)});
        for (size_t r = 0; r < items.RowCount(); ++r)
            LedgerPosting(storeId, items.Value(r, 0).AsString(), yearId, monthId, Currency(), Currency());
        unit.Commit();
    } catch (const db::DbError& e) {
        RefuseDbError(kItemLedgerTag, e);
        throw;
    }
}

// Statements nothing waits for (the lock, the month added to or opened, the later months
// shifted): on the server they travel with the unit's next statement.
void TTStock::LedgerPosting(int16_t storeId, std::string_view itemId, int16_t yearId, int16_t monthId,
                            Currency qtyIn, Currency qtyOut, int32_t day) {
    db::Connection& db = DBStockCon.Db();
    // A posting known by its month alone stands at the month's first day, the earliest its
    // line can be dated: the days after it are held as well.
    if (qtyIn != Currency() || qtyOut != Currency())
        NoteLedgerDay(storeId, itemId, day ? day : yearId * 10000 + monthId * 100 + 1);
    db.LockForUnitLater("ledger:item:" + std::to_string(storeId) + ":" + std::string(itemId));
    const Variant store{int(storeId)}, item{itemId}, year{int(yearId)}, month{int(monthId)}, in{qtyIn}, out{qtyOut};
    // A month not there yet opens at the closing of the item's latest month before it.
    // Months are compared as (year, month) pairs, which the key's index answers by itself:
    // the month before is the first entry below, and no later month is the common case.
    static constexpr const char* kClosingBefore =
        "COALESCE((SELECT Qty_end FROM Items_ledger WHERE Store_id = ? AND Item_id = ? AND (Year_id, Month_id) < "
        "(?, ?) ORDER BY Year_id DESC, Month_id DESC LIMIT 1), 0)";
    const std::string opened =
        std::string("INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, "
                    "Qty_end) VALUES (?, ?, ?, ?, ") +
        kClosingBefore + ", ?, ?, ROUND(" + kClosingBefore +
        " + ? - ?, 4)) ON CONFLICT (Store_id, Item_id, Year_id, Month_id) DO UPDATE SET "
        "Qty_in = ROUND(Items_ledger.Qty_in + excluded.Qty_in, 4), "
        "Qty_out = ROUND(Items_ledger.Qty_out + excluded.Qty_out, 4), "
        "Qty_end = ROUND(Items_ledger.Qty_start + Items_ledger.Qty_in + excluded.Qty_in - "
        "Items_ledger.Qty_out - excluded.Qty_out, 4)";
    db::Params values{store, item, year, month, store, item, year, month, in, out, store, item, year, month, in, out};
    const Currency net = qtyIn - qtyOut;
    if (net == Currency()) return db.ExecuteLater(opened, values);
    static constexpr const char* kShifted =
        "UPDATE Items_ledger SET Qty_start = ROUND(Qty_start + ?, 4), Qty_end = ROUND(Qty_end + ?, 4) "
        "WHERE Store_id = ? AND Item_id = ? AND (Year_id, Month_id) > (?, ?)";
    const db::Params shiftValues{Variant(net), Variant(net), store, item, year, month};
    if (db.Engine() == db::EngineType::Postgres) {
        // One statement on the server: the month and the later months are other rows, and
        // the later months' shift does not read the month.
        values.insert(values.end(), shiftValues.begin(), shiftValues.end());
        return db.ExecuteLater("WITH opened AS (" + opened + ") " + kShifted, values);
    }
    db.ExecuteLater(opened, values);
    db.ExecuteLater(kShifted, shiftValues);
}

}  // namespace tallyra
