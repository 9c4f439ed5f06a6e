#include "webshop/DynamicUnit.h"

#include <algorithm>
#include <filesystem>

#include "common/AppLog.h"
#include "common/AppSettings.h"
#include "common/Messages.h"
#include "common/ScaledPictures.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/Text.h"
#include "platform/ui/FrameRegistry.h"
#include "shell/MainModule.h"
#include "shell/SessionConfig.h"

namespace tallyra {
namespace {

const bool registered = ui::RegisterFrameClass(
    "TMasterLayOut", [](ui::TUniControl& parent) -> ui::TUniFrame& { return parent.Add<TMasterLayOut>(); });

// The catalogue's item query; the cart line is filled from these columns.
constexpr const char* kCatalogueSelect =
    "Select Items.*, IGroups.Group_name, IGroups.Group_name_E, LUnit.Name_a AS UnitNameA, "
    "LUnit.Name_e AS UnitNameE, Items_units.Cost, Items_units.Price, Vendors.Vendor_name, Vendors.Vendor_nameE, "
    "LCountry.Name_a as CountryName_a, LCountry.Name_e as CountryName_e "
    "From Items Left Join Items_units On (Items.Item_id = Items_units.Item_id) And (Items.Unit_id = "
    "Items_units.Unit_id) "
    "Left Join LUnit On Items_units.Unit_id = LUnit.Item_id "
    "Left Join IGroups On Items.Group_id = IGroups.Group_id "
    "Left Join Vendors On Items.Vendor_id = Vendors.Vendor_id "
    "Left Join LCountry On Items.Country_Of_Origin_id = LCountry.Item_id";

// Stock of an item that is no kit, in the shop's store, without batch or expiry.
constexpr const char* kHasStock =
    "((Items.Is_asm <> 0) Or Exists (Select 1 From Items_stock s Where s.Store_id = ? And s.Item_id = Items.Item_id "
    "And s.Batch_id = 0 And s.Exp_date = 0 And s.Qty_in - s.Qty_out <> 0))";

std::string TextOf(const db::RecordSet& rs, size_t row, std::string_view field) {
    const Variant& v = rs.Value(row, field);
    return v.IsNothing() ? std::string() : v.AsString();
}

Currency CurrencyOf(const db::RecordSet& rs, size_t row, std::string_view field) {
    const Variant& v = rs.Value(row, field);
    return v.IsNothing() ? Currency() : v.AsCurrency();
}

// The shared settings as they are now, read apart from the session's own record so that a
// logged-in user's settings stay as the login left them.
TAppSetupDataRec SharedSettings(TUniMainModule& m) {
    TAppSetupDataRec rec;
    LoadSettings(m.Conn, 0, rec, SessionSettingsContext(m));
    return rec;
}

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

int32_t TMasterLayOut::ShopStore() const {
    const TUniMainModule& m = UniMainModule();
    if (m.UserInfo.ISCustomer) return m.UserInfo.Favourite_Store_id;
    return int32_t(Currency::Parse(TrimCopy(settings_.WebDStoreNo)).value_or(Currency()).Trunc());
}

std::string TMasterLayOut::CatalogueWhere(db::Params& params) const {
    std::string where = "(Items.Visible_inWebPage <> 0)";
    if (!TrimCopy(filter_.Sql).empty()) {
        where += " And (" + filter_.Sql + ")";
        params.insert(params.end(), filter_.Params.begin(), filter_.Params.end());
    }
    if (groupId_ > 0) {
        where += " And (Items.Group_id = ?)";
        params.push_back(groupId_);
    }
    return where;
}

// Items without stock in the shop's store are left out by the query itself, so that pages
// stay full and are counted exactly: plain items by their stock row, kits (few, counted
// from their parts by the stock engine) by name.
void TMasterLayOut::AddStockFilter(std::string& where, db::Params& params) const {
    TUniMainModule& m = UniMainModule();
    const int32_t store = ShopStore();
    std::unique_ptr<TTStock> own;
    TTStock& stock = m.Stock ? *m.Stock : *(own = TTStock::CreateUser(m.Conn));
    db::RecordSet kits =
        m.Conn.Db().Query("Select Items.Item_id From Items Where " + where + " And (Items.Is_asm <> 0)", params);
    std::string emptyKits;
    db::Params kitIds;
    for (size_t r = 0; r < kits.RowCount(); ++r) {
        const std::string id = kits.Value(r, 0).AsString();
        if (stock.GetCurrentItemAmount(id, store, 0, 0) != Currency()) continue;
        emptyKits += emptyKits.empty() ? "?" : ", ?";
        kitIds.push_back(id);
    }
    where += " And " + std::string(kHasStock);
    params.push_back(store);
    if (!kitIds.empty()) {
        where += " And (Items.Item_id Not In (" + emptyKits + "))";
        params.insert(params.end(), kitIds.begin(), kitIds.end());
    }
}

bool TMasterLayOut::OpenCatalogue(const TShopFilter& searchFilter, int32_t groupId) {
    filter_ = searchFilter;
    groupId_ = groupId;
    db1 = {};
    TUniMainModule& m = UniMainModule();
    settings_ = SharedSettings(m);
    columns_ = settings_.NoOfColumnMainPage;
    try {
        db::Params params;
        std::string where = CatalogueWhere(params);
        if (settings_.ShowonlyItemshasStock) AddStockFilter(where, params);
        const int perPage = std::max(columns_, 0) * kRowsPerPage;
        const int64_t total = m.Conn.Db().Scalar("Select Count(*) From Items Where " + where, params).AsInt64();
        pageCount_ = perPage > 0 ? int((total + perPage - 1) / perPage) : 0;
        page_ = std::clamp(page_, 0, std::max(pageCount_ - 1, 0));
        db::Params pageParams = params;
        pageParams.push_back(perPage);
        pageParams.push_back(int64_t(page_) * perPage);
        db1 = m.Conn.Db().Query(
            std::string(kCatalogueSelect) + " Where " + where + " Order By Items.Item_id LIMIT ? OFFSET ?", pageParams);
        return true;
    } catch (const std::exception& e) {
        WriteAppLogQuietly(std::string("ShopView:") + e.what());
        pageCount_ = 0;
        return false;
    }
}

void TMasterLayOut::BuildShopCards(const TShopFilter& searchFilter, int32_t groupId) {
    page_ = 0;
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
    for (size_t row = 0; row < db1.RowCount(); ++row) {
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
                              (card.UnitPrice + card.Tax).ToString() + "  " + m.BiText("ريال", "SAR");
    }
    const int lines = cards_.empty() ? 0 : line + 1;
    pnlPager.SetBounds(CardLeft(0), CardTop(lines), std::max(400, CardLeft(columns_) - 30), 34);
    pnlPager.Visible = pageCount_ > 1;
    btnPrior.Enabled = page_ > 0;
    btnNext.Enabled = page_ + 1 < pageCount_;
    xPage.Caption = m.BiText("صفحة ", "Page ") + std::to_string(page_ + 1) + " / " + std::to_string(pageCount_);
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
    card.Photo = &card.Panel->Add<ui::TUniImage>("photo" + n);
    card.Photo->SetBounds(10, 10, 150, 140);
    card.Photo->Fit = ui::pfStretch;
    card.Photo->Hint = card.ItemId;
    card.Name = &card.Panel->Add<ui::TUniLabel>("name" + n);
    card.Name->SetBounds(0, 150, 200, 40);
    card.Name->Alignment = ui::taCenter;
    card.Name->WordWrap = true;
    card.Name->Hint = card.ItemId;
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
    LoadPhoto(card);
    cards_.push_back(card);
}

// The item's main photo, else any of its photos, from the program's "files/items" folder.
void TMasterLayOut::LoadPhoto(TCard& card) {
    TUniMainModule& m = UniMainModule();
    std::string name =
        m.Conn.DLookup("Items_Photos", "Photo", "(IMainPhoto = 1) And (Item_ID = ?)", {card.ItemId}).AsString();
    if (name.empty() || name == "0")
        name = m.Conn.DLookup("Items_Photos", "Photo", "Item_ID = ?", {card.ItemId}).AsString();
    if (name.empty() || name == "0") return;
    // Stored names are plain file names; anything else is not followed out of the folder.
    if (name.find_first_of("/\\") != std::string::npos || name == "..") {
        WriteAppLogQuietly("ShopView:photo name refused for " + card.ItemId);
        return;
    }
    // Every visitor's card points into the process's cache of scaled photos: no session
    // holds a photo's stored bytes, and a photo is decoded once, not once per visitor.
    const std::filesystem::path file = std::filesystem::path(m.ServerPath) / "files" / "items" / name;
    std::string why;
    if (!ShowScaledPicture(*card.Photo, file, &why))
        WriteAppLogQuietly("ShopView:photo not shown: " + file.string() + ": " + why);
}

void TMasterLayOut::AddToCartClick(const std::string& itemId) {
    const TUniMainModule& m = UniMainModule();
    TShopHost* host = SessionShopHost();
    if (!m.CustomerLoggedIn()) {
        if (host) host->MakeCustLogin();
        return;
    }
    (void)itemId;  // the cart line itself belongs to the session cart
    if (host) host->UpdateCartCaption();
}

}  // namespace tallyra
