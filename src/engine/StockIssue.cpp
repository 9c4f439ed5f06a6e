// An issue of an item for which no batch was chosen, spread over the store's stock rows
// the first to expire first, and a portion of a line as the line that carries it is
// written. The plan only reads; every portion then leaves through DoOuTfrxomStock, the one
// way stock leaves, so a kit explodes and a short row refuses there as everywhere.
#include <algorithm>
#include <utility>

#include "engine/Stock.h"
#include "lib/Tx11AdoConnection.h"

namespace tallyra {

TTStock::TIssuePlan::TIssuePlan(TTStock& stock, int16_t storeId, bool lock)
    : stock_(stock), store_(storeId), lock_(lock) {}

std::vector<TTStock::TIssuePlan::TRow>& TTStock::TIssuePlan::RowsOf(const std::string& itemId) {
    auto [at, fresh] = rows_.try_emplace(itemId);
    if (!fresh) return at->second;
    db::Connection& db = stock_.DBStockCon.Db();
    const bool locked = lock_ && db.Engine() == db::EngineType::Postgres;
    const db::RecordSet rs = db.Query(
        std::string("SELECT Batch_id, Exp_date, Qty_in - Qty_out FROM Items_stock WHERE Store_id = ? AND Item_id = ? "
                    "AND Qty_in > Qty_out ORDER BY Exp_date, Batch_id") +
            (locked ? " FOR UPDATE" : ""),
        {Variant(int(store_)), Variant(itemId)});
    for (size_t r = 0; r < rs.RowCount(); ++r)
        at->second.push_back({rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsInt(), rs.Value(r, 2).AsCurrency()});
    return at->second;
}

std::optional<std::vector<TTStock::TIssuePortion>> TTStock::TIssuePlan::Take(const std::string& itemId, Currency qty) {
    std::vector<TIssuePortion> portions;
    if (qty <= Currency()) return portions;
    // A refusal counts nothing: the plan goes back to what it was.
    const auto before = rows_;
    bool whole = false;
    if (stock_.IsKit(itemId)) {
        whole = TakeKit(stock_.KitParts(itemId), qty, portions);
    } else {
        Currency remaining = qty;
        for (TRow& row : RowsOf(itemId)) {
            if (remaining <= Currency()) break;
            const Currency taken = std::min(remaining, row.left);
            if (taken <= Currency()) continue;
            row.left -= taken;
            remaining -= taken;
            portions.push_back({row.batch, row.exp, taken});
        }
        whole = remaining == Currency();
    }
    if (whole) return portions;
    rows_ = before;
    return std::nullopt;
}

bool TTStock::TIssuePlan::TakeKit(const std::vector<KitPart>& parts, Currency qty,
                                  std::vector<TIssuePortion>& portions) {
    std::vector<const KitPart*> used;
    for (const KitPart& part : parts) {
        if (part.qty < Currency()) return false;  // the engine refuses such a kit
        if (part.qty > Currency()) used.push_back(&part);
    }
    if (used.empty()) return false;  // nothing it is made of, so none to give
    // Every key a part is kept under, in the order the store gives them out.
    std::vector<std::pair<int32_t, int32_t>> keys;  // (expiry, batch)
    for (const KitPart* part : used)
        for (const TRow& row : RowsOf(part->item)) keys.emplace_back(row.exp, row.batch);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto rowAt = [this](const std::string& item, int32_t batch, int32_t exp) -> TRow* {
        for (TRow& row : RowsOf(item))
            if (row.batch == batch && row.exp == exp) return &row;
        return nullptr;
    };
    Currency remaining = qty;
    for (const auto& [exp, batch] : keys) {
        if (remaining <= Currency()) break;
        bool all = true;
        int64_t wholeKits = INT64_MAX;
        for (const KitPart* part : used) {
            const TRow* row = rowAt(part->item, batch, exp);
            const Currency left = row ? row->left : Currency();
            if (left < remaining * part->qty) all = false;
            int64_t kits = (left / part->qty).Trunc();
            // The quotient is rounded to four decimals; the kits it allows must fit.
            if (kits > 0 && Currency::FromInt64(kits) * part->qty > left) --kits;
            wholeKits = std::min(wholeKits, kits);
        }
        const Currency kits = all ? remaining : Currency::FromInt64(wholeKits);
        if (kits <= Currency()) continue;
        for (const KitPart* part : used) rowAt(part->item, batch, exp)->left -= kits * part->qty;
        remaining -= kits;
        portions.push_back({batch, exp, kits});
    }
    return remaining == Currency();
}

TPortionFigures PortionFigures(int32_t unit, int32_t baseUnit, Currency factor, Currency portion, Currency price,
                               Currency disc, Currency tax) {
    if (factor > Currency(1) && portion.Raw() % factor.Raw() == 0 && unit > 0)
        return {unit, factor, portion / factor, price, disc, tax};
    if (factor == Currency(1)) return {unit > 0 ? unit : baseUnit, factor, portion, price, disc, tax};
    return {baseUnit, Currency(1), portion, price / factor, disc / factor, tax / factor};
}

}  // namespace tallyra
