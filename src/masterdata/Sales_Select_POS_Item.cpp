/*
 * Offers the lines of one cashier's point-of-sale invoice that can still be returned. It works as
 * the sales invoice picker does, but reads Trans_pos_b, filters by cashier as well and lets Space
 * choose a line.
 */
#include "masterdata/Sales_Select_POS_Item.h"

#include "shell/MainModule.h"

namespace tallyra {

TSalesSelectPOSItem::TSalesSelectPOSItem(TUniMainModule& module)
    : TDocumentLinePicker(module, "SalesSelectPOSItem",
                          {"  فاتورة نقطة البيع", "  POS invoice", "Trans_pos_b", "b.Qty_out - b.Qty_in",
                           "(b.Price - b.Disc_a) * (b.Qty_out - b.Qty_in)"}) {
    // "Press space to select rejected items": Space on a line chooses it, as OK does.
    G.OnKeyDown = [this, pattern = G.OnKeyDown](ui::TKeyEvent& key) {
        // Accepts either spelling of the key name, and only without Shift, Ctrl or Alt; with one
        // of them the key goes to the earlier handler.
        if ((key.Is("Space") || key.Is(" ")) && !key.Shift && !key.Ctrl && !key.Alt) {
            key.Handled = true;
            btnOk.OnClick();
            return;
        }
        // The earlier handler was copied before this one replaced it, so its keys keep working. It
        // may be empty, and calling an empty std::function throws.
        if (pattern) pattern(key);
    };
}

void ShowSalesSelectPOSItem(TSalesSelectPOSItemCallback callback, int16_t storeId, int16_t cashierId, int32_t transId,
                            bool display) {
    TSalesSelectPOSItem& picker = UniMainModule().Form<TSalesSelectPOSItem>();
    if (!picker.PickerShown())
        picker.LoadLines(
            "(b.Trans_type = 7) And (b.Trans_id = ?) And (b.Store_id = ?) And (b.Cashier_id = ?) And (b.Qty_out > "
            "b.Qty_in)",
            {transId, int32_t(storeId), int32_t(cashierId)}, display);
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
