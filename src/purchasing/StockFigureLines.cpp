#include "purchasing/StockFigureLines.h"

#include <stdexcept>

#include "common/FieldConversions.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

TStockFigureDocument::TStockFigureDocument(TUniMainModule& m, std::string name, TDocumentMember member,
                                           std::initializer_list<MsgHolderItemRec> fx, int unitColumn)
    : TDocumentForm(m, std::move(name), std::move(member), fx), module_(m), unitColumn_(unitColumn) {
    LineField("Item_id").OnChange = [this](TField&) { lineGuard_.Run([this] { ItemEntered(); }); };
    LineField("Unit_id").OnChange = [this](TField&) { lineGuard_.Run([this] { UnitEntered(); }); };
}

TTStock& TStockFigureDocument::Stock() {
    if (!module_.Stock) throw std::logic_error(Name() + ": the session has no stock engine");
    return *module_.Stock;
}

std::string TStockFigureDocument::LineItem() { return TrimCopy(F2("Item_id").AsString()); }

void TStockFigureDocument::ItemEntered() {
    const std::string text = LineItem();
    if (text.empty()) return;
    // What the code brings to the line, in one read for this event.
    const TTypedItemHold typed = HoldTypedItem(text, FiguresRead(true));
    // A barcode of one item stands for it; a barcode of several asks which.
    std::string found;
    if (typed->barcodeItems > 1)
        FindItemByBarcode([this](const std::string& id) { BarcodeItemChosen(id); }, Conn(), text, true, found);
    else if (typed->barcodeItems == 1 && typed->itemId != text)
        F2("Item_id").SetValue(typed->itemId);
    ItemDefaults(*typed);
}

// The picked item is an event of its own, with its own read.
void TStockFigureDocument::BarcodeItemChosen(const std::string& itemId) {
    if (!Editing(db2)) return;
    lineGuard_.Run([&] {
        F2("Item_id").SetValue(itemId);
        const TTypedItemHold typed = HoldTypedItem(itemId, FiguresRead(false));
        ItemDefaults(*typed);
    });
}

TTypedItemRead TStockFigureDocument::FiguresRead(bool barcodes) {
    return {.barcodes = barcodes, .storeId = int16_t(FieldAsInt(F1("Store_id"))), .lastMonthSales = true};
}

// The item's own unit, and what the header's store holds and sold over the last 30 days:
// taken now, never refreshed afterwards.
void TStockFigureDocument::ItemDefaults(const TTypedItem& typed) {
    if (!ValidateItemId(typed, true)) {
        ShowLineNames();
        return;
    }
    F2("Unit_id").SetValue(typed.unitId);
    F2("Unit_qty").SetValue(1);
    F2("CurrentItemQty").SetValue(Stock().GetCurrentQuantity(typed, 0, 0));
    F2("LastMonthSoldItemQty").SetValue(typed.lastMonthSales);
    ShowLineNames();
}

void TStockFigureDocument::UnitEntered() {
    const Variant factor = Conn().DLookup("Items_units", "Qty", "Item_id = ? And Unit_id = ?",
                                          {LineItem(), F2("Unit_id").IsNull() ? 0 : FieldAsInt(F2("Unit_id"))});
    F2("Unit_qty").SetValue(factor.IsNothing() ? Currency() : factor.AsCurrency());
    ShowLineNames();
}

void TStockFigureDocument::ItemChosen(const std::string& itemId) {
    TDocumentForm::ItemChosen(itemId);
    G.SetCol(unitColumn_);
}

// Space on an item already typed moves on to its unit instead of picking another.
bool TStockFigureDocument::TypedItemSpace() {
    G.SetCol(unitColumn_);
    return true;
}

void TStockFigureDocument::CheckLineItem(int kitFx, int qtyFx) {
    TTStock& stock = Stock();
    if (!ValidateItemField(stock, F2("Item_id"), true)) {
        G.SetCol(0);
        Abort();
    }
    if (!ValidateCanBuy(stock, F2("Item_id"), true)) Abort();
    if (Conn().DLookup("Items", "Is_asm", "Item_id = ?", {LineItem()}).AsBool()) Refuse(kitFx);
    if (FieldAsCurr(F2("Qty")) <= Currency()) Refuse(qtyFx);
}

}  // namespace tallyra
