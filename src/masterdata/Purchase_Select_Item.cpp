/*
 * Offers the lines of one purchase invoice that can still be sent back and hands the chosen one to
 * the caller. PurchaseLines gives the base class its table and expressions, and the entry routine
 * adds the condition.
 */
#include "masterdata/Purchase_Select_Item.h"

#include "shell/MainModule.h"

namespace tallyra {

namespace {
TLinePickerQuery PurchaseLines() {
    // With 6 bought, 2 sent back and a cost of 4, the line shows quantity 4 and amount 16.
    TLinePickerQuery q{"  فاتورة مشتريات", "  Purchase invoice", "Trans_b", "b.Qty_in - b.Qty_out",
                       "b.Cost * (b.Qty_in - b.Qty_out)"};
    q.EmptyA = "لاتوجد بيانات مسجلة.";
    q.EmptyAborts = true;
    return q;
}
}  // namespace

TPurchaseSelectItem::TPurchaseSelectItem(TUniMainModule& module)
    : TDocumentLinePicker(module, "PurchaseSelectItem", PurchaseLines()) {}

void ShowPurchaseSelectItem(TPurchaseSelectItemCallback callback, int16_t storeId, int32_t transId, bool display) {
    TPurchaseSelectItem& picker = UniMainModule().Form<TPurchaseSelectItem>();
    // Loading again while the picker is open would swap the lines under its first caller.
    if (!picker.PickerShown())
        picker.LoadLines("(b.Trans_type = 5) And (b.Trans_id = ?) And (b.Store_id = ?) And (b.Qty_in > b.Qty_out)",
                         {transId, int32_t(storeId)}, display);
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
