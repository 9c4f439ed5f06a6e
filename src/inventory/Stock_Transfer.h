#pragma once
// The transfer voucher (type 4): stock moved from the voucher's store (Store_id, the
// session's current store) to another (TStore_id). Every saved line takes Qty x Unit_qty
// out of the source store and adds it to the target at once, with both stores' ledger
// months; the lines are kept under the source store only. Once a voucher has a line its
// date and stores are fixed (only the remarks and the lines may change).
#include "inventory/StockVoucher.h"

namespace tallyra {

class TStockTransfer : public TStockVoucher {
public:
    explicit TStockTransfer(TUniMainModule& m);

    ui::TUniLabel lblTStore{pnlHeader, "lblTStore"};
    ui::TUniEdit xTStore_id{pnlHeader, "xTStore_id"};
    ui::TUniDBLookupComboBox cbTStore{pnlHeader, "cbTStore"};
    ui::TUniCheckBox chkPrintCost{pnlHeader, "chkPrintCost"};  // "Print purchase price."
    // The exchange export: hidden until it is wired.
    ui::TUniButton btnExport{pnlTools, "btnExport"};

protected:
    void OpenLookups() override;
    void HeaderDefaults() override;
    void ValidateHeader() override;
    void ApplyHeaderChangesToLines() override;
    void ValidateLine() override;
    void PostLineToStock() override;
    void ReverseLine() override;
    void DeleteDocument() override;

private:
    static TDocumentMember Describe(TStockTransfer* self);
    // Qty out of (out) or into a store for the line (its stored values with stored), with
    // the store's ledger month.
    void Move(int16_t store, bool out, Currency qty, bool stored);
    int16_t TargetStore() { return int16_t(F1("TStore_id").AsInteger()); }

    Tx60ADODataSet qStores_;
    std::unique_ptr<TDataSetSource> qStoresSource_;
};

// The session's transfer voucher screen, shown.
TStockTransfer& StockTransfer();

}  // namespace tallyra
