#pragma once
// The sales return (Trans_a / Trans_b type 8): goods a customer brings back against one
// earlier credit sales invoice of the current store. Each line names the invoice line it
// takes back (Return_id); its quantity goes back into stock at cost 0 (the unit's purchase
// cost stays as it is), the return's net cost is credited to the customer and added to the
// invoice's paid Amount, and the invoice line's Qty_in counts what has come back.
//
// Every save, line delete, delete and close is one unit of work that takes the cash box's
// lock, then the source invoice's row (LockSalesDocument), then the return's own row; the
// invoice is read again there and a deleted or postponed one refuses with "Incorrect sales
// invoice number.". The invoice line's Qty_in rises by one conditional statement, so that
// of two sessions returning the last units of a line one is refused.
#include <cstdint>
#include <string>

#include "common/DocumentForm.h"
#include "engine/InvoiceReturns.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;
class TTStock;
class TUniMainModule;

class TSalesReject final : public TDocumentForm {
public:
    explicit TSalesReject(TUniMainModule& m);

    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, xStoreName{pnlHeader, "xStoreName"},
        lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"}, lblInvoice{pnlHeader, "lblInvoice"},
        lblCust{pnlHeader, "lblCust"}, xCustName{pnlHeader, "xCustName"}, lblRemarks{pnlHeader, "lblRemarks"},
        lblItems_cost{pnlHeader, "lblItems_cost"}, lblExtra{pnlHeader, "lblExtra"},
        lblNet_cost{pnlHeader, "lblNet_cost"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_ID{pnlHeader, "xTrans_ID"},
        xTrans_date{pnlHeader, "xTrans_date"}, xSerial_id{pnlHeader, "xSerial_id"}, xCust_Code{pnlHeader, "xCust_Code"},
        xRemarks{pnlHeader, "xRemarks"}, xItems_cost{pnlHeader, "xItems_cost"}, xExtra_cost{pnlHeader, "xExtra_cost"},
        xNet_cost{pnlHeader, "xNet_cost"};
    ui::TUniButton btnDate{pnlHeader, "btnDate"}, btnInvoice{pnlHeader, "btnInvoice"};
    ui::TUniButton btnFill{pnlTools, "btnFill"};

    // The invoice picker ("..." beside the invoice number, Space in it): only while the
    // return has no lines.
    void PickInvoice();
    // The calendar for the return's date.
    void PickDate();
    // The whole invoice comes back: one line per invoice line, each saved in its own unit;
    // the first refusal stops the fill and the lines saved before it stay.
    void Fill();
    // The line picker: the invoice lines with quantity left to take back (a new line).
    void PickLine();

protected:
    void OpenLookups() override;
    void HeaderDefaults() override;
    void LineDefaults() override;
    void ValidateHeader() override;
    void UpdateInvoiceLedger() override;
    void TakeUnitLocks() override;
    void ApplyHeaderChangesToLines() override;
    void PrepareLine() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    void DeleteDocument() override;
    void CheckCanDelete() override;
    void BeforeDropEmpty() override;
    void HeaderShown() override;
    void LineAdded() override;
    bool LinesLocked() override;
    void GetCurrentQty() override {}

private:
    // Taking back a credit the return gave raises the customer's debt by that much: held to
    // his credit limit, as a sale is, since a later sale may have spent it.
    void CheckCreditTakenBack(int32_t customer, Currency added);
    static TDocumentMember Describe();
    void BuildLayout();
    TTStock& Stock();
    TCashLedger& Cash();
    // A typed invoice number: the customer and store of a live invoice of this store, or
    // none (the save then refuses).
    void CheckSourceInvoiceNumber(int32_t number);
    void ClearSource();
    void SetSource(int32_t number, int32_t custId, int32_t storeId);
    void CustomerShown();
    void SerialKeyDown(ui::TKeyEvent& key);
    // Inside a unit: the source invoice as stored, live; else message 5.
    void CheckSourceLive();
    // The invoice's paid Amount moved by delta (invoice of that number, type 7).
    void AddToInvoiceAmount(const Variant& number, Currency delta);
    // The return's net cost of its items: with its extra cost, rounded by the firm's settings.
    Currency NetOf(Currency items);
    // The invoice line's returned quantity moved by delta; a rise beyond what it sold is
    // refused with message 9.
    void AddToInvoiceLine(const Variant& number, const Variant& row, Currency delta);
    // A line of the source invoice copied into the current (new or edited) line.
    bool CopySourceLine(int32_t rowId);
    // The invoice line a return line takes back (message 2 when it is gone): its units, what
    // came back of it and the value it charged for each paid unit.
    TInvoiceLine SourceLine(const Variant& rowId);
    void CheckWithinInvoice();

    int16_t HeaderStore(bool stored = false);

    TUniMainModule& module_;
    TReentryGuard sourceGuard_;
    bool filling_ = false;
};

// The session's sales return screen, on a new return, after the Open right.
TSalesReject& SalesReject();

}  // namespace tallyra
