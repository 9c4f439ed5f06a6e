#pragma once
// Prices of document and catalogue lines: totals rounded by the firm's settings, the sales
// tax of an amount, and the sales price of one unit of an item.
//
//     Currency factor;
//     Currency price = GetUnitSalesPrice(conn, "A100", unitId, factor, 0, webPrice);
//     Currency tax = TaxOf(settings, price);
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"

namespace tallyra {

struct TAppSetupDataRec;
struct TClaimedItem;
struct TTypedItem;
class TField;
class TTStock;
class Tx11AdoConnection;

// Amounts above 0 rounded to whole units (UseTotalsAproxNearstInt) and then raised to the
// next half unit (UseTotalsAproxHieghtHalf); 0 and below never change.
Currency RoundAmount(const TAppSetupDataRec& settings, Currency amount);
// Amount x SalesTax / 100, rounded once to money: a piece's tax, never rounded to whole
// units (the firm's rounding of totals is a document's, RoundAmount).
Currency TaxOf(const TAppSetupDataRec& settings, Currency amount);
// The sales price of one unit: the base price (times the unit's factor when the base
// price is of another unit), else the unit's Items_units.Price, else the highest price of
// the item and unit on a sales line. Factor receives the unit's factor (1 when priceUnit
// is 0 or the unit itself). Lookups that fail read as 0.
Currency GetUnitSalesPrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId, Currency& factor,
                           int32_t priceUnit, Currency basePrice);

// The price a sales line of the item in the unit starts from (a purchase line shows it as
// its sales price): the highest price of the earlier sales lines (type 7, any store) of that
// item and unit, else the unit's Items_units.Price; 0 when neither has one.
Currency SalesLinePrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId);

// Prices through the session's engine.
void LookupBatchPrices(TTStock& stock, std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                       Currency& purchPrice, Currency& salesPrice);
void LookupUnitPrices(TTStock& stock, std::string_view itemId, int16_t unitId, Currency& purchPrice,
                      Currency& salesPrice);
void UpdateBatchSalesPrice(TTStock& stock, std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                           Currency price);
void UpdateBatchCost(TTStock& stock, std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                     Currency cost);
void SetUnitSalesPrice(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId, Currency price);
void SetUnitCost(Tx11AdoConnection& conn, std::string_view itemId, int16_t unitId, Currency cost);
// After a line is saved: a changed price of the line (not 0) is stored at once when none
// was stored or with autoFix, otherwise after the user answers Yes to "Fix purchase
// price" / "Fix sales price" (the question does not block; each answer is written in its
// own unit). Batch prices when batch or expiry date is given, unit prices otherwise.
void Check_Item_Prices_Change(TTStock& stock, std::string_view itemId, int16_t unitId, int32_t batchId, bool autoFix,
                              bool checkPurchPrice, Currency salesPrice, Currency purchPrice, int32_t expDate);

// Posting wrappers of document lines: the key values come from the line's fields (their
// old values with useOldValues), the quantities as passed. A refused add, take or move
// shows the engine's text and ends the caller's action (ShowTranslatedError), which rolls
// back the caller's unit; they return true otherwise. Reserve and order return false.
bool PostAddFromFields(TTStock& stock, const TField& storeField, const TField& itemField, const TField& batchField,
                       const TField& expField, const TField& unitField, Currency unitQty, Currency qtyIn, Currency cost,
                       bool useOldValues);
bool PostAddForStore(TTStock& stock, int16_t storeId, const TField& itemField, const TField& batchField,
                     const TField& expField, const TField& unitField, Currency unitQty, Currency qtyIn, Currency cost,
                     bool useOldValues);
bool PostOutFromFields(TTStock& stock, const TField& storeField, const TField& itemField, const TField& batchField,
                       const TField& expField, const TField& unitField, Currency unitQty, Currency qtyOut,
                       bool useOldValues);
bool PostOutForStore(TTStock& stock, int16_t storeId, const TField& itemField, const TField& batchField,
                     const TField& expField, const TField& unitField, Currency unitQty, Currency qtyOut,
                     bool useOldValues);
bool PostReserveFromFields(TTStock& stock, const TField& storeField, const TField& itemField, const TField& batchField,
                           const TField& expField, const TField& unitField, Currency unitQty, Currency qty,
                           bool useOldValues);
bool PostPurchaseOrderFromFields(TTStock& stock, const TField& storeField, const TField& transIdField,
                                 const TField& itemField, Currency qty, bool useOldValues);
// Moves a receiving document's lines from the field's old store to its current one.
bool PostTransferFromFields(TTStock& stock, const TField& storeField, int16_t transType, int32_t transId);
// The item ledger month of the date (bad input ends the action with its text).
void PostItemLedgerFromFields(TTStock& stock, const TField& storeField, const TField& itemField,
                              const TField& dateField, Currency qtyIn, Currency qtyOut, bool useOldValues);
void PostItemLedgerForStore(TTStock& stock, int16_t storeId, const TField& itemField, const TField& dateField,
                            Currency qtyIn, Currency qtyOut, bool useOldValues);
// A saved issue document whose store changed: its issued quantities move from the field's
// old store to its new one (stock and ledger, all or nothing). False with the engine's
// text shown when the new store cannot give them.
bool ChangeTransactionStore(TTStock& stock, const TField& storeField, int16_t transType, int32_t transId);

// Item checks; with showRefusal a refusal is shown (the action goes on).
bool ValidateItemField(TTStock& stock, const TField& itemField, bool showRefusal);
bool ValidateItemId(TTStock& stock, std::string_view itemId, bool showRefusal);
bool ValidateItemUnit(TTStock& stock, const TField& itemField, const TField& unitField, bool showRefusal);
bool ValidateCanBuy(TTStock& stock, const TField& itemField, bool showRefusal);
bool ValidateCanSell(TTStock& stock, const TField& itemField, bool showRefusal);
// The same checks of an item as its line's claim read it (ItemClaim.h); the unit's, of a
// claim taken for the line.
bool ValidateCanSell(const TClaimedItem& item, bool showRefusal);
bool ValidateItemUnit(const TClaimedItem& item, bool showRefusal);
// The item check of a code typed into a line, as its facts read it (common/TypedItem.h), and
// the check of the item's default unit.
bool ValidateItemId(const TTypedItem& typed, bool showRefusal);
bool ValidateItemUnit(const TTypedItem& typed, bool showRefusal);

// The item picker of the master-data screens, limited by an SQL condition on Items; it
// calls onChosen with the code the user picks. The screen layer installs it at start-up
// (the engine is built before the screens).
using TItemChosen = std::function<void(const std::string& itemId)>;
using TItemPickerHook = std::function<void(const std::string& condition, TItemChosen onChosen)>;
void SetItemPickerHook(TItemPickerHook hook);
// The item of a barcode, compared without regard to letter case as barcodes are unique
// (bound, never spliced into the lookup). With showPicker and a
// barcode shared by several items the picker opens on them, callback receives the choice
// and itemId stays empty; without it the first item found.
void FindItemByBarcode(TItemChosen callback, Tx11AdoConnection& conn, std::string_view barcode, bool showPicker,
                       std::string& itemId);

}  // namespace tallyra
