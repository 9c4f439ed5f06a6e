#pragma once
// What the purchase order and the price request share: lines of items to buy, each keeping
// the store's stock of the item and its sales over the last 30 days as they were when the
// item was entered (CurrentItemQty, LastMonthSoldItemQty). A typed barcode of one item
// becomes its number (several open the picker); the item brings its own unit, factor 1 and
// the header store's figures; a unit brings its factor; a picked item moves to the unit;
// Space on a typed item moves there too. The line checks every such document makes come
// from CheckLineItem.
#include <string>

#include "common/DocumentForm.h"

namespace tallyra {

class TTStock;
class TUniMainModule;

class TStockFigureDocument : public TDocumentForm {
protected:
    // unitColumn: the grid's column of the line's unit, where a picked item moves.
    TStockFigureDocument(TUniMainModule& m, std::string name, TDocumentMember member,
                         std::initializer_list<MsgHolderItemRec> fx, int unitColumn);

    TTStock& Stock();
    TUniMainModule& Module() { return module_; }
    void ItemChosen(const std::string& itemId) override;
    bool TypedItemSpace() override;
    // The line's item known and buyable (the grid back on the item after the check's own
    // message), no kit (kitFx), a quantity above 0 (qtyFx).
    void CheckLineItem(int kitFx, int qtyFx);
    // The line's item, trimmed.
    std::string LineItem();

    TReentryGuard lineGuard_;

private:
    void ItemEntered();
    void UnitEntered();
    void BarcodeItemChosen(const std::string& itemId);
    // The facts a line's item brings: its store's figures with them.
    TTypedItemRead FiguresRead(bool barcodes);
    void ItemDefaults(const TTypedItem& typed);

    TUniMainModule& module_;
    int unitColumn_;
};

}  // namespace tallyra
