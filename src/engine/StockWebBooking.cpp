// A web-shop checkout: the cart becomes one booking (type 9) per store of its lines, all
// in one unit. Each line's base quantity is reserved batch by batch; a batch another
// session emptied meanwhile is skipped, so no booking line ever claims stock that was not
// reserved. A booking's header holds its own store's lines only: the stock replay and the
// deletion join lines to headers by store, so a line under another store's header would
// be a reservation nobody can see or release.
#include <algorithm>

#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/SessionSql.h"
#include "common/WebCart.h"
#include "engine/StagedRows.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"

namespace tallyra {

namespace {

// A booking being written: its lines wait for its number, which is taken once every
// line's stock is reserved.
struct TOpenBooking {
    TTStock::TWebBooking totals;
    int32_t lastRow = 0;
    TStagedRows lines{
        "INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, Unit_qty, Qty, "
        "Qty_out, Batch_id, Exp_date, Cost, Price, Disc_a, TaxAmount, TaxPercent, ISWebSite) VALUES ",
        18};
};
constexpr size_t kLineNumberColumn = 2;

// One booking line's unit, quantity and amounts for a portion of a cart line: the cart's
// unit when the portion is a whole number of it, else the base unit with the price, the
// discount and the tax per base unit.
struct TLineFigures {
    int32_t unit = 0;
    Currency unitQty, qty, price, disc, tax;
};

TLineFigures FiguresOf(const TCart& line, Currency factor, Currency portion) {
    if (factor > Currency(1) && portion.Raw() % factor.Raw() == 0 && line.Unit_id > 0)
        return {line.Unit_id, factor, portion / factor, line.Price, line.Disc_a, line.TaxAmount};
    if (factor == Currency(1))
        return {line.Unit_id > 0 ? line.Unit_id : line.MainUnit_id,
                factor,
                portion,
                line.Price,
                line.Disc_a,
                line.TaxAmount};
    return {line.MainUnit_id, Currency(1), portion, line.Price / factor, line.Disc_a / factor, line.TaxAmount / factor};
}

}  // namespace

int32_t TTStock::InserWebCustBook(TCartList& cartList, int32_t customerId, Currency& itemsCost, Currency& taxAmount,
                                  Currency& netCost, std::vector<TBookingShortfall>* shortfalls,
                                  std::vector<TWebBooking>* bookings) {
    itemsCost = taxAmount = netCost = Currency();
    if (cartList.Cart.empty()) return 0;
    db::Connection& db = DBStockCon.Db();
    std::vector<TBookingShortfall> missing;
    try {
        db::TransactionGuard unit(db);
        const TDateTime now = Now();
        const int32_t today = DateToInt(now);
        std::vector<TOpenBooking> open;  // in the order their stores first booked a line
        auto bookingOf = [&](int32_t store) -> TOpenBooking& {
            for (TOpenBooking& b : open)
                if (b.totals.store == store) return b;
            open.push_back({{store, 0, {}, {}, {}}, 0});
            return open.back();
        };
        const std::string forUpdate = db.Engine() == db::EngineType::Postgres ? " FOR UPDATE" : "";
        for (TCart& line : cartList.Cart) {
            if (line.Qty == Currency()) continue;
            const Currency factor = line.Unit_qty == Currency() ? Currency(1) : line.Unit_qty;
            const Currency wanted = line.Qty * factor;
            const db::RecordSet batches = db.Query(
                "SELECT Batch_id, Exp_date, Qty_in - Qty_out FROM Items_stock WHERE Item_id = ? AND Store_id = ? AND "
                "Qty_in > Qty_out ORDER BY Batch_id, Exp_date" +
                    forUpdate,
                {Variant(line.Item_id), Variant(line.Store_id)});
            const std::string store = std::to_string(line.Store_id);
            Currency booked;
            for (size_t r = 0; r < batches.RowCount() && booked < wanted; ++r) {
                const int32_t batch = batches.Value(r, 0).AsInt(), exp = batches.Value(r, 1).AsInt();
                const Currency available = batches.Value(r, 2).AsCurrency();
                const Currency take = std::min(wanted - booked, available);
                if (!DoReserveStock(store, line.Item_id, batch, exp, int16_t(line.MainUnit_id), Currency(1), take))
                    continue;
                PostLedgerDate(store, line.Item_id, today, Currency(), take);
                line.Cust_ID = customerId;
                TOpenBooking& booking = bookingOf(line.Store_id);
                const TLineFigures f = FiguresOf(line, factor, take);
                booking.lines.Add({Variant(9), Variant(line.Store_id), Variant(0), Variant(today),
                                   Variant(++booking.lastRow), Variant(line.Item_id), Variant(f.unit),
                                   Variant(f.unitQty), Variant(f.qty), Variant(take), Variant(batch), Variant(exp),
                                   Variant(0), Variant(f.price), Variant(f.disc), Variant(f.tax.ToDouble()),
                                   Variant(line.TaxPercent.ToDouble()), Variant(1)});
                booking.totals.itemsCost += (f.price - f.disc) * f.qty;
                booking.totals.taxAmount += f.tax * f.qty;
                booked += take;
            }
            if (booked < wanted) missing.push_back({line.Item_id, line.Store_id, wanted, booked});
        }
        if (shortfalls) *shortfalls = missing;
        // Nothing could be reserved: no booking at all, rather than an empty order.
        if (open.empty()) return 0;
        const Currency salesTax = SetupData ? SetupData->SalesTax : Currency();
        // The numbers last: the bookings' numbers are consecutive, one per store. Others
        // booking wait from here to the commit, so what follows is sent with the commit.
        const int32_t first = GetNextTransIdOn(DBStockCon, 9, "Trans_a");
        for (TOpenBooking& b : open) {
            TWebBooking& t = b.totals;
            t.number = first + int32_t(&b - open.data());
            b.lines.Write(db, kLineNumberColumn, Variant(t.number));
            t.netCost = t.itemsCost + t.taxAmount;
            db.ExecuteLater(
                "INSERT INTO Trans_a (Trans_type, Store_id, Trans_ID, Cust_id, Trans_date, User_id, TaxAmount, "
                "TaxPercent, Net_cost, Items_cost, ISWebSite, DeliveryStatus_id) VALUES "
                "(9, ?, ?, ?, ?, 0, ?, ?, ?, ?, 1, 3)",
                {Variant(t.store), Variant(t.number), Variant(customerId), Variant(today),
                 Variant(t.taxAmount.ToDouble()), Variant(salesTax.ToDouble()), Variant(t.netCost),
                 Variant(t.itemsCost)});
            db.ExecuteLater(
                "INSERT INTO Trans_A_Action_Log (Store_id, Trans_type, Trans_id, Row_id, User_ID, Trans_date, "
                "Trans_Time, BeforeSate_ID, NextSate_ID, ISWebSite) VALUES (?, 9, ?, 1, 0, ?, ?, 0, 3, 1)",
                {Variant(t.store), Variant(t.number), Variant(today), Variant(TimeToInt(now))});
        }
        unit.Commit();
        if (bookings) bookings->clear();
        for (const TOpenBooking& b : open) {
            itemsCost += b.totals.itemsCost;
            taxAmount += b.totals.taxAmount;
            netCost += b.totals.netCost;
            if (bookings) bookings->push_back(b.totals);
        }
        return first;
    } catch (const TStockError& e) {
        ShowErrorAbort(e.Text(EngineArabic()));
    } catch (const db::DbError& e) {
        RefuseDbError(kReserveStockTag, e);
        ShowErrorAbort(ErrorMsg);
    }
}

}  // namespace tallyra
