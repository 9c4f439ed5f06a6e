#pragma once
// A web-shop cart line filled from an item row: names, unit, price with tax from the item's
// shop price, and the stock an order could book in the line's store, as the cart shows and
// the booking takes them.
//
//     TCart line;
//     line.Item_id = "A100";
//     FillCartLineFromItem(line, itemsDataSet);   // the row of A100, if the dataset has it
//     AddToCart(UniMainModule().CartList, line);
#include "common/WebCart.h"

namespace tallyra {

class Tx60ADODataSet;
struct TAppSetupDataRec;

// Locates the row whose Item_ID equals the line's Item_id (exact text) and fills the line
// from it and the session (customer, store, stock) and the shop's settings as they are saved
// now (ShopSettings: the store and the tax); a dataset without the item
// leaves the line unchanged. The item dataset carries the item's columns (Name_a, Name_e,
// Group_id, Unit_id, WebSitePrice, WebSiteShotDesc, WebSiteDescription) and the names
// joined to it (Group_name, Group_name_E, UnitNameA, UnitNameE, Vendor_name, Vendor_nameE,
// CountryName_a, CountryName_e).
void FillCartLineFromItem(TCart& line, Tx60ADODataSet& items);

// The line's unit factor and price as the shop asks them now (the item's web price and the
// chosen unit's factor as saved, which staff may have changed since the line was added),
// and its tax by these settings and the item's "Has VAT" as saved now. Whether the item may
// be ordered at that price (TSaleTerms::Orderable): false for one gone, off sale or priced 0.
bool RepriceCartLine(TCart& line, const TAppSetupDataRec& settings);

// The line's tax by these settings: its amount on the line's price and the percent beside
// it, as the cart shows them and the order books them; 0 and 0 for an item without VAT
// ("Has VAT" as saved now).
void TaxCartLine(TCart& line, const TAppSetupDataRec& settings);

}  // namespace tallyra
