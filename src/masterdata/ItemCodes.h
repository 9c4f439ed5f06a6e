#pragma once
// The item code's rules, shared by the items screen and the code change dialog: the code
// set, where item codes are kept, whether an item is in use, and renaming and deleting an
// item with every row that names it, each in one unit of work on the session's connection.
//
// Every unit that gives a code away (a new item, a renamed item, a new barcode) claims the
// lock kItemCodeLock first, so two sessions never both find a code free and both take it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/BiTextError.h"

namespace tallyra {

inline constexpr std::string_view kItemCodeLock = "Items.Item_id";
// The column width of every item code.
inline constexpr size_t kItemCodeLength = 15;

// The code set: "(", ")", "-", "/", digits, ":", capitals A-Z and "_". Codes keep ASCII only.
bool IsItemCodeChar(char c);
// Text with every character outside the code set removed.
std::string FilterCodeChars(std::string_view text);
// A typed code as the code box keeps it: small letters in capitals, then FilterCodeChars.
std::string NormalItemCode(std::string_view typed);

// A column that holds item codes.
struct TItemCodeColumn {
    const char* table;
    const char* column;
    bool itemDetail;  // the item's own rows (units, barcodes ...), not a use of the item
};
// Every column of the schema that holds item codes, Items.Item_id first.
const std::vector<TItemCodeColumn>& ItemCodeColumns();

// The item has kit parts, is a kit's part, or is named by a document line, a stock or
// ledger row, a stocktaking, request, offer or import line, or the lowest-cost list: its
// code may no longer change on the items screen and it cannot be deleted.
bool IsItemInUse(db::Connection& db, std::string_view code);
// Stock rows, ledger rows or lines of any document name the item (kit membership aside).
bool ItemHasStockOrLines(db::Connection& db, std::string_view code);
// A kit's flag and its parts (Items_asm) are frozen once stock, ledger or document rows
// hold the item: documents moved it as its flag and parts then were, and every reversal and
// rebuild explodes it by what it has now. Whether the item is so held, and the refusals of
// a changed recipe and of a changed flag, in both languages.
bool KitFrozen(db::Connection& db, std::string_view code);
TBiText KitRecipeFrozenText();
TBiText KitFlagFrozenText();
// Stock-document or point-of-sale lines name the item.
bool ItemHasTransactions(db::Connection& db, std::string_view code);
// Any of the item-code columns holds the code (a deleted item's leftovers included).
bool ItemCodeHeldAnywhere(db::Connection& db, std::string_view code);
// Some item has this barcode (without regard to case); "" for none.
std::string BarcodeOwner(db::Connection& db, std::string_view barcode);

enum class TItemCodeChange { Changed, NoSuchItem, SameCode, Blank, TooLong, NewCodeHeld, NewCodeIsBarcode };
// Gives the item oldCode the code newCode everywhere, in one unit: every item-code column,
// and the item's barcode equal to the old code becomes the new code. Refuses (and changes
// nothing) as the result says; a database failure throws db::DbError after rolling back.
TItemCodeChange ChangeItemCode(db::Connection& db, std::string_view oldCode, std::string_view newCode);

// Deletes an item that is not in use with its units, barcodes, alternatives (both ways),
// batch prices and photo rows in one unit; returns the photo file names it removed, for the
// caller to delete once the unit is committed.
std::vector<std::string> DeleteItemRows(db::Connection& db, std::string_view code);

}  // namespace tallyra
