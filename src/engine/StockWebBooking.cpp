// A web-shop checkout: the cart becomes one booking (type 9) per store of its lines, all
// in one unit. Each line's base quantity is reserved batch by batch; a batch another
// session emptied meanwhile is skipped, so no booking line ever claims stock that was not
// reserved. A booking's header holds its own store's lines only: the stock replay and the
// deletion join lines to headers by store, so a line under another store's header would
// be a reservation nobody can see or release.
//
// Many customers check out at once, so the unit holds what others wait for as briefly as
// it can: the batches are read without a lock, every line's rows are reserved together in
// one order (two carts of the same items never hold rows crosswise), and the ledger months,
// the booking number and every row that needs it go with the commit, the number computed
// on the server, so those booking after it wait for that one round trip alone.
#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/NamedRows.h"
#include "common/SessionSql.h"
#include "common/WebCart.h"
#include "engine/LedgerMonths.h"
#include "engine/RuleGate.h"
#include "engine/StagedRows.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/HeldRefusal.h"
#include "platform/db/QueryBatch.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"

namespace tallyra {

namespace {

// A booking being written: its lines wait for its number, which is taken once every
// line's stock is reserved.
struct TOpenBooking {
    TTStock::TWebBooking totals;
    int32_t lastRow = 0;
    // The tax percent of its lines, which the cart showed them at.
    Currency taxPercent{};
    TStagedRows lines{
        "INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, Unit_qty, Qty, "
        "Qty_out, Batch_id, Exp_date, Cost, Price, Disc_a, TaxAmount, TaxPercent, ISWebSite) VALUES ",
        18};
};
constexpr size_t kLineNumberColumn = 2;

// A booking's header, numbered on the server one more than the highest.
std::string HeaderSql() {
    return "INSERT INTO Trans_a (Trans_type, Store_id, Trans_ID, Cust_id, Trans_date, User_id, TaxAmount, TaxPercent, "
           "Net_cost, Items_cost, ISWebSite, DeliveryStatus_id) VALUES (9, ?, " +
           TransIdSql(9, "Trans_a", 1) + ", ?, ?, 0, ?, ?, ?, ?, 1, 3)";
}
constexpr const char* kHistoryHead =
    "INSERT INTO Trans_A_Action_Log (Store_id, Trans_type, Trans_id, Row_id, User_ID, Trans_date, Trans_Time, "
    "BeforeSate_ID, NextSate_ID, ISWebSite) VALUES (?, 9, ";
// The last history row, the unit's last write, answers the last number taken, so nothing
// reads it again under the lock. A computed answer rather than the column: the connection
// then need not look up the table's columns first.
std::string AnswerOf(bool answers) { return answers ? " RETURNING Trans_id + 0" : ""; }

// On the server a booking's header, its lines and its history row are one statement:
// planned, started and ended once under the lock, the highest number read once, and every
// row takes the number the header's insert answers. Its text and its lines' value; the text
// empty where the lines have no such form (the file database).
std::pair<std::string, Variant> OneStatementBooking(const db::Connection& db, const TStagedRows& lines, bool answers) {
    auto [linesSql, linesValue] = lines.JsonInsert(db, kLineNumberColumn, "(SELECT Trans_ID FROM header)");
    if (linesSql.empty()) return {};
    return {"WITH header AS (" + HeaderSql() + " RETURNING Trans_ID), lines AS (" + linesSql + ") " + kHistoryHead +
                "(SELECT Trans_ID FROM header), 1, 0, ?, ?, 0, 3, 1)" + AnswerOf(answers),
            std::move(linesValue)};
}

// The booking statements a cart will run, prepared before its unit takes any lock: a
// connection's first booking would otherwise be parsed and planned under the number lock,
// every other customer waiting for that. The answering one always, the other when the
// cart's lines are of several stores. With the first, the lines' columns are read once
// through their JSON form, whose first use on a connection looks up every column's type.
void PrepareBookings(db::Connection& db, const TCartList& cart) {
    if (db.InTransaction()) return;  // a caller's unit: prepared where they run
    const TOpenBooking model;
    const bool severalStores = std::any_of(cart.Cart.begin(), cart.Cart.end(), [&](const TCart& line) {
        return line.Store_id != cart.Cart.front().Store_id;
    });
    for (bool answers : {true, false}) {
        if (!answers && !severalStores) break;
        const std::string sql = OneStatementBooking(db, model.lines, answers).first;
        if (sql.empty() || !db.PrepareAhead(sql) || !answers) continue;
        const auto [columnsSql, noRows] = model.lines.JsonColumnsRead(db);
        db.Scalar(columnsSql, {noRows});
    }
    // The check of what a booking writes (its header's key and its lines'), planned here
    // as well: it runs under the number lock. Its plans serve every store's bookings.
    PlanRuleCheckAhead(db, {{"bk", {0, -1}, ""}, {"tb", {0, 9, -1, 1}, ""}});
}

// A cart line as its booking lines are written from the portions reserved of it.
TLineFigures FiguresOf(const TCart& line, Currency factor) {
    return {line.Unit_id, line.MainUnit_id, factor, line.Qty, line.Price, line.Disc_a, line.TaxAmount};
}

// A cart line being booked: its base quantity and what is reserved of it so far.
struct TWantedLine {
    TCart* line;
    Currency factor, wanted, booked;
    bool lost = false;  // a row held less than was read for it: read again
};

// A line's portion of one stock row.
struct TPortion {
    size_t line;  // in the wanted lines
    int16_t store;
    std::string item;
    int32_t batch, exp;
    Currency qty;
    bool reserved = false;
};

auto RowKey(const TPortion& p) { return std::tie(p.store, p.item, p.batch, p.exp); }

// The rows of an item in a store a booking may take from: they hold stock and have not
// expired by the booking's day; a kit holds none of its own. A row without an expiry date
// (0) never expires. Values: the item, the store, the day.
const std::string kBookableRows =
    "FROM Items_stock WHERE Item_id = ? AND Store_id = ? AND Qty_in > Qty_out AND (Exp_date = 0 OR Exp_date >= ?) "
    "AND NOT EXISTS (SELECT 1 FROM Items WHERE Items.Item_id = Items_stock.Item_id AND Is_asm <> 0)";
// Those rows, the first to expire first, as every issue of the engine takes them.
const std::string kBatchesSql =
    "SELECT Batch_id, Exp_date, Qty_in - Qty_out " + kBookableRows + " ORDER BY Exp_date, Batch_id";
// What they hold together.
const std::string kBookableSql = "SELECT ROUND(SUM(Qty_in - Qty_out), 4) " + kBookableRows;

// One round of reservations for the lines named: their batches read together, the portions
// planned oldest batch first (lines of one item share what a batch holds), then reserved
// together in the rows' order. A portion its row no longer holds (another session took from
// it since the read) stays unreserved and marks its line lost. Locked: the batches are read
// for update, so nothing changes under the round. reservedAt: what the connection had sent
// before its first reservation. leading: a row read ahead of the batches, in their round
// trip; when it finds nothing, nothing is reserved and the round answers false. today: the
// booking's day, which no batch it takes has expired before.
bool ReserveRound(db::Connection& db, int32_t today, std::vector<TWantedLine>& lines, const std::vector<size_t>& which,
                  bool locked, std::vector<TPortion>& portions, std::optional<db::Traffic>& reservedAt,
                  const TNamedRowRead* leading = nullptr) {
    const std::string readSql = kBatchesSql + (locked && db.Engine() == db::EngineType::Postgres ? " FOR UPDATE" : "");
    db::QueryBatch reads(db);
    const size_t lead = leading ? reads.Add(leading->sql, leading->params) : 0;
    std::vector<size_t> asked;
    for (size_t i : which)
        asked.push_back(
            reads.Add(readSql, {Variant(lines[i].line->Item_id), Variant(lines[i].line->Store_id), Variant(today)}));
    reads.Run();
    if (leading && reads.Rows(lead).RowCount() == 0) return false;
    std::map<std::tuple<int16_t, std::string, int32_t, int32_t>, Currency> held;  // what each row still holds
    const size_t first = portions.size();
    for (size_t k = 0; k < which.size(); ++k) {
        TWantedLine& w = lines[which[k]];
        w.lost = false;
        const db::RecordSet& rows = reads.Rows(asked[k]);
        Currency planned;
        for (size_t r = 0; r < rows.RowCount() && w.booked + planned < w.wanted; ++r) {
            TPortion p{which[k],
                       int16_t(w.line->Store_id),
                       w.line->Item_id,
                       rows.Value(r, 0).AsInt(),
                       rows.Value(r, 1).AsInt(),
                       Currency()};
            Currency& left =
                held.try_emplace({p.store, p.item, p.batch, p.exp}, rows.Value(r, 2).AsCurrency()).first->second;
            p.qty = std::min(w.wanted - w.booked - planned, left);
            if (p.qty <= Currency()) continue;
            left -= p.qty;
            planned += p.qty;
            portions.push_back(std::move(p));
        }
    }
    std::vector<size_t> order(portions.size() - first);
    std::iota(order.begin(), order.end(), first);
    if (order.empty()) return true;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return RowKey(portions[a]) < RowKey(portions[b]); });
    db::QueryBatch reserve(db);
    asked.clear();
    const std::string reserveSql = std::string(kReserveRowSql) + " RETURNING Batch_id";
    for (size_t i : order) {
        const TPortion& p = portions[i];
        db::Params values{Variant(p.qty), Variant(p.qty)};
        for (Variant& v : StockKeyParams(p.store, p.item, p.batch, p.exp)) values.push_back(std::move(v));
        values.push_back(Variant(p.qty));
        asked.push_back(reserve.Add(reserveSql, std::move(values)));
    }
    if (!reservedAt) reservedAt = db.Sent();
    reserve.Run();
    for (size_t k = 0; k < order.size(); ++k) {
        TPortion& p = portions[order[k]];
        p.reserved = reserve.Rows(asked[k]).RowCount() > 0;
        if (p.reserved)
            lines[p.line].booked += p.qty;
        else
            lines[p.line].lost = true;
    }
    return true;
}

}  // namespace

int32_t TTStock::InserWebCustBook(TCartList& cartList, int32_t customerId, Currency& itemsCost, Currency& taxAmount,
                                  Currency& netCost, std::vector<TBookingShortfall>* shortfalls,
                                  std::vector<TWebBooking>* bookings) {
    itemsCost = taxAmount = netCost = Currency();
    if (cartList.Cart.empty()) return 0;
    db::Connection& db = DBStockCon.Db();
    try {
        PrepareBookings(db, cartList);
        db::TransactionGuard unit(db);
        // The customer's account may have been deleted since the login: an order naming no
        // customer is refused. Under the customer's own lock, which the deletion takes too,
        // so checkouts of other customers do not wait for this one; read in the round trip
        // of the first batches' read, before any stock is reserved.
        TNamedRow customer = NamedCustomer("Cust_id");
        customer.Required = true;
        const TNamedRowRead account = NamedRowReadByRow(db.Engine(), customer, Variant(customerId));
        if (account.answer && !*account.answer) throw TStockError(CustomerAccountGoneText());
        const TDateTime now = Now();
        const int32_t today = DateToInt(now);
        std::vector<TWantedLine> lines;
        for (TCart& line : cartList.Cart) {
            if (line.Qty == Currency()) continue;
            const Currency factor = line.Unit_qty == Currency() ? Currency(1) : line.Unit_qty;
            lines.push_back({&line, factor, line.Qty * factor, Currency()});
        }
        std::vector<TPortion> portions;
        std::optional<db::Traffic> reservedAt;
        std::vector<size_t> all(lines.size());
        std::iota(all.begin(), all.end(), size_t(0));
        if (!ReserveRound(db, today, lines, all, false, portions, reservedAt, account.answer ? nullptr : &account))
            throw TStockError(CustomerAccountGoneText());
        // Lines whose rows others took from since they were read are read again, locked:
        // what they find then stays theirs.
        std::vector<size_t> lost;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].lost) lost.push_back(i);
        if (!lost.empty()) ReserveRound(db, today, lines, lost, true, portions, reservedAt);
        reservedAt_ = reservedAt.value_or(db.Sent());

        std::vector<TBookingShortfall> missing;
        for (const TWantedLine& w : lines)
            if (w.booked < w.wanted) missing.push_back({w.line->Item_id, w.line->Store_id, w.wanted, w.booked});
        if (shortfalls) *shortfalls = missing;

        // Each line's booking lines in the order its batches are taken, the bookings in the
        // order their stores first booked a line.
        std::stable_sort(portions.begin(), portions.end(), [](const TPortion& a, const TPortion& b) {
            return std::tie(a.line, a.exp, a.batch) < std::tie(b.line, b.exp, b.batch);
        });
        std::vector<TOpenBooking> open;
        auto bookingOf = [&](int32_t store) -> TOpenBooking& {
            for (TOpenBooking& b : open)
                if (b.totals.store == store) return b;
            open.push_back({{store, 0, {}, {}, {}}, 0});
            return open.back();
        };
        std::map<std::pair<int16_t, std::string>, Currency> issued;  // per store and item
        for (size_t at = 0; at < portions.size();) {
            // One cart line's reserved portions, written together: a carton split into
            // pieces comes to what the cart showed for it.
            std::vector<const TPortion*> reserved;
            std::vector<Currency> qtys;
            const size_t of = portions[at].line;
            for (; at < portions.size() && portions[at].line == of; ++at)
                if (portions[at].reserved) {
                    reserved.push_back(&portions[at]);
                    qtys.push_back(portions[at].qty);
                    issued[{portions[at].store, portions[at].item}] += portions[at].qty;
                    // Booked today, the row is held on every later day as any issue's is: what
                    // documents dated after today have taken of it is not today's to book.
                    NoteLowered({portions[at].store, portions[at].item, portions[at].batch, portions[at].exp},
                                portions[at].item);
                }
            if (reserved.empty()) continue;
            const TWantedLine& w = lines[of];
            TCart& line = *w.line;
            line.Cust_ID = customerId;
            TOpenBooking& booking = bookingOf(line.Store_id);
            // The percent its taxed lines carry; lines of items without VAT carry none.
            if (booking.taxPercent == Currency()) booking.taxPercent = line.TaxPercent;
            for (const TPortionLine& written : PortionLines(FiguresOf(line, w.factor), qtys)) {
                const TPortion& p = *reserved[written.portion];
                const TPortionFigures& f = written.figures;
                booking.lines.Add({Variant(9), Variant(line.Store_id), Variant(0), Variant(today),
                                   Variant(++booking.lastRow), Variant(line.Item_id), Variant(f.unit),
                                   Variant(f.unitQty), Variant(f.qty), Variant(f.qty * f.unitQty), Variant(p.batch),
                                   Variant(p.exp), Variant(0), Variant(f.price), Variant(f.disc),
                                   Variant(f.tax.ToDouble()), Variant(line.TaxPercent.ToDouble()), Variant(1)});
                booking.totals.itemsCost += (f.price - f.disc) * f.qty;
                booking.totals.taxAmount += f.tax * f.qty;
            }
        }
        // Nothing could be reserved: no booking at all, rather than an empty order.
        if (open.empty()) return 0;
        // The ledger months in the rows' order, then the numbers: from here everything
        // travels with the commit. Others wait meanwhile (for the rows reserved, and from the
        // number on for the number), so nothing is planned for its values: every statement
        // left runs on the plan made for any values (the bookings' made when prepared).
        // Every stock row the bookings lower is reserved and locked by now, and each posting
        // is dated today: their checks against later days go ahead of the number, so that
        // others waiting for it do not wait through them too; and ahead of the plans made for
        // any values, as each reads a few lines of one stock row.
        TDatedRows& dated = DatedRows();
        for (const auto& [key, qty] : issued) NoteLedgerDay(key.first, key.second, today);
        CheckDatedRows(db, dated);
        db.RunOnPlansMadeAhead();
        const ledger::TMonth month = ledger::MonthOfDate(today);
        for (const auto& [key, qty] : issued)
            LedgerPosting(key.first, key.second, month.year, month.month, {}, qty, today);
        dated.rows.clear();
        // The bookings' numbers are consecutive, one per store: each header takes one more
        // than the highest, and its lines and history row the one it took.
        LockTransIdOn(DBStockCon, 9, "Trans_a");
        const std::string taken = TransIdSql(9, "Trans_a", 0);
        db::QueryBatch numbers(db);
        size_t last = 0;
        for (TOpenBooking& b : open) {
            TWebBooking& t = b.totals;
            t.netCost = t.itemsCost + t.taxAmount;
            db::Params values{Variant(t.store),
                              Variant(customerId),
                              Variant(today),
                              Variant(t.taxAmount.ToDouble()),
                              Variant(b.taxPercent.ToDouble()),
                              Variant(t.netCost),
                              Variant(t.itemsCost)};
            const db::Params historyValues{Variant(t.store), Variant(today), Variant(TimeToInt(now))};
            const bool answers = &b == &open.back();
            // The booking's last statement, its history row.
            auto [closing, linesValue] = OneStatementBooking(db, b.lines, answers);
            if (!closing.empty()) {
                values.push_back(std::move(linesValue));
            } else {
                db.ExecuteLater(HeaderSql(), values);
                b.lines.Write(db, kLineNumberColumn, taken);
                closing = kHistoryHead + taken + ", 1, 0, ?, ?, 0, 3, 1)" + AnswerOf(answers);
                values.clear();
            }
            values.insert(values.end(), historyValues.begin(), historyValues.end());
            if (!answers)
                db.ExecuteLater(closing, values);
            else
                last = numbers.Add(closing, values);
        }
        unit.Commit(numbers);
        const int32_t first = numbers.Scalar(last).AsInt() - int32_t(open.size()) + 1;
        if (bookings) bookings->clear();
        for (TOpenBooking& b : open) {
            b.totals.number = first + int32_t(&b - open.data());
            itemsCost += b.totals.itemsCost;
            taxAmount += b.totals.taxAmount;
            netCost += b.totals.netCost;
            if (bookings) bookings->push_back(b.totals);
        }
        return first;
    } catch (const TStockError& e) {
        ShowErrorAbort(e.Text(EngineArabic()));
    } catch (const db::NoRowChanged& e) {
        // A row booked today was short on a later day, found with the commit: the unit is
        // over, and the customer is told which item and day, as the file database tells it.
        try {
            db::ExplainHeldRefusal(e);
        } catch (const TStockError& why) {
            ShowErrorAbort(why.Text(EngineArabic()));
        }
        throw;
    } catch (const db::DbError& e) {
        RefuseDbError(kReserveStockTag, e);
        ShowErrorAbort(ErrorMsg);
    }
}

Currency TTStock::WebBookableQuantity(int32_t storeId, std::string_view itemId) {
    const Variant held =
        DBStockCon.Db().Scalar(kBookableSql, {Variant(itemId), Variant(storeId), Variant(DateToInt(Now()))});
    return held.IsNothing() ? Currency() : held.AsCurrency();
}

db::Traffic TTStock::SentSinceReserved() const { return DBStockCon.Db().Sent() - reservedAt_; }

}  // namespace tallyra
