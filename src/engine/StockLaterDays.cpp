// Stock held on every later day: what a unit of work lowered is checked as it commits,
// against the lines of every document dated after the day it was posted to, today and the
// days after it included. A row's balance at the end of a day is its balance now less what
// the documents dated after that day moved.
#include "engine/StockLaterDays.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "common/DateTexts.h"
#include "engine/Stock.h"
#include "engine/StockShelfMoves.h"
#include "engine/ServerRoutines.h"
#include "engine/StockSql.h"
#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/SqlText.h"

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
    return {
        "رصيد الصنف (@1 - @2 ) في المستودع @3 يصبح أقل من الصفر يوم @4 أو بعده: مستندات من ذلك اليوم وما بعده "
        "أخذت ما يعتمد عليه هذا التغيير.",
        "Item (@1 - @2 ) would be short in store @3 on @4 or later: documents of that day and later have "
        "taken what this change rests on."};
}

// The net movement of a stock row on each day after `after`, as the documents moved it: a
// kit's lines through its parts (a part of a part as well), a transfer's lines in its
// receiving store too, an open booking's reservation. The holders' list opens the text; the
// moves are one row a line, a `moved_on` day and its `net`. The lines are reached from the
// holders by item and batch: reached by the store instead, every posting read all of the
// store's lines and slowed as they grew. The file database keeps the order written (CROSS
// JOIN). The server keeps one plan for any row and day (PutLaterDaysRoutines), made when
// the connection first runs it, maybe while the lines are few or none: judged on those
// figures, reading the lines first and matching the holders to them looked as cheap, and
// the plan kept it as the lines grew into thousands. Taken LATERAL from each holder (and
// each line's header from its line), the plan can only seek them by their keys.
constexpr const char* kHoldersSql =
    "WITH RECURSIVE holders (item, per, depth) AS ("
    "SELECT CAST(? AS VARCHAR(15)), CAST(1 AS NUMERIC), 0 "
    "UNION ALL SELECT m.Item_id, CAST(h.per * m.Qty AS NUMERIC), h.depth + 1 FROM holders h "
    "JOIN Items_asm m ON m.Asm_id = h.item JOIN Items k ON k.Item_id = m.Item_id AND k.Is_asm <> 0 "
    "WHERE h.depth < 8 AND m.Qty > 0)";
constexpr const char* kLineMoves =
    "SELECT b.Trans_date AS moved_on, h.per * (CASE "
    "WHEN b.Store_id <> ? THEN COALESCE(b.Qty_out, 0) "
    "WHEN b.Trans_type IN (1, 5, 8) THEN COALESCE(b.Qty_in, 0) "
    "WHEN b.Trans_type = 3 THEN COALESCE(b.Qty_in, 0) - COALESCE(b.Qty_out, 0) "
    "WHEN b.Trans_type IN (2, 4, 6, 7) THEN -COALESCE(b.Qty_out, 0) "
    "WHEN b.Trans_type = 9 AND a.Deleted = 0 AND a.Posted = 0 THEN -COALESCE(b.Qty_out, 0) "
    "ELSE 0 END) AS net ";
constexpr const char* kLinesAfterFile =
    "FROM holders h CROSS JOIN Trans_b b LEFT JOIN Trans_a a ON a.Store_id = b.Store_id AND "
    "a.Trans_type = b.Trans_type AND a.Trans_ID = b.Trans_id "
    "WHERE b.Item_id = h.item AND b.Deleted = 0 AND b.Trans_date > ? AND b.Batch_id = ? AND b.Exp_date = ? AND ";
constexpr const char* kLinesAfterServer =
    "FROM holders h CROSS JOIN LATERAL (SELECT * FROM Trans_b l WHERE l.Item_id = h.item AND l.Deleted = 0 AND "
    "l.Trans_date > ? AND l.Batch_id = ? AND l.Exp_date = ? ORDER BY l.Trans_date OFFSET 0) b "
    "LEFT JOIN LATERAL (SELECT x.TStore_id, x.Deleted, x.Posted FROM Trans_a x WHERE b.Trans_type IN (4, 9) AND "
    "x.Store_id = b.Store_id AND "
    "x.Trans_type = b.Trans_type AND x.Trans_ID = b.Trans_id OFFSET 0) a ON TRUE WHERE ";
constexpr const char* kInStoreOrSentTo = "(b.Store_id = ? OR (b.Trans_type = 4 AND a.TStore_id = ?)) ";
constexpr const char* kTillMoves =
    "UNION ALL SELECT p.Trans_date, h.per * (CASE p.Trans_type WHEN 8 THEN COALESCE(p.Qty_in, 0) "
    "WHEN 7 THEN -COALESCE(p.Qty_out, 0) ELSE 0 END) ";
constexpr const char* kTillLinesAfterFile =
    "FROM holders h CROSS JOIN Trans_pos_b p "
    "WHERE p.Item_id = h.item AND p.Deleted = 0 AND p.Trans_date > ? AND p.Batch_id = ? AND p.Exp_date = ? AND "
    "p.Store_id = ?";
constexpr const char* kTillLinesAfterServer =
    "FROM holders h CROSS JOIN LATERAL (SELECT * FROM Trans_pos_b q WHERE q.Item_id = h.item AND q.Deleted = 0 "
    "AND q.Trans_date > ? AND q.Batch_id = ? AND q.Exp_date = ? AND q.Store_id = ? ORDER BY q.Trans_date OFFSET 0) p";

// The moves as the engine reads them (the server's form or the file's); the same values in
// the same order either way.
std::string MovesSql(bool server) {
    return std::string(kLineMoves) + (server ? kLinesAfterServer : kLinesAfterFile) + kInStoreOrSentTo + kTillMoves +
           (server ? kTillLinesAfterServer : kTillLinesAfterFile);
}

// A stock row and the day after which its moves count: what the texts above bind, each value
// under the name the server's routines give it, in the order the routines take them.
struct TRowAfter {
    int16_t store;
    std::string_view item;
    int32_t batch, exp, after;
};
constexpr std::array<const char*, 5> kRowArguments{"row_item", "row_store", "after_day", "row_batch", "row_expiry"};
constexpr std::array<const char*, 5> kRowArgumentTypes{"VARCHAR(15)", "SMALLINT", "INTEGER", "INTEGER", "INTEGER"};
// The values of the holders and the moves, in the order of their "?".
constexpr std::array<const char*, 11> kMovesValues{"row_item",   "row_store",  "after_day", "row_batch",
                                                   "row_expiry", "row_store",  "row_store", "after_day",
                                                   "row_batch",  "row_expiry", "row_store"};

Variant ValueOf(const TRowAfter& row, std::string_view argument) {
    if (argument == "row_item") return Variant(row.item);
    if (argument == "row_store") return Variant(int(row.store));
    if (argument == "after_day") return Variant(row.after);
    if (argument == "row_batch") return Variant(row.batch);
    return Variant(row.exp);
}

template <size_t N>
db::Params ValuesOf(const TRowAfter& row, const std::array<const char*, N>& arguments) {
    db::Params values;
    for (const char* argument : arguments) values.push_back(ValueOf(row, argument));
    return values;
}

// What the days after each day moved, one row a day: the day and its net.
std::string DailyMovesSql(bool server) {
    return std::string(kHoldersSql) + " SELECT moved_on, ROUND(SUM(net), 4) FROM (" + MovesSql(server) +
           ") moves GROUP BY moved_on";
}

// A row whose balance, less what the days after it moved, is short on some day from the
// first on (a day's closing is the balance now less what the days after that day moved).
// Its values: the moves', then the first day.
std::string ShortOnSomeDaySql(bool server, std::string_view balance) {
    return std::string(kHoldersSql) + ", moves AS (" + MovesSql(server) +
           ") SELECT 1 FROM (SELECT CAST(? AS INTEGER) AS d UNION SELECT moved_on FROM moves) days WHERE ROUND(" +
           std::string(balance) + " - COALESCE((SELECT SUM(net) FROM moves WHERE moved_on > days.d), 0), 4) < 0";
}

constexpr std::string_view kRowBalance = "Items_stock.Qty_in - Items_stock.Qty_out";

// On the server the later days are read by routines made once per database (see
// LaterDaysServerRoutines), each run on the one plan its first run on the connection made
// for any row and day. A statement sent with its values is planned afresh at every run for
// them, and planning these texts cost more than running them: the server never judged its
// plan for any values the cheaper, since it cannot tell how few lines of one row come after
// a day.
constexpr const char* kLaterDaysRoutines = "stock:later-days:server-routines";

bool OnServerRoutines(const db::Connection& db) { return db.Remembers(kLaterDaysRoutines); }

// The text with each "?" replaced by the routine's argument of that value.
template <size_t N>
std::string Bound(const std::string& sql, const std::array<const char*, N>& arguments) {
    std::string out;
    size_t next = 0;
    for (const char c : sql) {
        if (c == '?' && next < N)
            out += arguments[next++];
        else
            out += c;
    }
    return out;
}

// A routine of these arguments (`rowArguments`: the row's, after the extra one). Stable
// unless it locks what it reads: the routine reads what the statement that calls it sees, as
// the text would inline.
std::string RoutineSql(std::string_view name, std::string_view extraArgument, std::string_view returns,
                       std::string_view body, bool rowArguments = true, bool locks = false) {
    std::string arguments(extraArgument);
    for (size_t i = 0; rowArguments && i < kRowArguments.size(); ++i)
        arguments += std::string(arguments.empty() ? "" : ", ") + kRowArguments[i] + " " + kRowArgumentTypes[i];
    std::string settings;
    for (const std::string& setting : LaterDaysRoutineSettings()) settings += " SET " + setting;
    return "CREATE OR REPLACE FUNCTION " + std::string(name) + "(" + arguments + ") RETURNS " + std::string(returns) +
           " LANGUAGE plpgsql " + (locks ? "VOLATILE" : "STABLE") + settings +
           " AS $later_days$ #variable_conflict use_column\n BEGIN " + std::string(body) + "; END $later_days$";
}

std::string RowsHeldSql(const std::string& shortOnSomeDay);

// Both routines, their names ending in `suffix`.
std::string RoutinesNamed(const std::string& suffix) {
    const std::string dailyMoves =
        RoutineSql("tallyra_stock_daily_moves" + suffix, "", "TABLE (day_moved INTEGER, day_net NUMERIC)",
                   "RETURN QUERY " + Bound(DailyMovesSql(true), kMovesValues));
    std::array<const char*, kMovesValues.size() + 1> shortValues{};
    std::copy(kMovesValues.begin(), kMovesValues.end(), shortValues.begin());
    shortValues.back() = "after_day";
    const std::string shortOnSomeDay =
        RoutineSql("tallyra_stock_short_on_some_day" + suffix, "row_balance NUMERIC", "BOOLEAN",
                   "RETURN EXISTS (" + Bound(ShortOnSomeDaySql(true, "row_balance"), shortValues) + ")");
    const std::string rowsHeld =
        RoutineSql("tallyra_stock_rows_held" + suffix, "held_list JSON", "SETOF INTEGER",
                   "RETURN QUERY " + RowsHeldSql("tallyra_stock_short_on_some_day" + suffix), false, true);
    return dailyMoves + "; " + shortOnSomeDay + "; " + rowsHeld;
}

// The end of their names: the fingerprint of their texts.
const std::string& RoutinesSuffix() {
    static const std::string suffix = "_" + Fingerprint(RoutinesNamed(""));
    return suffix;
}

std::string DailyMovesRoutine() { return "tallyra_stock_daily_moves" + RoutinesSuffix(); }
std::string ShortOnSomeDayRoutine() { return "tallyra_stock_short_on_some_day" + RoutinesSuffix(); }
std::string RowsHeldRoutine() { return "tallyra_stock_rows_held" + RoutinesSuffix(); }

// The call of a routine in a statement: "?" for each of the row's values, after the extra
// argument's expression when it takes one.
std::string RoutineCall(std::string_view name, std::string_view extraArgument = {}) {
    std::string arguments(extraArgument);
    for (size_t i = 0; i < kRowArguments.size(); ++i) arguments += arguments.empty() ? "?" : ", ?";
    return std::string(name) + "(" + arguments + ")";
}

// In order of the days. Its values: the row's, as the routines or the text take them
// (LaterMovesValues).
const std::string& LaterMovesSql(bool server, bool onRoutines) {
    static const std::string file = DailyMovesSql(false) + " ORDER BY moved_on";
    static const std::string serverInline = DailyMovesSql(true) + " ORDER BY moved_on";
    static const std::string routine =
        "SELECT day_moved, day_net FROM " + RoutineCall(DailyMovesRoutine()) + " ORDER BY day_moved";
    return onRoutines ? routine : server ? serverInline : file;
}

db::Params LaterMovesValues(bool onRoutines, const TRowAfter& row) {
    return onRoutines ? ValuesOf(row, kRowArguments) : ValuesOf(row, kMovesValues);
}

// Finds the stock row only while no day from the first on leaves it short. Held back to the
// commit's round trip, so the everyday posting of today asks for nothing more. The server
// locks the row as a change would (the unit lowered it, so it holds it already); the row is
// not changed to itself for the answer, which fired every trigger of the table at each
// posting: a stock log row and the rule gate's records each time. Its values: the row's
// key, then the row's as the routine or the text take them (RowHeldValues).
const std::string& RowHeldOnLaterDaysSql(bool server, bool onRoutines) {
    static const std::string head =
        std::string("SELECT 1 FROM Items_stock WHERE ") + std::string(kStockRowWhere) + " AND NOT ";
    static const std::string file = head + "EXISTS (" + ShortOnSomeDaySql(false, kRowBalance) + ")";
    static const std::string serverInline =
        head + "EXISTS (" + ShortOnSomeDaySql(true, kRowBalance) + ") FOR NO KEY UPDATE";
    static const std::string routine =
        head + RoutineCall(ShortOnSomeDayRoutine(), kRowBalance) + " FOR NO KEY UPDATE";
    return onRoutines ? routine : server ? serverInline : file;
}

// What can move a row on its later days: a kit holding it (`holder`), a line of its item,
// batch and expiry dated after the day in any store (`line`), or a till's (`till`); each
// null where there is none. The postings of today have none as a rule, and such a row is
// held by its balance alone: the routine's plan, started for each row, cost the server
// most of a checkout's hold. Each is sought by key, the lines first in the order of their
// day, which is today or later here: the server may read them by the day's own index (the
// lines dated after today, a few) or by the row's, never the item's lines of every day.
// Asked for any line at all, the server judging tables it took for empty read an item's
// every line, and hashed every kit's parts.
constexpr const char* kLaterMovers =
    " LEFT JOIN LATERAL (SELECT 1 AS kit FROM Items_asm m WHERE m.Asm_id = held_rows.row_item LIMIT 1) holder ON "
    "TRUE LEFT JOIN LATERAL (SELECT 1 AS line FROM Trans_b l WHERE l.Item_id = held_rows.row_item AND l.Batch_id = "
    "held_rows.row_batch AND l.Exp_date = held_rows.row_expiry AND l.Trans_date > held_rows.after_day ORDER BY "
    "l.Trans_date LIMIT 1) line ON TRUE LEFT JOIN LATERAL (SELECT 1 AS line FROM Trans_pos_b q WHERE q.Item_id = "
    "held_rows.row_item AND q.Batch_id = held_rows.row_batch AND q.Exp_date = held_rows.row_expiry AND q.Trans_date > "
    "held_rows.after_day ORDER BY q.Trans_date LIMIT 1) till ON TRUE";

// Every row of a unit posted today or later held at once on the server: one statement for
// the unit however many rows it lowered (a web order of ten items from three batches lowers
// thirty), answering the number of each row it finds held (RowsHeldValue numbers them from
// 1). Each stock row is sought by its key and locked there as RowHeldOnLaterDaysSql locks it;
// a row nothing moves later (kLaterMovers) is held by its balance, and any other by the routine
// `shortOnSomeDay`: planned for any list, the server would rather read the whole table and
// hash it. The routine of the rows' list (`held_list`) runs it on the plan it keeps.
std::string RowsHeldSql(const std::string& shortOnSomeDay) {
    std::string columns, arguments("s.balance");
    for (size_t i = 0; i < kRowArguments.size(); ++i) {
        columns += std::string(", CAST(k.v ->> '") + kRowArguments[i] + "' AS " + kRowArgumentTypes[i] + ") AS " +
                   kRowArguments[i];
        arguments += std::string(", held_rows.") + kRowArguments[i];
    }
    return "WITH held_rows AS (SELECT CAST(k.n AS INTEGER) AS n" + columns +
           " FROM json_array_elements(held_list) WITH ORDINALITY AS k (v, n)) SELECT held_rows.n FROM held_rows CROSS "
           "JOIN LATERAL (SELECT " +
           std::string(kRowBalance) +
           " AS balance FROM Items_stock WHERE Items_stock.Store_id = held_rows.row_store AND Items_stock.Item_id = "
           "held_rows.row_item AND Items_stock.Batch_id = held_rows.row_batch AND Items_stock.Exp_date = "
           "held_rows.row_expiry FOR NO KEY UPDATE) s" +
           kLaterMovers +
           " WHERE CASE WHEN holder.kit IS NULL AND line.line IS NULL AND till.line IS NULL THEN (ROUND(s.balance, 4) < "
           "0) IS NOT TRUE ELSE NOT " +
           shortOnSomeDay + "(" + arguments + ") END";
}

// The file database answers in-process, with no round trip to spare: a query a row costs it
// less than the list's. Its one value: the rows' list (RowsHeldValue).
const std::string& RowsHeldOnLaterDaysSql() {
    static const std::string text = "SELECT n FROM " + RowsHeldRoutine() + "(CAST(? AS json)) AS held (n)";
    return text;
}

// The rows' list: a JSON array of the rows' values under the routines' names, in order.
std::string RowsHeldValue(const std::vector<TRowAfter>& rows) {
    std::vector<std::vector<Variant>> values;
    for (const TRowAfter& row : rows) values.push_back(ValuesOf(row, kRowArguments));
    return db::JsonRows({kRowArguments.begin(), kRowArguments.end()}, values);
}

db::Params RowHeldValues(bool onRoutines, const TRowAfter& row) {
    db::Params values = StockKeyParams(row.store, row.item, row.batch, row.exp);
    const db::Params later = LaterMovesValues(onRoutines, row);
    values.insert(values.end(), later.begin(), later.end());
    // The inline text's first day, after the moves'.
    if (!onRoutines) values.push_back(Variant(row.after));
    return values;
}

Currency Money(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

// The moves that leave the shelf: a booking's reservation leaves the goods there.
const std::string& ShelfMovesSql(bool server) {
    static const auto shelf = [](bool onServer) {
        std::string moves = MovesSql(onServer);
        const std::string reservation =
            "WHEN b.Trans_type = 9 AND a.Deleted = 0 AND a.Posted = 0 THEN -COALESCE(b.Qty_out, 0) ";
        moves.erase(moves.find(reservation), reservation.size());
        return std::string(kHoldersSql) + " SELECT ROUND(SUM(net), 4) FROM (" + moves + ") moves";
    };
    static const std::string file = shelf(false), serverText = shelf(true);
    return server ? serverText : file;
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
    const bool onRoutines = OnServerRoutines(db), server = db.Engine() == db::EngineType::Postgres;
    std::vector<TRowAfter> rows;
    for (const auto& [row, posted] : dated.rows) {
        const auto& [store, item, batch, exp] = row;
        const auto day = dated.days.find({store, posted});
        // A posting its unit gave no ledger day (a tool's, the engine's own calls) is no
        // document's line: nothing dates it, so there is no later day to hold it to.
        if (day != dated.days.end()) rows.push_back(TRowAfter{store, item, batch, exp, day->second});
    }
    // The postings of today or later, the everyday case, are held by one statement that the
    // server takes with the commit; only a row found short reads its days. The server tells
    // that once the unit is over, so it names the posting's day as the first that may be
    // short. Its texts inline, without its routines, are planned afresh at each run: a row
    // each is planned on the row's own values. The file database holds a row a query.
    const bool atOnce = onRoutines && server;
    std::vector<TRowAfter> fromToday;
    std::vector<size_t> numbered(rows.size(), 0);
    for (size_t i = 0; i < rows.size(); ++i)
        if (atOnce && rows[i].after >= today) {
            fromToday.push_back(rows[i]);
            numbered[i] = fromToday.size();
        }
    std::vector<bool> shortRows(fromToday.size(), false);
    if (!fromToday.empty()) {
        std::vector<std::tuple<int16_t, std::string, int32_t>> named;
        for (const TRowAfter& row : fromToday) named.emplace_back(row.store, std::string(row.item), row.after);
        const auto whyNot = [&db, engine = dated.engine, named = std::move(named)](size_t n) {
            if (n == 0 || n > named.size()) return;
            const auto& [storeId, itemId, from] = named[n - 1];
            RefuseShortOn(db, engine, storeId, itemId, from, ShortFromDayText());
        };
        for (const size_t n : db.ExecuteLaterFindingRows(RowsHeldOnLaterDaysSql(),
                                                         {Variant(RowsHeldValue(fromToday))}, fromToday.size(), whyNot))
            shortRows[n - 1] = true;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const TRowAfter& rowAfter = rows[i];
        const auto& [store, item, batch, exp, from] = rowAfter;
        if (numbered[i] != 0 && !shortRows[numbered[i] - 1]) continue;
        if (numbered[i] == 0 && from >= today) {
            const auto whyNot = [&db, engine = dated.engine, storeId = store, itemId = std::string(item), day = from] {
                RefuseShortOn(db, engine, storeId, itemId, day, ShortFromDayText());
            };
            if (db.ExecuteLaterFindingRow(RowHeldOnLaterDaysSql(server, onRoutines),
                                           RowHeldValues(onRoutines, rowAfter), whyNot))
                continue;
        }
        const db::RecordSet later = db.Query(LaterMovesSql(server, onRoutines), LaterMovesValues(onRoutines, rowAfter));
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
        if (shortOn != 0) RefuseShortOn(db, dated.engine, store, std::string(item), shortOn, ShortOnDayText());
    }
}

Currency ShelfMovedAfter(db::Connection& db, int16_t storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                         int32_t day) {
    return Money(db.Scalar(ShelfMovesSql(db.Engine() == db::EngineType::Postgres),
                           ValuesOf(TRowAfter{storeId, itemId, batchId, expDate, day}, kMovesValues)));
}

const std::vector<std::string>& LaterDaysRoutineSettings() {
    // One plan for any row and day, made at the first run. Planned so, the server cannot tell
    // that one row's later lines are a few: it would rather read every line after the day
    // through the date's own index and match them to the holders by hashing. Joined row by
    // row, each holder's lines are sought by item, batch, expiry and date. Nor can it judge
    // by the tables' size: a new shop's, analyzed while they held no line, look cheaper read
    // whole than sought, and the plan made then read every line of the shop for each row
    // posted, as long as the connection lived. Every read here is by key.
    static const std::vector<std::string> settings{"plan_cache_mode = force_generic_plan", "enable_hashjoin = off",
                                                   "enable_mergejoin = off", "enable_seqscan = off"};
    return settings;
}

std::vector<TLaterDaysRead> LaterDaysReads(db::EngineType engine, int16_t store, std::string_view item, int32_t batch,
                                           int32_t exp, int32_t after) {
    const TRowAfter row{store, item, batch, exp, after};
    const bool server = engine == db::EngineType::Postgres;
    std::vector<TLaterDaysRead> reads{{LaterMovesSql(server, false), LaterMovesValues(false, row)},
                                      {RowHeldOnLaterDaysSql(server, false), RowHeldValues(false, row)}};
    // The server's routine of a unit's rows, over a list of this one.
    if (server)
        reads.push_back({ReplaceWithFlags(RowsHeldSql(ShortOnSomeDayRoutine()), "held_list", "CAST(? AS json)", rfReplaceAll),
                         {Variant(RowsHeldValue({row}))}});
    return reads;
}

TServerRoutines LaterDaysServerRoutines() {
    return {"to_regproc('" + DailyMovesRoutine() + "') IS NOT NULL AND to_regproc('" + ShortOnSomeDayRoutine() +
                "') IS NOT NULL AND to_regproc('" + RowsHeldRoutine() + "') IS NOT NULL",
            RoutinesNamed(RoutinesSuffix())};
}

void PutLaterDaysRoutines(db::Connection& db) {
    if (db.Engine() != db::EngineType::Postgres || db.InTransaction() || OnServerRoutines(db)) return;
    try {
        // The hold's first run, on no row, makes the plan every posting's commit runs now
        // rather than in a unit's commit. The routines it calls for a row something moves
        // later, and the days a screen reads, are planned at their first run: made here, a
        // connection the web shop opened for one checkout paid some 13 ms of the server's time
        // for plans it never used.
        db.ExecuteDirect("SELECT COUNT(*) FROM " + RowsHeldRoutine() + "(CAST('[]' AS json))");
        db.Remember(kLaterDaysRoutines);
    } catch (const db::DbError& e) {
        // The texts inline still hold every row, only planned at each run.
        WriteDebugLog(std::string("Stock on later days, the server's routines: ") + e.what());
    }
}

}  // namespace tallyra
