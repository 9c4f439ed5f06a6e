// An issue of an item for which no batch was chosen, spread over the store's stock rows
// not expired before today, the first to expire first, and a portion of a line as the line
// that carries it is written. The plan only reads; every portion then leaves through DoOuTfrxomStock, the one
// way stock leaves, so a kit explodes and a short row refuses there as everywhere.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/DateTime.h"

namespace tallyra {

TTStock::TIssuePlan::TIssuePlan(TTStock& stock, int16_t storeId, bool lock)
    : stock_(stock), store_(storeId), lock_(lock) {}

std::vector<TTStock::TIssuePlan::TRow>& TTStock::TIssuePlan::RowsOf(const std::string& itemId) {
    auto [at, fresh] = rows_.try_emplace(itemId);
    if (!fresh) return at->second;
    db::Connection& db = stock_.DBStockCon.Db();
    const bool locked = lock_ && db.Engine() == db::EngineType::Postgres;
    // No batch was chosen, so none that expired before today is given out, as a web order
    // takes none either; a row without an expiry date (0) never expires.
    const db::RecordSet rs = db.Query(
        std::string("SELECT Batch_id, Exp_date, Qty_in - Qty_out FROM Items_stock WHERE Store_id = ? AND Item_id = ? "
                    "AND Qty_in > Qty_out AND (Exp_date = 0 OR Exp_date >= ?) ORDER BY Exp_date, Batch_id") +
            (locked ? " FOR UPDATE" : ""),
        {Variant(int(store_)), Variant(itemId), Variant(DateToInt(Now()))});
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

namespace {

// A whole number of base units, or nothing.
std::optional<int64_t> WholeCount(Currency q) {
    if (q.Raw() % Currency::Scale != 0) return std::nullopt;
    return q.Trunc();
}

// One amount of a line spread over its pieces: each piece's share rounded to four decimals,
// and the last `adjusted` pieces a ten-thousandth apart from it (`step`), so that the pieces
// come to `target`.
struct TSpread {
    Currency each, step;
    int64_t adjusted = 0;
    Currency At(int64_t piece, int64_t pieces) const { return piece >= pieces - adjusted ? each + step : each; }
};
TSpread Spread(Currency perUnit, Currency factor, Currency target, std::optional<int64_t> pieces) {
    TSpread s{perUnit / factor, Currency()};
    if (!pieces) return s;
    const int64_t left = (target - s.each * Currency::FromInt64(*pieces)).Raw();
    // Rounding each piece loses less than half a ten-thousandth, so no more than a piece's
    // worth of them is ever left over.
    if (left != 0 && std::llabs(left) <= *pieces) {
        s.adjusted = std::llabs(left);
        s.step = Currency::FromRaw(left > 0 ? 1 : -1);
    }
    return s;
}

}  // namespace

std::vector<TPortionLine> PortionLines(const TLineFigures& line, const std::vector<Currency>& portions) {
    const int32_t unit = line.unit > 0 ? line.unit : line.baseUnit;
    Currency all;
    for (const Currency& p : portions) all += p;
    if (portions.size() == 1 && all == line.qty * line.factor)
        return {{0, {unit, line.factor, line.qty, line.price, line.disc, line.tax}}};
    std::vector<TPortionLine> lines;
    if (line.factor == Currency(1)) {
        for (size_t i = 0; i < portions.size(); ++i)
            lines.push_back({i, {unit, line.factor, portions[i], line.price, line.disc, line.tax}});
        return lines;
    }
    const auto inUnits = [&](Currency portion) {
        return line.factor > Currency(1) && line.unit > 0 && portion.Raw() % line.factor.Raw() == 0;
    };
    // What the pieces must come to: the line's amount for all its portions, less what the
    // portions kept in the line's unit charge.
    Currency unitsQty;
    std::optional<int64_t> pieces = 0;
    for (const Currency& p : portions) {
        if (inUnits(p)) {
            unitsQty += p / line.factor;
        } else if (const auto n = WholeCount(p); n && pieces) {
            *pieces += *n;
        } else {
            pieces.reset();
        }
    }
    const auto spread = [&](Currency perUnit) {
        return Spread(perUnit, line.factor, MulDiv(perUnit, all, line.factor) - unitsQty * perUnit, pieces);
    };
    const TSpread price = spread(line.price), disc = spread(line.disc), tax = spread(line.tax);
    int64_t first = 0;  // the first piece of the next portion written in pieces
    for (size_t i = 0; i < portions.size(); ++i) {
        const Currency p = portions[i];
        if (inUnits(p)) {
            lines.push_back({i, {line.unit, line.factor, p / line.factor, line.price, line.disc, line.tax}});
            continue;
        }
        if (!pieces) {
            lines.push_back({i, {line.baseUnit, Currency(1), p, price.each, disc.each, tax.each}});
            continue;
        }
        // The portion's pieces in runs of one price, discount and tax each.
        const int64_t end = first + p.Trunc();
        std::vector<int64_t> cuts{first, end};
        for (const TSpread* s : {&price, &disc, &tax})
            if (const int64_t at = *pieces - s->adjusted; at > first && at < end) cuts.push_back(at);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t c = 0; c + 1 < cuts.size(); ++c)
            lines.push_back({i,
                             {line.baseUnit, Currency(1), Currency::FromInt64(cuts[c + 1] - cuts[c]),
                              price.At(cuts[c], *pieces), disc.At(cuts[c], *pieces), tax.At(cuts[c], *pieces)}});
        first = end;
    }
    return lines;
}

}  // namespace tallyra
