// Stock held on every later day: what a unit of work lowered is checked as it commits,
// against the lines of every document dated after the day it was posted to, today and the
// days after it included. A row's balance at the end of a day is its balance now less what
// the documents dated after that day moved.
#include <algorithm>

#include "common/DateTexts.h"
#include "engine/Stock.h"
#include "engine/StockShelfMoves.h"
#include "engine/StockSql.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"

namespace tallyra {

namespace {

TBiText ShortOnDayText() {
    return {
        "رصيد الصنف (@1 - @2 ) في المستودع @3 يصبح أقل من الصفر يوم @4: مستندات من ذلك اليوم وما بعده أخذت ما "
        "يعتمد عليه هذا التغيير.",
        "Item (@1 - @2 ) would be short in store @3 on @4: documents of that day and later have taken what "
        "this change rests on."};
}

TBiText ShortFromDayText() {
    return {"رصيد الصنف (@1 - @2 ) في المستودع @3 يصبح أقل من الصفر يوم @4 أو بعده: مستندات من ذلك اليوم وما بعده "
            "أخذت ما يعتمد عليه هذا التغيير.",
            "Item (@1 - @2 ) would be short in store @3 on @4 or later: documents of that day and later have "
            "taken what this change rests on."};
}

// The net movement of a stock row on each day after `after`, as the documents moved it: a
// kit's lines through its parts (a part of a part as well), a transfer's lines in its
// receiving store too, an open booking's reservation. The holders' list opens the text; the
// moves are one row a line, a `moved_on` day and its `net`. The lines are reached from the
// holders (CROSS JOIN keeps that order on the file database), by item and batch: reached by
// the store instead, every posting read all of the store's lines and slowed as they grew.
constexpr const char* kHoldersSql =
    "WITH RECURSIVE holders (item, per, depth) AS ("
    "SELECT CAST(? AS VARCHAR(15)), CAST(1 AS NUMERIC), 0 "
    "UNION ALL SELECT m.Item_id, CAST(h.per * m.Qty AS NUMERIC), h.depth + 1 FROM holders h "
    "JOIN Items_asm m ON m.Asm_id = h.item JOIN Items k ON k.Item_id = m.Item_id AND k.Is_asm <> 0 "
    "WHERE h.depth < 8 AND m.Qty > 0)";
constexpr const char* kMovesSql =
    "SELECT b.Trans_date AS moved_on, h.per * (CASE "
    "WHEN b.Store_id <> ? THEN COALESCE(b.Qty_out, 0) "
    "WHEN b.Trans_type IN (1, 5, 8) THEN COALESCE(b.Qty_in, 0) "
    "WHEN b.Trans_type = 3 THEN COALESCE(b.Qty_in, 0) - COALESCE(b.Qty_out, 0) "
    "WHEN b.Trans_type IN (2, 4, 6, 7) THEN -COALESCE(b.Qty_out, 0) "
    "WHEN b.Trans_type = 9 AND a.Deleted = 0 AND a.Posted = 0 THEN -COALESCE(b.Qty_out, 0) "
    "ELSE 0 END) AS net "
    "FROM holders h CROSS JOIN Trans_b b LEFT JOIN Trans_a a ON a.Store_id = b.Store_id AND "
    "a.Trans_type = b.Trans_type AND a.Trans_ID = b.Trans_id "
    "WHERE b.Item_id = h.item AND b.Deleted = 0 AND b.Trans_date > ? AND b.Batch_id = ? AND b.Exp_date = ? AND "
    "(b.Store_id = ? OR (b.Trans_type = 4 AND a.TStore_id = ?)) "
    "UNION ALL SELECT p.Trans_date, h.per * (CASE p.Trans_type WHEN 8 THEN COALESCE(p.Qty_in, 0) "
    "WHEN 7 THEN -COALESCE(p.Qty_out, 0) ELSE 0 END) "
    "FROM holders h CROSS JOIN Trans_pos_b p "
    "WHERE p.Item_id = h.item AND p.Deleted = 0 AND p.Trans_date > ? AND p.Batch_id = ? AND p.Exp_date = ? AND p.Store_id = ?";

// In order of the days.
const std::string& LaterMovesSql() {
    static const std::string sql = std::string(kHoldersSql) + " SELECT moved_on, ROUND(SUM(net), 4) FROM (" +
                                   kMovesSql + ") moves GROUP BY moved_on ORDER BY moved_on";
    return sql;
}

// Changes the stock row (to itself) only while no day from the first on leaves it short: a
// day's closing is the row's balance now less what the days after it moved. Held back to
// the commit's round trip, so the everyday posting of today asks for nothing more.
const std::string& RowHeldOnLaterDaysSql() {
    static const std::string sql =
        std::string("UPDATE Items_stock SET Qty_out = Qty_out WHERE ") + std::string(kStockRowWhere) +
        " AND NOT EXISTS (" + kHoldersSql + ", moves AS (" + kMovesSql +
        ") SELECT 1 FROM (SELECT CAST(? AS INTEGER) AS d UNION SELECT moved_on FROM moves) days WHERE "
        "ROUND(Items_stock.Qty_in - Items_stock.Qty_out - COALESCE((SELECT SUM(net) FROM moves WHERE moved_on > "
        "days.d), 0), 4) < 0)";
    return sql;
}

Currency Money(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

// The moves that leave the shelf: a booking's reservation leaves the goods there.
const std::string& ShelfMovesSql() {
    static const std::string sql = [] {
        std::string moves = kMovesSql;
        const std::string reservation =
            "WHEN b.Trans_type = 9 AND a.Deleted = 0 AND a.Posted = 0 THEN -COALESCE(b.Qty_out, 0) ";
        moves.erase(moves.find(reservation), reservation.size());
        return std::string(kHoldersSql) + " SELECT ROUND(SUM(net), 4) FROM (" + moves + ") moves";
    }();
    return sql;
}

}  // namespace


TTStock::TDatedRows& TTStock::DatedRows() {
    db::Connection& db = DBStockCon.Db();
    auto fresh = std::make_shared<TDatedRows>();
    fresh->engine = this;
    // The engine's own key: another engine on the connection keeps its rows apart.
    const std::string key = "stock:later-days:" + std::to_string(reinterpret_cast<uintptr_t>(this));
    if (db.CheckAtCommit(key, [&db, fresh] { CheckDatedRows(db, *fresh); })) {
        if (dated_) dated_->engine = nullptr;
        dated_ = fresh;
    }
    return *dated_;
}

// Outside a unit a posting is committed as it runs: there is no commit left to hold it at.
void TTStock::NoteLowered(const StockKey& key, const std::string& postedItem) {
    if (!DBStockCon.Db().InTransaction()) return;
    DatedRows().rows.emplace(std::make_tuple(key.store, key.item, key.batch, key.exp), postedItem);
}

void TTStock::NoteLedgerDay(int16_t storeId, std::string_view itemId, int32_t day) {
    if (!DBStockCon.Db().InTransaction()) return;
    auto [at, added] = DatedRows().days.emplace(std::make_pair(storeId, std::string(itemId)), day);
    if (!added) at->second = std::min(at->second, day);
}

void TTStock::HoldStockFrom(int16_t storeId, std::string_view itemId, int32_t batchId, int32_t expDate, int32_t day) {
    const std::string posted(itemId);
    NoteLedgerDay(storeId, posted, day);
    std::vector<std::string> path;
    const std::function<void(const std::string&)> hold = [&](const std::string& item) {
        if (std::find(path.begin(), path.end(), item) != path.end()) return;
        if (!IsKit(item)) {
            // Locked as a take would lock it, so another session's posting to the row waits.
            DBStockCon.Db().Execute(
                std::string("UPDATE Items_stock SET Qty_out = Qty_out WHERE ") + std::string(kStockRowWhere),
                StockKeyParams(storeId, item, batchId, expDate));
            NoteLowered({storeId, item, batchId, expDate}, posted);
            return;
        }
        PathStep step(path, item);
        for (const KitPart& part : KitParts(item))
            if (part.qty > Currency()) hold(part.item);
    };
    hold(posted);
}

namespace {

// The refusal of a row short on `day`, told in the session's language and stored on the
// engine (when it is still there) under the later days' tag.
[[noreturn]] void RefuseShortOn(db::Connection& db, TTStock* engine, int16_t store, const std::string& item,
                                int32_t day, const TBiText& text) {
    const db::RecordSet names = db.Query("SELECT Name_a, Name_e FROM Items WHERE Item_id = ?", {Variant(item)});
    const std::string nameA = names.Empty() ? "" : names.Value(0, 0).AsString(),
                      nameE = names.Empty() ? "" : names.Value(0, 1).AsString();
    const std::string storeText = std::to_string(store);
    const auto fill = [&](const std::string& t, const std::string& name, bool arabic) {
        std::string r = ReplaceWithFlags(t, "@1", item, rfReplaceAll);
        r = ReplaceWithFlags(r, "@2", name, rfReplaceAll);
        r = ReplaceWithFlags(r, "@3", storeText, rfReplaceAll);
        return ReplaceWithFlags(r, "@4", IntDateToText(day, arabic), rfReplaceAll);
    };
    const TBiText refusal{fill(text.arabic, nameA, true), fill(text.english, nameE, false)};
    if (engine) engine->ErrorMsg = std::string(kLaterDaysTag) + "\r\n" + EngineText(refusal);
    throw TStockError(refusal);
}

}  // namespace

void TTStock::CheckDatedRows(db::Connection& db, const TDatedRows& dated) {
    const int32_t today = TodayIntDate();
    for (const auto& [row, posted] : dated.rows) {
        const auto& [store, item, batch, exp] = row;
        const auto day = dated.days.find({store, posted});
        // A posting its unit gave no ledger day (a tool's, the engine's own calls) is no
        // document's line: nothing dates it, so there is no later day to hold it to.
        if (day == dated.days.end()) continue;
        const int32_t from = day->second;
        const db::Params movesAfter{Variant(item),       Variant(int(store)), Variant(from),       Variant(batch),
                                    Variant(exp),        Variant(int(store)), Variant(int(store)), Variant(from),
                                    Variant(batch),      Variant(exp),        Variant(int(store))};
        // A posting of today or later, the everyday case, is held by one statement that the
        // server takes with the commit; only a row found short reads its days. The server
        // tells that once the unit is over, so it names the posting's day as the first that
        // may be short.
        if (from >= today) {
            db::Params held = StockKeyParams(store, item, batch, exp);
            held.insert(held.end(), movesAfter.begin(), movesAfter.end());
            held.push_back(Variant(from));
            const auto whyNot = [&db, engine = dated.engine, storeId = store, itemId = item, from] {
                RefuseShortOn(db, engine, storeId, itemId, from, ShortFromDayText());
            };
            if (db.ExecuteLaterChangingRow(RowHeldOnLaterDaysSql(), held, whyNot)) continue;
        }
        const db::RecordSet later = db.Query(LaterMovesSql(), movesAfter);
        if (later.Empty()) continue;
        const Currency now = Money(
            db.Scalar(std::string("SELECT Qty_in - Qty_out FROM Items_stock WHERE ") + std::string(kStockRowWhere),
                      StockKeyParams(store, item, batch, exp)));
        // What the days after each day moved, from the first day on.
        Currency after;
        for (size_t r = 0; r < later.RowCount(); ++r) after += Money(later.Value(r, 1));
        int32_t shortOn = 0;
        Currency balance = now - after;
        if (balance < Currency()) shortOn = from;
        for (size_t r = 0; r < later.RowCount() && shortOn == 0; ++r) {
            balance += Money(later.Value(r, 1));
            if (balance < Currency()) shortOn = later.Value(r, 0).AsInt();
        }
        if (shortOn != 0) RefuseShortOn(db, dated.engine, store, item, shortOn, ShortOnDayText());
    }
}

Currency ShelfMovedAfter(db::Connection& db, int16_t storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                         int32_t day) {
    const int store = storeId;
    return Money(db.Scalar(ShelfMovesSql(), {Variant(itemId), Variant(store), Variant(day), Variant(batchId),
                                             Variant(expDate), Variant(store), Variant(store), Variant(day),
                                             Variant(batchId), Variant(expDate), Variant(store)}));
}

}  // namespace tallyra
