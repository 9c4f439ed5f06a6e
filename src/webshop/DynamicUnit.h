#pragma once
// The shop's catalogue: a frame of item cards (photo, name, unit and price with tax, short
// description, "Add to cart"), created by the main form under the class name
// "TMasterLayOut". Only one page of cards is built at a time, with buttons to the next and
// the previous page, so a catalogue of thousands of items costs a session one page. The
// picture and the name open the item page; a card shows the pointer over it by its colour,
// which the browser changes by itself.
#include <cstdint>
#include <string>
#include <vector>

#include "common/AppSettings.h"
#include "common/FormSetup.h"
#include "common/ShopView.h"
#include "platform/db/RecordSet.h"
#include "platform/rtl/Currency.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TMasterLayOut : public ui::TUniFrame, public TShopView {
public:
    explicit TMasterLayOut(ui::TUniControl& parent);

    // Cards per page: NoOfColumnMainPage columns of this many rows.
    static constexpr int kRowsPerPage = 4;

    void BuildShopCards(const TShopFilter& searchFilter, int32_t groupId) override;
    // Opens db1 on the items of the filter and group that the shop shows, one page of them;
    // false when the query fails (logged).
    bool OpenCatalogue(const TShopFilter& searchFilter, int32_t groupId);
    // "Add to cart": one of the item into the session cart, as the shop offers it now.
    void AddToCartClick(const std::string& itemId);
    // A click on a card's picture or name: the item page.
    void OpenItemClick(const std::string& itemId);

    // The card of one item.
    struct TCard {
        std::string ItemId;
        ui::TUniPanel* Panel = nullptr;
        ui::TUniImage* Photo = nullptr;
        ui::TUniLabel* Name = nullptr;
        ui::TUniLabel* Price = nullptr;
        ui::TUniLabel* ShortDesc = nullptr;
        ui::TUniButton* AddToCart = nullptr;
        Currency UnitPrice, Tax;
    };
    const std::vector<TCard>& Cards() const { return cards_; }
    int Page() const { return page_; }
    // The number of pages; kPagesUnknown while only items in stock are shown (the pager
    // then shows the page without the total).
    int PageCount() const { return pageCount_; }
    static constexpr int kPagesUnknown = -1;
    bool HasNextPage() const { return hasNext_; }
    void ShowPage(int page);

    ui::TUniPanel pnlPager{*this, "pnlPager"};
    ui::TUniButton btnPrior{pnlPager, "btnPrior"};
    ui::TUniLabel xPage{pnlPager, "xPage"};
    ui::TUniButton btnNext{pnlPager, "btnNext"};

private:
    void BuildCard(size_t row, int column, int line);
    void LoadPhoto(TCard& card, size_t row);
    // The items of the search and the group that the shop offers.
    std::string CatalogueWhere(db::Params& params);

    TFormSetup Setup{*this};
    db::RecordSet db1;           // the page's rows
    TAppSetupDataRec settings_;  // the shared settings as the last opening read them
    TShopFilter filter_;
    int32_t groupId_ = 0;
    int columns_ = 3;
    int page_ = 0, pageCount_ = 0;
    bool hasNext_ = false;
    bool counted_ = false;  // pageCount_ holds this catalogue's total
    std::vector<TCard> cards_;
};

// Card geometry: the card of column c and line r of the page.
inline int CardLeft(int column) { return 210 * column + 30; }
inline int CardTop(int line) { return 310 * line + 40; }

}  // namespace tallyra
