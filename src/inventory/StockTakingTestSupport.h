#pragma once
// The fixture of the stocktaking tests: the stock vouchers' master rows
// (StockVoucherTestSupport.h: A1 in pieces, cartons of 12 and boxes of 6 (unit 3); A6 kept
// by batch and expiry date), a sheet opened on a date, lines counted as typed, and what a
// line of the sheet holds.
#include <string>

#include "inventory/StockVoucherTestSupport.h"
#include "inventory/Stock_Taking.h"

namespace tallyra::testing {

class StockTakingTest : public StockVoucherTest {
protected:
    // The screen on a new sheet of the current store, dated and saved.
    TStockTaking& NewSheet(const std::string& date = "20240305") {
        auto& f = Open<TStockTaking>();
        if (f.HasHeader()) Ui().Click(f.btnAdd);
        Type(Ui(), f.xTrans_date, date);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    // Balance and difference of the sheet's line of that item and unit (any batch).
    struct TFigures {
        Currency stock, difference, qty;
        bool operator==(const TFigures&) const = default;
    };
    TFigures Figures(int32_t sheet, const std::string& item, int unit) {
        const db::RecordSet rs = Conn().Db().Query(
            "Select Qty_Stock, Difference, Qty From Stock_b Where Trans_id = ? And Item_id = ? And Unit_id = ?",
            {sheet, item, unit});
        if (rs.Empty()) return {Currency(-999), Currency(-999), Currency(-999)};
        return {rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency(), rs.Value(0, 2).AsCurrency()};
    }
    static TFigures Fig(int stock, int difference, int qty) {
        return {Currency(stock), Currency(difference), Currency(qty)};
    }
};

}  // namespace tallyra::testing
