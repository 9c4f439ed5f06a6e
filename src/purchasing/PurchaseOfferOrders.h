#pragma once
// Purchase orders made from vendor offers: one offer into one order of a store, and an
// offer collection into one order per vendor. Each runs as one unit of work on the
// session's connection and claims its source (open and not deleted), so that it converts
// once; a refusal is a TBiTextError and leaves nothing written. An order holds each item
// once: a conversion that would write an item twice into one order (an offer quoting it in
// two units, two offers of one vendor in a collection) is refused, naming the item.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra {

class TTStock;
class Tx11AdoConnection;

// The offer as a new purchase order of the store (type 1, numbered over the order table):
// today's date, the offer's vendor, the remark naming the offer, its priced lines
// (common/CollectedOfferLines.h) in order as rows 1, 2, 3 ... with the offer's quantity (no
// bonus), unit and factor, the cost less the discount amount, and the store's stock and
// last-30-days figures; the offer marked converted with the order. An offer without a priced
// line is refused. The order's number.
int32_t ConvertOfferToOrder(Tx11AdoConnection& conn, TTStock& stock, int32_t offer, int32_t store, int32_t user);

// The collection's lines as purchase orders of the store, one per vendor in the order of
// the vendors' numbers, each numbered over the order table and naming the collection: the
// offer line's item, quantity (no bonus), unit and factor, no cost. Only the priced lines
// of live offers are ordered (common/CollectedOfferLines.h; a vendor left with none gets no
// order); they are marked with their order and the collection converted. A collection with
// no such line is refused. The orders' numbers.
std::vector<int32_t> GenerateCollectionOrders(Tx11AdoConnection& conn, int32_t collection, int32_t store, int32_t user);

// Every item the query's rows name (its first column, the values bound) is one the firm buys
// and no kit, as the order and the invoice hold their lines: the first that is not refuses
// the conversion (a TBiTextError naming it). The source's lines may have been written
// before the item changed, or by another installation.
void RefuseItemsNotBought(db::Connection& db, const std::string& itemsSql, const db::Params& values);

// What an order of the store was made from, open again as the order goes (its delete, or
// its drop when it is left without lines), inside the caller's unit: the offer converted
// into it (it may be converted or deleted anew), the collection lines ordered in it, and
// their collection once no order of it is left.
void ReopenOrderSources(Tx11AdoConnection& conn, int32_t store, int32_t order);

// The list of orders as the collection's message shows it: "(12 )(13 )".
std::string OrderNumbersText(const std::vector<int32_t>& orders);

}  // namespace tallyra
