#pragma once
// The stocktaking sheet's print: the sheet of that number in that store with its store's
// name, and the lines the screen shows (its filter, in its order), each with its count,
// balance and difference and their values at price and cost; layout "415", as a PDF or
// as a spreadsheet.
#include <cstdint>
#include <string>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Which of a sheet's lines, in what order: a condition over the line query's names (b the
// line, i its item) with "?" for each value, and an order; empty: every line, by item,
// batch and expiry.
struct TStocktakingLines {
    std::string Condition;
    db::Params Values;
    std::string Order;
};

// The sheet's lines as the screen and the print read them: every Stock_b column, the item's
// and unit's names (ItemName_a, ItemName_e, UnitName_a, UnitName_e) and the item's
// ItemUseDate; up to the Where; b is Stock_b, i Items. The print adds the values of the
// count and of the difference at cost and price (CountCost, CountPrice, DiffCost,
// DiffPrice).
std::string StocktakingLinesSelect();
inline constexpr const char* kStocktakingLinesOrder = "b.Item_id, b.Batch_id, b.Exp_date";

// Shown right "Rep415_StocktakingVoucher".
TDocumentPrint Rep415Print(int32_t storeId, int32_t transId, const TStocktakingLines& lines, bool spreadsheet = false);
bool PrintRep415(int32_t storeId, int32_t transId, const TStocktakingLines& lines);
bool PrintRep415Excel(int32_t storeId, int32_t transId, const TStocktakingLines& lines);

}  // namespace tallyra
