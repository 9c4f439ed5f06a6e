#pragma once
// The stock row picker: the batches and expiry dates of one item in one store with their
// balances, costs and prices, and the routines that choose a document line's batch.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TUniMainModule;
class TField;
class Tx60ADODataSet;
class Tx11DateField;

class TUniFormSelectItemStock : public TListPickerForm {
public:
    explicit TUniFormSelectItemStock(TUniMainModule& module);

    std::string ItemCode;
    std::string StoreCode;  // the store number as text; empty: every store
    int16_t UnitId = 0;     // 0: prices of the batch's purchase line

    int32_t SelectedBatchId = 0;
    int32_t SelectedExpDate = 0;
    Currency SelectedStock;
    Currency SelectedPrice;
    int16_t SelectedUnitId = 0;  // the unit of the prices: UnitId, else the item's base unit

    // Builds and opens the list: rows with a positive balance (IncludeZero: also 0), never
    // rows that never moved. With ShowMessages an empty list shows "No Records". True.
    bool Open_DB(bool includeZero, bool showMessages);

protected:
    void CopyResult() override;
};

using TSelectItemStockCallback = std::function<void(TUniFormSelectItemStock&, ui::TModalResult)>;

TUniFormSelectItemStock& UniFormSelectItemStock();

// The batch of a document line. One stock row fills the batch and expiry fields and the
// out price and returns the row's balance, showing nothing; no row or several show the
// picker (no row after "No Records") and return 0.
Currency PickItemBatch(TSelectItemStockCallback callback, int16_t store, const std::string& itemCode, bool includeZero,
                       int16_t unitId, Currency& outPrice, TField& expiryField, TField& batchField);
Currency PickItemBatchForDateField(TSelectItemStockCallback callback, int16_t store, const std::string& itemCode,
                                   bool includeZero, int16_t unitId, Currency& outPrice, Tx11DateField& expiryField,
                                   TField& batchField);

// The picked stock row written into a document line, put in edit first: its unit, batch
// and expiry date. False when the line is gone (nothing written).
bool WritePickedBatch(Tx60ADODataSet& line, const TUniFormSelectItemStock& picker);

// The stock row of a counted line (stocktaking import), nothing shown. Expiry holds a
// month (yyyymm), 0 or a full date; the row of that month with a balance wins, and a month
// that stays unresolved becomes its 28th day. Returns the row's balance, or 0.
Currency ResolveItemBatch(int16_t store, const std::string& itemCode, int32_t& outBatch, Currency& outPrice,
                          int32_t& expiry);

}  // namespace tallyra
