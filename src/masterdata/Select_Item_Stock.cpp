/*
 * Lists the stock rows of one item by batch and expiry date, and picks the row for a document
 * line. StockSelect and StockCondition build the SQL for both the picker and ResolveItemBatch, so
 * the two agree on what a batch row is. PickItemBatch sets item, store and unit, opens the list,
 * and either takes its single row or shows the picker, whose callback can pass the choice to
 * WritePickedBatch. ResolveItemBatch queries directly and decides without a form. Dates are
 * numbers of the form yyyymmdd, and 0 means no expiry.
 */
#include "masterdata/Select_Item_Stock.h"

#include "common/Messages.h"
#include "lib/Tx11DateField.h"
#include "lib/Tx60ADODataSet.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The list of a unit's prices (the batch's own prices, else the unit's), or with no unit
// the cost and price of the batch's purchase line. The unit is a number from code.
std::string StockSelect(int16_t unitId) {
    std::string cost, price;
    if (unitId != 0) {
        // The unit is written into the text as digits because SetSelect takes text alone; the
        // bound values belong to the condition.
        std::string unit = std::to_string(unitId);
        auto batchPrice = [&](const char* column) {
            return std::string("(Select p.") + column +
                   " From Items_prices p Where p.Item_id = s.Item_id And p.Unit_id = " + unit +
                   " And p.Batch_ID = s.Batch_id And p.Exp_Date = s.Exp_date)";
        };
        auto unitPrice = [&](const char* column) {
            return std::string("(Select u.") + column +
                   " From Items_units u Where u.Item_id = s.Item_id And u.Unit_id = " + unit + ")";
        };
        // The batch's own price wins, then the unit's, then 0, so neither column is null. A batch
        // priced 30 for this unit shows 30 whatever Items_units says.
        cost = "Coalesce(" + batchPrice("Purch_Price") + ", " + unitPrice("Cost") + ", 0)";
        price = "Coalesce(" + batchPrice("Sales_Price") + ", " + unitPrice("Price") + ", 0)";
    } else {
        // Trans_type 5 is the purchase. When several purchases brought the same batch and expiry
        // date, the lowest Trans_id gives the value; without one it is 0.
        auto purchaseLine = [](const char* column) {
            return std::string("Coalesce((Select b.") + column +
                   " From Trans_b b Where b.Trans_type = 5 And b.Item_id = s.Item_id And b.Batch_id = s.Batch_id "
                   "And b.Exp_date = s.Exp_date Order By b.Trans_id Limit 1), 0)";
        };
        cost = purchaseLine("Cost");
        price = purchaseLine("Price");
    }
    return "Select s.Batch_id As Batch_id, s.Exp_date As Exp_date, s.Item_id As Item_id, "
           "(s.Qty_in - s.Qty_out) As Stock, " +
           cost + " As Cost, " + price + " As Price From Items_stock s";
}

// Values are added in the order of their placeholders: the store, if used, then the item. A row
// with 5 in and 5 out needs includeZero; one with 0 and 0 is left out either way, and so is one
// with more out than in.
std::string StockCondition(bool includeZero, bool withStore, const std::string& storeCode, const std::string& itemCode,
                           db::Params& values) {
    std::string where;
    if (withStore) {
        where = "(s.Store_id = ?) And ";
        // Reached only with withStore, since std::stoi throws on empty text.
        values.emplace_back(int32_t(std::stoi(storeCode)));
    }
    values.emplace_back(itemCode);
    where += "(s.Item_id = ?) And ";
    where += includeZero ? "(s.Qty_in >= s.Qty_out)" : "(s.Qty_in > s.Qty_out)";
    // A row that never moved is no batch.
    where += " And ((s.Qty_in > 0) Or (s.Qty_out > 0))";
    return where;
}

TListPickerSpec StockPickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار التشغيلة";
    spec.CaptionE = "Select batch";
    // A starting value: Open_DB replaces it with the select for the caller's unit at each opening.
    spec.Select = StockSelect(0);
    spec.KeyColumn = "Exp_date";
    spec.DefaultOrder = "Batch_id, Exp_date";
    spec.Columns = {{"Batch_id", "التشغيلة", "Batch id", 80},
                    {"Exp_datestr", "تاريخ الصلاحية", "Exp date", 100},
                    {"Stock", "الرصيد", "Stock", 80, true, "#,##0.00"},
                    {"Cost", "التكلفة", "Cost", 80, true, "#,##0.00"},
                    {"Price", "السعر", "Price", 80, true, "#,##0.00"}};
    spec.Sort = false;
    spec.EmptyMessage = false;  // Open_DB says it, when asked to
    spec.EmptyCloses = false;
    spec.EmptyA = "لاتوجد بيانات مسجلة.";
    spec.EmptyE = "No Records";
    return spec;
}

// Empty text, or text with a character other than digits and minus, drops the store test, and the
// rows of every store are listed.
bool StoreGiven(const std::string& storeCode) {
    return !storeCode.empty() && storeCode.find_first_not_of("-0123456789") == std::string::npos;
}

}  // namespace

TUniFormSelectItemStock::TUniFormSelectItemStock(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectItemStock", StockPickerSpec()) {
    AddDateTextField("Exp_datestr", "Exp_date");
}

// ItemCode, StoreCode and UnitId must be set before the call, as both the select and the condition
// are built from them. True says nothing about rows; callers look at RecordCount.
bool TUniFormSelectItemStock::Open_DB(bool includeZero, bool showMessages) {
    db::Params values;
    SetSelect(StockSelect(UnitId));
    std::string where = StockCondition(includeZero, StoreGiven(StoreCode), StoreCode, ItemCode, values);
    SetCondition(where, std::move(values));
    bool opened = OpenList();
    if (opened && showMessages && List.RecordCount() == 0) ShowEmptyMessage();
    return true;
}

void TUniFormSelectItemStock::CopyResult() {
    // The unit the list's prices are of: the caller's, else the item's base unit. A line
    // given the price of a carton stays in cartons, as it does when one row fills it at once.
    Variant baseUnit = UniMainModule().DLookup_1("Items", "Unit_id", "Item_id = ?", {ItemCode});
    // An item that is not found gives unit 0.
    SelectedUnitId = UnitId != 0 ? UnitId : int16_t(baseUnit.IsNothing() ? 0 : baseUnit.AsInt());
    SelectedBatchId = List.Current("Batch_id").AsInt();
    SelectedExpDate = List.Current("Exp_date").AsInt();
    SelectedStock = List.Current("Stock").AsCurrency();
    SelectedPrice = List.Current("Price").AsCurrency();
}

TUniFormSelectItemStock& UniFormSelectItemStock() { return UniMainModule().Form<TUniFormSelectItemStock>(); }

// The price and the two fields are written only when exactly one row is found; otherwise the
// choice reaches the caller through the callback. A return of 0 does not prove that the picker is
// shown: with includeZero a single empty batch also returns 0.
Currency PickItemBatch(TSelectItemStockCallback callback, int16_t store, const std::string& itemCode, bool includeZero,
                       int16_t unitId, Currency& outPrice, TField& expiryField, TField& batchField) {
    TUniFormSelectItemStock& picker = UniFormSelectItemStock();
    // The form's item, store and unit belong to the call that opened it, so this leaves before
    // they are overwritten. The new callback is not kept.
    if (picker.PickerShown()) {
        picker.BringToFront();
        return Currency();
    }
    picker.ItemCode = itemCode;
    picker.StoreCode = std::to_string(store);
    picker.UnitId = unitId;
    picker.Open_DB(includeZero, true);
    if (picker.List.RecordCount() == 1) {
        batchField.SetValue(picker.List.Current("Batch_id"));
        expiryField.SetValue(picker.List.Current("Exp_date"));
        outPrice = picker.List.Current("Price").AsCurrency();
        // Everything needed is read while the list is still open; Close comes after.
        Currency balance = picker.List.Current("Stock").AsCurrency();
        picker.Close();
        return balance;
    }
    ShowPickerWith(picker, std::move(callback));
    return Currency();
}

Currency PickItemBatchForDateField(TSelectItemStockCallback callback, int16_t store, const std::string& itemCode,
                                   bool includeZero, int16_t unitId, Currency& outPrice, Tx11DateField& expiryField,
                                   TField& batchField) {
    // Tx11DateField is only declared in the header; here its full type is known, so it can be
    // passed as a TField.
    return PickItemBatch(std::move(callback), store, itemCode, includeZero, unitId, outPrice, expiryField, batchField);
}

bool WritePickedBatch(Tx60ADODataSet& line, const TUniFormSelectItemStock& picker) {
    if (!line.Active()) return false;
    // A line already in edit or insert stays as it is. Otherwise a row must exist to be edited, so
    // an empty dataset is refused. Nothing is posted here; that is left to the caller.
    if (line.State() != TDataSetState::dsEdit && line.State() != TDataSetState::dsInsert) {
        if (line.IsEmpty()) return false;
        line.Edit();
    }
    line.FieldByName("Unit_id").SetValue(int(picker.SelectedUnitId));
    line.FieldByName("Batch_id").SetValue(picker.SelectedBatchId);
    line.FieldByName("Exp_date").SetValue(picker.SelectedExpDate);
    return true;
}

// Batch and price are written only when a row is taken, so the caller's starting values show that
// none was.
Currency ResolveItemBatch(int16_t store, const std::string& itemCode, int32_t& outBatch, Currency& outPrice,
                          int32_t& expiry) {
    db::Params values;
    // Empty batches are included because a counted line may belong to one; the search below
    // prefers rows with stock.
    std::string where = StockCondition(true, true, std::to_string(store), itemCode, values);
    db::RecordSet rows =
        UniMainModule().Conn.Db().Query(StockSelect(0) + " Where " + where + " Order By Batch_id, Exp_date", values);
    const std::string wanted = std::to_string(expiry);
    auto expOf = [&](size_t row) { return rows.Value(row, "Exp_date").AsInt(); };

    int taken = -1;
    if (rows.RowCount() == 1) {
        // A single row is compared by its first six digits: 20250615 fits 202506, but not the full
        // date 20250615, which has eight digits to match.
        if (std::to_string(expOf(0)).substr(0, 6) == wanted) taken = 0;
    } else if (expiry < 1) {
        // Expiry 0 is the text "0", and only a row without an expiry date starts with it. The
        // first such row in batch order is taken.
        for (size_t r = 0; r < rows.RowCount() && taken < 0; ++r)
            if (std::to_string(expOf(r)).rfind(wanted, 0) == 0) taken = int(r);
    } else {
        // The month's rows day by day; a row with stock ends the search.
        for (int day = 1; day <= 31; ++day) {
            // 202503 and day 10 give 20250310. A full date gets ten digits here, which no
            // eight-digit date equals, and int64_t has room for them.
            int64_t date = int64_t(expiry) * 100 + day;
            for (size_t r = 0; r < rows.RowCount(); ++r) {
                if (expOf(r) != date) continue;
                if (expOf(r) / 100 == expiry) taken = int(r);
                // Only the first row of a date is looked at, the one with the lowest Batch_id.
                break;
            }
            // A row without stock is held as a fallback while later days are tried, and a later
            // row replaces it. If all are empty, the last date that has a row stays.
            if (taken >= 0 && rows.Value(size_t(taken), "Stock").AsCurrency() != Currency()) break;
        }
    }
    Currency balance;
    if (taken >= 0) {
        outBatch = rows.Value(size_t(taken), "Batch_id").AsInt();
        expiry = expOf(size_t(taken));
        outPrice = rows.Value(size_t(taken), "Price").AsCurrency();
        balance = rows.Value(size_t(taken), "Stock").AsCurrency();
    }
    // Six digits mean the month was not resolved: 202504 becomes 20250428. A date taken from a row
    // has eight digits, and 0 has one, so both stay.
    if (std::to_string(expiry).size() == 6) expiry = expiry * 100 + 28;
    return balance;
}

}  // namespace tallyra
