#pragma once
// The sales invoices' screen: a member of the document form (common/DocumentForm.h) on
// Trans_a and Trans_b, type 7, that the credit invoice (Sales_Invoice.h) and the cash
// invoice (Sales_Cash_Invoice.h) configure. It holds what both do:
//  - the header's store, number, date (with its calendar), representative, remarks and
//    totals (items cost, the header discount as a percent and an amount kept in step, net
//    cost), its customer's ledger posting and the lines following a new date;
//  - the lines (Sales_Invoice_Lines.cpp): item, unit, batch, quantity, price, discount and
//    tax, priced as the item or unit is chosen, checked (the item may be sold, the
//    customer's credit, the store's stock), taken out of stock through the engine and
//    totalled into the header, all in the line's unit of work;
//  - every unit takes the cash box's lock first, then the invoice's row, then the
//    customer's account (payments/Payments.h gives the order).
// The differences between the two are the flags of TSalesRules.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "common/DocumentForm.h"
#include "platform/rtl/Currency.h"
#include "sales/SalesDocuments.h"

namespace tallyra {

class TCashLedger;
class TDataSetSource;
class TTStock;
class TUniMainModule;

// The list of a sales header's representative box (the active representatives), bound to
// the header, as every sales document opens it beside the current store's box
// (TDocumentForm::OpenCurrentStoreCombo).
struct TRepresentativeList {
    std::unique_ptr<Tx60ADODataSet> reps;
    std::unique_ptr<TDataSetSource> repsSource;
    ~TRepresentativeList();
};
void OpenRepresentativeCombo(ui::TUniForm& form, ui::TUniDBLookupComboBox& rep, TRepresentativeList& list,
                             ui::TUiDataSource& header);

// The session's stock and money-ledger engines for a sales screen (the form's name in the
// error of a session without one).
TTStock& SalesStock(TUniMainModule& module, const std::string& form);
TCashLedger& SalesCash(TUniMainModule& module, const std::string& form);

// How a kind of sales invoice treats its lines and totals.
struct TSalesRules {
    bool RoundQty = true;             // Qty rounded to whole units on save (halves to even)
    bool Bonus = true;                // Qty_out counts Bonus_Qty
    bool Tax = true;                  // lines carry the VAT of their item; totals count it
    bool EarlierPrices = true;        // an item or a typed unit takes SalesLinePrice
    bool ClassDiscountOnItem = true;  // the class discount comes with the item (else with the line)
    bool StockCheck = true;           // the store's balance is checked before the posting
    bool ZeroBatchRefused = false;    // a dated item's batch or expiry 0 is refused too
    bool RoundNetCost = true;         // Net_cost through the firm's rounding settings
    bool TypedTax = false;            // the tax columns hold what the user types (the till)
    bool Barcodes = false;            // a typed item code may be a barcode of the item
};

class TSalesDocument : public TDocumentForm {
public:
    // Header controls both invoices show.
    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"},
        lblComm{pnlHeader, "lblComm"}, lblRemarks{pnlHeader, "lblRemarks"}, lblItems_cost{pnlHeader, "lblItems_cost"},
        lblDisc{pnlHeader, "lblDisc"}, lblNet_cost{pnlHeader, "lblNet_cost"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_ID{pnlHeader, "xTrans_ID"},
        xTrans_date{pnlHeader, "xTrans_date"}, xRemarks{pnlHeader, "xRemarks"}, xItems_cost{pnlHeader, "xItems_cost"},
        xDisc_b{pnlHeader, "xDisc_b"}, xDisc_a{pnlHeader, "xDisc_a"}, xNet_cost{pnlHeader, "xNet_cost"};
    ui::TUniDBLookupComboBox cbStore{pnlHeader, "cbStore"}, cbComm{pnlHeader, "cbComm"};
    ui::TUniButton btnDate{pnlHeader, "btnDate"};
    // The current line's balance in the store, beside the line toolbar.
    ui::TUniLabel lblCurItemLedgerTitle{Toolbar2, "lblCurItemLedgerTitle"},
        lblCurItemLedger{Toolbar2, "lblCurItemLedger"};

    const TSalesRules& Rules() const { return rules_; }

    // Asks the calendar for the invoice's date (the header goes into edit).
    void PickDate();

protected:
    // The member both invoices start from: Trans_a/Trans_b of type 7 in the current store,
    // the lines with their item's and unit's names, the pickers on the item and unit
    // columns (items that may be sold: mask 8, or 9 without kits), Space on batch and
    // expiry, Go-to by number (Fx 112) and date, deleted through the engine, the print.
    static TDocumentMember SalesMember(std::string screenKey, uint8_t itemMask);

    // fx: the invoice's own texts; those both share are added (4, 5, 6, 9 to 17, 19, 112).
    TSalesDocument(TUniMainModule& m, std::string name, TDocumentMember member, TSalesRules rules,
                   std::initializer_list<MsgHolderItemRec> fx);
    ~TSalesDocument() override;

    TTStock& Stock();
    TCashLedger& Cash();
    TUniMainModule& Module() { return module_; }
    int16_t HeaderStore(bool stored = false);

    // ---- the header ----
    // The grid's columns: item no., item name, batch, expiry, then the unit (its number
    // too with unitNumber), quantity (and bonus with the rules' Bonus), price, discount
    // amount and percent, tax amount and percent (with Tax), total.
    void AddLineColumns(bool unitNumber);
    // Net_cost of the header's Items_cost, Extra_cost and Disc_a (rounded by the firm's
    // settings with the rules' RoundNetCost).
    Currency NetCostOfHeader();
    // The header's checks, each refusal ending the save: the store names a Stores row (19)
    // and keeps its lines (storeChangeFx once they exist); the date (6) and an active
    // representative (9); the discount (10: a percent outside 0 to 100, a discount of more
    // than 1 without items, one beyond the invoice), after which Net_cost is recomputed.
    void CheckHeader(int storeChangeFx);
    void CheckDateAndCommissary();
    void CheckDiscount();
    // The customer's net-cost posting: the stored one taken back, the new one posted; a
    // refusal of the ledger ends the save with its text.
    void PostNetCost();
    // The invoice's own receipt (voucher type 0 of the invoice's customer, Source_type and
    // Source_id the invoice, paid in cash, on the invoice's date) written for credits and
    // posted (the customer credited, the cash box debited); its number.
    int32_t InsertOwnReceipt(Currency credits);
    // The receipt of that number that belongs to the invoice, read for a change (empty
    // when there is none).
    Tx60ADODataSet& OwnReceipt(int32_t voucherId);
    void OpenLookups() override;
    void HeaderDefaults() override;
    int64_t NextNumber() override;
    void TakeUnitLocks() override;
    void ApplyHeaderChangesToLines() override;
    void HeaderShown() override;
    bool LinesLocked() override;
    // Through the engine; an invoice made from an offer or a booking gives it back, open
    // for conversion again, in the same unit.
    void DeleteDocument() override;
    // The member's boxes that follow the invoice's state (lines, net cost), after every show.
    virtual void ShowHeaderState() {}

    // ---- the lines (Sales_Invoice_Lines.cpp) ----
    void LineDefaults() override;
    void PrepareLine() override;
    void ValidateLine() override;
    void PostLineToStock() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    void GetCurrentQty() override;
    void ItemChosen(const std::string& itemId) override;
    void UnitChosen(int16_t unitId) override;
    void LineSpace(const std::string& field) override;
    bool TypedItemSpace() override;
    bool LineCellReadOnly(int row, int col) override;
    // The totals written into the header (the line's unit saves it with them).
    virtual void WriteTotals(Currency itemsCost, double taxAmount);
    // The line's Gross: (Price + TaxAmount - Disc_a) x Qty, of its stored values with stored.
    Currency LineGross(bool stored);
    // A typed item was taken and priced (the line is in edit).
    virtual void ItemPriced() {}
    // Whether batches are tracked for the item (the firm's setting aside).
    bool ItemUsesDates(const std::string& itemId);
    // The store's batches of the line's item: one fills the line, several open the picker;
    // taken runs after a batch was written into the line.
    void PickBatch(std::function<void()> taken = {});

    TReentryGuard headerGuard_;

private:
    void BuildHeader();
    void WireLineFields();
    void WireHeaderFields();
    void ItemEntered();
    void UnitEntered();
    void PriceEntered();
    void LineDiscountPercentEntered();
    void TaxFollowsPrice();
    TLineTax LineTaxAt(Currency price);
    void CheckCredit();
    void CheckStock();
    Currency DiscountPercent(Currency amount, Currency of);

    TUniMainModule& module_;
    TSalesRules rules_;
    TReentryGuard lineGuard_;
    TRepresentativeList reps_;
    std::unique_ptr<Tx60ADODataSet> receipt_;
};

}  // namespace tallyra
