#pragma once
// The receiving voucher (type 1): goods that come into a store without a counterparty.
// Every saved line adds Qty x Unit_qty to the store's stock row of its item, batch and
// expiry date and to the item's month in the ledger; an edit posts the difference, a
// delete takes the receipt back (refused once the goods have been issued).
#include "inventory/StockVoucher.h"

namespace tallyra {

class TStockIn : public TStockVoucher {
public:
    explicit TStockIn(TUniMainModule& m);

    // Labels for the voucher's items.
    ui::TUniButton btnBarcodePrint{pnlTools, "btnBarcodePrint"};
    // An exchange file (.zip) of another installation's vouchers, imported as receiving
    // vouchers with their stock (hidden, as the form keeps it).
    ui::TUniFileUpload btnImport{pnlTools, "btnImport"};

protected:
    void ValidateHeader() override;
    void ApplyHeaderChangesToLines() override;
    void LineDefaults() override;
    void PrepareLine() override;
    void ValidateLine() override;
    void PostLineToStock() override;
    void ReverseLine() override;
    void AfterLineSaved() override;

private:
    void btnImportCompleted(const ui::TUploadedFile& file);
    void PrintLabels();
};

// The session's receiving voucher screen, shown (a new one starts on a new voucher).
TStockIn& StockIn();

}  // namespace tallyra
