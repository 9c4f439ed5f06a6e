#include "webshop/DynamicUnit.h"

#include <algorithm>

#include "common/AppLog.h"
#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/StoredVersions.h"
#include "engine/Items.h"
#include "engine/SaleTerms.h"
#include "engine/Stock.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/Text.h"
#include "platform/ui/FrameRegistry.h"
#include "shell/MainModule.h"
#include "webshop/CatalogueCounts.h"
#include "webshop/Item_WebDetails.h"
#include "webshop/ShopCatalogue.h"

namespace tallyra {
namespace {

const bool registered = ui::RegisterFrameClass(
    "TMasterLayOut", [](ui::TUniControl& parent) -> ui::TUniFrame& { return parent.Add<TMasterLayOut>(); });

std::string TextOf(const db::RecordSet& rs, size_t row, std::string_view field) {
    const Variant& v = rs.Value(row, field);
    return v.IsNothing() ? std::string() : v.AsString();
}

Currency CurrencyOf(const db::RecordSet& rs, size_t row, std::string_view field) {
    const Variant& v = rs.Value(row, field);
    return v.IsNothing() ? Currency() : v.AsCurrency();
}

// What a card shows of an item: its names, unit, web price, short description and photo,
// and the versions of the catalogue and of the shared settings the row was read at. The
// catalogue's conditions are on Items alone, so the page joins only what the cards show.
const std::string& CardSelect() {
    static const std::string select =
        std::string(
            "Select Items.Item_id, Items.Name_a, Items.Name_e, Items.Unit_id, Items.WebSitePrice, Items.Can_sell, "
            "Items.Has_VAT, "
            "Items.WebSiteShotDesc, LUnit.Name_a AS UnitNameA, LUnit.Name_e AS UnitNameE, ") +
        kItemPhotoColumns +
        ", Coalesce((Select v.Version From Catalogue_Version v Where v.Version_id = 1), 0) As CatalogueVersion"
        ", Coalesce((Select s.Version From Settings_Version s Where s.Version_id = " +
        std::to_string(int(TStoredVersion::Settings)) +
        "), 0) As SettingsVersion"
        " From Items Left Join Items_units On (Items.Item_id = Items_units.Item_id) And (Items.Unit_id = "
        "Items_units.Unit_id) Left Join LUnit On Items_units.Unit_id = LUnit.Item_id";
    return select;
}

// The catalogue's order: item codes byte by byte on both engines (the server's own collation
// may order them otherwise), as the pages' indexes keep them.
std::string OrderKey(db::EngineType engine) {
    return engine == db::EngineType::Postgres ? "Items.Item_id COLLATE \"C\"" : "Items.Item_id";
}

// A card's panel and name show the pointer over them in light azure.
constexpr ui::TColor kHoverColor = ui::TColor(0xFFFFF0);

}  // namespace

TMasterLayOut::TMasterLayOut(ui::TUniControl& parent) : ui::TUniFrame(parent, "MasterLayOut") {
    pnlPager.Border = false;
    pnlPager.SetBounds(0, 0, 480, 34);
    btnFirst.SetBounds(10, 4, 70, 26);
    btnPrior.SetBounds(85, 4, 70, 26);
    xPage.SetBounds(160, 8, 160, 20);
    xPage.Alignment = ui::taCenter;
    btnNext.SetBounds(325, 4, 70, 26);
    btnLast.SetBounds(400, 4, 70, 26);
    btnFirst.OnClick = [this] { ShowPage(TPageMove::First); };
    btnPrior.OnClick = [this] { ShowPage(TPageMove::Prior); };
    btnNext.OnClick = [this] { ShowPage(TPageMove::Next); };
    btnLast.OnClick = [this] { ShowPage(TPageMove::Last); };
    Setup.Caption(btnFirst, "الأولى", "First")
        .Caption(btnPrior, "السابق", "Previous")
        .Caption(btnNext, "التالي", "Next")
        .Caption(btnLast, "الأخيرة", "Last");
    InitUniFrame(*this, Setup);
    setUpRtl_ = Session().RTL();
    pnlPager.Visible = false;
}

std::string TMasterLayOut::CatalogueWhere(db::Params& params) {
    std::string extra;
    if (!TrimCopy(filter_.Sql).empty()) {
        extra = "(" + filter_.Sql + ")";
        params.insert(params.end(), filter_.Params.begin(), filter_.Params.end());
    }
    if (groupId_ > 0) {
        extra += std::string(extra.empty() ? "" : " And ") + "(Items.Group_id = ?)";
        params.push_back(groupId_);
    }
    return OfferedItemsCondition(UniMainModule(), settings_, extra, params);
}

db::RecordSet TMasterLayOut::ReadRows(const std::string& where, db::Params params, const std::string* after,
                                      bool backwards, size_t limit) {
    db::Connection& db = UniMainModule().Conn.Db();
    const std::string key = OrderKey(db.Engine());
    std::string sql = CardSelect() + " Where " + where;
    if (after) {
        sql += " And (" + key + (backwards ? " < ?)" : " > ?)");
        params.emplace_back(*after);
    }
    // The limit is written into the text: a plan made for any values then still knows it
    // reads a page, not the whole catalogue, and the server can keep one plan per page read.
    sql += " Order By " + key + (backwards ? " Desc" : "") + " Limit " + std::to_string(limit);
    return db.Query(sql, params);
}

int64_t TMasterLayOut::CountItems(const std::string& where, const db::Params& params) {
    // A search word or the stock filter is not counted (see PageCount).
    if (settings_.ShowonlyItemshasStock || !TrimCopy(filter_.Sql).empty()) return -1;
    // No row, no item: nothing to count, and no version read to count at.
    if (db1.Empty()) return 0;
    TUniMainModule& m = UniMainModule();
    db::Connection& db = m.Conn.Db();
    if (database_.empty()) database_ = db::DatabaseIdentity(m.Conn.ConnectParams());
    std::string key = database_ + '\n' + where;
    for (const Variant& v : params) key += '\n' + v.AsString();
    try {
        return TCatalogueCounts::Process().Count(key, db1.Value(0, "CatalogueVersion").AsInt64(), [&] {
            return db.Scalar("Select Count(*) From Items Where " + where, params).AsInt64();
        });
    } catch (const std::exception& e) {
        // The page was read: it shows without its total (the count may have failed in
        // another session that counted for this one).
        WriteAppLogQuietly(std::string("ShopView:count: ") + e.what());
        return -1;
    }
}

bool TMasterLayOut::OpenCatalogue(const TShopFilter& searchFilter, int32_t groupId) {
    filter_ = searchFilter;
    groupId_ = groupId;
    return OpenPage(TPageMove::First);
}

bool TMasterLayOut::OpenPage(TPageMove move) {
    TUniMainModule& m = UniMainModule();
    std::string firstKey, lastKey;
    if (!shown_.empty()) {
        firstKey = TextOf(db1, shown_.front(), "Item_id");
        lastKey = TextOf(db1, shown_.back(), "Item_id");
    }
    // A move from no page starts at the first.
    if (shown_.empty() && (move == TPageMove::Prior || move == TPageMove::Next)) move = TPageMove::First;
    db1 = {};
    shown_.clear();
    hasPrior_ = hasNext_ = false;
    // The page is read with the settings as this session last read them, and its own
    // statement reads their version: only when they have moved on since (or no row tells)
    // are they read again, and the page with them.
    const TAppSetupDataRec* asRead = m.SharedSettingsAsRead();
    settings_ = asRead ? *asRead : ShopSettings(m);
    const bool backwards = move == TPageMove::Prior || move == TPageMove::Last;
    const std::string* from = move == TPageMove::Next ? &lastKey : move == TPageMove::Prior ? &firstKey : nullptr;
    try {
        db::Params params;
        std::string where;
        // Each read asks one row more than the page shows: it tells whether the page has a
        // neighbour on that side.
        const auto read = [&] {
            columns_ = settings_.NoOfColumnMainPage;
            if (columns_ < 1) return;
            params.clear();
            where = CatalogueWhere(params);
            db1 = ReadRows(where, params, from, backwards, size_t(columns_) * kRowsPerPage + 1);
        };
        read();
        if (asRead && (db1.Empty() || !m.SharedSettingsAreAt(db1.Value(0, "SettingsVersion").AsInt64()))) {
            settings_ = ShopSettings(m);
            db1 = {};
            read();
        }
        if (columns_ < 1) return true;
        const size_t perPage = size_t(columns_) * kRowsPerPage;
        // Past the end (the items after this page withdrawn meanwhile): the last page; less
        // than a page before the start: the first page, full.
        if (move == TPageMove::Next && db1.Empty()) return OpenPage(TPageMove::Last);
        if (move == TPageMove::Prior && db1.RowCount() < perPage) return OpenPage(TPageMove::First);
        const int64_t total = CountItems(where, params);
        const int pages = total < 0 ? kPagesUnknown : int((total + int64_t(perPage) - 1) / int64_t(perPage));
        size_t take = std::min(db1.RowCount(), perPage);
        // The last page holds what the full pages before it leave, so that counting pages
        // from the end meets the pages from the start.
        if (move == TPageMove::Last && pages > 0)
            take = std::min(take, size_t(total - int64_t(pages - 1) * int64_t(perPage)));
        const bool more = db1.RowCount() > take;
        hasPrior_ = backwards ? more : move == TPageMove::Next;
        hasNext_ = backwards ? move == TPageMove::Prior : more;
        TrackPosition(move, pages);
        for (size_t i = 0; i < take; ++i) shown_.push_back(backwards ? take - 1 - i : i);
        return true;
    } catch (const std::exception& e) {
        WriteAppLogQuietly(std::string("ShopView:") + e.what());
        db1 = {};
        shown_.clear();
        hasPrior_ = hasNext_ = false;
        pageCount_ = 0;
        return false;
    }
}

void TMasterLayOut::TrackPosition(TPageMove move, int pages) {
    // One page further from an end, or one nearer (at least 1 while pages lie beyond).
    const auto away = [](int n) { return n == kPageUnknown ? kPageUnknown : n + 1; };
    const auto toward = [](int n, bool beyond) {
        return !beyond ? 0 : n == kPageUnknown ? kPageUnknown : std::max(n - 1, 1);
    };
    switch (move) {
        case TPageMove::First:
            page_ = 0;
            fromLast_ = hasNext_ ? kPageUnknown : 0;
            break;
        case TPageMove::Next:
            page_ = away(page_);
            fromLast_ = toward(fromLast_, hasNext_);
            break;
        case TPageMove::Prior:
            page_ = toward(page_, hasPrior_);
            fromLast_ = away(fromLast_);
            break;
        case TPageMove::Last:
            page_ = hasPrior_ ? kPageUnknown : 0;
            fromLast_ = 0;
            break;
    }
    pageCount_ = pages;
    if (pages == kPagesUnknown) return;
    // Counted: the page's number from either end.
    if (page_ == kPageUnknown) page_ = fromLast_ == kPageUnknown ? 0 : pages - 1 - fromLast_;
    page_ = std::clamp(page_, 0, std::max(pages - 1, 0));
    fromLast_ = std::max(pages - 1 - page_, 0);
}

void TMasterLayOut::BuildShopCards(const TShopFilter& searchFilter, int32_t groupId) {
    shown_.clear();
    BuildCards(OpenCatalogue(searchFilter, groupId));
}

void TMasterLayOut::ShowPage(TPageMove move) { BuildCards(OpenPage(move)); }

void TMasterLayOut::BuildCards(bool opened) {
    if (!opened || columns_ < 1) {
        ReleaseCardsFrom(0);
        pnlPager.Visible = false;
        SetBounds(0, 0, CardLeft(1), CardTop(1));
        return;
    }
    // A page move keeps the cards it finds and shows the new items in them: the browser is
    // sent the texts and photos that changed, not a page of new controls.
    ReleaseCardsFrom(shown_.size());
    bool made = false;
    for (size_t i = 0; i < shown_.size(); ++i) {
        if (i == cards_.size()) {
            cards_.push_back(NewCard());
            made = true;
        }
        TCard& card = cards_[i];
        // A kept card moves too when the shop's columns changed since it was made.
        const int column = int(i) % columns_, line = int(i) / columns_;
        card.Panel->SetBounds(CardLeft(column), CardTop(line), kCardWidth, kCardHeight);
        ShowItemOnCard(card, shown_[i]);
    }
    const int lines = (int(cards_.size()) + columns_ - 1) / columns_;
    pnlPager.SetBounds(CardLeft(0), CardTop(lines), std::max(480, CardLeft(columns_) - 30), 34);
    pnlPager.Visible = hasPrior_ || hasNext_;
    btnFirst.Enabled = hasPrior_;
    btnPrior.Enabled = hasPrior_;
    btnNext.Enabled = hasNext_;
    btnLast.Enabled = hasNext_;
    ShowPagerCaption();
    SetBounds(0, 0, CardLeft(columns_), CardTop(lines) + 50);
    // The frame's set-up (the pager's captions in the visitor's language, the panels' style)
    // again for a card made now or a language turned since; a kept card has it already.
    if (made || setUpRtl_ != Session().RTL()) {
        InitUniFrame(*this, Setup);
        setUpRtl_ = Session().RTL();
    }
}

void TMasterLayOut::ShowPagerCaption() {
    TUniMainModule& m = UniMainModule();
    if (page_ != kPageUnknown) {
        xPage.Caption = m.BiText("صفحة ", "Page ") + std::to_string(page_ + 1) +
                        (pageCount_ == kPagesUnknown ? std::string() : " / " + std::to_string(pageCount_));
        return;
    }
    // Reached from the last page without a count: its distance from the last.
    xPage.Caption = m.BiText("الصفحة الأخيرة", "Last page") +
                    (fromLast_ > 0 ? std::string(" - ") + std::to_string(fromLast_) : std::string());
}

void TMasterLayOut::ReleaseCardsFrom(size_t kept) {
    while (cards_.size() > kept) {
        cards_.back().Panel->Release();
        cards_.pop_back();
    }
}

TMasterLayOut::TCard TMasterLayOut::NewCard() {
    TCard card;
    const std::string n = std::to_string(cards_.size());
    card.Panel = &Add<ui::TUniPanel>("card" + n);
    card.Panel->Color = ui::clWhite;
    card.Panel->HoverColor = kHoverColor;
    // The clicks read the item from the clicked control's hint, which follows the item the
    // card shows (a copy: what the click does may replace the cards): a handler that holds
    // no text is kept within the control, where one holding the code would be allocated for
    // each.
    card.Photo = &card.Panel->Add<ui::TUniImage>("photo" + n);
    card.Photo->SetBounds(10, 10, 150, 140);
    card.Photo->Fit = ui::pfStretch;
    card.Photo->OnClick = [this, photo = card.Photo] { OpenItemClick(std::string(photo->Hint())); };
    card.Name = &card.Panel->Add<ui::TUniLabel>("name" + n);
    card.Name->SetBounds(0, 150, 200, 40);
    card.Name->Alignment = ui::taCenter;
    card.Name->WordWrap = true;
    card.Name->HoverColor = kHoverColor;
    card.Name->OnClick = [this, name = card.Name] { OpenItemClick(std::string(name->Hint())); };
    card.Price = &card.Panel->Add<ui::TUniLabel>("price" + n);
    card.Price->SetBounds(0, 190, 200, 40);
    card.Price->Alignment = ui::taCenter;
    card.ShortDesc = &card.Panel->Add<ui::TUniLabel>("desc" + n);
    card.ShortDesc->SetBounds(0, 230, 200, 20);
    card.ShortDesc->Alignment = ui::taCenter;
    card.AddToCart = &card.Panel->Add<ui::TUniButton>("addToCart" + n);
    card.AddToCart->SetBounds(10, 250, 180, 20);
    card.AddToCart->OnClick = [this, button = card.AddToCart] { AddToCartClick(std::string(button->Hint())); };
    return card;
}

void TMasterLayOut::ShowItemOnCard(TCard& card, size_t row) {
    TUniMainModule& m = UniMainModule();
    card.ItemId = TextOf(db1, row, "Item_id");
    card.Photo->Hint = card.ItemId;
    card.Name->Hint = card.ItemId;
    card.AddToCart->Hint = card.ItemId;
    // In the language of this move: the visitor may have turned it since the card was made.
    card.AddToCart->Caption = m.BiText("اضف الى العربة", "Add to cart");
    card.Name->Caption = m.BiText(TextOf(db1, row, "Name_a"), TextOf(db1, row, "Name_e"));
    card.ShortDesc->Caption = TextOf(db1, row, "WebSiteShotDesc");
    Currency factor;
    card.UnitPrice = GetUnitSalesPrice(m.Conn, card.ItemId, int16_t(db1.Value(row, "Unit_id").AsInt()), factor, 0,
                                       CurrencyOf(db1, row, "WebSitePrice"));
    card.Tax = SaleTermsOf(db1.Value(row, "Can_sell"), db1.Value(row, "Has_VAT")).TaxOn(settings_, card.UnitPrice);
    card.Price->Caption = m.BiText(TextOf(db1, row, "UnitNameA"), TextOf(db1, row, "UnitNameE")) + " : " +
                          ShopAmountText(card.UnitPrice + card.Tax);
    LoadPhoto(card, row);
}

void TMasterLayOut::LoadPhoto(TCard& card, size_t row) {
    ShowItemPhoto(*card.Photo,
                  ItemPhotoFileOf(UniMainModule(), db1.Value(row, "MainPhoto"), db1.Value(row, "AnyPhoto")));
}

void TMasterLayOut::AddToCartClick(const std::string& itemId) { AddShopItemToCart(itemId); }

void TMasterLayOut::OpenItemClick(const std::string& itemId) { ShowItemPage(itemId); }

}  // namespace tallyra
