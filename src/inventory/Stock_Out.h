#pragma once
// The issue voucher (type 2): goods that leave a store without a counterparty. Every saved
// line takes Qty x Unit_qty out of the store's stock row of its item, batch and expiry
// date and adds it to the month's issues in the item ledger; the engine refuses a line the
// store cannot give ("Out of stock for item." or the item's balance). The item's balance
// in the store shows under the grid.
#include "inventory/StockVoucher.h"

namespace tallyra {

class TStockOut : public TStockVoucher {
public:
    explicit TStockOut(TUniMainModule& m);

    // The voucher as an exchange file, offered for download (hidden, as the form keeps it).
    ui::TUniButton btnExport{pnlTools, "btnExport"};

protected:
    void HeaderDefaults() override;
    void ValidateHeader() override;
    void ApplyHeaderChangesToLines() override;
    void ValidateLine() override;
    void PostLineToStock() override;
    void ReverseLine() override;

private:
    void btnExportClick();
};

// The session's issue voucher screen, shown.
TStockOut& StockOut();

}  // namespace tallyra
