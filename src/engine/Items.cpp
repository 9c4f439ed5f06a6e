/*
 * Rounds and taxes money amounts, finds and stores item prices, posts document lines to stock and
 * ledger, and checks items, units and barcodes typed by a user. Stock work goes through the
 * caller's TTStock, and direct reads and writes go through its connection or the one passed in.
 * Posting wrappers turn line fields into engine keys, from old or current values, and then turn a
 * refusal into a message or a result. A price check reads the stored price, compares it and either
 * writes at once or asks first. The item picker hook is the one piece of state kept here, shared
 * under a mutex.
 */
#include "engine/Items.h"

#include <mutex>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/ItemClaim.h"
#include "common/Messages.h"
#include "common/TypedItem.h"
#include "engine/LedgerMonths.h"
#include "engine/SaleTerms.h"
#include "engine/Stock.h"
#include "engine/StockSql.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"

namespace tallyra {
namespace {

// Whole units, halves upward.
Currency RoundHalfUp(Currency amount) {
    // The division cuts toward zero, so the half test suits amounts above 0, which is what
    // RoundAmount passes: 2.5 gives 3 and 2.4 gives 2, but -2.7 would give -2.
    const int64_t raw = amount.Raw();
    const int64_t whole = raw / Currency::Scale, rest = raw % Currency::Scale;
    return Currency::FromInt64(rest * 2 >= Currency::Scale ? whole + 1 : whole);
}

// An empty lookup result becomes 0, the value the price searches below treat as "no price, try the
// next source".
Currency CurrencyOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

}  // namespace

Currency RoundAmount(const TAppSetupDataRec& settings, Currency amount) {
    // When both settings are on, this step leaves a whole number, which the half-unit step then
    // keeps: 2.2 becomes 2 and stays 2.
    if (settings.UseTotalsAproxNearstInt && amount > Currency()) amount = RoundHalfUp(amount);
    // Tested again because the first step can bring a small amount down to 0, and 0 must not be
    // raised to a half.
    if (settings.UseTotalsAproxHieghtHalf && amount > Currency()) {
        const Currency r = RoundHalfUp(amount);
        const Currency half = Currency::FromRaw(Currency::Scale / 2);
        // The amount lies below the half, as rounding went down: 2.2 has r = 2 and becomes 2.5.
        if (amount > r) return r + half;
        // Rounding went up or changed nothing: 2.7 becomes 3 and 2 stays 2. Exactly 2.5 has r = 3
        // and equals r - half, so it falls through and is returned as it is.
        if (amount != r - half) return r;
    }
    return amount;
}

// A piece's tax is never rounded to whole units: the firm's rounding of totals applies once,
// to a document's total, and a piece's tax rounded first is multiplied by every piece.
Currency TaxOf(const TAppSetupDataRec& settings, Currency amount) {
    // With a SalesTax of 15, an amount of 9.99 gives 1.4985, decimals kept.
    return MulDiv(amount, settings.SalesTax, Currency(100));
}

// The item's flag decides before the firm's rate is used, so an item without VAT has no tax
// whatever the rate is.
Currency TSaleTerms::TaxOn(const TAppSetupDataRec& settings, Currency amount) const {
    return hasVat ? TaxOf(settings, amount) : Currency();
}

// Follows the same flag as TaxOn, so a percent and an amount taken from the same terms agree.
Currency TSaleTerms::TaxPercent(const TAppSetupDataRec& settings) const {
    return hasVat ? settings.SalesTax : Currency();
}

// A null flag counts as not set, and any number other than 0 as set. An item whose Can_sell was
// never filled in is therefore not for sale.
TSaleTerms SaleTermsOf(const Variant& canSell, const Variant& hasVat) {
    auto set = [](const Variant& flag) { return !flag.IsNothing() && flag.AsInt() != 0; };
    return {.canSell = set(canSell), .hasVat = set(hasVat)};
}

std::optional<TSaleTerms> ReadSaleTerms(Tx11AdoConnection& conn, std::string_view itemId) {
    const db::RecordSet row =
        conn.Db().Query("Select Can_sell, Has_VAT From Items Where Item_id = ?", {Variant(std::string(itemId))});
    // An unknown item gives no terms at all, which a caller can tell apart from a known item with
    // both flags off.
    if (row.Empty()) return std::nullopt;
    return SaleTermsOf(row.Value(0, 0), row.Value(0, 1));
}

// Tries the sources in turn and stops at the first price that is not 0. A base price of 0
// therefore means "none given", not a free item.
Currency GetUnitSalesPrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId, Currency& factor,
                           int32_t priceUnit, Currency basePrice) {
    const std::string item(itemId);
    Currency price;
    if (priceUnit == 0 || priceUnit == unitId) {
        factor = Currency(1);
        price = basePrice;
    } else {
        // The factor is the Qty of unitId, and priceUnit's own Qty is not read, so the base price
        // has to be for the unit that Qty counts in. A Qty of 12 and a base price of 2.5 give 30.
        // A missing row gives factor 0, hence price 0, and the search goes on.
        factor = CurrencyOf(conn.DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?", {item, int32_t(unitId)}));
        price = factor * basePrice;
    }
    // This price is already for unitId, so the factor is not applied to it.
    if (price == Currency())
        price = CurrencyOf(conn.DLookup("Items_units", "Price", "Item_id = ? And Unit_id = ?", {item, int32_t(unitId)}));
    if (price == Currency())
        price = CurrencyOf(
            conn.DMax("Trans_b", "Price", "Item_id = ? And Unit_id = ? And Trans_type = 7", {item, int32_t(unitId)}));
    return price;
}

void LookupBatchPrices(TTStock& stock, std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                       Currency& purchPrice, Currency& salesPrice) {
    stock.GetItemPrices(itemId, unitId, batchId, expDate, purchPrice, salesPrice);
}

void LookupUnitPrices(TTStock& stock, std::string_view itemId, int16_t unitId, Currency& purchPrice,
                      Currency& salesPrice) {
    stock.GetUnitPrices(itemId, unitId, purchPrice, salesPrice);
}

// Writes through the engine under the batch key. The unit's own price is a separate write, which
// WritePrice adds after this one.
void UpdateBatchSalesPrice(TTStock& stock, std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                           Currency price) {
    stock.UpdateItemSalesPrice(itemId, unitId, batchId, expDate, price);
}

void UpdateBatchCost(TTStock& stock, std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                     Currency cost) {
    stock.UpdateItemCost(itemId, unitId, batchId, expDate, cost);
}

// Updates an existing Items_units row and does not add one: when the item lacks the unit, no row
// matches.
void SetUnitSalesPrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId, Currency price) {
    conn.Db().Execute("UPDATE Items_units SET Price = ? WHERE Item_id = ? AND Unit_id = ?",
                      {Variant(price), Variant(itemId), Variant(int(unitId))});
}

void SetUnitCost(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId, Currency cost) {
    conn.Db().Execute("UPDATE Items_units SET Cost = ? WHERE Item_id = ? AND Unit_id = ?",
                      {Variant(cost), Variant(itemId), Variant(int(unitId))});
}

namespace {

// The line's values as they were when the question was asked.
struct TPriceLine {
    // An owned copy of the code, because the caller's string_view may be gone by the time the user
    // answers.
    std::string item;
    int16_t unit = 0;
    int32_t batch = 0, exp = 0;
    Currency purchPrice, salesPrice;
    // Either value is enough: a line with an expiry date and batch 0 still has its price under the
    // batch key.
    bool Batched() const { return batch != 0 || exp != 0; }
};

// A batched line stores its price twice, on the batch and on the unit, and both writes share one
// transaction so that the two do not part. Only the side asked about, purchase or sales, is
// written.
void WritePrice(TTStock& stock, const TPriceLine& line, bool purchase) {
    db::TransactionGuard unit(stock.DBStockCon.Db());
    if (purchase) {
        if (line.Batched()) UpdateBatchCost(stock, line.item, line.unit, line.batch, line.exp, line.purchPrice);
        SetUnitCost(stock.DBStockCon, line.item, line.unit, line.purchPrice);
    } else {
        if (line.Batched()) UpdateBatchSalesPrice(stock, line.item, line.unit, line.batch, line.exp, line.salesPrice);
        SetUnitSalesPrice(stock.DBStockCon, line.item, line.unit, line.salesPrice);
    }
    unit.Commit();
}

// For a batched line the batch's price alone decides whether anything is written; the unit's price
// is not compared, although WritePrice sets it too.
void CheckPrice(TTStock& stock, const TPriceLine& line, bool purchase, bool autoFix) {
    const Currency price = purchase ? line.purchPrice : line.salesPrice;
    Currency storedPurch, storedSales;
    if (line.Batched()) {
        // The column name is one of two fixed words and the key values are bound. Only the wanted
        // side is read, and the other stays 0 unused.
        const Variant v = stock.DBStockCon.DLookup(
            "Items_prices", purchase ? "Purch_Price" : "Sales_Price",
            "Item_id = ? AND Unit_id = ? AND Batch_id = ? AND Exp_date = ?",
            {Variant(line.item), Variant(int(line.unit)), Variant(line.batch), Variant(line.exp)});
        (purchase ? storedPurch : storedSales) = CurrencyOf(v);
    } else {
        stock.GetUnitPrices(line.item, line.unit, storedPurch, storedSales);
    }
    const Currency stored = purchase ? storedPurch : storedSales;
    if (stored == price) return;
    // Nothing stored means nothing to overwrite, so no question is needed. With 12 stored and 15
    // on the line, the user is asked unless autoFix is set; with 0 stored, 15 is written straight
    // away.
    if (stored == Currency() || autoFix) return WritePrice(stock, line, purchase);
    const std::string text = SessionBiText(purchase ? "تثبيت سعر الشراء" : "تثبيت سعر البيع",
                                           purchase ? "Fix purchase price" : "Fix sales price") +
                             "(" + line.item + ")";
    // The answer can come after this function has returned. The line is copied into the callback,
    // but stock is held by reference and has to outlive the question.
    ui::MessageDlg(text, ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [&stock, line, purchase](ui::TModalResult r) {
        if (r == ui::mrYes) WritePrice(stock, line, purchase);
    });
}

}  // namespace

void Check_Item_Prices_Change(TTStock& stock, std::string_view itemId, int16_t unitId, int32_t batchId, bool autoFix,
                              bool checkPurchPrice, Currency salesPrice, Currency purchPrice, int32_t expDate) {
    // The values are matched by position: TPriceLine takes the purchase price first, while the
    // parameters bring the sales price first. Swapping them would compile and store each price on
    // the wrong side.
    const TPriceLine line{std::string(itemId), unitId, batchId, expDate, purchPrice, salesPrice};
    // The two sides are checked independently, so one saved line can raise two questions. A price
    // of 0 is skipped and so never replaces a stored one.
    if (checkPurchPrice && purchPrice != Currency()) CheckPrice(stock, line, true, autoFix);
    if (salesPrice != Currency()) CheckPrice(stock, line, false, autoFix);
}

namespace {

const Variant& ValueOf(const TField& field, bool useOldValues) {
    return useOldValues ? field.OldValue() : field.Value();
}

// The stock calls take the store as text; the ForStore variants build the same form with
// std::to_string.
std::string StoreText(const TField& field, bool useOldValues) {
    return std::to_string(FieldAsInt(field, useOldValues));
}

// A null item is passed on as an empty code, leaving it to the engine or the check to refuse it.
std::string ItemText(const TField& field, bool useOldValues) {
    const Variant& v = ValueOf(field, useOldValues);
    return v.IsNothing() ? std::string() : v.AsString();
}

// The engine's text is read after the posting has run, as the result is passed in already
// computed. On a refusal ShowTranslatedError ends the action, so true is what a caller gets back.
bool Shown(TTStock& stock, bool ok) {
    if (!ok) ShowTranslatedError(stock.ErrorMessage());
    return true;
}

// A posting on its line's date: the current one for current values, the old one for old ones.
void PostLedgerMonth(TTStock& stock, const std::string& store, const TField& itemField, const TField& dateField,
                     Currency qtyIn, Currency qtyOut, bool useOldValues) {
    // Date and item come from the same version of the line. If its date moved from January to
    // March, old values post to January and current ones to March.
    const int32_t date = FieldAsInt(dateField, useOldValues);
    // Checked before the engine is called, so that a bad date is reported with its number in the
    // text.
    if (!IsValidIntDate(date)) ShowErrorAbort(FillEngineText(StockBadDateText(), std::to_string(date)));
    try {
        stock.DoUpdateItemLedgerOn(store, ItemText(itemField, useOldValues), date, qtyIn, qtyOut);
    } catch (const TStockError&) {
        // The ledger call reports a refusal by throwing, not by returning false, so it cannot go
        // through Shown.
        ShowTranslatedError(stock.ErrorMessage());
    }
}

}  // namespace

// useOldValues switches all five keys together. Mixing old and current keys would post to a stock
// row the line never had.
bool PostAddFromFields(TTStock& stock, const TField& storeField, const TField& itemField, const TField& batchField,
                       const TField& expField, const TField& unitField, Currency unitQty, Currency qtyIn, Currency cost,
                       bool useOldValues) {
    return Shown(stock, stock.DoAddToStock(StoreText(storeField, useOldValues), ItemText(itemField, useOldValues),
                                           FieldAsInt(batchField, useOldValues), FieldAsInt(expField, useOldValues),
                                           int16_t(FieldAsInt(unitField, useOldValues)), unitQty, qtyIn, cost));
}

// For a store other than the one the line's field holds; the remaining keys still follow
// useOldValues.
bool PostAddForStore(TTStock& stock, int16_t storeId, const TField& itemField, const TField& batchField,
                     const TField& expField, const TField& unitField, Currency unitQty, Currency qtyIn, Currency cost,
                     bool useOldValues) {
    return Shown(stock, stock.DoAddToStock(std::to_string(storeId), ItemText(itemField, useOldValues),
                                           FieldAsInt(batchField, useOldValues), FieldAsInt(expField, useOldValues),
                                           int16_t(FieldAsInt(unitField, useOldValues)), unitQty, qtyIn, cost));
}

// Mirrors PostAddFromFields but passes no cost, as the engine's issue call takes none.
bool PostOutFromFields(TTStock& stock, const TField& storeField, const TField& itemField, const TField& batchField,
                       const TField& expField, const TField& unitField, Currency unitQty, Currency qtyOut,
                       bool useOldValues) {
    return Shown(stock, stock.DoOuTfrxomStock(StoreText(storeField, useOldValues), ItemText(itemField, useOldValues),
                                              FieldAsInt(batchField, useOldValues), FieldAsInt(expField, useOldValues),
                                              int16_t(FieldAsInt(unitField, useOldValues)), unitQty, qtyOut));
}

bool PostOutForStore(TTStock& stock, int16_t storeId, const TField& itemField, const TField& batchField,
                     const TField& expField, const TField& unitField, Currency unitQty, Currency qtyOut,
                     bool useOldValues) {
    return Shown(stock, stock.DoOuTfrxomStock(std::to_string(storeId), ItemText(itemField, useOldValues),
                                              FieldAsInt(batchField, useOldValues), FieldAsInt(expField, useOldValues),
                                              int16_t(FieldAsInt(unitField, useOldValues)), unitQty, qtyOut));
}

// Does not pass through Shown: a refusal is neither displayed nor ends the action, so the caller
// has to test the result.
bool PostReserveFromFields(TTStock& stock, const TField& storeField, const TField& itemField, const TField& batchField,
                           const TField& expField, const TField& unitField, Currency unitQty, Currency qty,
                           bool useOldValues) {
    return stock.DoReserveStock(StoreText(storeField, useOldValues), ItemText(itemField, useOldValues),
                                FieldAsInt(batchField, useOldValues), FieldAsInt(expField, useOldValues),
                                int16_t(FieldAsInt(unitField, useOldValues)), unitQty, qty);
}

// Finds the order by store and document number, then the item in it. As with reserving, the result
// is handed back untouched for the caller to test.
bool PostPurchaseOrderFromFields(TTStock& stock, const TField& storeField, const TField& transIdField,
                                 const TField& itemField, Currency qty, bool useOldValues) {
    return stock.DoUpdatePurchaseOrder(FieldAsInt(storeField, useOldValues), FieldAsInt(transIdField, useOldValues),
                                       ItemText(itemField, useOldValues), qty);
}

// Needs the field to hold both stores still, so it has to run before the old value is replaced by
// the new one. Equal stores are not filtered out here, unlike in ChangeTransactionStore.
bool PostTransferFromFields(TTStock& stock, const TField& storeField, int16_t transType, int32_t transId) {
    return Shown(stock, stock.StockTransferTrans(int16_t(FieldAsInt(storeField, true)),
                                                 int16_t(FieldAsInt(storeField, false)), transType, transId));
}

void PostItemLedgerFromFields(TTStock& stock, const TField& storeField, const TField& itemField,
                              const TField& dateField, Currency qtyIn, Currency qtyOut, bool useOldValues) {
    PostLedgerMonth(stock, StoreText(storeField, useOldValues), itemField, dateField, qtyIn, qtyOut, useOldValues);
}

void PostItemLedgerForStore(TTStock& stock, int16_t storeId, const TField& itemField, const TField& dateField,
                            Currency qtyIn, Currency qtyOut, bool useOldValues) {
    PostLedgerMonth(stock, std::to_string(storeId), itemField, dateField, qtyIn, qtyOut, useOldValues);
}

bool ChangeTransactionStore(TTStock& stock, const TField& storeField, int16_t transType, int32_t transId) {
    const int16_t from = int16_t(FieldAsInt(storeField, true)), to = int16_t(FieldAsInt(storeField, false));
    // An unchanged store succeeds without touching stock.
    if (from == to) return true;
    if (stock.OStockTransferTrans(from, to, transType, transId)) return true;
    // The message does not end the action, unlike Shown, so the caller must stop on false itself.
    ShowMsg(nullptr, stock.ErrorMessage());
    return false;
}

namespace {

constexpr std::string_view kNotForSaleA = "هذا الصنف غير متاح للبيع.",
                           kNotForSaleE = "The specified item is not allowed to sell.",
                           kIncorrectItemA = "رقم الصنف غير صحيح.", kIncorrectItemE = "Incorrect item number.";

// showRefusal governs the message alone; the result is the same with or without it.
bool Checked(bool ok, bool showRefusal, std::string_view arabic, std::string_view english) {
    if (!ok && showRefusal) ShowMsg(nullptr, SessionBiText(arabic, english));
    return ok;
}

}  // namespace

bool ValidateItemId(TTStock& stock, std::string_view itemId, bool showRefusal) {
    return Checked(stock.ItemExists(itemId), showRefusal, kIncorrectItemA, kIncorrectItemE);
}

// Uses facts already read for the typed code, so it costs no further query.
bool ValidateItemId(const TTypedItem& typed, bool showRefusal) {
    return Checked(typed.exists, showRefusal, kIncorrectItemA, kIncorrectItemE);
}

bool ValidateItemField(TTStock& stock, const TField& itemField, bool showRefusal) {
    return ValidateItemId(stock, ItemText(itemField, false), showRefusal);
}

namespace {

// The unit itself is tested first, so an unknown unit gets one message and not a second one about
// the item.
bool UnitChecked(bool unitExists, bool itemHasUnit, bool showRefusal) {
    if (!Checked(unitExists, showRefusal, "رقم الوحدة غير صحيح.", "Incorrect unit no.")) return false;
    return Checked(itemHasUnit, showRefusal, "الوحدة المختارة غير معرفة للصنف.",
                   "The chosen unit is not defined for this item.");
}

}  // namespace

bool ValidateItemUnit(TTStock& stock, const TField& itemField, const TField& unitField, bool showRefusal) {
    // The unit is looked up in LUnit by its full number and in Items_units by the number cut to 16
    // bits. An entry of 65537 would be cut to 1, but the LUnit count still looks for 65537, so it
    // does not pass as unit 1.
    const int32_t unit = FieldAsInt(unitField);
    // Whether the unit is one at all and whether the item has it, in one read.
    const db::RecordSet known = stock.DBStockCon.Db().Query(
        "SELECT (SELECT COUNT(*) FROM LUnit WHERE Item_id = ?), "
        "(SELECT COUNT(*) FROM Items_units WHERE Item_id = ? AND Unit_id = ?)",
        {Variant(unit), Variant(ItemText(itemField, false)), Variant(int(int16_t(unit)))});
    // A select of two counts returns one row even when nothing matches, so the row needs no test
    // for being empty.
    return UnitChecked(known.Value(0, 0).AsInt() > 0, known.Value(0, 1).AsInt() > 0, showRefusal);
}

bool ValidateItemUnit(const TClaimedItem& item, bool showRefusal) {
    return UnitChecked(item.unitExists, item.itemHasUnit, showRefusal);
}

bool ValidateItemUnit(const TTypedItem& typed, bool showRefusal) {
    return UnitChecked(typed.unitKnown, typed.itemHasUnit, showRefusal);
}

bool ValidateCanBuy(TTStock& stock, const TField& itemField, bool showRefusal) {
    return Checked(stock.CanBuyItem(ItemText(itemField, false)), showRefusal, "هذا الصنف غير متاح للشراء.",
                   "The specified item is not allowed to buy.");
}

bool ValidateCanSell(TTStock& stock, const TField& itemField, bool showRefusal) {
    return Checked(stock.CanSellItem(ItemText(itemField, false)), showRefusal, kNotForSaleA, kNotForSaleE);
}

// Shares its texts with the field version, so the user reads the same refusal whichever way the
// item was read.
bool ValidateCanSell(const TClaimedItem& item, bool showRefusal) {
    return Checked(item.canSell, showRefusal, kNotForSaleA, kNotForSaleE);
}

namespace {

// Guards the hook: SetItemPickerHook and FindItemByBarcode both take it before touching
// PickerHook().
std::mutex pickerMutex;
// The static inside the function is created on first use, so installing the hook does not depend
// on the order in which globals are set up.
TItemPickerHook& PickerHook() {
    static TItemPickerHook hook;
    return hook;
}

}  // namespace

void SetItemPickerHook(TItemPickerHook hook) {
    std::lock_guard lock(pickerMutex);
    PickerHook() = std::move(hook);
}

void FindItemByBarcode(TItemChosen callback, Tx11AdoConnection& conn, std::string_view barcode, bool showPicker,
                       std::string& itemId) {
    // Cleared first, so no match, a failed query and an opened picker all leave it empty.
    itemId.clear();
    try {
        const db::RecordSet rs =
            conn.Db().Query("SELECT Item_ID FROM Items_Barcode WHERE Lower(BarCode) = Lower(?) ORDER BY Item_ID",
                            {Variant(barcode)});
        if (rs.Empty()) return;
        // A single match is returned through itemId even with showPicker, and callback is then not
        // called; a caller has to handle both ways. For a barcode shared by A1 and A2, a call
        // without the picker gives A1, the first in code order.
        if (!showPicker || rs.RowCount() == 1) {
            itemId = rs.Value(0, 0).IsNothing() ? std::string() : rs.Value(0, 0).AsString();
            return;
        }
        // The hook is copied under the lock and called after it is released, so a picker that
        // stays open, or that leads to SetItemPickerHook, does not block on the mutex. With no
        // hook installed, nothing opens and itemId stays empty.
        TItemPickerHook hook;
        {
            std::lock_guard lock(pickerMutex);
            hook = PickerHook();
        }
        // The condition the picker runs is text: the barcode goes in through the
        // connection's one quoting routine.
        if (hook)
            hook("Items.Item_id IN (SELECT Item_ID FROM Items_Barcode WHERE Lower(BarCode) = Lower(" +
                     conn.QuoteText(barcode) + "))",
                 std::move(callback));
    } catch (const db::DbError& e) {
        // Logged either way; only a search the user made shows a box.
        const std::string shown = FailureShown("FindItemByBarcode", e);
        if (showPicker) ShowMsg(nullptr, shown);
    }
}

namespace {
Currency SalesPriceOf(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }
}  // namespace

// Asks in the opposite order to GetUnitSalesPrice: past sales come before the unit's list price.
// It takes the highest sale, not the latest, so sales at 10, 12 and then 11 give 12.
Currency SalesLinePrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId) {
    const std::string item(itemId);
    const Currency sold = SalesPriceOf(
        conn.DMax("Trans_b", "Price", "Item_id = ? And Unit_id = ? And Trans_type = 7", {item, int(unitId)}));
    // Sales at 0, such as giveaways, count as no price, and the unit's own price is used.
    if (sold != Currency()) return sold;
    return SalesPriceOf(conn.DLookup("Items_units", "Price", "Item_id = ? And Unit_id = ?", {item, int(unitId)}));
}

}  // namespace tallyra
