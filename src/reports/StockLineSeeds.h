#pragma once
// Stock document and till lines for the report tests, each saved as the screens save it:
// the line (with its header), its stock posting through the engine and its ledger month,
// in one unit. Quantities are in base units unless a unit factor is given; Qty is in the
// line's unit.
#include <stdexcept>
#include <string>

#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "platform/db/Transaction.h"

namespace tallyra::testing {

struct TStockLine {
    int type, store, trans, row;
    const char* qty;
    int date;
    int tstore = 0;        // a transfer's receiving store
    bool in = false;       // an adjustment line that receives
    bool till = false;     // a point-of-sale line
    bool deleted = false;  // a deleted line: no posting
    bool posts = true;     // false for the types that move no stock
    const char* item = "A1";
    int unit = 1;
    const char* unitQty = "1";
    int batch = kBatch;
};

inline Currency StockAmount(const char* text) { return *Currency::Parse(text); }

// What the store's stock holds of the item as the item ledger counts it (an open booking
// is out of it).
inline Currency StockOf(db::Connection& db, int store, const char* item) {
    return db
        .Scalar("Select Coalesce(Sum(Qty_in - Qty_out), 0) From Items_stock Where Store_id = ? And Item_id = ?",
                {store, item})
        .AsCurrency();
}

inline void SaveStockLine(db::Connection& db, TTStock& stock, const TStockLine& l) {
    db::TransactionGuard unit(db);
    const Currency qty = StockAmount(l.qty) * StockAmount(l.unitQty);
    const bool receives = l.in || l.type == 1 || l.type == 5 || l.type == 8;
    const Currency in = receives ? qty : Currency(), out = receives ? Currency() : qty;
    if (l.till) {
        db.Execute(
            "Insert Into Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Batch_id, Exp_date, "
            "Trans_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) Values (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?)",
            {l.store, l.type, l.trans, l.row, l.item, l.batch, kExp, l.date, l.unit, StockAmount(l.unitQty),
             StockAmount(l.qty), in, out, int(l.deleted)});
    } else {
        if (db.Scalar("Select 1 From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ?",
                      {l.store, l.type, l.trans})
                .IsNothing())
            db.Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id) Values (?, ?, ?, ?, ?)",
                {l.store, l.type, l.trans, l.date, l.tstore ? Variant(l.tstore) : Variant::Null()});
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
            "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {l.store, l.type, l.trans, l.row, l.item, l.batch, kExp, l.date, l.unit, StockAmount(l.unitQty),
             StockAmount(l.qty), in, out, int(l.deleted)});
    }
    if (!l.deleted && l.posts) {
        const std::string store = std::to_string(l.store);
        const int16_t year = int16_t(l.date / 10000), month = int16_t(l.date % 10000 / 100);
        bool ok = true;
        if (l.type == 4 && !l.till) {
            ok = stock.DoOuTfrxomStock(store, l.item, l.batch, kExp, 1, 1, qty) &&
                 stock.DoAddToStock(std::to_string(l.tstore), l.item, l.batch, kExp, 1, 1, qty, 0);
            stock.DoUpdateItemLedger(std::to_string(l.tstore), l.item, year, month, qty, 0);
        } else if (l.type == 9) {
            ok = stock.DoReserveStock(store, l.item, l.batch, kExp, 1, 1, qty);
        } else {
            ok = receives ? stock.DoAddToStock(store, l.item, l.batch, kExp, 1, 1, qty, 0)
                          : stock.DoOuTfrxomStock(store, l.item, l.batch, kExp, 1, 1, qty);
        }
        if (!ok) throw std::runtime_error(stock.ErrorMsg);
        stock.DoUpdateItemLedger(store, l.item, year, month, in, out);
    }
    unit.Commit();
}

}  // namespace tallyra::testing
