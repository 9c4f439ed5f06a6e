#pragma once
// Whether and how an item may be sold, read from its own flags in one place.
//
//     const std::optional<TSaleTerms> terms = ReadSaleTerms(conn, "A1");
//     if (!terms || !terms->Orderable(price)) ...               // gone, off sale or unpriced
//     line.TaxAmount = terms->TaxOn(settings, price);           // 0 for an item without VAT
#include <optional>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

struct TAppSetupDataRec;
class Tx11AdoConnection;

// What an item's own flags allow of a sale of it, for every path that sells it (sales and
// booking lines, the till, the web shop): whether it may be sold at all ("Allow sell") and
// whether the sale carries the sales tax ("Has VAT"). A sale is orderable only at a price
// above 0: an item nobody has priced is not sold for nothing.
struct TSaleTerms {
    bool canSell = false, hasVat = false;
    bool Orderable(Currency price) const { return canSell && price > Currency(); }
    // The sales tax of an amount (TaxOf) and its percent for this item: 0 and 0 without VAT.
    Currency TaxOn(const TAppSetupDataRec& settings, Currency amount) const;
    Currency TaxPercent(const TAppSetupDataRec& settings) const;
};
// The terms of a flag pair as stored (any value but 0 is set; a missing flag is clear).
TSaleTerms SaleTermsOf(const Variant& canSell, const Variant& hasVat);
// The item's terms as stored now; none for an item that is not there.
std::optional<TSaleTerms> ReadSaleTerms(Tx11AdoConnection& conn, std::string_view itemId);

}  // namespace tallyra
