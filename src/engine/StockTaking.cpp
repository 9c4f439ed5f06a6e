// Adapting a stocktaking: its differences become one new adjustment document, posted to
// stock and to the item ledger, and the stocktaking is marked posted with the link, all
// in one unit. The stocktaking is claimed first, so a second adaptation (a double click,
// another session) finds it posted and stores nothing.
#include <stdexcept>

#include "common/SessionSql.h"
#include "engine/LedgerMonths.h"
#include "engine/StagedRows.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"

namespace tallyra {

TBiText StocktakingPostedText() { return {"هذا الجرد مرحل بالفعل.", "This stocktaking is already posted."}; }
TBiText StocktakingMissingText() { return {"هذا الجرد غير موجود.", "This stocktaking does not exist."}; }

int32_t TTStock::AdaptStocktaking(int32_t storeId, int32_t transId, int32_t userId, int32_t transDate, void*) {
    if (!IsValidIntDate(transDate))
        return Refuse(kAdaptStocktakingTag, FillEngineText(StockBadDateText(), std::to_string(transDate))), 0;
    db::Connection& db = DBStockCon.Db();
    try {
        db::TransactionGuard unit(db);
        const db::Params key{Variant(storeId), Variant(transId)};
        if (db.Execute("UPDATE Stock_a SET Posted = 1 WHERE Store_id = ? AND Trans_id = ? AND Posted = 0", key) == 0) {
            const bool exists =
                !db.Scalar("SELECT 1 FROM Stock_a WHERE Store_id = ? AND Trans_id = ?", key).IsNothing();
            Refuse(kAdaptStocktakingTag, EngineText(exists ? StocktakingPostedText() : StocktakingMissingText()));
            return 0;
        }
        // The adjustment stands in the month that was counted: its header, its lines and its
        // ledger months carry the stocktaking's date, as the rebuild files them, so every
        // report of that month (and a later deletion) sees it there.
        const Variant counted = db.Scalar("SELECT Trans_date FROM Stock_a WHERE Store_id = ? AND Trans_id = ?", key);
        if (!counted.IsNothing() && IsValidIntDate(counted.AsInt())) transDate = counted.AsInt();
        // The adjustment's lines wait for its number, taken after the postings.
        TStagedRows lines(
            "INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, Unit_qty, Qty, "
            "Qty_in, Qty_out, Batch_id, Exp_date, Cost, Price) VALUES ",
            15);
        // One adjustment line for each item, batch and expiry date counted (each item
        // without batches when the firm keeps none): every line of it carries the same
        // difference, however many units it was counted in. The line counted in the
        // smallest unit gives the prices, per base unit.
        const bool byBatch = UseExpireDate();
        const db::RecordSet rows = db.Query(
            "SELECT b.Item_id, b.Batch_id, b.Exp_date, b.Difference, b.cost, b.Price, b.Unit_qty, i.Unit_id "
            "FROM Stock_b b JOIN Items i ON i.Item_id = b.Item_id WHERE b.Store_id = ? AND b.Trans_id = ? "
            "ORDER BY b.Item_id, b.Batch_id, b.Exp_date, b.Unit_qty, b.Unit_id",
            key);
        int32_t rowId = 0;
        std::string lastItem;
        int32_t lastBatch = 0, lastExp = 0;
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            const std::string item = rows.Value(r, 0).AsString();
            const int32_t batch = rows.Value(r, 1).AsInt(), exp = rows.Value(r, 2).AsInt();
            const bool sameGroup = r > 0 && item == lastItem && (!byBatch || (batch == lastBatch && exp == lastExp));
            lastItem = item, lastBatch = batch, lastExp = exp;
            if (sameGroup) continue;
            const Currency difference = rows.Value(r, 3).IsNothing() ? Currency() : rows.Value(r, 3).AsCurrency();
            if (difference == Currency()) continue;
            const int16_t unitId = int16_t(rows.Value(r, 7).AsInt());
            const bool out = difference > Currency();
            const Currency q = out ? difference : -difference;
            const Currency factor = rows.Value(r, 6).IsNothing() ? Currency() : rows.Value(r, 6).AsCurrency();
            auto perBaseUnit = [&](const Variant& price) {
                const Currency p = price.IsNothing() ? Currency() : price.AsCurrency();
                return factor > Currency(1) ? Currency::FromDouble(p.ToDouble() / factor.ToDouble()) : p;
            };
            // Inside the one unit a refusal undoes everything, so the postings need no
            // savepoints of their own.
            std::vector<std::string> path;
            if (!Post(out ? Posting::Take : Posting::Add, {int16_t(storeId), item, batch, exp}, unitId, q, Currency(),
                      path))
                return 0;
            // The movement belongs to the month that was counted; goods lost then were there
            // then, not only in a later month that rests on that one.
            const ledger::TMonth month = ledger::MonthOfDate(transDate);
            LedgerPosting(int16_t(storeId), item, month.year, month.month, out ? Currency() : q, out ? q : Currency(),
                          transDate);
            if (out) KeepLaterMonthsCovered(int16_t(storeId), item, month.year, month.month);
            lines.Add({Variant(3), Variant(storeId), Variant(0), Variant(transDate), Variant(++rowId), Variant(item),
                       Variant(int(unitId)), Variant(1), Variant(q), Variant(out ? Currency() : q),
                       Variant(out ? q : Currency()), Variant(batch), Variant(exp),
                       Variant(perBaseUnit(rows.Value(r, 4))), Variant(perBaseUnit(rows.Value(r, 5)))});
        }
        const int32_t n = GetNextTransIdOn(DBStockCon, 3, "Trans_a");
        // Others numbering adaptations wait from the number to the commit: what follows is
        // sent with the commit.
        db.ExecuteLater(
            "INSERT INTO Trans_a (Trans_type, Store_id, Trans_ID, Trans_date, User_id) VALUES (3, ?, ?, ?, ?)",
            {Variant(storeId), Variant(n), Variant(transDate), Variant(userId)});
        lines.Write(db, 2, Variant(n));
        db.ExecuteLater(
            "UPDATE Stock_a SET V_Serial_id = ?, V_Trans_type = 3, V_Store_id = ? WHERE Store_id = ? AND "
            "Trans_id = ?",
            {Variant(n), Variant(storeId), Variant(storeId), Variant(transId)});
        unit.Commit();
        return n;
    } catch (const TStockError&) {
        return 0;
    } catch (const std::overflow_error&) {
        RefuseOverflow(kAdaptStocktakingTag);
        return 0;
    } catch (const db::DbError& e) {
        RefuseDbError(kAdaptStocktakingTag, e);
        return 0;
    }
}

}  // namespace tallyra
