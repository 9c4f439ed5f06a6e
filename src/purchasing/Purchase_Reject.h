#pragma once
// The purchase return (Trans_a / Trans_b, type 6): goods of one purchase invoice of the
// current store sent back to its vendor. The header names the invoice (Serial_id) and takes
// its store and vendor; each line is taken from one line of the invoice (Return_id, its
// Row_id), copies its item, batch, expiry, unit and net unit cost, and returns at most what
// is left of it in base units. Saving takes the goods out of stock and the item ledger,
// raises the invoice line's returned quantity (Qty_out, by a conditional update that keeps
// it within Qty_in), debits the vendor with the return's net cost and adds it to the
// invoice's settled Amount. Every unit takes the cash box's lock, then the invoice's row,
// then the return's own; a refusal anywhere leaves everything as it was.
#include <cstdint>
#include <optional>
#include <string>

#include "common/DocumentForm.h"
#include "engine/InvoiceReturns.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;
class TTStock;
class TUniMainModule;

class TPurchaseReject final : public TDocumentForm {
public:
    explicit TPurchaseReject(TUniMainModule& m);
    ~TPurchaseReject() override;

    // Header controls.
    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, xStoreName{pnlHeader, "xStoreName"},
        lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"}, lblInvoice{pnlHeader, "lblInvoice"},
        lblVendor{pnlHeader, "lblVendor"}, xVendorName{pnlHeader, "xVendorName"}, lblRemarks{pnlHeader, "lblRemarks"},
        lblItems_cost{pnlHeader, "lblItems_cost"}, lblExtra_cost{pnlHeader, "lblExtra_cost"},
        lblNet_cost{pnlHeader, "lblNet_cost"}, lblHint{pnlHeader, "lblHint"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_ID{pnlHeader, "xTrans_ID"},
        xTrans_date{pnlHeader, "xTrans_date"}, xSerial_id{pnlHeader, "xSerial_id"},
        xVendor_Code{pnlHeader, "xVendor_Code"}, xRemarks{pnlHeader, "xRemarks"}, xItems_cost{pnlHeader, "xItems_cost"},
        xExtra_cost{pnlHeader, "xExtra_cost"}, xNet_cost{pnlHeader, "xNet_cost"};
    ui::TUniButton btnDate{pnlHeader, "btnDate"}, btnInvoice{pnlHeader, "btnInvoice"};

    // The invoice picker ("..." and Space in the invoice box): the current store's bought
    // invoices, only while the return has no lines.
    void PickInvoice();
    void PickDate();
    // The returnable lines of the invoice; the chosen one fills the new line.
    void PickReturnLine();

protected:
    void OpenLookups() override {}
    void HeaderDefaults() override;
    void ValidateHeader() override;
    void TakeUnitLocks() override;
    void UpdateInvoiceLedger() override;
    void ApplyHeaderChangesToLines() override;
    void DeleteDocument() override;
    void BeforeDropEmpty() override;
    bool LinesLocked() override;
    void HeaderShown() override;
    void LineDefaults() override;
    void LineAdded() override;
    void PrepareLine() override;
    Currency BaseQuantity() override;
    std::string BaseQuantityColumn() const override { return "Qty_out"; }
    void PostLineToStock() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    void LineSpace(const std::string& field) override;

private:
    static TDocumentMember Describe();
    void BuildLayout();
    void AddLineColumns();
    void WireFields();
    TTStock& Stock();
    TCashLedger& Cash();
    // A typed or picked invoice number: its store and vendor when it names a live bought
    // invoice of the current store, else none (the save then refuses it).
    void SourceEntered();
    // The store's and vendor's names beside their numbers.
    void NamesShown();
    void ShowHeaderState();
    void LoadReturnLine(int32_t rowId);
    // A live line (row rowId) of the header's invoice as stored; none when there is none.
    std::optional<TInvoiceLine> SourceLine(int32_t rowId);
    // The line's checks in order (the line's save runs them first); the invoice line it
    // returns (refused with item 2 when there is none), whose values the line takes
    // whatever the request carried.
    TInvoiceLine CheckLine();
    // Moves the source line's returned quantity by delta (store, invoice and row as stored
    // with stored); a rise beyond what the line received is refused with item 9.
    void MoveReturnedQuantity(Currency delta, bool stored);
    // The invoice's settled amount moved by delta (its key as stored with stored).
    void MoveInvoiceAmount(Currency delta, bool stored);
    // Locks an invoice's row (the money lock order: the invoice before the return).
    void LockInvoice(int32_t storeId, int32_t number);
    // The items and the extra cost, rounded by the firm's settings with what the invoice's
    // other returns take back.
    Currency NetCost();
    std::string ItemName(const std::string& itemId);

    TUniMainModule& module_;
    TReentryGuard sourceGuard_, lineGuard_;
};

// The session's purchase return screen on a new return, after the Open right.
TPurchaseReject& PurchaseReject();

}  // namespace tallyra
