#pragma once
// The point-of-sale return (Trans_pos_a / Trans_pos_b type 8): goods brought back against
// one sale of this terminal, paid back in cash from the terminal's box. Each line names the
// sale line it takes back (Return_id); its base quantity goes back into stock and into the
// sale line's Qty_in, the return's net cost is the refund voucher (POS_Vouchers type 1 of
// the terminal) that leaves the box, and the sale's Amount_Cash drops and AmountRejected
// rises by it.
//
// Every save, line delete, delete and close is one unit of work that takes the terminal
// box's lock, then the sale's row, then the return's own row; a refusal anywhere (the
// box going below zero, the stock engine, more than the sale line still holds) rolls all
// of it back. The sale line's Qty_in rises by one conditional statement, so of two
// returns of its last unit one is refused. A return with lines keeps its date and store;
// its delete takes everything back (stock, the sale lines, the refund and the sale's
// amounts) and marks it deleted.
#include <cstdint>
#include <string>

#include "common/DocumentForm.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;
class TTStock;
class TUniMainModule;

class TPOSReject final : public TDocumentForm {
public:
    explicit TPOSReject(TUniMainModule& m);

    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, xStoreName{pnlHeader, "xStoreName"},
        lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"}, lblInvoice{pnlHeader, "lblInvoice"},
        lblRemarks{pnlHeader, "lblRemarks"}, lblItems_cost{pnlHeader, "lblItems_cost"}, lblExtra{pnlHeader, "lblExtra"},
        lblNet_cost{pnlHeader, "lblNet_cost"}, lblHint{pnlHeader, "lblHint"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_id{pnlHeader, "xTrans_id"},
        xTrans_date{pnlHeader, "xTrans_date"}, xRej_Trans_id{pnlHeader, "xRej_Trans_id"},
        xRemarks{pnlHeader, "xRemarks"}, xItems_cost{pnlHeader, "xItems_cost"}, xExtra_cost{pnlHeader, "xExtra_cost"},
        xNet_cost{pnlHeader, "xNet_cost"};
    ui::TUniButton btnDate{pnlHeader, "btnDate"}, btnInvoice{pnlHeader, "btnInvoice"};

    // A new return against that sale (number, store, terminal), as the till's "Item Reject"
    // opens it.
    void StartForSale(int32_t number, int16_t storeId, int16_t cashierId);
    // The sale search ("..." beside the invoice number, Space in it): only while the return
    // has no lines.
    void GetCustPOSInvoiceData();
    // The calendar for the return's date.
    void PickDate();
    // The returnable lines of the sale (a new line).
    void PickLine();

protected:
    void HeaderDefaults() override;
    void LineDefaults() override;
    void ValidateHeader() override;
    void UpdatePayVoucher() override;
    void TakeUnitLocks() override;
    void ApplyHeaderChangesToLines() override;
    void PrepareLine() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    void DeleteDocument() override;
    void BeforeDropEmpty() override;
    void HeaderShown() override;
    void LineAdded() override;
    bool LinesLocked() override;
    void GetCurrentQty() override {}

private:
    static TDocumentMember Describe(TPOSReject* self);
    void BuildLayout();
    TTStock& Stock();
    TCashLedger& Cash();
    int16_t PosNo() const;
    // The refund voucher follows the net cost: made, changed, or brought to 0 and deleted;
    // the box moves by the difference.
    void UpdatePosRefundVoucher();
    // The sale's Amount_Cash and AmountRejected moved by the refund (delta > 0: refunded).
    void MoveSaleAmounts(bool stored, Currency delta);
    // The refund of lines worth items with the header's extra cost, within what the sale
    // has taken in and not yet given back.
    Currency RefundOf(Currency items);
    // The sale line's charged unit price (and its quantity, when asked), or the
    // line-not-found refusal.
    Currency SaleUnitPrice(const Variant& rowId, Currency* soldQty = nullptr);
    // The sale line's Qty_in moved by delta; a rise past what it sold refuses (message 9).
    void MoveSaleLine(const Variant& row, Currency delta);
    // The sale as stored and named by the header, live and of this terminal; else message 5.
    void CheckSaleLive();
    // A typed sale number: the sale's store and terminal when it is a live sale of this
    // terminal, else none (the save then refuses).
    void SaleNumberTyped(int32_t number);
    void SetSale(int32_t number, int16_t storeId, int16_t cashierId);
    void ClearSale();
    void StoreShown();
    void InvoiceKeyDown(ui::TKeyEvent& key);
    bool CopySaleLine(int32_t rowId);
    void PrintReturn();
    db::Params SaleKey(bool stored);

    TUniMainModule& module_;
    TReentryGuard saleGuard_;
};

// What a sale's live returns took back, at the prices they took it back at (their items
// cost), leaving out the return of that terminal and number (none when 0). The sale owes
// only for the goods it keeps: its net cost less this.
Currency SaleGoodsTakenBack(db::Connection& db, int16_t storeId, int16_t cashierId, int32_t sale,
                            int16_t returnCashierId = 0, int32_t returnId = 0);

// The session's return screen on a new return against the sale (the till's "Item Reject"),
// after the Open right.
void OpenPOSReturnForSale(int32_t number, int16_t storeId, int16_t cashierId);

}  // namespace tallyra
