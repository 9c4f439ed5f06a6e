#pragma once
// The till: the cashier's sale at the session's point of sale (setting POSNo), one scan
// at a time, paid in cash, by card or both, its receipt printed on the roll and the next
// sale started at once. A member of the sales document (sales/SalesDocumentForm.h) on
// Trans_pos_a / Trans_pos_b, type 7, keyed by store, type, terminal (Cashier_id) and
// number:
//  - a scanned barcode or item code and Enter (or Space) in "Item code" takes the item at
//    its unit's price and quantity 1, saves the line and starts the next; a scanned
//    "item$batch$yymmdd" fills the batch too; a dated item asks for its batch;
//  - every line leaves stock as it is saved; the totals follow in the line's unit;
//  - the cash and card amounts become the sale's own receipt vouchers (POS_Vouchers, type
//    0 of the sale's terminal); the cash moves the terminal's box (pos/PosCash.h). Every
//    unit takes the terminal box's lock first, then the sale's row;
//  - once paid, the lines are frozen; the header takes further payment only while the
//    net is not covered; a sale with returned quantities no longer changes at all;
//  - keys (the form sees them first): F11 and F9 pay the net in cash or by card, F12
//    saves (the line in the grid, else the header), Ctrl+Z cancels the line, Ctrl+Del
//    deletes it, F8 moves to "Cash amount", where Enter saves the header.
// A save that records a payment prints the receipt (with "Print invoice" ticked) and
// starts the next sale; the receipt is a roll-paper PDF the browser prints.
#include <cstdint>

#include "sales/SalesDocumentForm.h"

namespace tallyra {

class TPosInvoice final : public TSalesDocument {
public:
    explicit TPosInvoice(TUniMainModule& m);

    ui::TUniLabel lblTaxAmount{pnlHeader, "lblTaxAmount"}, lblTaxPercent{pnlHeader, "lblTaxPercent"},
        lblExtra_cost{pnlHeader, "lblExtra_cost"}, lblAmount_Cash{pnlHeader, "lblAmount_Cash"},
        lblAmount_Credit{pnlHeader, "lblAmount_Credit"}, lblAmountRejected{pnlHeader, "lblAmountRejected"},
        lblRemainder{pnlHeader, "lblRemainder"}, lblNotPaid{pnlHeader, "lblNotPaid"},
        lblPrintWarning{pnlHeader, "lblPrintWarning"};
    ui::TUniEdit xTaxAmount{pnlHeader, "xTaxAmount"}, xTaxPercent{pnlHeader, "xTaxPercent"},
        xExtra_cost{pnlHeader, "xExtra_cost"}, xAmount_Cash{pnlHeader, "xAmount_Cash"},
        xAmount_Credit{pnlHeader, "xAmount_Credit"}, xAmountRejected{pnlHeader, "xAmountRejected"},
        xRemainder{pnlHeader, "xRemainder"};
    ui::TUniCheckBox chkPrint{pnlHeader, "chkPrint"};
    ui::TUniButton btnFullCash{pnlHeader, "btnFullCash"}, btnFullCard{pnlHeader, "btnFullCard"};
    // "Item Reject": the return screen on a new return against the sale shown.
    ui::TUniButton btnReject{pnlTools, "btnReject"};
    // The receipt the browser prints, out of sight.
    ui::TUniPdfFrame pdfReceipt{*this, "pdfReceipt"};

    // F11 / F9: the whole net paid in cash or by card, when the sale has lines, a net and
    // no payment yet; the save prints and starts the next sale. A header being edited (a
    // remark typed after the scans) is saved first.
    void FullPayment(bool card);
    // Saves the header being edited; a save that recorded a payment prints the receipt
    // (when ticked) and starts the next sale.
    void SaveAndMoveOn();
    // The print button: a paid sale prints at once; an unpaid one on the second press.
    void PrintPressed();
    // The receipt of the current sale as a roll-paper PDF the browser prints; atOnce: right
    // after its payment, its Due the change handed back.
    void PrintReceipt(bool atOnce);
    // "Item Reject": a saved sale with lines opens the return screen against it.
    void ItemReject();
    // The keys the form sees first (see the top).
    void PosKey(ui::TKeyEvent& key);
    // The change handed back by the last paid save (negative), 0 otherwise.
    Currency ChangeAmount() const { return change_; }

protected:
    void HeaderDefaults() override;
    void LineDefaults() override;
    void ValidateHeader() override;
    void UpdatePayVoucher() override;
    void HeaderPosted() override;
    void RecalcTotals() override;
    void CheckCanEdit() override;
    bool LinesLocked() override;
    int64_t NextNumber() override;
    void TakeUnitLocks() override;
    void ApplyHeaderChangesToLines() override {}
    void HeaderAdded() override;
    void ShowHeaderState() override;
    bool TypedItemSpace() override;
    void ItemPriced() override;

private:
    static TDocumentMember Describe();
    void BuildTill();
    int16_t PosNo() const;
    bool Paid(bool stored);
    // What the sale is owed for the goods it keeps: its net cost less what its returns took
    // back (as stored, or as the header holds it now).
    Currency Due(bool stored);
    // The cash or card receipt voucher of the sale: created, changed or emptied.
    void UpdatePosPayVouchers();
    void UpdateCashVoucher();
    void UpdateCardVoucher();
    // This user's latest sale of today at this terminal and store when it has no line.
    int32_t OwnEmptySale();
    void SaveLineAndGoOn();

    Currency change_;
    bool paidSave_ = false;
    // F11 / F9 in progress: the amount is the net as the save reads it (1 cash, 2 card).
    int fullPayment_ = 0;
    bool headerEdit_ = false;
    bool printWarning_ = false;
    int itemCursorCol_ = -1;  // where a typed item sent the cursor
    // Vouchers brought to 0 by the save, deleted after its row is written (number, terminal).
    std::pair<int32_t, int16_t> emptiedCash_{0, 0}, emptiedCard_{0, 0};
};

// The command's routine: nothing at all without a point of sale for the session.
void OpenPosInvoice();

}  // namespace tallyra
