// A web-shop checkout: the cart becomes one booking (type 9) in one unit. Each line's
// base quantity is reserved batch by batch; a batch another session emptied meanwhile is
// skipped, so no booking line ever claims stock that was not reserved.
#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/SessionSql.h"
#include "common/WebCart.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"

namespace tallyra {

int32_t TTStock::InserWebCustBook(TCartList& cartList, int32_t customerId, Currency& itemsCost, Currency& taxAmount,
                                  Currency& netCost, std::vector<TBookingShortfall>* shortfalls) {
    if (cartList.Cart.empty()) return 0;
    db::Connection& db = DBStockCon.Db();
    try {
        db::TransactionGuard unit(db);
        const int32_t n = GetNextTransIdOn(DBStockCon, 9, "Trans_a");
        const TDateTime now = Now();
        const int32_t today = DateToInt(now);
        Currency items, tax;
        int32_t rowId = 0;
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
                db.Execute(
                    "INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, "
                    "Unit_qty, Qty, Qty_out, Batch_id, Exp_date, Cost, Price, TaxAmount, TaxPercent, ISWebSite) "
                    "VALUES (9, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 0, ?, ?, ?, 1)",
                    {Variant(line.Store_id), Variant(n), Variant(today), Variant(++rowId), Variant(line.Item_id),
                     Variant(line.MainUnit_id), Variant(take), Variant(take), Variant(batch), Variant(exp),
                     Variant(line.Price / factor), Variant((line.TaxAmount / factor).ToDouble()),
                     Variant(line.TaxPercent.ToDouble())});
                booked += take;
            }
            if (booked < wanted && shortfalls) shortfalls->push_back({line.Item_id, line.Store_id, wanted, booked});
            // The totals of the cart line's units that were booked.
            const Currency bookedUnits = booked / factor;
            tax += bookedUnits * line.TaxAmount;
            items += (line.Price - line.Disc_a) * bookedUnits;
        }
        const int32_t store = cartList.Cart.front().Store_id;
        const Currency salesTax = SetupData ? SetupData->SalesTax : Currency();
        db.Execute(
            "INSERT INTO Trans_a (Trans_type, Store_id, Trans_ID, Cust_id, Trans_date, User_id, TaxAmount, "
            "TaxPercent, Net_cost, Items_cost, ISWebSite, DeliveryStatus_id) VALUES "
            "(9, ?, ?, ?, ?, 0, ?, ?, ?, ?, 1, 3)",
            {Variant(store), Variant(n), Variant(customerId), Variant(today), Variant(tax.ToDouble()),
             Variant(salesTax.ToDouble()), Variant(tax + items), Variant(items)});
        db.Execute(
            "INSERT INTO Trans_A_Action_Log (Store_id, Trans_type, Trans_id, Row_id, User_ID, Trans_date, "
            "Trans_Time, BeforeSate_ID, NextSate_ID, ISWebSite) VALUES (?, 9, ?, 1, 0, ?, ?, 0, 3, 1)",
            {Variant(store), Variant(n), Variant(today), Variant(TimeToInt(now))});
        unit.Commit();
        itemsCost = items;
        taxAmount = tax;
        netCost = tax + items;
        return n;
    } catch (const TStockError& e) {
        ShowErrorAbort(e.Text(EngineArabic()));
    } catch (const db::DbError& e) {
        RefuseDbError(kReserveStockTag, e);
        ShowErrorAbort(ErrorMsg);
    }
}

}  // namespace tallyra
