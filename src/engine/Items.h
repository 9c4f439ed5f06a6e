#pragma once
// Prices of document and catalogue lines: totals rounded by the firm's settings, the sales
// tax of an amount, and the sales price of one unit of an item.
//
//     Currency factor;
//     Currency price = GetUnitSalesPrice(conn, "A100", unitId, factor, 0, webPrice);
//     Currency tax = TaxOf(settings, price);
#include <cstdint>
#include <string_view>

#include "platform/rtl/Currency.h"

namespace tallyra {

struct TAppSetupDataRec;
class Tx11AdoConnection;

// Amounts above 0 rounded to whole units (UseTotalsAproxNearstInt) and then raised to the
// next half unit (UseTotalsAproxHieghtHalf); 0 and below never change.
Currency RoundAmount(const TAppSetupDataRec& settings, Currency amount);
// Amount x SalesTax / 100, through RoundAmount.
Currency TaxOf(const TAppSetupDataRec& settings, Currency amount);
// The sales price of one unit: the base price (times the unit's factor when the base
// price is of another unit), else the unit's Items_units.Price, else the highest price of
// the item and unit on a sales line. Factor receives the unit's factor (1 when priceUnit
// is 0 or the unit itself). Lookups that fail read as 0.
Currency GetUnitSalesPrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId, Currency& factor,
                           int32_t priceUnit, Currency basePrice);

}  // namespace tallyra
