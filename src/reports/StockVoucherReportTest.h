#pragma once
// The stock voucher reports' fixture (reports 404 and 411, twins): stores 1 and 2, both the
// test user's, and stock vouchers of every kind seeded as rows.
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

namespace tallyra::testing {

// Stock vouchers of stores 1 and 2 for the voucher reports (item A1, user 2, remarks
// "Note " and the number):
//   number  type         store  date      lines (quantity, cost, price)
//   1       addition     1      20240301  (10, 2, 3), (2, 5, 8): cost 30, sales 46
//   2       outlay       1      20240302  (4, 2, 3)
//   3       adjustment   1      20240303  (1, 1, 1)
//   4       transfer     1 > 2  20240304  (5, 2, 3)
//   5       addition     1      20240305  (5, 2, 3), deleted
//   6       outlay       1      20240306  none
//   7       sales        1      20240301  (5, 2, 3): no stock voucher
//   8       outlay       2      20240302  (5, 2, 3)
//   9       transfer     2 > 1  20240303  (5, 2, 3)
//   10      addition     2      20240304  (5, 2, 3)
inline void SeedStockVouchers(db::Connection& db) {
    struct TVoucher {
        int id, type, store, date, deleted;
    } vouchers[] = {{1, 1, 1, 20240301, 0}, {2, 2, 1, 20240302, 0}, {3, 3, 1, 20240303, 0}, {4, 4, 1, 20240304, 0},
                    {5, 1, 1, 20240305, 1}, {6, 2, 1, 20240306, 0}, {7, 7, 1, 20240301, 0}, {8, 2, 2, 20240302, 0},
                    {9, 4, 2, 20240303, 0}, {10, 1, 2, 20240304, 0}};
    struct TLine {
        int id, row;
        const char *qty, *cost, *price;
    } lines[] = {{1, 1, "10", "2", "3"}, {1, 2, "2", "5", "8"}, {2, 1, "4", "2", "3"}, {3, 1, "1", "1", "1"},
                 {4, 1, "5", "2", "3"},  {5, 1, "5", "2", "3"}, {7, 1, "5", "2", "3"}, {8, 1, "5", "2", "3"},
                 {9, 1, "5", "2", "3"},  {10, 1, "5", "2", "3"}};
    for (const TVoucher& v : vouchers) {
        db.Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id, Deleted, User_id, Remarks) "
            "Values (?, ?, ?, ?, ?, ?, 2, ?)",
            {v.store, v.type, v.id, v.date, v.type == 4 ? Variant(3 - v.store) : Variant::Null(), v.deleted,
             "Note " + std::to_string(v.id)});
        for (const TLine& l : lines)
            if (l.id == v.id)
                db.Execute(
                    "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, "
                    "Unit_qty, Qty, Cost, Price, Deleted) Values (?, ?, ?, ?, 'A1', ?, 1, 1, ?, ?, ?, ?)",
                    {v.store, v.type, v.id, l.row, v.date, Money(l.qty), Money(l.cost), Money(l.price), v.deleted});
    }
}

class StockVoucherReportTest : public CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedStores(2, {1, 2});
        SeedStockVouchers(Db());
    }
};

}  // namespace tallyra::testing
