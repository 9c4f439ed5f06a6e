#pragma once
// The stock vouchers: members of the document form (common/DocumentForm.h) on Trans_a and
// Trans_b whose lines move stock into, out of or between stores without a counterparty,
// and the stocktaking sheet (Stock_a, Stock_b), whose lines count the same items.
// This layer holds what they share, so that each voucher stays a thin leaf:
//  - the header's controls: the store (its number and the current store's name), the
//    read-only number, the date with its calendar button, the remarks, the total labels;
//  - the line grid's columns, the line totals, and the item's balance under the grid;
//  - the item, unit and batch handlers (a barcode or a typed item number, the unit's
//    factor and prices, a batch's prices), the line checks, the batch picker on Space;
//  - a line's base quantity posted in or out through the engine's field wrappers, and a
//    saved voucher's lines carried to another store or month in the header's save.
// Everything runs inside the unit of work of the document form's action, so a refusal
// anywhere leaves stock, ledger and rows as they were.
//
// A leaf describes its member with StockMember, passes its rules, adds its columns and
// calls InitDocumentForm last (see Stock_In.cpp).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/DocumentForm.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TDataSetSource;
class TTStock;
class TUniMainModule;

// How a voucher checks the batch and expiry date of a line.
enum class TBatchCheck {
    WhenDated,        // below 0 refused, for an item with dates while the firm tracks them
    ZeroWhenUndated,  // as WhenDated; an item without dates gets batch and expiry 0
    Always            // below 0 refused
};

// Whether batch and expiry cells take typed values while the firm tracks expiry.
enum class TBatchTyping {
    Free,
    DatedItemsOnly,  // an item without dates keeps 0
    Never            // the batch picker or a scanned code fills them
};

// The differences between the stock vouchers, said once by each leaf.
struct TStockVoucherRules {
    // The base quantity's column: "Qty_in" (stock comes in) or "Qty_out".
    std::string QtyColumn = "Qty_in";
    // An item typed as its number (not a barcode) gets no unit, price or quantity.
    bool DefaultsOnlyFromBarcode = false;
    // The item's unit fills Cost too (else Price only, and Qty starts again at 1).
    bool DefaultsFillCost = true;
    // A changed unit takes its factor from the item's units (else Unit_qty stays 1 and the
    // unit only labels the line) and, with UnitFillsPrices, its own prices.
    bool UnitSetsFactor = true;
    bool UnitFillsPrices = false;
    // With expiry tracking, a changed batch or expiry date takes the batch's prices.
    bool BatchFillsPrices = false;
    // The item's balance in the voucher's store under the grid.
    bool ShowsBalance = false;
    // Space in the batch or expiry column opens the store's batch picker (else Space in the
    // expiry column opens the calendar).
    bool BatchPicker = false;
    // What may be typed into the batch and expiry cells while the firm tracks expiry.
    TBatchTyping BatchTyping = TBatchTyping::Free;
    // Space after a typed item: the batch picker (or, for an item without batches, the line
    // saved and the next begun); else only the move to the batch column.
    bool TypedItemPicksBatch = true;
    // After the batch picker's OK for a typed item, the line is saved and the next begun
    // when the chosen batch is at least this.
    int32_t SaveFromBatch = 0;
    TBatchCheck BatchCheck = TBatchCheck::WhenDated;
    // "Total Purch. Price" beside "Total Sales price".
    bool PurchaseTotal = true;
};

class TStockVoucher : public TDocumentForm {
public:
    // Header controls.
    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"},
        lblRemarks{pnlHeader, "lblRemarks"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_ID{pnlHeader, "xTrans_ID"},
        xTrans_date{pnlHeader, "xTrans_date"};
    ui::TUniDBLookupComboBox cbStore{pnlHeader, "cbStore"};
    ui::TUniButton btnPickDate{pnlHeader, "btnPickDate"};
    ui::TUniMemo xRemarks{pnlHeader, "xRemarks"};
    ui::TUniLabel lblTotalPurch{pnlHeader, "lblTotalPurch"}, lbTotalPurchasePrice{pnlHeader, "lbTotalPurchasePrice"},
        lblTotalSales{pnlHeader, "lblTotalSales"}, lbTotalSalesPrice{pnlHeader, "lbTotalSalesPrice"};
    // The current line's item balance, beside the line toolbar.
    ui::TUniLabel lblCurItemLedgerTitle{Toolbar2, "lblCurItemLedgerTitle"},
        lblCurItemLedger{Toolbar2, "lblCurItemLedger"};

    const TStockVoucherRules& Rules() const { return rules_; }

    // The member every stock voucher starts from: Trans_a/Trans_b of the type in the
    // current store, listed by date and number, lines with their item's and unit's names,
    // the pickers on the item and unit columns, Go-to by number (Fx 112) and by date,
    // deleted through the engine, Fx 1 (deleted), 2 (the question), 5 (not found).
    static TDocumentMember StockMember(std::string screenKey, int16_t type);

protected:
    // fx: the voucher's own texts; the ones every stock voucher shares (1 deleted, 2 the
    // delete question, 23 unit, 37 kit, 39 quantity, 40 batch, 112 the Go-to number) are added.
    TStockVoucher(TUniMainModule& m, std::string name, TDocumentMember member, TStockVoucherRules rules,
                  std::initializer_list<MsgHolderItemRec> fx);
    ~TStockVoucher() override;

    struct TColumn {
        std::string field;
        const char *titleA, *titleE;
        int width;
        bool readOnly = false;
    };
    // The grid's columns in order ("@ItemName" and "@UnitName" stand for the name columns
    // of the session's language), each titled in both languages.
    void AddColumns(std::initializer_list<TColumn> columns);
    // The columns every voucher begins with: item no., item name, batch, expiry, unit no.,
    // unit, quantity (the unit column at 4, or 2 without batches and expiry dates).
    void AddItemColumns();
    // A calculated line column: Qty x the price column, for a line with an item and a unit.
    void AddLineTotal(std::string name, std::string priceColumn);

    TTStock& Stock();
    TUniMainModule& Module() { return module_; }
    // The header's store and the voucher's key values (stored or current).
    int16_t HeaderStore(bool stored = false);

    // ---- steps shared by the stock vouchers ----
    std::string BaseQuantityColumn() const override { return rules_.QtyColumn; }
    Currency BaseQuantity() override;
    void OpenLookups() override;
    void RecalcTotals() override;
    void HeaderShown() override;
    void GetCurrentQty() override;
    void ItemChosen(const std::string& itemId) override;
    bool LineCellReadOnly(int row, int col) override;
    void LineSpace(const std::string& field) override;
    bool TypedItemSpace() override;

    // The header's store and date checks: a store that Stores lacks (storeFx), a date that
    // is no calendar day (dateFx).
    void CheckStoreAndDate(int storeFx, int dateFx);
    // The line checks, each refusal ending the save: the item and its unit (the engine's
    // own texts), a kit (Fx 37), batch and expiry by the rules (Fx 40: a negative batch, an
    // expiry that is no day), a unit without a
    // factor (Fx 23), a quantity below 1 (Fx 39).
    void CheckLine();
    // The line's base quantity posted in or out of its store (stock and item ledger): a new
    // line posts it, an edited one its difference, or, when its item, batch or expiry
    // changed, takes its stored posting back and posts the new one (an issue takes the new
    // quantity first, so a short store refuses before anything moves).
    void PostLineInOrOut();
    // A deleted line's posting taken back.
    void ReverseLineInOrOut();
    // A line of a kit (which holds no stock of its own: its parts do) refused with the text.
    void RefuseKit(int fx);
    // The line's batch is not below 0 and its expiry is none (0) or a calendar day.
    bool BatchAndExpiryMakeSense();
    // Qty into or out of the line's store (its stored values with stored), stock and month.
    void PostInOrOut(bool out, Currency qty, bool stored);
    // A saved voucher whose store or date changed: every line's stock and ledger follow to
    // the new store (moveStore, the engine's move of the voucher's type) and month, and the
    // lines are rewritten under the new store and date.
    void CarryHeaderIntoLines(const std::function<void()>& moveStore);
    // Asks the calendar for the header's date (the header goes into edit).
    void PickDate();
    // The item keeps batches and expiry dates (Items.Use_date).
    bool ItemUsesDates(const std::string& itemId);

private:
    void BuildHeader();
    void ItemEntered();
    void BarcodeItemChosen(const std::string& itemId);
    void ItemDefaults(bool fromBarcode);
    void UnitEntered();
    void BatchEntered();
    void PickBatch(bool saveAfter);
    void ShowTotals();

    TUniMainModule& module_;
    TStockVoucherRules rules_;
    TReentryGuard itemGuard_;
    Tx60ADODataSet qStore_;
    std::unique_ptr<TDataSetSource> qStoreSource_;
    std::vector<std::pair<std::string, std::string>> lineTotals_;  // calculated column, price column
};

}  // namespace tallyra
