// The firm's rounding of document totals as the model keeps it. A credit sales invoice's or
// a purchase invoice's total is rounded as its figures are written, under the rounding the
// settings hold then, and keeps that rounding until its figures change again; the returns of
// an invoice are rounded together, each one saved taking what the rounding of all of them
// leaves beside what the others already credit, so that once every unit is back they credit
// what the invoice charged.
#include <string_view>

#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

const TModel* inUse = nullptr;

}  // namespace

Currency RoundTotal(int rounding, Currency amount) {
    if (rounding == 0 || amount <= Currency()) return amount;
    const int64_t raw = amount.Raw(), whole = Currency(1).Raw(), half = whole / 2;
    if (rounding == 1) return Currency::FromRaw((raw + half) / whole * whole);
    return Currency::FromRaw((raw + half - 1) / half * half);
}

int RoundingOf(const TModel& m, int type, int32_t store, int32_t number, Currency total) {
    const auto at = m.roundedTotals.find({type, store, number});
    return at != m.roundedTotals.end() && at->second.first == total ? at->second.second : m.totalsRounding;
}

const TModel* ModelInUse() { return inUse; }

TModelInUse::TModelInUse(const TModel& m) { inUse = &m; }
TModelInUse::~TModelInUse() { inUse = nullptr; }

void NoteRoundedTotals(TShop& shop, bool evenWithoutRounding) {
    TModel& m = shop.Model();
    if (!evenWithoutRounding && m.totalsRounding == 0 && m.roundedTotals.empty()) return;
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::pair<Currency, int>> now;
    for (const TChargedKind& k : ChargedKinds()) {
        if (std::string_view(k.header) != "Trans_a" || (k.type != 5 && k.type != 7)) continue;
        for (const auto& [key, c] : OwnCharges(shop.Db(), k, nullptr))
            now[{k.type, std::get<0>(key), std::get<1>(key)}] = {c.items + c.extra - c.discount, c.rounding};
    }
    m.roundedTotals = std::move(now);
    ReturnCreditsByMonth(shop, 6);
    ReturnCreditsByMonth(shop, 8);
}

Currency ReturnNet(const TModel& m, const TInvoiceCredits& credits, Currency value,
                   const TModel::TReturnCredit* self) {
    const Currency valued = credits.valued - (self ? self->value : Currency());
    const Currency credited = credits.credited - (self ? self->credit : Currency());
    return RoundTotal(credits.rounding, valued + value) - credited;
}

int ReturnsRounding(const TModel& m, Currency figures, Currency charged) {
    if (RoundTotal(m.totalsRounding, figures) == charged) return m.totalsRounding;
    for (int rounding : {0, 1, 2})
        if (RoundTotal(rounding, figures) == charged) return rounding;
    return m.totalsRounding;
}

}  // namespace tallyra::simulation
