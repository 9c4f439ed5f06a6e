#pragma once
// The adjustment voucher (type 3): the stock of the current store corrected without a
// counterparty. Each line holds either a surplus found (IN, Qty_in) or a shortage (OUT,
// Qty_out), moved exactly as typed: Unit_qty stays 1 and the unit only labels the line.
// Saving a line takes its stored posting back and posts the new one in the line's unit,
// so the line and the stock always agree. "Fill Grid" fills an empty voucher with a line
// for every stock row of the store whose balance, counted from the documents, is negative,
// and rebuilds the stock from the documents in the same unit.
//
// An adjustment made by adapting a stocktaking sheet shows the sheet's number
// ("Stocktaking") and is frozen here: no header, line or delete change (Fx 10).
#include "inventory/StockVoucher.h"

namespace tallyra {

class TStockAdjust : public TStockVoucher {
public:
    explicit TStockAdjust(TUniMainModule& m);

    ui::TUniLabel lblSerial{pnlHeader, "lblSerial"};
    ui::TUniEdit xSerial_id{pnlHeader, "xSerial_id"};  // the stocktaking sheet, read-only
    ui::TUniButton btnfill{pnlTools, "btnfill"};       // "Fill Grid"

    // "Fill Grid": the question, the quantity prompt, then the fill's unit.
    void FillItemsWithNegativeStock();
    // The fill itself: one line per negative stock row of the store (quantity qty when
    // it is 1 or more, else the balance made positive) and the rebuild, in one unit.
    void FillNegativeStock(int32_t qty);

    // The stocktaking sheet this voucher was made from; 0 for none.
    int32_t SerialId();

protected:
    void CheckCanEdit() override;
    void ValidateHeader() override;
    void LineDefaults() override;
    void ValidateLine() override;
    void PostLineToStock() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    void HeaderShown() override;
    void BeforeDropEmpty() override;

private:
    static TDocumentMember Describe();
    // The voucher's in or out totals at purchase and sales price, chosen by the direction
    // of the current line.
    void ShowDirectionTotals();
};

// The session's adjustment voucher screen, shown.
TStockAdjust& StockAdjust();

}  // namespace tallyra
