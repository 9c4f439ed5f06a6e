#pragma once
// What a return against an invoice may take back and credit, the same for goods a customer
// brings back (a sales return, type 8 against a sale of type 7) and goods sent back to a
// vendor (a purchase return, type 6 against a purchase of type 5). Both keep their invoice
// in Trans_a / Trans_b: the return's header names it (Serial_id, the same store), each
// return line names the invoice line it takes back (Return_id, its Row_id).
//
//     const auto line = InvoiceLineToReturn(conn.Db(), kSalesReturn, store, invoice, row);
//     const TReturnedUnits before = UnitsReturnedElsewhere(conn.Db(), kSalesReturn, store, invoice, row,
//                                                          returnNumber, returnRow);
//     switch (ReturnExcess(*line, before, paid, bonus)) { ... }   // over every return of the line
//     price = line->unitValue;                                    // tax in, discounts out
//     items = ReturnItemsCost(conn.Db(), kSalesReturn, store, returnNumber, invoice);
//
// Everything reads through the caller's connection, inside the caller's unit of work.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/DocumentLines.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

struct TAppSetupDataRec;

namespace db {
class Connection;
}

// The two sides: the invoice's and the return's document types, and the line's unit amount.
struct TReturnSide {
    int16_t invoiceType = 0;
    int16_t returnType = 0;
    TLineAmount amount = TLineAmount::Price;
};
inline constexpr TReturnSide kSalesReturn{7, 8, TLineAmount::Price};
inline constexpr TReturnSide kPurchaseReturn{5, 6, TLineAmount::Cost};

// What an invoice charged for each paid unit of one of its lines: the line's gross (its tax
// in, its own discount off: LineGross) shares the invoice's goods charge (its net cost less
// its extra cost: the header discount and the rounding in) as the line's gross shares the
// items cost, spread over the line's paid units. Cut, not rounded, at the fourth decimal, so
// that units returned one by one never give back more than the invoice took; bonus units
// were charged nothing. 0 for a line without paid units.
Currency ChargedUnitValue(Currency lineGross, Currency paidQty, Currency itemsCost, Currency goodsCharge);

// A live line of an invoice as a return takes it back.
struct TInvoiceLine {
    std::string item;
    int32_t batch = 0, expiry = 0;
    int16_t unit = 0;
    Currency unitQty;
    Currency qty, bonus;  // the paid and the free units sold or bought, in the line's unit
    Currency moved;       // the base units the invoice moved (sold out, bought in)
    Currency returned;    // the base units its returns took back so far
    Currency unitValue;   // ChargedUnitValue of the line
};
std::optional<TInvoiceLine> InvoiceLineToReturn(db::Connection& db, const TReturnSide& side, int16_t storeId,
                                                int32_t invoice, int32_t row);

// The paid and free units every other live return line of the invoice line took back: a
// return line being changed leaves its own stored row out (returnRow -1 for a new one).
struct TReturnedUnits {
    Currency paid, bonus;
};
TReturnedUnits UnitsReturnedElsewhere(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t invoice,
                                      int32_t invoiceRow, int32_t returnNumber, int32_t returnRow);

// Whether a return line of paid and bonus units would take back, with what the others took,
// more free or more paid units than the invoice line had: paid and free units are limited
// apart, so a free unit never goes back as a paid one.
enum class TReturnExcess { None, Bonus, Paid };
TReturnExcess ReturnExcess(const TInvoiceLine& line, const TReturnedUnits& elsewhere, Currency paid, Currency bonus);

// Whether a return of paid and free units would take a part of a unit back from a line
// that sold whole units only (its paid and free units whole numbers): such a line comes
// back in whole units, whether a sales return or the till's return takes it, as a part
// would put back and credit goods that were never sold apart. The refusal's text.
bool PartOfAWholeUnit(Currency soldQty, Currency soldBonus, Currency paid, Currency bonus);
TBiText WholeUnitsReturnText();

// A return takes back what its invoice moved, so it is dated on or after the invoice's day,
// and the invoice keeps a day on or before its returns'. The checks read the stored days
// (Gregorian); they hold for the live documents only.
//   ReturnPrecedesInvoice: the return's date comes before the day of the live invoice it
//   names (false when the invoice is gone: the return's own check refuses that).
//   ReturnDatedBefore: a live return of the invoice that took something back (see
//   InvoiceHasReturn) comes before the date.
bool ReturnPrecedesInvoice(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t invoice,
                           int32_t returnDate);
bool ReturnDatedBefore(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t invoice, int32_t date);
// A live return of the invoice that took something back: a line or a charge. A header that
// never got either (a session killed between the header's save and its first line's) holds
// nothing of its invoice.
bool InvoiceHasReturn(db::Connection& db, const TReturnSide& side, int32_t invoice);
TBiText ReturnBeforeInvoiceText();
TBiText InvoiceAfterReturnText();

// What a return credits: its value (items and extra cost) through the rounding of totals its
// invoice was saved with (the firm's of now when that gives what the invoice charged), the
// rounding applied to what the invoice's live returns take back together, so
// that returns taken one at a time credit in all what the invoice charged for the same
// goods: the rounded value of the invoice's other live returns with its own, less what those
// others credit. A return saved again after later ones is rounded with them too, so the one
// saved last settles them all, in whatever order they came. A return without an invoice is
// rounded alone.
Currency ReturnNetCost(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t returnNumber,
                       int32_t invoice, Currency value, const TAppSetupDataRec& settings);

// A return's Items_cost: its lines' quantity x unit amount; and once every paid unit of the
// invoice has come back, the return also takes what the cut unit values left of the
// invoice's goods charge, so that its returns together settle the invoice exactly.
Currency ReturnItemsCost(db::Connection& db, const TReturnSide& side, int16_t storeId, int32_t returnNumber,
                         int32_t invoice);

}  // namespace tallyra
