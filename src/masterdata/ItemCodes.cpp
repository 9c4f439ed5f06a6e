/*
 * Checks, renames and deletes item codes across the tables that hold them. One list of columns
 * drives all three, and its itemDetail flag parts an item's own rows from the uses made of it
 * elsewhere. The checks ask column by column and stop at the first hit; renaming and deleting each
 * claim the item inside a transaction and commit last. Deleting does not ask whether the item is
 * in use, so the caller settles that first.
 */
#include "masterdata/ItemCodes.h"

#include "common/ItemClaim.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"

namespace tallyra {

bool IsItemCodeChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '(' || c == ')' || c == '-' || c == '/' ||
           c == ':' || c == '_';
}

std::string FilterCodeChars(std::string_view text) {
    std::string kept;
    // Works byte by byte: every byte of a non-ASCII UTF-8 letter falls outside the set, so such a
    // letter goes whole. Small letters go too.
    for (char c : text)
        if (IsItemCodeChar(c)) kept += c;
    return kept;
}

// Capitals come first because the filter drops small letters: "ab-1 x" becomes "AB-1X", while
// filtering first would leave only "-1".
std::string NormalItemCode(std::string_view typed) { return FilterCodeChars(UpperAscii(typed)); }

const std::vector<TItemCodeColumn>& ItemCodeColumns() {
    // A column missing here keeps the old code after a rename and is overlooked by the use checks.
    // The flag matters as much: true lets DeleteItemRows delete the rows, false makes them block a
    // deletion. Items_alter and Items_asm are listed twice because two of their columns hold
    // codes.
    static const std::vector<TItemCodeColumn> columns{
        {"Items", "Item_id", true},
        {"Items_units", "Item_id", true},
        {"Items_Barcode", "Item_ID", true},
        {"Items_alter", "Item_id", true},
        {"Items_alter", "Alter_id", true},
        {"Items_prices", "Item_id", true},
        {"Items_Photos", "Item_ID", true},
        {"Items_asm", "Item_id", false},
        {"Items_asm", "Asm_id", false},
        {"Items_stock", "Item_id", false},
        {"Items_ledger", "Item_id", false},
        {"Trans_b", "Item_id", false},
        {"Trans_pos_b", "Item_id", false},
        {"Stock_b", "Item_id", false},
        {"Purchase_b", "Item_id", false},
        {"Purchase_b_REQ", "Item_id", false},
        {"Offers_b", "Item_id", false},
        {"Purchase_Offers_b", "Item_id", false},
        {"Imported_Data_b", "Item_id", false},
        {"Rec_Lack_item_B", "Item_id", false},
        {"LowestItemCost", "Item_id", false},
    };
    return columns;
}

namespace {

bool Holds(db::Connection& db, const TItemCodeColumn& c, std::string_view code) {
    // A bound parameter can't stand for a table or column name, so these are joined into the text
    // from constants in this file; the code itself is bound.
    std::string sql = std::string("Select 1 From ") + c.table + " Where " + c.column + " = ? Limit 1";
    return !db.Query(sql, {std::string(code)}).Empty();
}

}  // namespace

bool IsItemInUse(db::Connection& db, std::string_view code) {
    for (const TItemCodeColumn& c : ItemCodeColumns())
        if (!c.itemDetail && Holds(db, c, code)) return true;
    return false;
}

bool ItemHasStockOrLines(db::Connection& db, std::string_view code) {
    // The string_view makes this compare text, where two plain char pointers would compare
    // addresses. An item that is only a kit's part is in use, yet gives false here.
    for (const TItemCodeColumn& c : ItemCodeColumns())
        if (!c.itemDetail && std::string_view(c.table) != "Items_asm" && Holds(db, c, code)) return true;
    return false;
}

bool KitFrozen(db::Connection& db, std::string_view code) { return ItemHasStockOrLines(db, code); }

TBiText KitRecipeFrozenText() {
    return {"استخدمت المستندات هذا الصنف المجمع بمكوناته الحالية، فلا يمكن تغيير مكوناته أو كمياتها.",
            "Documents used this assembled item with its present parts: its parts and their quantities can't change."};
}

TBiText KitFlagFrozenText() {
    return {"للصنف حركات، فلا يمكن جعله صنفا مجمعا ولا إلغاء كونه صنفا مجمعا.",
            "Item has transactions: it can't become an assembled item or stop being one."};
}

bool ItemHasTransactions(db::Connection& db, std::string_view code) {
    for (const char* table : {"Trans_b", "Trans_pos_b"})
        if (Holds(db, {table, "Item_id", false}, code)) return true;
    return false;
}

bool ItemCodeHeldAnywhere(db::Connection& db, std::string_view code) {
    for (const TItemCodeColumn& c : ItemCodeColumns())
        if (Holds(db, c, code)) return true;
    return false;
}

std::string BarcodeOwner(db::Connection& db, std::string_view barcode) {
    db::RecordSet rs =
        db.Query("Select Item_ID From Items_Barcode Where lower(BarCode) = lower(?) Limit 1", {std::string(barcode)});
    return rs.Empty() ? std::string() : rs.Value(0, 0).AsString();
}

// The first three refusals look only at the two texts, so they need no lock. Later ones leave the
// unit uncommitted, which undoes it.
TItemCodeChange ChangeItemCode(db::Connection& db, std::string_view oldCode, std::string_view newCode) {
    const std::string from(oldCode), to(newCode);
    if (from.empty() || to.empty()) return TItemCodeChange::Blank;
    if (to.size() > kItemCodeLength) return TItemCodeChange::TooLong;
    if (from == to) return TItemCodeChange::SameCode;
    db::TransactionGuard unit(db);
    db.LockForUnit(kItemCodeLock);
    // Held until the unit ends: a line being saved under the old code finishes first, and
    // one that waited finds the code gone.
    if (!ClaimItem(db, from, TItemClaim::Change)) return TItemCodeChange::NoSuchItem;
    // A deleted item's leftovers under the new code would merge into this item.
    if (ItemCodeHeldAnywhere(db, to)) return TItemCodeChange::NewCodeHeld;
    // The item's own barcodes count as well: a new code equal to one of them is refused.
    if (!BarcodeOwner(db, to).empty()) return TItemCodeChange::NewCodeIsBarcode;
    for (const TItemCodeColumn& c : ItemCodeColumns())
        db.Execute(std::string("Update ") + c.table + " Set " + c.column + " = ? Where " + c.column + " = ?",
                   {to, from});
    // Must follow the loop, which has already moved the barcode rows to the new code. Renaming A1
    // to B2 turns item A1 with barcode A1 into B2 with A1, and this line into B2 with B2.
    db.Execute("Update Items_Barcode Set BarCode = ? Where Item_ID = ? And BarCode = ?", {to, to, from});
    unit.Commit();
    return TItemCodeChange::Changed;
}

std::vector<std::string> DeleteItemRows(db::Connection& db, std::string_view code) {
    const std::string item(code);
    db::TransactionGuard unit(db);
    // Units saving rows under the code (document lines, prices) finish first, and those
    // that waited find it gone.
    ClaimItem(db, item, TItemClaim::Change);
    // The names are read before the loop below deletes their rows; blank names and "0" stand for
    // no file.
    std::vector<std::string> photos;
    db::RecordSet rs = db.Query("Select Photo From Items_Photos Where Item_ID = ?", {item});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        std::string name = TrimCopy(rs.Value(r, 0).AsString());
        if (!name.empty() && name != "0") photos.push_back(name);
    }
    // Only the item's own rows go, and Items is left for last so that its details never outlast
    // it.
    for (const TItemCodeColumn& c : ItemCodeColumns())
        if (c.itemDetail && std::string_view(c.table) != "Items")
            db.Execute(std::string("Delete From ") + c.table + " Where " + c.column + " = ?", {item});
    db.Execute("Delete From Items Where Item_id = ?", {item});
    unit.Commit();
    return photos;
}

}  // namespace tallyra
