// The model's stock day by day: what each day closes at, what later days leave a dated
// document, and what a count of the shelf finds on a day, from the model's own movements.
#include <algorithm>

#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

std::map<int32_t, Currency> StockDaysOf(const TModel& model, int32_t store, const std::string& item) {
    std::map<int32_t, Currency> moved;
    for (auto at = model.stockDays.lower_bound({store, item, 0});
         at != model.stockDays.end() && std::get<0>(at->first) == store && std::get<1>(at->first) == item; ++at)
        moved[std::get<2>(at->first)] += at->second;
    return moved;
}

Currency LowestStockFrom(const TModel& model, int32_t store, const std::string& item, int32_t day) {
    const std::map<int32_t, Currency> moved = StockDaysOf(model, store, item);
    Currency closing = HeldOn(moved, day), lowest = closing;
    for (auto at = moved.upper_bound(day); at != moved.end(); ++at) lowest = std::min(lowest, closing += at->second);
    return lowest;
}

Currency ShelfOn(const TModel& model, int32_t store, const std::string& item, int32_t day) {
    Currency aside;
    const auto booked = model.bookedDays.find({store, item});
    if (booked != model.bookedDays.end()) {
        // The closing of the last day noted on or before this one.
        auto at = booked->second.upper_bound(day);
        if (at != booked->second.begin()) aside = std::prev(at)->second;
    }
    return HeldOn(StockDaysOf(model, store, item), day) + aside;
}

Currency TModel::Stock(int32_t store, const std::string& item) const {
    const std::map<int32_t, Currency> moved = StockDaysOf(*this, store, item);
    Currency dated;
    for (const auto& [day, qty] : moved) dated += qty;
    return LowestStockFrom(*this, store, item, ModelToday()) + Held(store, item) - dated;
}

int32_t BookingDate(TShop& shop, int32_t store, int32_t number) {
    const Variant date = shop.Db().Scalar(
        "Select Trans_date From Trans_a Where Trans_type = 9 And Store_id = ? And Trans_ID = ?", {store, number});
    return date.IsNothing() ? ModelToday() : date.AsInt();
}

void MoveReservationOn(TModel& model, int32_t store, const std::string& item, Currency qty, int32_t date) {
    MoveStockOn(model, store, item, qty, date);
    // The shelf held the goods all along: what bookings hold aside moves the other way from
    // that day on, the day's own closing starting from the one before it.
    std::map<int32_t, Currency>& closings = model.bookedDays[{store, item}];
    const auto after = closings.upper_bound(date);
    closings.emplace(date, after == closings.begin() ? Currency() : std::prev(after)->second);
    for (auto at = closings.find(date); at != closings.end(); ++at) at->second -= qty;
}

void NoteBookedToday(TModel& model) {
    std::map<std::pair<int32_t, std::string>, Currency> held;
    for (const auto& [key, days] : model.bookedDays) held[key];
    for (const auto& [number, b] : model.bookings)
        if (b.holds) held[{b.store, b.item}] += b.qty;
    for (const auto& [key, order] : model.webOrders)
        if (order.holds)
            for (const auto& [item, qty] : order.lines) held[{key.first, item}] += qty;
    const int32_t today = ModelToday();
    for (const auto& [key, qty] : held) model.bookedDays[key][today] = qty;
}

}  // namespace tallyra::simulation
