#pragma once
// The stock postings of a document's line rows (Trans_b), as every stock, sales and
// purchase document makes them from the line being saved: its base quantity into or out
// of the line's store, and into the item ledger month of the line's date. Each runs inside
// the caller's unit of work; a refusal of the engine shows its text and ends the action
// (the caller's unit then rolls everything back).
//
//     // in a line save: the line's quantity out of its store, or its difference
//     PostDocumentLine(stock, db2, "Qty_out", true);
//     // in a line delete: its stored posting back
//     ReverseDocumentLine(stock, db2, "Qty_out", true);
//     // in a header save whose date changed: the lines follow
//     MoveDocumentDate(stock, conn.Db(), store, 7, number, newDate);
//     // after a line change: the header's totals
//     TLineTotals totals = DocumentLineTotals(conn.Db(), store, 5, number, TLineAmount::Cost);
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TTStock;
struct TTypedItem;
class Tx60ADODataSet;

namespace db {
class Connection;
class RecordSet;
}

// The line's base quantity (the column qtyColumn, Qty_in or Qty_out) posted: a new line
// posts it; an edited one posts its difference, or, when its item, batch, expiry date,
// store or date changed, has its stored posting taken back and the new one posted. An
// issue (out) takes the new quantity first, so that a short store refuses before anything
// moves.
void PostDocumentLine(TTStock& stock, Tx60ADODataSet& line, const std::string& qtyColumn, bool out);
// Qty of the line into or out of its store (its stored values with stored) and into the
// item ledger month of its date; an addition never rewrites the unit's cost.
void PostInOrOut(TTStock& stock, Tx60ADODataSet& line, bool out, Currency qty, bool stored);
// The stored posting of a line being deleted, taken back.
void ReverseDocumentLine(TTStock& stock, Tx60ADODataSet& line, const std::string& qtyColumn, bool out);
// The current line's balance in the store (its item, batch and expiry date, as
// TTStock::GetCurrentQuantity gives it) as the label under a line grid shows it; empty
// without a line or an item. A typed code's facts (common/TypedItem.h) of the line's item
// and that store give it without a read where they can.
std::string LineBalanceText(TTStock& stock, Tx60ADODataSet& line, int16_t storeId, const TTypedItem* typed = nullptr);
// A saved document's live lines follow its new date: each line's item-ledger movements
// leave their month for the new date's month, and the lines take the date.
void MoveDocumentDate(TTStock& stock, db::Connection& db, int16_t storeId, int32_t transType, int32_t transId,
                      int32_t newDate);

// One line's money from what the user typed, the one routine every document with lines
// (sales, offers and bookings, purchases, the till, returns) prices a line by. Each figure
// is worked out on the whole line and rounded to money once, never per unit first: the
// goods are Qty x unit amount; the discount is the line's percent of the goods when the
// percent is the figure the user gave (the unit's 4-place amount cannot carry 15 % of
// 0.3333), else Qty x the unit's discount amount; the tax is Qty x the unit's tax (held as
// a float, taken to eight places). A header's totals are the sums of these figures, so a
// header always equals the sum of the lines it shows. The firm's whole-unit rounding is
// not a line's: it applies once, to the document's net cost (RoundAmount, engine/Items.h).
struct TLineInput {
    Currency qty, amount;     // the units and the unit amount (Price on a sale, Cost on a purchase)
    Currency discAmount;      // the unit's discount (Disc_a)
    Currency discPercent;     // its percent of the unit amount (Disc_b); 0 when unknown
    double unitTax = 0;       // the unit's tax (TaxAmount)
};
struct TLineMoney {
    Currency goods, discount, tax;
    Currency Net() const { return goods - discount; }
    Currency Gross() const { return goods - discount + tax; }
};
TLineMoney LineMoney(const TLineInput& line);
// Whether a line's discount is its percent rather than its unit amount: the amount is the
// percent's, rounded, and does not give the percent back, so the percent is what the user
// gave. A typed amount always gives its percent back, and a line whose two disagree
// otherwise keeps its amount.
bool DiscountIsPercent(Currency amount, Currency discAmount, Currency discPercent);
// LineMoney's Gross: Qty x (unit amount - discount) + the line's tax.
Currency LineGross(Currency qty, Currency amount, double taxAmount, Currency disc, Currency discPercent = Currency());
// A tax held as a float (a header's TaxAmount) in money.
Currency LineUnitTax(double taxAmount);

// A header discount after its items cost changed from itemsBefore to items: its percent of
// the new items when the percent is what was given, the same share of the items when the
// amount was typed (its 4-place percent would not give the typed amount back, so the
// amount is kept exactly while the items stay as they were). Nothing without items.
struct THeaderDiscount {
    Currency amount, percent;
};
THeaderDiscount HeaderDiscountOf(Currency itemsBefore, Currency items, const THeaderDiscount& before);

// A tax the user types (a line's or a header's percent, a line's amount) holds a percent
// from 0 to 100 and an amount not below 0; the refusal in both languages.
bool TaxInRange(double amount, double percent);
TBiText TaxOutOfRangeText();

// The totals of a document's lines by that rule: Items_cost, the sum of each line's
// LineMoney gross (its net without the tax where the tax is kept out of the items), and
// TaxAmount, the sum of each line's tax; a query that carries Disc_b lets a percent
// discount count as the percent. The unit amount is the line's Price on a sale, its Cost on a purchase.
struct TLineTotals {
    Currency itemsCost;
    double taxAmount = 0;
};
enum class TLineAmount { Price, Cost };
TLineTotals DocumentLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId,
                               TLineAmount amount);
// Where the lines are and how they add up: the unit amount, the line table (Trans_b, or a
// till's Trans_pos_b, whose key also holds Cashier_id) and whether TaxAmount is part of
// Items_cost.
struct TLineTotalsOf {
    TLineAmount amount = TLineAmount::Price;
    std::string_view table = "Trans_b";
    int16_t cashierId = -1;  // the Cashier_id of the key; -1 for tables without one
    bool taxInItemsCost = true;
};
TLineTotals DocumentLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId,
                               const TLineTotalsOf& of);
// The same totals of a document's lines read already, by a query whose rows carry Qty, the
// unit amount (Price or Cost), Disc_a and TaxAmount (of.table and of.cashierId unused).
TLineTotals DocumentLineTotals(const db::RecordSet& lines, const TLineTotalsOf& of);

}  // namespace tallyra
