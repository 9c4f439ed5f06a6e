#pragma once
// The fixture of the stock vouchers' screen tests, on the document form's master rows
// (masterdata/DocumentProbeTestSupport.h: stores 1 to 3, items A1 to A6, A3 and A5 kits)
// with what the vouchers need besides: A1 in pieces, cartons of 12 and boxes of 6; A6 kept
// by batch and expiry date (batch 7, expiry 20251231 in the tests); A2's box of factor 0;
// a barcode of A1. Each body runs on both engines and ends with the audits.
#include <memory>
#include <string>

#include "engine/Stock.h"
#include "inventory/StockVoucher.h"
#include "masterdata/DocumentProbeTestSupport.h"

namespace tallyra::testing {

class StockVoucherTest : public DocumentFormTest {
protected:
    void SetUp() override {
        DocumentFormTest::SetUp();
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 3, 6, 12, 18)");
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A2', 3, 0, 0, 0)");
        db.Execute("Update Items Set Use_date = 1 Where Item_id = 'A6'");
        db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A1', '6281000000011')");
        Module().SetupData.UseExpireDate = true;
    }

    // A new line: item, unit, quantity (and batch and expiry when given), saved.
    static void AddLine(ui::TUiTester& ui, TStockVoucher& f, const std::string& item, const std::string& unit,
                        const std::string& qty, const std::string& batch = "", const std::string& expiry = "") {
        ui.Click(f.btnAdd2);
        TypeCell(ui, f, "Item_id", item);
        if (!unit.empty()) TypeCell(ui, f, "Unit_id", unit);
        if (!batch.empty()) TypeCell(ui, f, "Batch_id", batch);
        if (!expiry.empty()) TypeCell(ui, f, "Exp_date", expiry);
        TypeCell(ui, f, "Qty", qty);
        ui.Click(f.btnSave2);
    }

    // Stock received and issued in a store's row of the item, batch and expiry date.
    struct TRow {
        Currency in, out;
    };
    TRow StockRow(int store, const std::string& item, int batch = 0, int expiry = 0) {
        const db::RecordSet rs = Conn().Db().Query(
            "Select Qty_in, Qty_out From Items_stock Where Store_id = ? And Item_id = ? And Batch_id = ? And "
            "Exp_date = ?",
            {store, item, batch, expiry});
        return rs.Empty() ? TRow{} : TRow{rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency()};
    }
    // The item's month in a store's ledger.
    TRow LedgerMonth(int store, const std::string& item, int year, int month) {
        const db::RecordSet rs = Conn().Db().Query(
            "Select Qty_in, Qty_out From Items_ledger Where Store_id = ? And Item_id = ? And Year_id = ? And "
            "Month_id = ?",
            {store, item, year, month});
        return rs.Empty() ? TRow{} : TRow{rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency()};
    }
    // A one-line voucher of its own written as the screens write it: received (type 1) or
    // issued (type 2) in the store, stock and ledger month posted.
    void PostVoucherLine(int type, int store, const std::string& item, Currency qty, int batch = 0, int expiry = 0,
                         int date = 20240305) {
        const int number = ++posted_;
        db::Connection& db = Conn().Db();
        db.Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (?, ?, ?, ?)",
                   {store, type, number, date});
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
            "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) Values (?, ?, ?, 1, ?, ?, ?, ?, 1, 1, ?, ?, ?)",
            {store, type, number, item, batch, expiry, date, qty, type == 1 ? qty : Currency(),
             type == 1 ? Currency() : qty});
        TTStock& stock = *Module().Stock;
        const std::string storeText = std::to_string(store);
        ASSERT_TRUE(type == 1 ? stock.DoAddToStock(storeText, item, batch, expiry, 1, 1, qty, 0)
                              : stock.DoOuTfrxomStock(storeText, item, batch, expiry, 1, 1, qty))
            << stock.ErrorMsg;
        stock.DoUpdateItemLedger(storeText, item, int16_t(date / 10000), int16_t(date / 100 % 100),
                                 type == 1 ? qty : Currency(), type == 1 ? Currency() : qty);
    }
    void Receive(int store, const std::string& item, Currency qty, int batch = 0, int expiry = 0) {
        PostVoucherLine(1, store, item, qty, batch, expiry);
    }
    void Issue(int store, const std::string& item, Currency qty, int batch = 0, int expiry = 0) {
        PostVoucherLine(2, store, item, qty, batch, expiry);
    }
    // The field of the screen's current line, as the dataset holds it.
    static Variant Line(TStockVoucher& f, const char* field) { return f.db2.FieldByName(field).Value(); }

private:
    int posted_ = 900;  // the numbers of the vouchers PostVoucherLine writes
};

// A fixture with a second user (sara, user 3, store 1) on the same database, for the race
// tests of the stock documents.
template <class Base>
class WithSecondUser : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped()) return;
        other_ = std::make_unique<TScreenSession>(this->Session(), false);
        other_->LoginStaff({}, 3, "sara");
        other_->Module().SetupData.UseExpireDate = true;
    }
    void TearDown() override {
        other_.reset();
        Base::TearDown();
    }
    TScreenSession& Other() { return *other_; }

    // A line typed in a form (the unit comes with the item), not saved.
    static void TypeLine(ui::TUiTester& ui, TStockVoucher& f, const char* item, const char* qty) {
        ui.Click(f.btnAdd2);
        Base::TypeCell(ui, f, "Item_id", item);
        Base::TypeCell(ui, f, "Unit_id", "1");
        Base::TypeCell(ui, f, "Qty", qty);
    }

private:
    std::unique_ptr<TScreenSession> other_;
};

}  // namespace tallyra::testing
