#include "webshop/DynamicUnit.h"

#include <algorithm>

#include "common/AppLog.h"
#include "common/AppSettings.h"
#include "common/Messages.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/Text.h"
#include "platform/ui/FrameRegistry.h"
#include "shell/MainModule.h"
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

// What a card shows of an item: its names, unit, web price, short description and photo. The
// catalogue's conditions are on Items alone, so the page joins only what the cards show.
const std::string& CardSelect() {
    static const std::string select =
        std::string(
            "Select Items.Item_id, Items.Name_a, Items.Name_e, Items.Unit_id, Items.WebSitePrice, "
            "Items.WebSiteShotDesc, LUnit.Name_a AS UnitNameA, LUnit.Name_e AS UnitNameE, ") +
        kItemPhotoColumns +
        " From Items Left Join Items_units On (Items.Item_id = Items_units.Item_id) And (Items.Unit_id = "
        "Items_units.Unit_id) Left Join LUnit On Items_units.Unit_id = LUnit.Item_id";
    return select;
}

// A card's panel and name show the pointer over them in light azure.
constexpr ui::TColor kHoverColor = ui::TColor(0xFFFFF0);

}  // namespace

TMasterLayOut::TMasterLayOut(ui::TUniControl& parent) : ui::TUniFrame(parent, "MasterLayOut") {
    pnlPager.Border = false;
    pnlPager.SetBounds(0, 0, 400, 34);
    btnPrior.SetBounds(10, 4, 90, 26);
    xPage.SetBounds(110, 8, 180, 20);
    xPage.Alignment = ui::taCenter;
    btnNext.SetBounds(300, 4, 90, 26);
    btnPrior.OnClick = [this] { ShowPage(page_ - 1); };
    btnNext.OnClick = [this] { ShowPage(page_ + 1); };
    Setup.Caption(btnPrior, "السابق", "Previous").Caption(btnNext, "التالي", "Next");
    InitUniFrame(*this, Setup);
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

bool TMasterLayOut::OpenCatalogue(const TShopFilter& searchFilter, int32_t groupId) {
    filter_ = searchFilter;
    groupId_ = groupId;
    db1 = {};
    hasNext_ = false;
    TUniMainModule& m = UniMainModule();
    settings_ = ShopSettings(m);
    columns_ = settings_.NoOfColumnMainPage;
    try {
        db::Params params;
        const std::string where = CatalogueWhere(params);
        const int perPage = std::max(columns_, 0) * kRowsPerPage;
        // The items are counted for the pager's total only while that is cheap: with the
        // stock in the count every item's balance would be summed at every page. The page
        // itself reads one row more than it shows, which tells whether there is a next.
        // The total is counted once per catalogue: paging reads pages only.
        if (settings_.ShowonlyItemshasStock) {
            pageCount_ = kPagesUnknown;
        } else if (!counted_ || pageCount_ == kPagesUnknown) {
            const int64_t total = m.Conn.Db().Scalar("Select Count(*) From Items Where " + where, params).AsInt64();
            pageCount_ = perPage > 0 ? int((total + perPage - 1) / perPage) : 0;
            counted_ = true;
        }
        if (pageCount_ != kPagesUnknown) page_ = std::clamp(page_, 0, std::max(pageCount_ - 1, 0));
        for (;;) {
            db::Params pageParams = params;
            pageParams.push_back(perPage + 1);
            pageParams.push_back(int64_t(page_) * perPage);
            db1 = m.Conn.Db().Query(CardSelect() + " Where " + where + " Order By Items.Item_id LIMIT ? OFFSET ?",
                                    pageParams);
            // A page past the end (items withdrawn meanwhile): the one before it.
            if (db1.RowCount() > 0 || page_ == 0) break;
            --page_;
        }
        hasNext_ = db1.RowCount() > size_t(perPage);
        return true;
    } catch (const std::exception& e) {
        WriteAppLogQuietly(std::string("ShopView:") + e.what());
        pageCount_ = 0;
        return false;
    }
}

void TMasterLayOut::BuildShopCards(const TShopFilter& searchFilter, int32_t groupId) {
    page_ = 0;
    counted_ = false;
    filter_ = searchFilter;
    groupId_ = groupId;
    ShowPage(0);
}

void TMasterLayOut::ShowPage(int page) {
    for (TCard& card : cards_) card.Panel->Release();
    cards_.clear();
    page_ = std::max(page, 0);
    if (!OpenCatalogue(filter_, groupId_) || columns_ < 1) {
        pnlPager.Visible = false;
        SetBounds(0, 0, CardLeft(1), CardTop(1));
        return;
    }
    TUniMainModule& m = UniMainModule();
    int column = -1, line = 0;
    const size_t shown = std::min(db1.RowCount(), size_t(columns_ * kRowsPerPage));
    for (size_t row = 0; row < shown; ++row) {
        const std::string itemId = TextOf(db1, row, "Item_id");
        if (++column >= columns_) {
            column = 0;
            ++line;
        }
        BuildCard(row, column, line);
        TCard& card = cards_.back();
        Currency factor;
        card.UnitPrice = GetUnitSalesPrice(m.Conn, itemId, int16_t(db1.Value(row, "Unit_id").AsInt()), factor, 0,
                                           CurrencyOf(db1, row, "WebSitePrice"));
        card.Tax = TaxOf(settings_, card.UnitPrice);
        card.Price->Caption = m.BiText(TextOf(db1, row, "UnitNameA"), TextOf(db1, row, "UnitNameE")) + " : " +
                              ShopAmountText(card.UnitPrice + card.Tax);
    }
    const int lines = cards_.empty() ? 0 : line + 1;
    pnlPager.SetBounds(CardLeft(0), CardTop(lines), std::max(400, CardLeft(columns_) - 30), 34);
    pnlPager.Visible = page_ > 0 || hasNext_;
    btnPrior.Enabled = page_ > 0;
    btnNext.Enabled = hasNext_;
    xPage.Caption = m.BiText("صفحة ", "Page ") + std::to_string(page_ + 1) +
                    (pageCount_ == kPagesUnknown ? std::string() : " / " + std::to_string(pageCount_));
    SetBounds(0, 0, CardLeft(columns_), CardTop(lines) + 50);
    InitUniFrame(*this, Setup);
}

void TMasterLayOut::BuildCard(size_t row, int column, int line) {
    TUniMainModule& m = UniMainModule();
    TCard card;
    card.ItemId = TextOf(db1, row, "Item_id");
    const std::string n = std::to_string(cards_.size());
    card.Panel = &Add<ui::TUniPanel>("card" + n);
    card.Panel->SetBounds(CardLeft(column), CardTop(line), 205, 280);
    card.Panel->Color = ui::clWhite;
    card.Panel->HoverColor = kHoverColor;
    card.Photo = &card.Panel->Add<ui::TUniImage>("photo" + n);
    card.Photo->SetBounds(10, 10, 150, 140);
    card.Photo->Fit = ui::pfStretch;
    card.Photo->Hint = card.ItemId;
    card.Photo->OnClick = [this, id = card.ItemId] { OpenItemClick(id); };
    card.Name = &card.Panel->Add<ui::TUniLabel>("name" + n);
    card.Name->SetBounds(0, 150, 200, 40);
    card.Name->Alignment = ui::taCenter;
    card.Name->WordWrap = true;
    card.Name->Hint = card.ItemId;
    card.Name->HoverColor = kHoverColor;
    card.Name->OnClick = [this, id = card.ItemId] { OpenItemClick(id); };
    card.Name->Caption = m.BiText(TextOf(db1, row, "Name_a"), TextOf(db1, row, "Name_e"));
    card.Price = &card.Panel->Add<ui::TUniLabel>("price" + n);
    card.Price->SetBounds(0, 190, 200, 40);
    card.Price->Alignment = ui::taCenter;
    card.ShortDesc = &card.Panel->Add<ui::TUniLabel>("desc" + n);
    card.ShortDesc->SetBounds(0, 230, 200, 20);
    card.ShortDesc->Alignment = ui::taCenter;
    card.ShortDesc->Caption = TextOf(db1, row, "WebSiteShotDesc");
    card.AddToCart = &card.Panel->Add<ui::TUniButton>("addToCart" + n);
    card.AddToCart->SetBounds(10, 250, 180, 20);
    card.AddToCart->Hint = card.ItemId;
    card.AddToCart->Caption = m.BiText("اضف الى العربة", "Add to cart");
    card.AddToCart->OnClick = [this, id = card.ItemId] { AddToCartClick(id); };
    LoadPhoto(card, row);
    cards_.push_back(card);
}

void TMasterLayOut::LoadPhoto(TCard& card, size_t row) {
    ShowItemPhoto(*card.Photo,
                  ItemPhotoFileOf(UniMainModule(), db1.Value(row, "MainPhoto"), db1.Value(row, "AnyPhoto")));
}

void TMasterLayOut::AddToCartClick(const std::string& itemId) { AddShopItemToCart(itemId); }

void TMasterLayOut::OpenItemClick(const std::string& itemId) { ShowItemPage(itemId); }

}  // namespace tallyra
