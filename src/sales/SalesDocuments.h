#pragma once
// What every sales document (invoices, returns, orders, the till) shares: the next invoice
// number, the price and class discount a new line starts from, a line's tax, the lock of a
// document's row and the totals of its lines. All of them read and write through the
// caller's connection, inside the caller's unit of work.
//
//     const int32_t number = NextSalesInvoiceNumber(conn);     // under the numbering lock
//     Currency price = SalesLinePrice(conn, "A1", unit);         // an earlier sale's, else the unit's
//     Currency percent = CustomerClassDiscount(conn, custId);    // the customer's class, else 0
//     TLineTax tax = LineTax(conn, "A1", price, 15.0);           // per unit; 0 and 0 without VAT
//     if (!LockSalesDocument(conn.Db(), store, 7, number)) ...   // gone: nothing to change
//     TSalesTotals totals = SalesLineTotals(conn.Db(), store, 7, number);
//
// A document's lines follow a new date of their header through MoveDocumentDate
// (engine/DocumentLines.h).
#include <cstdint>
#include <string_view>

#include "engine/CreditLimit.h"
#include "engine/DocumentLines.h"
#include "engine/Items.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class Tx11AdoConnection;

namespace db {
class Connection;
}

// The number of a new sales invoice (credit, cash, or made from an offer or a booking):
// one more than the highest type-7 number over all stores, raised past the numbers that
// type-11 invoices hold, which share the sequence. Takes the numbering lock, held until
// the caller's unit ends; outside a unit nothing holds the number.
int32_t NextSalesInvoiceNumber(Tx11AdoConnection& conn);

// SalesLinePrice, the price a line starts from, is in engine/Items.h (purchases use it too).

// The discount percent of the customer's class (Customers.Class_id in Cust_class); 0 for
// a customer without a class or a class without a discount.
Currency CustomerClassDiscount(Tx11AdoConnection& conn, int32_t custId);

// A line's tax per unit and its percent: Price x percent / 100 for an item with VAT
// (Items.Has_VAT), else 0 and 0.
struct TLineTax {
    double amount = 0;
    double percent = 0;
};
TLineTax LineTax(Tx11AdoConnection& conn, std::string_view itemId, Currency price, double percent);
// The same for an item whose tax flag the caller already holds.
TLineTax LineTax(bool hasVat, Currency price, double percent);

// Locks the document's header row (store, type, number) for the caller's unit, before its
// lines are summed or its payments changed; false when there is no such row.
bool LockSalesDocument(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId);

// The totals of a document's lines (DocumentLineTotals of engine/DocumentLines.h) over
// their prices.
using TSalesTotals = TLineTotals;
TSalesTotals SalesLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId);
// The same for other line tables: the till's lines (Trans_pos_b) are keyed by their
// terminal too, and their Items_cost leaves the tax out (Qty x (Price - Disc_a)).
TSalesTotals SalesLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId,
                             const TLineTotalsOf& of);

}  // namespace tallyra
