/*
 * Offers the lines of one sales invoice that can still be returned. The constructor describes the
 * columns to the base class, and the entry routine loads the lines and shows the session's picker.
 */
#include "masterdata/Sales_Select_Item.h"

#include "shell/MainModule.h"

namespace tallyra {

// Disc_a comes off the unit price: price 10, discount 1, 5 sold and 2 returned give quantity 3 and
// amount 27.
TSalesSelectItem::TSalesSelectItem(TUniMainModule& module)
    : TDocumentLinePicker(module, "SalesSelectItem",
                          {"  فاتورة مبيعات", "  Sales invoice", "Trans_b", "b.Qty_out - b.Qty_in",
                           "(b.Price - b.Disc_a) * (b.Qty_out - b.Qty_in)"}) {
    // A double click does not choose here; Enter and OK do.
    G.PickerMode = false;
    G.OnDblClick = nullptr;
}

void ShowSalesSelectItem(TSalesSelectItemCallback callback, int16_t storeId, int32_t transId, bool display) {
    TSalesSelectItem& picker = UniMainModule().Form<TSalesSelectItem>();
    // An open picker keeps the invoice its first caller asked for.
    if (!picker.PickerShown())
        picker.LoadLines("(b.Trans_type = 7) And (b.Trans_id = ?) And (b.Store_id = ?) And (b.Qty_out > b.Qty_in)",
                         {transId, int32_t(storeId)}, display);
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
