#pragma once
// The item booking (type 9 of Trans_a/Trans_b): items of one store reserved for a customer
// before they are sold. Each saved line reserves its base quantity through the stock engine
// (the item ledger counts it as an outflow in the booking's month); an edited line gives its
// old reservation back and takes the new one in the same unit. Every booking carries a
// delivery state; each saved change of it, and each of the three state buttons, writes one
// history row (BookingStates.h). Web orders of the shop are bookings too, followed here.
// "Convert to Inv" turns the booking into a sales invoice (SalesConversion.h); the print is
// PrintRep442_1.
#include <memory>

#include "sales/QuoteDocumentForm.h"

namespace tallyra {

class TBookEdit final : public TQuoteDocument {
public:
    explicit TBookEdit(TUniMainModule& m);
    ~TBookEdit() override;

    ui::TUniLabel lblState{pnlHeader, "lblState"}, lblInvoice{pnlHeader, "lblInvoice"}, lblTax{pnlHeader, "lblTax"};
    ui::TUniDBLookupComboBox cbState{pnlHeader, "cbState"};
    ui::TUniButton btnClearState{pnlHeader, "btnClearState"};
    ui::TUniCheckBox chkWeb{pnlHeader, "chkWeb"};
    ui::TUniEdit xSerial_id{pnlHeader, "xSerial_id"}, xTaxAmount{pnlHeader, "xTaxAmount"},
        xTaxPercent{pnlHeader, "xTaxPercent"};
    // The state buttons beside the line toolbar.
    ui::TUniButton btnHandedOver{Toolbar2, "btnHandedOver"}, btnSentBack{Toolbar2, "btnSentBack"},
        btnDone{Toolbar2, "btnDone"};
    ui::TUniButton btnConvert{pnlTools, "btnConvert"};
    // The search bar.
    ui::TUniPanel pnlSearch{*this, "pnlSearch"};
    ui::TUniComboBox cbFindState{pnlSearch, "cbFindState"};
    ui::TUniCheckBox chkFindWeb{pnlSearch, "chkFindWeb"};
    ui::TUniButton btnFind{pnlSearch, "btnFind"}, btnClear{pnlSearch, "btnClear"};

    // A state button: the history row and the new state, in one unit.
    void SetState(int16_t state);
    // "Convert to Inv": the current booking, with its number as the book number.
    void ConvertToInvoice();
    void Find();
    void ClearFind();

protected:
    void OpenLookups() override;
    void HeaderDefaults() override;
    void LineDefaults() override;
    void ValidateLine() override;
    // The line's booked quantity in base units, Qty x Unit_qty to four decimals.
    std::string BaseQuantityColumn() const override { return "Qty_out"; }
    void PostLineToStock() override;
    void ReverseLine() override;
    void ValidateHeader() override;
    void HeaderPosted() override;
    void ApplyHeaderChangesToLines() override;
    bool LinesLocked() override;
    void ShowHeaderState() override;
    void LineSpace(const std::string& field) override;
    std::string ListFilter(db::Params& values) const override;

private:
    static TDocumentMember Describe();
    void BuildLayout();
    void PickBatch();
    // A tax typed into the header or a line (its amount and percent) within TaxInRange.
    void CheckTypedTax(Tx60ADODataSet& row);

    std::unique_ptr<Tx60ADODataSet> states_;
    std::unique_ptr<TDataSetSource> statesSource_;
    // The Find filter: web orders only, and a state (0: any).
    bool findWeb_ = false;
    int16_t findState_ = 0;
    // The stored state of the header being saved (none for a new booking).
    int16_t stateBefore_ = 0;
};

// The session's booking screen, on a new booking, after the Open right.
TBookEdit& BookEdit();

}  // namespace tallyra
