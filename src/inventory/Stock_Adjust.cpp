/*
 * Puts stock corrections into Trans_b lines of type 3 and moves stock by the quantities typed in
 * them. The base voucher drives the screen and calls the overrides: CheckCanEdit before a change,
 * ValidateLine to settle a line's fields, then PostLineToStock or ReverseLine, which compare typed
 * values with those the dataset last stored. ValidateLine has to come before posting, since
 * posting relies on a single, positive direction. The grid fill takes another path: it inserts its
 * lines by SQL and lets a rebuild from the documents carry them into stock, all in one unit.
 */
#include "inventory/Stock_Adjust.h"

#include <stdexcept>

#include "common/AppSettings.h"
#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "engine/StockReplay.h"
#include "inventory/Rep412_StockAdjustVoucher.h"
#include "inventory/StockVoucherPrint.h"
#include "lib/IntDates.h"
#include "lib/IntegerText.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The keys differ by an underscore: "Stock_Adjust" is also what Describe hands to StockMember,
// "StockAdjust" what the constructor hands to the base as form name.
const TRegistrar registration([] {
    RegisterScreen("Stock_Adjust", "Adjustment transaction", "بيانات سند تسوية");
    RegisterMenuOpener("StockAdjust", [] { StockAdjust(); });
});

// UnitSetsFactor is off to agree with LineDefaults and ValidateLine, which keep Unit_qty at 1; a
// factor taken from the unit would turn 4 boxes of 6 into 24 pieces.
TStockVoucherRules AdjustRules() {
    return {.QtyColumn = "",  // both Qty_in and Qty_out are typed
            .DefaultsFillCost = true,
            .UnitSetsFactor = false,
            .BatchFillsPrices = true,
            .ShowsBalance = true,
            .BatchPicker = true,
            .BatchTyping = TBatchTyping::Free,
            .TypedItemPicksBatch = false,
            .BatchCheck = TBatchCheck::ZeroWhenUndated,
            .PurchaseTotal = true};
}

Currency Quantity(const TField& f) { return f.IsNull() ? Currency() : f.AsCurrency(); }
// Reads the value from before the current edit, zero when there is none, so a posting can be taken
// back after the cell has been retyped.
Currency Stored(const TField& f) { return f.OldValue().IsNothing() ? Currency() : f.OldValue().AsCurrency(); }

}  // namespace

TDocumentMember TStockAdjust::Describe() {
    TDocumentMember m = StockMember("Stock_Adjust", 3);
    // The stocktaking sheet that made the voucher comes with the header.
    m.HeaderSelect = std::string("Select a.*, ") + kStocktakingIdColumn + " From Trans_a a";
    // Has to match the alias given to Trans_a in HeaderSelect.
    m.HeaderAlias = "a";
    m.PostedColumn = "";  // nothing on this screen posts an adjustment
    m.AsksOnlyWithLines = false;
    m.Print = [](int32_t store, int32_t number) { PrintRep412(store, number); };
    return m;
}

TStockAdjust::TStockAdjust(TUniMainModule& m)
    : TStockVoucher(m, "StockAdjust", Describe(), AdjustRules(),
                    {
                        {5, "السجل المحدد غير موجود.", "The specified record not found."},
                        {6, "لا يمكن تعديل السند لإرتباطه بحركات أخرى.",
                         "Editing is not allowed because relating with another Transactions."},
                        {10, "لا يمكن إلغاء أو تعديل سند التسوية لأنه مرتبط بسند جرد.",
                         "Can't Delete or Edit this adjustment because it is related to Stocktaking."},
                        {41, "تاريخ الحركة غير صحيح.", "Invalid transaction date."},
                        {46, "لم يمكن حذف السجل.", "Record deletion faild."},
                        {47, "لايمكن تصحيح رصيد صنف مجمع.", "Assembled items is not adjustable."},
                        {48, "من فضلك أدخل الكمية الواردة أو المنصرفة.", "Please enter IN or OUT quantity."},
                        {116, "سيتم تسوية الاصناف التى لها رصيد سالب ليصبح الرصيد صفر .",
                         "Items with negative stock will be adjusted to be zero."},
                        {117, "خطأ اثناء تعبئة الجدول.", "Error will fill grid."},
                        {118, "قيمة افتراضية لكل الاصناف .", "Initial qty value for all items."},
                    }) {
    Setup.Caption(*this, "بيانات سند تسوية", "Adjustment transaction")
        .Caption(lblSerial, "سند الجرد", "Stocktaking")
        .Caption(btnfill, "تعبئة الجدول", "Fill Grid");
    lblSerial.SetBounds(390, 36, 95, 20);
    xSerial_id.SetBounds(490, 34, 100, 24);
    xSerial_id.ReadOnly = true;
    xSerial_id.BindField(ds1(), "Stocktaking_id");
    PlaceToolButton(btnfill, 0);
    btnfill.OnClick = [this] { FillItemsWithNegativeStock(); };
    AddColumns({{"Item_id", "كود الصنف", "Item code", 90},
                {"@ItemName", "اسم الصنف", "Item name", 180, true},
                {"Batch_id", "رقم الشحنة", "Batch no.", 70},
                {"Exp_date", "تاريخ الانتهاء", "Exp. date", 80},
                {"Unit_id", "رقم الوحدة", "Unit Id", 60},
                {"@UnitName", "الوحدة", "Unit", 80, true},
                {"Qty_in", "وارد", "IN", 60},
                {"Qty_out", "منصرف", "OUT", 60},
                {"Cost", "التكلفة", "cost", 70},
                {"Price", "السعر", "Price", 70},
                {"TotalPurch", "إجمالي الشراء", "Total Purch.", 90, true},
                {"TotalSales", "إجمالي البيع", "Total Sales", 90, true}});
    AddLineTotal("TotalPurch", "Cost");
    AddLineTotal("TotalSales", "Price");
    InitDocumentForm();
}

// Gives 0 without a header, so callers can test it before any voucher exists.
int32_t TStockAdjust::SerialId() { return HasHeader() ? F1("Stocktaking_id").AsInteger() : 0; }

// A voucher a stocktaking sheet refers to is the sheet's: it changes only through it.
void TStockAdjust::CheckCanEdit() {
    TStockVoucher::CheckCanEdit();
    if (SerialId() != 0) Refuse(10);
}

void TStockAdjust::ValidateHeader() {
    // Once a line is saved the header is part of its postings: nothing of it changes.
    if (db1.State() != TDataSetState::dsInsert && HeaderHasRows()) Refuse(6);
    // The value must be a real day, not just eight digits: 20240231 is refused.
    if (!IsCalendarIntDate(F1("Trans_date").AsInteger())) Refuse(41);
}

void TStockAdjust::LineDefaults() {
    // Both directions start at zero, so the user fills in just one; a line left this way is
    // refused with 48.
    for (const char* zero : {"Qty", "Qty_in", "Qty_out", "Cost", "Price"}) F2(zero).SetValue(0);
    F2("Unit_qty").SetValue(1);
}

// Checks the item first, because the kit and batch checks depend on it, and writes the derived
// fields last.
void TStockAdjust::ValidateLine() {
    TTStock& stock = Stock();
    if (!ValidateItemField(stock, F2("Item_id"), true)) {
        G.SetCol(0);
        Abort();
    }
    RefuseKit(47);
    const Currency in = Quantity(F2("Qty_in")), out = Quantity(F2("Qty_out"));
    // True when both are zero or both are filled: 0/0 and 3/2 are refused, 3/0 passes. So does
    // -3/0, which the next check stops.
    if ((in == Currency()) == (out == Currency())) Refuse(48);
    if (in < Currency() || out < Currency()) Refuse(39);
    if (Settings().UseExpireDate) {
        if (ItemUsesDates(F2("Item_id").AsString())) {
            if (!BatchAndExpiryMakeSense()) Refuse(40);
        } else {
            // Stock rows are kept by batch and expiry date, so a leftover batch on an undated item
            // would post to a separate row.
            F2("Batch_id").SetValue(0);
            F2("Exp_date").SetValue(0);
        }
    }
    // The unit only labels the line: the quantities move stock as typed.
    F2("Unit_qty").SetValue(1);
    try {
        // One side is zero here, so the sum is the quantity that moves: 0 in and 2 out give 2.
        F2("Qty").SetValue(in + out);
    } catch (const std::overflow_error&) {
        Refuse(39);
    }
}

// The stored posting goes and the new one comes, in the line's unit. What adds to the
// store runs before what takes from it, so an edit the store can hold is never refused on
// the way (5 in edited to 7 in after 3 were issued).
void TStockAdjust::PostLineToStock() {
    // Only an edited line has a stored posting to take back; for a new one both old quantities
    // stay zero.
    const bool saved = db2.State() == TDataSetState::dsEdit;
    const Currency in0 = saved ? Stored(F2("Qty_in")) : Currency(), out0 = saved ? Stored(F2("Qty_out")) : Currency();
    const Currency in = Quantity(F2("Qty_in")), out = Quantity(F2("Qty_out"));
    // The first argument picks the out side, a negative quantity takes back, and the last marks
    // the stored posting. For the 5 to 7 edit, +7 then -5 passes through 9 and ends at 4; taking
    // the 5 back first would pass through -3.
    if (out0 > Currency()) PostInOrOut(true, -out0, true);
    if (in > Currency()) PostInOrOut(false, in, false);
    if (in0 > Currency()) PostInOrOut(false, -in0, true);
    if (out > Currency()) PostInOrOut(true, out, false);
}

void TStockAdjust::ReverseLine() {
    // Uses the stored quantities, not the cells, so unsaved typing cannot change what is taken
    // back.
    const Currency in0 = Stored(F2("Qty_in")), out0 = Stored(F2("Qty_out"));
    if (out0 > Currency()) PostInOrOut(true, -out0, true);
    if (in0 > Currency()) PostInOrOut(false, -in0, true);
}

// The sheet that made an empty voucher forgets it before the voucher goes.
void TStockAdjust::BeforeDropEmpty() {
    if (SerialId() <= 0) return;
    // Only the link is cleared; the sheet's Posted mark stays as it was.
    Conn().Db().Execute(
        "Update Stock_a Set V_Serial_id = Null, V_Store_id = Null, V_Trans_type = Null Where V_Store_id = ? And "
        "V_Trans_type = ? And V_Serial_id = ?",
        {F1("Store_id").Value(), F1("Trans_type").Value(), F1("Trans_ID").Value()});
}

// ---- totals ----

void TStockAdjust::ShowDirectionTotals() {
    if (!HasLines()) {
        lbTotalSalesPrice.Caption = "0";
        lbTotalPurchasePrice.Caption = "0";
        return;
    }
    // A line still without item or unit leaves the totals already shown.
    if (db2.IsEmpty() || TrimCopy(F2("Item_id").AsString()).empty() || F2("Unit_id").AsInteger() == 0) return;
    const char* column = Quantity(F2("Qty_in")) > Currency()    ? "Qty_in"
                         : Quantity(F2("Qty_out")) > Currency() ? "Qty_out"
                                                                : nullptr;
    if (!column) {
        lbTotalSalesPrice.Caption = "0";
        lbTotalPurchasePrice.Caption = "0";
        return;
    }
    const std::string where = KeyCondition("");
    const db::Params key = HeaderKeyValues();
    lbTotalSalesPrice.Caption =
        Conn().DSum("Trans_b", std::string("Price * ") + column, where, key).AsCurrency().ToString();
    lbTotalPurchasePrice.Caption =
        Conn().DSum("Trans_b", std::string("Cost * ") + column, where, key).AsCurrency().ToString();
}

void TStockAdjust::RecalcTotals() { ShowDirectionTotals(); }

void TStockAdjust::HeaderShown() { ShowDirectionTotals(); }

// ---- "Fill Grid" ----

void TStockAdjust::FillItemsWithNegativeStock() {
    Stock().FixMissedITemInItemsStock();
    FinishEdits();
    // The header must be stored first, as the filled lines carry its number and date.
    if (Editing(db1)) SaveHeader();
    // A voucher that already has lines is left alone.
    if (!HasHeader() || HasLines()) return;
    CheckEditPermission(Member().ScreenKey);
    CheckAddPermission(Member().ScreenKey);
    CheckCanEdit();
    // The answers arrive in callbacks after this method has returned, which is why
    // FillNegativeStock repeats the checks.
    ui::MessageDlg(Fx.GetItem(116), ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
        if (r != ui::mrYes) return;
        ShowTextPrompt(Fx.GetStrA(118), Fx.GetStrE(118), [this](const std::string& text) {
            // Text that is no number counts as 0, which means each row's own shortage.
            FillNegativeStock(ReadInteger32(TrimCopy(text)).value_or(0));
        });
    });
}

void TStockAdjust::FillNegativeStock(int32_t qty) {
    if (!HasHeader() || HasLines()) return;
    bool rebuilt = false;
    RunRowsUnit([&] {
        // Another user may have added lines since the question: the voucher is left alone,
        // and shows them.
        if (HeaderHasRows()) return;
        // HeaderHasRows above finds lines that other users saved, which HasLines on the open
        // screen may not show yet.
        db::Connection& db = Conn().Db();
        TTStock& stock = Stock();
        // Taken before the replay, so that the balances counted and the rebuild rest on the same
        // documents.
        stock.HoldStockAgainstPostings();
        TStockReplay replay(db);
        replay.Run();
        const int16_t store = HeaderStore();
        int32_t row = 0;
        for (const auto& [k, balance] : replay.Stock()) {
            if (k.store != store || balance.qtyOut <= balance.qtyIn) continue;
            // With 4 issued and none received, 0 typed gives 4. A typed 3 goes on every negative
            // row, even one short by 1, which then ends at 2.
            const Currency q = qty >= 1 ? Currency(qty) : balance.qtyOut - balance.qtyIn;
            // Balances are per item, batch and expiry date, so one item may get several lines.
            // Cost and price are 0, so these lines add nothing to the totals.
            db.Execute(
                "Insert Into Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, Unit_qty, "
                "Qty, Qty_in, Qty_out, Batch_id, Exp_date, Cost, Price, Deleted) Values (3, ?, ?, ?, ?, ?, "
                "(Select Unit_id From Items Where Item_id = ?), 1, ?, ?, 0, ?, ?, 0, 0, 0)",
                {int(store), F1("Trans_ID").Value(), F1("Trans_date").Value(), ++row, k.item, k.item, q, q, k.batch,
                 k.exp});
        }
        // The new lines reach stock and ledger through the rebuild, in the same unit.
        if (!stock.RecalcItemsStock(true)) ErrorAbort(Fx.GetItem(117) + "\r\n" + stock.ErrorMessage());
        // Reached only after a successful rebuild; a failed one aborts the unit and the inserted
        // lines go with it.
        rebuilt = true;
    });
    if (!rebuilt) return;
    // Called outside the unit because it ends in an abort, which inside would undo the fill.
    ShowInfoAbort(EngineBiText("تم إعادة احتساب أرصدة الأصناف ودفتر الأصناف", "Items stock and Ledger Recalculated"),
                  this);
}

TStockAdjust& StockAdjust() {
    TStockAdjust& form = UniMainModule().Form<TStockAdjust>();
    form.Show();
    return form;
}

}  // namespace tallyra
