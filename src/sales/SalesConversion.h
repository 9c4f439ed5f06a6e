#pragma once
// An offer or a booking becomes a credit sales invoice (type 7) in one unit of work: the
// conversion screens (Sales_Post, Sales_Post_2) and the booking screen's "Convert to Inv"
// all run these. In order, inside the unit, after the cash box's lock (payments/Payments.h
// gives the order):
//  1. the book number: another type-7 invoice with it refuses ("Repeated Book ID"), a
//     deleted one too, unless this very source became it (a source whose invoice was
//     deleted converts again with the same number); 0 (no number, or a text that is not
//     one) is never repeated;
//  2. the claim of the source: UPDATE ... SET Posted = 1 ... WHERE ... AND Posted = 0 AND
//     Deleted = 0; no row means another session converted or deleted it meanwhile;
//  3. the invoice's number (NextSalesInvoiceNumber), its header and lines, the stock:
//     - an offer's lines leave stock as the engine issues an item without a chosen batch
//       (TTStock::TIssuePlan): row by row, the rows that expire first first (no expiry date
//       before any date, then by batch), a kit through its parts; each row's share written
//       as PortionLines (engine/Stock.h) writes it: the offer's line as it is when one row
//       gives all of it, whole units of its unit, or pieces priced to the ten-thousandth so
//       that they come to the line's own figures; what the rows cannot give refuses the
//       whole conversion; the item ledger takes it today;
//     - a booking's lines have their reservation released and the same quantity issued,
//       each copied into the invoice; the item ledger's outflow, counted in the booking's
//       month, moves to today's month with the invoice line;
//     every invoice line carries the tax per unit and the percent its source's line booked
//     (a web order taxes every item, whatever its VAT flag), shared out per piece as the
//     price is; the header's items cost and tax are its lines' and its net cost those with
//     the source's extra cost and discount: what the source came to, tax included;
//  4. the source marked (the offer's Invoice_id, the booking's Serial_id), a web order on
//     the booking screen set to "Send to Customer" with its history row;
//  5. the customer debited with the invoice's net cost today.
// A refusal anywhere rolls all of it back and shows its text in the user's language; the
// numbers are returned for the screen's message. Deleting the invoice undoes the
// conversion's hold on its source (ReopenConvertedSource).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/BiTextError.h"

namespace tallyra {

class TUniMainModule;

// The book number of a typed text: its whole number, 0 when it is not one.
double BookNumberOf(std::string_view text);

// The conversion's own refusals.
TBiText RepeatedBookText();         // the offers' wording "Repeated Book ID"
TBiText RepeatedBookingBookText();  // the bookings' wording "Repeated book id"
TBiText StockNotEnoughText();       // "Current stock is not enough for some items"
TBiText AlreadyConvertedText();     // the source was converted or deleted meanwhile
TBiText NumberTooLargeText();       // a number beyond the column that would keep it

// Whether the store's stock rows give every line of the offer, planned as the conversion
// plans them (kits through their parts, one item on several lines counted together), as the
// screen checks before it asks for the book number.
bool OfferStockSuffices(TUniMainModule& m, int16_t store, int32_t offer);

// The offer (store, number) as a new invoice with the book number; the invoice's number.
// A refusal throws TBiTextError (nothing written); an engine refusal too, with its text.
// Without the converting screen's Add and Edit rights, or the store as one of the user's,
// the refusal is shown and ends in the silent abort, nothing written.
int32_t PostOfferToInvoice(TUniMainModule& m, int16_t store, int32_t offer, double book);

// The booking (store, number) as a new invoice with the book number; fromBookingScreen:
// a web order also goes to state 4 with its history row. As PostOfferToInvoice.
int32_t PostBookingToInvoice(TUniMainModule& m, int16_t store, int32_t booking, double book, bool fromBookingScreen);

// The invoice (store, number), made from the source numbered `source` and being deleted,
// gives its source back as the source was before it became the invoice: an offer not
// posted and without the invoice; a booking not posted, without the invoice, its lines
// reserved again (their stock, and their outflow in the booking's own month). Either is then
// listed for conversion and converts anew. Runs in the deletion's unit, after the engine
// took the invoice back; an engine refusal throws TBiTextError. Nothing when no source names
// the invoice.
void ReopenConvertedSource(TUniMainModule& m, int16_t store, int32_t invoice, int32_t source);

}  // namespace tallyra
