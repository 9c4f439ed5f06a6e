#pragma once
// The shop's catalogue: a frame of item cards (photo, name, unit and price with tax, short
// description, "Add to cart"), created by the main form under the class name
// "TMasterLayOut". Only one page of cards is built at a time, with a pager to the first, the
// previous, the next and the last page. Each page is read from the card next to it in code
// order (one range of an index, never the items before it counted off), so the last page of
// 300,000 items costs what the first does. The picture and the name open the item page; a
// card shows the pointer over it by its colour, which the browser changes by itself.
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
    // Opens db1 on the first page of the items of the filter and group that the shop
    // offers; false when the query fails (logged).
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

    // The pager's moves. A page that is no longer there (its items withdrawn meanwhile)
    // gives way to the nearest one that is: a next page past the end shows the last, a
    // previous page before the start the first.
    enum class TPageMove { First, Prior, Next, Last };
    void ShowPage(TPageMove move);
    // The page's number from the first page, from 0; kPageUnknown for a page reached from
    // the last one while the number of pages is unknown.
    int Page() const { return page_; }
    static constexpr int kPageUnknown = -1;
    // The number of pages: the items are counted once for every session of the process
    // while what the shop offers stays as it is, for the whole catalogue and for a group.
    // A search word or the stock filter leaves it unknown (kPagesUnknown): such a count
    // would read every item, or every item's stock, for each visitor's own word or for each
    // sale; the pager then shows the page's number alone and whether a next page exists.
    int PageCount() const { return pageCount_; }
    static constexpr int kPagesUnknown = -1;
    bool HasNextPage() const { return hasNext_; }
    bool HasPriorPage() const { return hasPrior_; }

    ui::TUniPanel pnlPager{*this, "pnlPager"};
    ui::TUniButton btnFirst{pnlPager, "btnFirst"};
    ui::TUniButton btnPrior{pnlPager, "btnPrior"};
    ui::TUniLabel xPage{pnlPager, "xPage"};
    ui::TUniButton btnNext{pnlPager, "btnNext"};
    ui::TUniButton btnLast{pnlPager, "btnLast"};

private:
    // Reads the page of the move into db1 and shown_; false when the query fails (logged).
    bool OpenPage(TPageMove move);
    // The rows of the items of the catalogue's condition, beyond the key in the direction of
    // the move (none: from the start or, backwards, from the end), at most limit of them.
    db::RecordSet ReadRows(const std::string& where, db::Params params, const std::string* after, bool backwards,
                           size_t limit);
    // The number of items of the catalogue's condition, counted at the version its page was
    // read at, shared by the sessions; -1 when the catalogue is not counted or the count
    // failed (logged).
    int64_t CountItems(const std::string& where, const db::Params& params);
    // The page's number from the first and from the last page after a move, as far as known.
    void TrackPosition(TPageMove move, int pages);
    void ShowPagerCaption();
    // The cards of db1's shown rows and the pager; no card when the page could not be read.
    void BuildCards(bool opened);
    // Releases the cards from the kept-th on.
    void ReleaseCardsFrom(size_t kept);
    // A card showing no item yet, placed by the caller.
    TCard NewCard();
    // The item of db1's row on the card: its name, unit and price with tax, description,
    // photo and the clicks' item.
    void ShowItemOnCard(TCard& card, size_t row);
    void LoadPhoto(TCard& card, size_t row);
    // The items of the search and the group that the shop offers.
    std::string CatalogueWhere(db::Params& params);

    TFormSetup Setup{*this};
    db::RecordSet db1;           // the page's rows, read in either direction
    std::vector<size_t> shown_;  // db1's rows in the order of the cards
    TAppSetupDataRec settings_;  // the shared settings as the last opening read them
    TShopFilter filter_;
    int32_t groupId_ = 0;
    std::string database_;  // who the database is, for the counts shared by the sessions
    int columns_ = 3;
    int page_ = 0, pageCount_ = 0;
    int fromLast_ = kPageUnknown;  // the page's distance from the last page, when known
    bool hasPrior_ = false, hasNext_ = false;
    bool setUpRtl_ = false;  // the language the frame's set-up was last applied in
    std::vector<TCard> cards_;
};

// Card geometry: the card of column c and line r of the page.
constexpr int kCardWidth = 205, kCardHeight = 280;
inline int CardLeft(int column) { return 210 * column + 30; }
inline int CardTop(int line) { return 310 * line + 40; }

}  // namespace tallyra
