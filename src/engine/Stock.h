#pragma once
// The stock engine of one session: every stock document changes Items_stock (the balance
// per store, item, batch and expiry date), Items_ledger (one row per store, item and
// month) and the item prices only through it.
//
// Every change is a unit of work on the session's connection (a savepoint when the
// caller already holds one), built from atomic conditional statements, so that parallel
// sessions neither lose a posting nor drive a balance below zero:
//
//     TTStock& stock = *UniMainModule().Stock;
//     if (!stock.DoOuTfrxomStock("1", "A100", 7, 20251231, 1, 1, 3)) ShowErrorAbort(stock.ErrorMessage());
//
// A refused posting returns false and leaves "[tag]" + CRLF + the reason in ErrorMsg, in
// the session's language; the database is then as it was before the call. A kit (an item
// with Items.Is_asm) holds no stock of its own: it posts its parts alone, a part that is
// refused refusing the whole kit, and its stock is the whole kits its parts allow.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/StockReplay.h"
#include "lib/BiTextError.h"
#include "platform/db/Connection.h"
#include "platform/db/Types.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;
class TField;
struct TCartList;
struct TAppSetupDataRec;
struct TTypedItem;
class Tx11AdoConnection;

// Tags that begin the engine's refusal texts (compare these, not the language).
inline constexpr std::string_view kAddToStockTag = "[AddToStock]";
inline constexpr std::string_view kOutFromStockTag = "[OuTfrxomStock]";
inline constexpr std::string_view kReserveStockTag = "[ReserveStock]";
inline constexpr std::string_view kUpdatePurchaseOrderTag = "[UpdatePurchaseOrder]";
inline constexpr std::string_view kItemLedgerTag = "[UpdateItemLedger]";
inline constexpr std::string_view kUnitQtyTag = "[UpdateItemUnitQty]";
inline constexpr std::string_view kStockTransferTag = "[StockTransfer]";
inline constexpr std::string_view kValidateStockTag = "[Validate Stock]";
inline constexpr std::string_view kDeleteTag = "[DelTransaction]";
inline constexpr std::string_view kAdaptStocktakingTag = "[AdaptStocktaking]";
inline constexpr std::string_view kLaterDaysTag = "[StockOnLaterDays]";

// Bad input of an operation without a result (the ledger postings): the screen shows
// Text(arabic session) and ends the action.
class TStockError : public TBiTextError {
public:
    using TBiTextError::TBiTextError;
};

class TTStock {
public:
    // CreateUser: the engine on the session's connection (not owned), with its own
    // money-ledger engine on the same connection.
    explicit TTStock(Tx11AdoConnection& conn1);
    static std::unique_ptr<TTStock> CreateUser(Tx11AdoConnection& conn1);
    ~TTStock();
    TTStock(const TTStock&) = delete;
    TTStock& operator=(const TTStock&) = delete;

    // The text of the last refusal or error; a success leaves it as it was.
    std::string ErrorMsg;
    // Reserved; always 0.
    int32_t ErrorCode = 0;
    std::unique_ptr<TCashLedger> CashAdm;
    Tx11AdoConnection& DBStockCon;
    // The session's settings (UseExpireDate); set by the session module. Without them
    // batches and expiry dates are not tracked.
    const TAppSetupDataRec* SetupData = nullptr;

    std::string ErrorMessage() const { return ErrorMsg; }
    int32_t ErrorMessageCode() const { return ErrorCode; }

    // Every group below Parent_id, each followed by its own subtree, ", " between them.
    std::string SubGroups(int16_t parentId);
    bool ItemExists(std::string_view itemId);
    bool CanBuyItem(std::string_view itemId);
    bool CanSellItem(std::string_view itemId);
    bool IsItemUnit(std::string_view itemId, int16_t unitId);
    // Qty_in - Qty_out of the stock row (0 without one); for a kit the whole kits its
    // parts allow (the smallest part quotient, cut to whole kits when above 0; 0 for a
    // kit that contains itself or has no parts).
    Currency GetCurrentItemAmount(std::string_view itemId, int32_t storeId, int32_t batchId, int32_t expDate);

    // Every stock row a unit of work lowers (a take, a reservation, a receipt taken back) is
    // held, as the unit commits, on every day from the earliest day the unit posted the
    // row's item to its ledger: the row's balance at the end of each of those days, counted
    // from its documents' lines by their dates, stays at or above zero. A document dated
    // before others that took what it rests on is refused so, as is the deletion of a
    // receipt a later issue rests on; the commit throws TStockError, with the text in
    // ErrorMsg, and the unit rolls back. A row whose item the unit posted to no ledger
    // month is no document's line and is not held.
    //
    // A document moved to another day lowers no stock of its own, yet may leave a day
    // short: its rows (its kit's parts) are held from that day too, locked against other
    // sessions' postings to the end of the unit.
    void HoldStockFrom(int16_t storeId, std::string_view itemId, int32_t batchId, int32_t expDate, int32_t day);

    // Adds Qty_in (negative: removes an earlier addition). Refused when the row would show
    // more issued than received. A cost above 0 becomes the unit's Cost.
    bool DoAddToStock(std::string_view storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                      int16_t unitId, Currency unitQty, Currency qtyIn, Currency cost);
    // While one lives, the session's takes of one item that is no kit, in the unit open when
    // it was made, may wait for that unit's next round trip (db::Connection::
    // ExecuteLaterChangingRow): a store short of the item then fails the whole unit, and
    // db::NoRowChanged::Explain tells the refusal, shown as Shown shows it, once the unit
    // has rolled back. For a caller that shows a refused take and so ends its unit, inside
    // a unit whose failure is explained (the document form's); takes inside a later unit
    // (a savepoint a caller may undo alone and go on) run at once.
    class TakesAtCommit {
    public:
        // An empty code: none.
        TakesAtCommit(TTStock& stock, std::string itemId);
        ~TakesAtCommit();
        TakesAtCommit(const TakesAtCommit&) = delete;
        TakesAtCommit& operator=(const TakesAtCommit&) = delete;

    private:
        TTStock& stock_;
    };
    // Takes Qty_out (negative: gives back an earlier issue). No row: "Out of stock".
    bool DoOuTfrxomStock(std::string_view storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                         int16_t unitId, Currency unitQty, Currency qtyOut);
    // Moves a document's received (issued) quantities from Store_id to TStore_id, stock
    // and ledger, all or nothing.
    bool StockTransferTrans(int16_t storeId, int16_t tStoreId, int16_t transType, int32_t transId);
    bool OStockTransferTrans(int16_t storeId, int16_t tStoreId, int16_t transType, int32_t transId);

    // One part of a kit: its item and how many one kit takes.
    struct KitPart {
        std::string item;
        Currency qty;
    };

    // An issue of an item for which no batch was chosen (an offer becoming an invoice):
    // Qty base units leave the store's stock rows, the first to expire first (a row
    // without an expiry date before every dated one, then by batch), as much from each as
    // it holds. A kit leaves through its parts, at one batch and expiry date for each
    // portion, as every posting of a kit does: its portion at a row key is as many kits as
    // every part holds there (whole kits, or what is left of the issue when that fits).
    struct TIssuePortion {
        int32_t batch = 0, exp = 0;
        Currency qty;  // base units of the item; of a kit, kits
    };
    // Issues planned one after another over one store, from its rows not expired before
    // today (no batch was chosen): each counts what the plans before it took from a row,
    // so an item on several lines, or a part sold beside its kit, is never counted twice.
    // The plan only reads; each portion is then taken with DoOuTfrxomStock, whose
    // conditional take is the last word.
    class TIssuePlan {
    public:
        // lock: on the server the rows read are locked to the end of the caller's unit, so
        // that what the plan counts on stays there until it is taken.
        TIssuePlan(TTStock& stock, int16_t storeId, bool lock);
        // The portions of qty base units of the item; nullopt, with nothing counted, when
        // the rows cannot give all of it (a kit without parts gives nothing).
        std::optional<std::vector<TIssuePortion>> Take(const std::string& itemId, Currency qty);

    private:
        struct TRow {
            int32_t batch = 0, exp = 0;
            Currency left;
        };
        std::vector<TRow>& RowsOf(const std::string& itemId);
        bool TakeKit(const std::vector<KitPart>& parts, Currency qty, std::vector<TIssuePortion>& portions);
        TTStock& stock_;
        int16_t store_;
        bool lock_;
        std::map<std::string, std::vector<TRow>> rows_;  // each item's rows, as the plans left them
    };

    // Reserves Qty (into Qty_out and Qty_book); a negative Qty releases.
    bool DoReserveStock(std::string_view storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                        int16_t unitId, Currency unitQty, Currency qty);
    bool ReserveStock(const TField& storeId, const TField& itemId, const TField& batchId, const TField& expDate,
                      const TField& unitId, Currency unitQty, Currency qty, bool useOldValues);
    // Adds Qty to Delivered of the item's first line (lowest Row_id) of purchase order
    // Trans_id, kept within 0 and the line's Qty.
    bool DoUpdatePurchaseOrder(int32_t storeId, int32_t transId, std::string_view itemId, Currency qty);

    // Posts both quantities into the month and shifts every later month of the store and
    // item. A posting that lowers the balance of a month before the current one is refused
    // when a month from its own on would then close below nothing while a later month
    // exists: a later document already took those goods (a kit, whose months log only its
    // own movements, excepted). Bad input and that refusal throw TStockError; a database
    // error throws db::DbError (the caller's unit then fails).
    void DoUpdateItemLedger(std::string_view storeId, std::string_view itemId, int16_t yearId, int16_t monthId,
                            Currency qtyIn, Currency qtyOut);
    // The same for a document's line of the date (yyyymmdd): its month, and the day from
    // which the unit holds the store's stock on every later day.
    void DoUpdateItemLedgerOn(const std::string& storeId, const std::string& itemId, int32_t date, Currency qtyIn,
                              Currency qtyOut);
    // Gives every item of the store with an earlier month a row for this month.
    void UpdateItemLedgerRep(int16_t storeId, int16_t yearId, int16_t monthId);

    // Cost and Price of the item's unit (0 without a row).
    void GetUnitPrices(std::string_view itemId, int16_t unitId, Currency& purchPrice, Currency& salesPrice);
    // The batch's prices; the unit's when both batch prices are 0.
    void GetItemPrices(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate, Currency& purchPrice,
                       Currency& salesPrice);
    void UpdateItemSalesPrice(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                              Currency price);
    void UpdateItemCost(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate, Currency cost);
    void UpdateItemPrices(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                          Currency purchPrice, Currency salesPrice);
    // Rescales every line of the item recorded in the unit from the old factor to the new
    // one, all or nothing; factors of 0 or less are refused.
    bool UpdateItemUnitQty(std::string_view itemId, int16_t iuUnitId, Currency oldUnitQty, Currency newUnitQty);

    // Queries. They never raise: a failing read gives 0.
    // Would the row, after receiving Qty_in and issuing Qty_out, still show at least as
    // much received as issued (a kit: each of its parts). With showMsg a
    // refusal shows the balance and ends the action; a missing row refuses silently.
    bool ValidateItemStock(std::string_view itemId, int32_t storeId, int32_t batchId, int32_t expDate,
                           int32_t transType, Currency qtyIn, Currency qtyOut, bool showMsg);
    // The item's whole balance in the store, over all batches and expiry dates (a kit: the
    // whole kits its parts allow).
    Currency GetCurItemQty(std::string_view itemId, int32_t storeId);
    // Sold in the store during the last 30 days (invoices and point of sale alike).
    Currency GetLastMonthItemConsumedQty(std::string_view itemId, int32_t storeId);
    // The balance of that batch and expiry date for a date-tracked item when the firm
    // tracks them and either is given; the item's whole balance in the store otherwise. A
    // kit: the whole kits its parts allow, each part counted so.
    Currency GetCurrentQuantity(int32_t storeId, std::string_view itemId, int32_t batchId, int32_t expDate);
    // The same of a typed code's item in the store its facts were read for, taken from
    // those facts where they hold the answer (an item that is neither a kit nor counted by
    // batch here), read as above otherwise.
    Currency GetCurrentQuantity(const TTypedItem& typed, int32_t batchId, int32_t expDate);
    // Net bonus of a batch over all stores: purchases and sales returns less purchase
    // returns and sales, each sum rounded to whole units.
    int32_t GetLastItemBonus(std::string_view itemId, int32_t batchId, int32_t expDate);
    // Stocktaking figures: the stock, what remains to be counted, and 0.
    void GetItemData(int16_t storeId, int32_t transId, std::string_view itemId, int32_t batchId, int32_t expDate,
                     Currency& qtyStock, Currency& qty, Currency& difference);
    // The book balance (each sum rounded to whole units, halves to even); transId unused.
    Currency Get_Item_Data(int16_t storeId, int32_t transId, std::string_view itemId, int32_t batchId, int32_t expDate);
    // Already counted in the stocktaking, in base units.
    Currency ClacItemQty(int32_t transId, int32_t storeId, std::string_view itemId, int32_t batchId, int32_t expDate);

    // Deletes a stock document: claims its header (a second deletion finds nothing to
    // claim), reverses every live line's stock and item ledger, flags the lines and, for
    // purchases, returns and sales, reverses the party's ledger month. One unit: a refusal
    // leaves everything as it was, with the reason in ErrorMsg.
    bool DelTransaction(int32_t storeId, int32_t transType, int32_t transId);
    // A transfer from Store_id to TStore_id; any type but 4 gives false without a text.
    bool DelTransaction4(int32_t storeId, int32_t tStoreId, int32_t transType, int32_t transId);

    // Turns the stocktaking's differences into one new adjustment (numbered inside the
    // unit), posts it, and marks the stocktaking posted with the link. Returns the
    // adjustment's number; 0 with ErrorMsg on a refusal (nothing stored). pCallBack is
    // the screen's progress object, unused.
    int32_t AdaptStocktaking(int32_t storeId, int32_t transId, int32_t userId, int32_t transDate,
                             void* pCallBack = nullptr);

    // What a web booking could not reserve of a cart line (base units).
    struct TBookingShortfall {
        std::string item;
        int32_t store = 0;
        Currency wanted, booked;
    };
    // One booking a checkout wrote: its store and number and its header's totals.
    struct TWebBooking {
        int32_t store = 0, number = 0;
        Currency itemsCost, taxAmount, netCost;
    };
    // Books the cart as web bookings of the customer in one unit, one booking per store of
    // the cart's lines (in the order the stores first appear), each with its own number,
    // header and first history row (the header's tax percent that of its lines, as the
    // cart carries it): each line's base quantity (Qty x Unit_qty) is reserved
    // over the item's batches in its store, oldest batch first, one booking line per batch.
    // A batch's portion that is a whole number of the cart line's unit is written in that
    // unit at the cart's price; any other in the base unit at the price per base unit. A
    // header's totals are the sums of its own lines; the totals returned, of all of them.
    // What could not be reserved is listed in shortfalls. Returns the first booking's
    // number; 0, with nothing written, for an empty cart or when no line could be reserved.
    // A database error rolls everything back and ends the action with its text.
    int32_t InserWebCustBook(TCartList& cartList, int32_t customerId, Currency& itemsCost, Currency& taxAmount,
                             Currency& netCost, std::vector<TBookingShortfall>* shortfalls = nullptr,
                             std::vector<TWebBooking>* bookings = nullptr);
    // What a web order of today could reserve of the item in the store, in base units: the
    // rows InserWebCustBook takes from (holding stock, not expired before today, no kit),
    // so that the cart offers no more than its order books.
    Currency WebBookableQuantity(int32_t storeId, std::string_view itemId);
    // What the connection sent from the last checkout's first stock reservation to the end
    // of its unit: what another cart of the same items waits through.
    db::Traffic SentSinceReserved() const;

    // The stock rebuild: Items_stock and Items_ledger recomputed from the document lines
    // by the replay (StockReplay.h) and only the rows that differ written, in one unit
    // that first locks both tables against postings (SQLite: the write lock), so the
    // postings of other sessions wait for it, or are refused with "try again", and are
    // neither lost nor counted twice. It also brings the recorded unit factors of the
    // lines up to date (quantities converted from the recorded factor) and deletes lines
    // without a header. A maintenance action: the menu tells the user before it starts.
    // The item codes whose rows differ from the documents, " 'A' , 'B' " (SQL IN list
    // form, quoted by the connection); empty when none.
    std::string GetItemsStockProblem();
    // Gives every (store, item, batch, expiry) of a line a stock row of zeros.
    void FixMissedITemInItemsStock();
    // Inside the caller's unit: Items_stock and Items_ledger held against every other
    // session's postings until the unit ends (they wait, or are refused with "try again"),
    // so that what the caller reads of the documents stays true until it writes.
    void HoldStockAgainstPostings();
    // False with ErrorMsg "Failed to fix" and the reason on a database error.
    bool RecalcItemsStock(bool itemsWithProbOnly);
    // RecalcItemsStock, then "Items stock and Ledger Recalculated" ending the action.
    void RecalcItemStockAndLedger(bool onlyWithProb);
    // What the last rebuild reported: keys whose issues exceed their receipts (posted to
    // stock and ledger as the documents say), and lines left with their recorded factor 0.
    struct TRebuildReport {
        std::vector<TStockRowKey> negativeStock;
        std::vector<std::string> zeroFactorLines;
        int64_t rowsWritten = 0;
    };
    TRebuildReport RebuildReport;

private:
    db::Traffic reservedAt_;
    // The item whose takes may wait for the commit, and the depth of the unit they wait in.
    std::string takesAtCommitItem_;
    int takesAtCommitDepth_ = 0;
    enum class Posting { Add, Take, Reserve };
    void RefreshUnitFactors();
    void DeleteOrphanLines();
    void WriteReplay(const TStockReplay& replay, const std::set<std::string>* items);
    struct DocumentLine {
        int16_t store = 0;
        std::string item;
        int32_t batch = 0, exp = 0, date = 0, row = 0;
        int16_t unit = 0;
        Currency unitQty, qtyIn, qtyOut;
    };
    bool UseExpireDate() const;
    std::vector<DocumentLine> LiveLines(int32_t storeId, int32_t transType, int32_t transId);
    bool ClaimDocument(int32_t storeId, int32_t transType, int32_t transId, bool allStores);
    int32_t CountedDate(int32_t storeId, int32_t transType, int32_t transId);
    bool ReverseLine(int32_t transType, const DocumentLine& line);
    bool ReverseParty(int32_t storeId, int32_t transType, int32_t transId);
    bool DeleteDocument(int32_t storeId, int32_t transType, int32_t transId);
    bool DeleteTransfer(int32_t storeId, int32_t tStoreId, int32_t transId);
    // One deletion as one unit: a refusal or error undoes all of it.
    bool RunDeletion(const std::function<bool()>& deletion);
    struct StockKey {
        int16_t store = 0;
        std::string item;
        int32_t batch = 0;
        int32_t exp = 0;
    };

    // What the open unit lowered (see HoldStockFrom): each row with the item its document
    // line named (the kit, for a kit's parts), and the earliest day the unit posted each
    // store's item to the ledger. Checked as the unit commits.
    struct TDatedRows {
        TTStock* engine = nullptr;  // for ErrorMsg; null once the engine is gone
        std::map<std::tuple<int16_t, std::string, int32_t, int32_t>, std::string> rows;
        std::map<std::pair<int16_t, std::string>, int32_t> days;
    };
    std::shared_ptr<TDatedRows> dated_;
    TDatedRows& DatedRows();
    void NoteLowered(const StockKey& key, const std::string& postedItem);
    void NoteLedgerDay(int16_t storeId, std::string_view itemId, int32_t day);
    static void CheckDatedRows(db::Connection& db, const TDatedRows& dated);

    // The readers of an open document line's fields (old values with UseOldValues).
    bool AddToStockFromFields(const TField& storeId, const TField& itemId, const TField& batchId, const TField& expDate,
                              const TField& unitId, Currency unitQty, Currency qtyIn, Currency cost, bool useOldValues);
    bool AddToStockForStore(int16_t storeId, const TField& itemId, const TField& batchId, const TField& expDate,
                            const TField& unitId, Currency unitQty, Currency qtyIn, Currency cost, bool useOldValues);
    bool OutFromStockFromFields(const TField& storeId, const TField& itemId, const TField& batchId,
                                const TField& expDate, const TField& unitId, Currency unitQty, Currency qtyOut,
                                bool useOldValues);
    bool OutFromStockForStore(int16_t storeId, const TField& itemId, const TField& batchId, const TField& expDate,
                              const TField& unitId, Currency unitQty, Currency qtyOut, bool useOldValues);
    void UpdateItemLedgerFromFields(const TField& storeId, const TField& itemId, const TField& transDate,
                                    Currency qtyIn, Currency qtyOut, bool useOldValues);
    void UpdateItemLedgerForStore(int16_t storeId, const TField& itemId, const TField& transDate, Currency qtyIn,
                                  Currency qtyOut, bool useOldValues);

    // One posting of a stock operation as a unit of work: parses the store, runs the
    // posting and its kit parts, and turns database errors into the tagged text.
    bool RunPosting(Posting kind, std::string_view storeText, std::string_view itemId, int32_t batchId, int32_t expDate,
                    int16_t unitId, Currency qty, Currency cost);
    bool Post(Posting kind, const StockKey& key, int16_t unitId, Currency qty, Currency cost,
              std::vector<std::string>& path);
    // atCommit: a take held back to the unit's next round trip (TakesAtCommit), true unless
    // it ran at once and changed no row.
    bool PostRow(Posting kind, const StockKey& key, Currency qty, bool atCommit = false);
    // Whether a take of the item may wait for the unit's commit (TakesAtCommit).
    bool TakeMayWait(std::string_view itemId);
    void RefuseRow(Posting kind, const StockKey& key);
    std::string SubGroupsBelow(int16_t parentId, std::vector<int16_t>& path);
    bool IsKit(std::string_view itemId);
    std::vector<KitPart> KitParts(std::string_view itemId);
    std::optional<Currency> ItemAmount(const StockKey& key, std::vector<std::string>& path);
    // The whole kits the parts allow, each part's amount from partAmount (nullopt: the kit
    // met again on its own explosion path).
    std::optional<Currency> KitsAllowed(const std::string& kit, std::vector<std::string>& path,
                                        const std::function<std::optional<Currency>(const std::string&)>& partAmount);
    std::optional<Currency> StoreQuantity(int32_t storeId, const std::string& itemId, int32_t batchId, int32_t expDate,
                                          std::vector<std::string>& path);
    // day: the posting's day when the caller knows it (0: the month's first day stands for
    // it, for the check of later days).
    void LedgerPosting(int16_t storeId, std::string_view itemId, int16_t yearId, int16_t monthId, Currency qtyIn,
                       Currency qtyOut, int32_t day = 0);
    void UpdateItemLedgerOn(std::string_view storeId, std::string_view itemId, int16_t yearId, int16_t monthId,
                            Currency qtyIn, Currency qtyOut, int32_t day);
    void PostLedgerDate(const std::string& storeId, const std::string& itemId, int32_t date, Currency qtyIn,
                        Currency qtyOut);
    // Refuses (RefuseLedger) a posting that left one of the item's months closing below nothing:
    // its own month or any after it, today's and later ones included (those with the commit).
    void KeepLaterMonthsCovered(int16_t storeId, std::string_view itemId, int16_t yearId, int16_t monthId);
    // Stores the ledger's tag and the text, then throws it as TStockError.
    [[noreturn]] void RefuseLedger(const TBiText& text);
    bool MoveDocument(bool issued, int16_t storeId, int16_t tStoreId, int16_t transType, int32_t transId);
    void WritePrices(std::string_view itemId, int16_t unitId, int32_t batchId, int32_t expDate,
                     std::optional<Currency> purchPrice, std::optional<Currency> salesPrice);

    // Stores "[tag]" + CRLF + text and returns false.
    bool Refuse(std::string_view tag, const std::string& text);
    bool RefuseDbError(std::string_view tag, const db::DbError& error);
    // A quantity or amount beyond the money range (a Currency overflow).
    bool RefuseOverflow(std::string_view tag);
    std::string ItemName(std::string_view itemId);
};

// Refusal texts in the session's language (Arabic twin first).
TBiText StockBalanceText();
TBiText StockOutOfStockText();
TBiText StockKitCycleText();
TBiText StockBadStoreText();
TBiText StockBadDateText();
TBiText StockLaterMonthText();
TBiText StockBadUnitFactorText();
TBiText StockNegativePartText();
TBiText StockPurchaseOrderText();
TBiText StockTryAgainText();
TBiText StockNotSupportedText();
TBiText DocumentDeletedText();
TBiText DocumentMissingText();
TBiText DocumentPostedText();
TBiText StocktakingPostedText();
TBiText StocktakingMissingText();
// What the menu tells the user before a rebuild starts.
TBiText StockRebuildNoticeText();

// A line sold in a unit of `factor` base units (qty of that unit; price, discount and tax
// per unit), leaving the store in portions of base units (one per stock row the issue
// used), as the document lines that carry it are written. One portion holding all of it
// is the line as it is. Otherwise a portion that is whole units of the line's unit stays in
// that unit, and the others go in the base unit with each amount per piece to four
// decimals; what that rounding lost or added over the pieces goes back a ten-thousandth to
// a piece, on the last pieces. Every piece is then charged the line's own amount per piece
// rounded down or up, and the portions come to exactly what the line charges for the base
// units they hold. A portion may so be written as up to four lines.
struct TLineFigures {
    int32_t unit = 0, baseUnit = 0;
    Currency factor, qty, price, disc, tax;
};
struct TPortionFigures {
    int32_t unit = 0;
    Currency unitQty, qty, price, disc, tax;
};
struct TPortionLine {
    size_t portion = 0;  // the index of the portion it carries
    TPortionFigures figures;
};
std::vector<TPortionLine> PortionLines(const TLineFigures& line, const std::vector<Currency>& portions);

// The 16-bit store number a decimal text names; nullopt for anything else.
std::optional<int16_t> StoreNumberFromText(std::string_view text);
// (q / oldFactor) x newFactor, rounded once to four decimals (half away from zero).
Currency RescaleQuantity(Currency q, Currency oldFactor, Currency newFactor);

}  // namespace tallyra
