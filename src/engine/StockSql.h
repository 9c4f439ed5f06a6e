#pragma once
// Pieces shared by the stock engine's units: the bound key of a stock row, the engine's
// texts in the session's language, and the explosion path of a kit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/BiTextError.h"
#include "platform/db/Connection.h"

namespace tallyra {

inline constexpr std::string_view kStockRowWhere =
    "Store_id = ? AND Item_id = ? AND Batch_id = ? AND Exp_date = ?";

// A reservation of a stock row: the quantity into Qty_out and Qty_book, only while the row
// holds it. Values: the quantity twice, the row's key, the quantity.
inline constexpr std::string_view kReserveRowSql =
    "UPDATE Items_stock SET Qty_out = ROUND(Qty_out + ?, 4), Qty_book = ROUND(COALESCE(Qty_book, 0) + ?, 4) WHERE "
    "Store_id = ? AND Item_id = ? AND Batch_id = ? AND Exp_date = ? AND ROUND(Qty_in - Qty_out - ?, 4) >= 0";

inline db::Params StockKeyParams(int16_t store, std::string_view item, int32_t batch, int32_t exp) {
    return {Variant(int(store)), Variant(item), Variant(int(batch)), Variant(int(exp))};
}

// True in an Arabic session: the engine's texts and item names follow the session.
bool EngineArabic();
std::string EngineText(const TBiText& text);
// "@1", "@2", "@3" replaced in both languages, and in the session's language.
TBiText FillBiText(const TBiText& text, std::string_view p1, std::string_view p2 = {}, std::string_view p3 = {});
std::string FillEngineText(const TBiText& text, std::string_view p1, std::string_view p2 = {},
                           std::string_view p3 = {});

// The kits being exploded, outermost first; a step leaves the path when it ends.
class PathStep {
public:
    PathStep(std::vector<std::string>& path, std::string item) : path_(path) { path_.push_back(std::move(item)); }
    ~PathStep() { path_.pop_back(); }
    PathStep(const PathStep&) = delete;
    PathStep& operator=(const PathStep&) = delete;

private:
    std::vector<std::string>& path_;
};

}  // namespace tallyra
