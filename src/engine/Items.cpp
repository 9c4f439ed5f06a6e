#include "engine/Items.h"

#include "common/AppSettings.h"
#include "lib/Tx11AdoConnection.h"

namespace tallyra {
namespace {

// Whole units, halves upward.
Currency RoundHalfUp(Currency amount) {
    const int64_t raw = amount.Raw();
    const int64_t whole = raw / Currency::Scale, rest = raw % Currency::Scale;
    return Currency::FromInt64(rest * 2 >= Currency::Scale ? whole + 1 : whole);
}

Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

Currency RoundAmount(const TAppSetupDataRec& settings, Currency amount) {
    if (settings.UseTotalsAproxNearstInt && amount > Currency()) amount = RoundHalfUp(amount);
    if (settings.UseTotalsAproxHieghtHalf && amount > Currency()) {
        const Currency r = RoundHalfUp(amount);
        const Currency half = Currency::FromRaw(Currency::Scale / 2);
        if (amount > r) return r + half;
        if (amount != r - half) return r;
    }
    return amount;
}

Currency TaxOf(const TAppSetupDataRec& settings, Currency amount) {
    return RoundAmount(settings, amount * settings.SalesTax / Currency(100));
}

Currency GetUnitSalesPrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId, Currency& factor,
                           int32_t priceUnit, Currency basePrice) {
    const std::string item(itemId);
    Currency price;
    if (priceUnit == 0 || priceUnit == unitId) {
        factor = Currency(1);
        price = basePrice;
    } else {
        factor = CurrencyOf(conn.DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {item, int32_t(unitId)}));
        price = factor * basePrice;
    }
    if (price == Currency())
        price =
            CurrencyOf(conn.DLookup("Items_units", "Price", "Item_id = ? And Unit_id = ?", {item, int32_t(unitId)}));
    if (price == Currency())
        price = CurrencyOf(
            conn.DMax("Trans_b", "Price", "Item_id = ? And Unit_id = ? And Trans_type = 7", {item, int32_t(unitId)}));
    return price;
}

}  // namespace tallyra
