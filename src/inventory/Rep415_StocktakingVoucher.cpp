/*
 * Builds the stocktaking sheet's print as a description of two queries, one for the header and one
 * for the lines, which RunDocumentPrint then carries out. The line query shares its columns and
 * joins with StocktakingLinesSelect, so a filter and order written against that text also fit the
 * print.
 */
#include "inventory/Rep415_StocktakingVoucher.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep415_StocktakingVoucher", "Stocktaking voucher", "سند جرد"); });

}  // namespace

namespace {

// Items is an inner join, so a line whose item is missing drops out, while a missing unit just
// leaves its names null. The leading space lets the text follow a column list.
constexpr const char* kLinesFrom =
    " From Stock_b b Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
constexpr const char* kLinesColumns =
    "Select b.*, i.Name_a As ItemName_a, i.Name_e As ItemName_e, i.Use_date As ItemUseDate, u.Name_a As UnitName_a, "
    "u.Name_e As UnitName_e";

}  // namespace

std::string StocktakingLinesSelect() { return std::string(kLinesColumns) + kLinesFrom; }

TDocumentPrint Rep415Print(int32_t storeId, int32_t transId, const TStocktakingLines& lines, bool spreadsheet) {
    const std::string storeName = IsArabicSession() ? "Store_name" : "Store_nameE";
    // The values of the counts and of the differences (a difference is in base units).
    std::string lineSql = std::string(kLinesColumns) +
                          ", Round(b.Qty * b.cost, 4) As CountCost, Round(b.Qty * b.Price, 4) As CountPrice, "
                          "Case When b.Unit_qty > 0 Then Round(b.Difference * b.cost / b.Unit_qty, 4) Else 0 End "
                          "As DiffCost, Case When b.Unit_qty > 0 Then Round(b.Difference * b.Price / b.Unit_qty, 4) "
                          "Else 0 End As DiffPrice" +
                          kLinesFrom + " Where b.Store_id = ? And b.Trans_id = ?";
    db::Params lineValues{storeId, transId};
    if (!lines.Condition.empty()) {
        // The brackets keep an Or inside the filter from reaching past the store and number; its
        // values follow those two, in the order of the question marks.
        lineSql += " And (" + lines.Condition + ")";
        lineValues.insert(lineValues.end(), lines.Values.begin(), lines.Values.end());
    }
    lineSql += " Order By " + (lines.Order.empty() ? std::string(kStocktakingLinesOrder) : lines.Order);
    return {.ScreenKey = "Rep415_StocktakingVoucher",
            .Right = TPrintRight::Shown,
            .Keys = {storeId, transId},
            .DataSets = {{"db1",
                          "Select a.*, u.User_Name, s." + storeName +
                              " As StoreName From Stock_a a Left Join secUsers u On u.User_id = a.User_id "
                              "Left Join Stores s On s.Store_id = a.Store_id Where a.Store_id = ? And a.Trans_id = ?",
                          {storeId, transId}},
                         {"db2", lineSql, lineValues}},
            .Layout = "415",
            .Spreadsheet = spreadsheet};
}

bool PrintRep415(int32_t storeId, int32_t transId, const TStocktakingLines& lines) {
    return RunDocumentPrint(Rep415Print(storeId, transId, lines));
}

bool PrintRep415Excel(int32_t storeId, int32_t transId, const TStocktakingLines& lines) {
    return RunDocumentPrint(Rep415Print(storeId, transId, lines, true));
}

}  // namespace tallyra
