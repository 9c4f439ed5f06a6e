#pragma once
// What a code typed into a document line's item cell brings to the line, read in one
// statement (one round trip on the database server): the item the code names (the item of
// that barcode when one item has it, else the item of that number), whether it exists, its
// default unit with the unit's price, factor and cost, its names and the unit's names, its
// date, kit and tax flags, its balance in the document's store and, when asked, the highest
// price of its earlier sales lines in that unit, what the store sold of it over the last
// 30 days, and the class discount of the document's customer. The steps that fill the
// line take these facts for that one typed code instead of reading each again; they are
// never kept past the event (or across sessions), so a price or unit another user changed
// shows at the next code.
//
//     const TTypedItem typed = ReadTypedItem(conn.Db(), "6281001", {.barcodes = true, .storeId = 1});
//     if (typed.barcodeItems > 1) ...          // several items: the picker asks which
//     if (!ValidateItemId(typed, true)) ...    // "Incorrect item number." as the item check says it
//     line.Price = typed.unitPrice;
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

namespace db {
class Connection;
}

struct TTypedItem {
    std::string code;          // the code as typed (trimmed)
    std::string itemId;        // the item it names
    int64_t barcodeItems = 0;  // the items that have the code as a barcode (read with barcodes)
    bool exists = false;       // an item of itemId exists; every fact below is empty without one
    Variant unitId;            // the item's default unit as stored
    bool unitKnown = false;    // that unit is one at all (LUnit)
    bool itemHasUnit = false;  // and one of the item's (Items_units)
    Currency unitPrice, unitQty, unitCost;
    Currency soldPrice;       // the highest price of the earlier sales lines in the unit (with soldPrice)
    Currency lastMonthSales;  // sold in the store over the last 30 days, invoices and till (with lastMonthSales)
    Currency classDiscount;   // the percent of the customer's class (with customer); 0 without a class
    Variant useDate;
    bool isKit = false;
    bool hasVat = false;  // its sales lines carry the sales tax
    Variant nameA, nameE, unitNameA, unitNameE;
    int16_t storeId = 0;
    Variant storeBalance;  // Qty_in - Qty_out over the item's rows in the store; Null without a row

    // The unit as a number the lookups take (0 when the item names none).
    int32_t UnitNumber() const;
    // Whether batches and expiry dates are tracked for the item (the firm's setting aside).
    bool UsesDates() const;
    // The price a sales line of the item in its unit starts from (SalesLinePrice's rule):
    // the earlier sales price, else the unit's.
    Currency SalesLinePrice() const;
};

struct TTypedItemRead {
    bool barcodes = false;            // the code may be a barcode of the item
    int16_t storeId = 0;              // the store whose balance is shown
    bool soldPrice = false;           // read the earlier sales price too
    bool lastMonthSales = false;      // read what the store sold over the last 30 days too
    std::optional<int32_t> customer{};  // read the class discount of that customer too
};

TTypedItem ReadTypedItem(db::Connection& db, std::string_view code, const TTypedItemRead& read);

// The percent of the customer's class (its Cust_class's Disc, for a class above 0); 0
// without one: the same rule the typed code's read follows, read alone.
Currency ReadClassDiscount(db::Connection& db, int32_t custId);

}  // namespace tallyra
