#pragma once
// The cart's lines as the cart window shows them, built on a frame registered under the
// class name "TCartLayOut": per line the item's picture and name (both open the item page),
// a choice of its sales units, the price with tax, a choice of the quantity (0 up to what
// the store holds in that unit, at most 5000; "Not available in this store" when it holds
// none), the short description and "Remove"; above
// them the number of lines and the cart's total. The view is a picture of the session's cart
// taken when it is built, each line priced as the shop asks now; the unit and quantity choices change the cart's lines in place,
// and a removal builds it again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/AppSettings.h"
#include "common/FormSetup.h"
#include "platform/rtl/Currency.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

struct TCart;

class TCartLayOut : public ui::TUniFrame {
public:
    explicit TCartLayOut(ui::TUniControl& parent);

    // The whole view from the session's cart, after freeing what an earlier build made.
    void BuildCartView();
    // The total label: the sum of the lines' prices with tax times their quantities; each
    // line takes the tax of the view's settings and its price is shown again with it. The
    // cart keeps the lines as shown (TCartList::Shown), which is what an order may book.
    void UpdateCartTotal();

    // Handlers of a line's controls; the line is found again by its store and item, and a
    // line no longer in the cart makes them do nothing.
    void CartQtyChange(ui::TUniComboBox& sender, int32_t storeId, const std::string& itemId);
    void CartUnitChange(ui::TUniComboBox& sender, int32_t storeId, const std::string& itemId);
    void RemoveCartItem(const std::string& itemId);
    void OpenCartItemClick(const std::string& itemId);
    // The index among the frame's controls (a line's controls are found through their panel)
    // of the control with exactly this name; -1 when none.
    int FindComponentIndex(std::string_view name) const;
    // The control of that name on the frame or on a line's panel; null when none.
    ui::TUniControl* FindComponent(std::string_view name) const;

    // One line of the view.
    struct TLine {
        int32_t StoreId = 0;
        std::string ItemId;
        ui::TUniPanel* Panel = nullptr;
        ui::TUniImage* Picture = nullptr;
        ui::TUniLabel* Name = nullptr;
        ui::TUniComboBox* Unit = nullptr;
        ui::TUniLabel* Price = nullptr;
        ui::TUniLabel* QtyCaption = nullptr;
        ui::TUniComboBox* Qty = nullptr;
        // In the quantity's place while the store holds none of the line's unit.
        ui::TUniLabel* Unavailable = nullptr;
        ui::TUniLabel* Description = nullptr;
        ui::TUniButton* Remove = nullptr;
    };
    const std::vector<TLine>& Lines() const { return lines_; }
    ui::TUniPanel* Header() const { return header_; }
    ui::TUniLabel* TotalLabel() const { return total_; }
    ui::TUniLabel* CartCaption() const { return caption_; }

    // The quantity choice's limit.
    static constexpr int kMaxOffered = 5000;

private:
    void BuildLine(TCart& line, int index);
    // The line of the cart with that store and item; null when none.
    TCart* CartLine(int32_t storeId, const std::string& itemId) const;
    // Fills a line's quantity choice with "0" up to the whole units the stock allows,
    // selects the line's quantity and keeps the quantity within them; when the stock allows
    // none, the line says the item is not available in its store instead of offering 0.
    void FillQuantities(TLine& view, TCart& line, Currency stock);
    std::string PriceText(const TCart& line) const;

    TFormSetup Setup{*this};
    TAppSetupDataRec settings_;
    bool building_ = false;
    ui::TUniPanel* header_ = nullptr;
    ui::TUniLabel* total_ = nullptr;
    ui::TUniLabel* caption_ = nullptr;
    std::vector<TLine> lines_;
};

// The whole units of a line's unit that a stock in base units holds: the stock divided by
// the unit's factor, cut to a whole number; none for no stock or a unit without a factor.
int64_t WholeUnitsInStock(Currency stock, Currency unitQty);

}  // namespace tallyra
