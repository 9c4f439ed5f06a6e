#include "webshop/ShopCatalogue.h"

#include <algorithm>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "common/ScaledPictures.h"
#include "common/ShopView.h"
#include "common/WebCart.h"
#include "engine/SaleTerms.h"
#include "lib/IntDates.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Widgets.h"
#include "shell/MainModule.h"
#include "shell/SessionConfig.h"
#include "webshop/CartLines.h"
#include "webshop/Cart_Form.h"

namespace tallyra {

const char* const kCatalogueSelect =
    "Select Items.*, IGroups.Group_name, IGroups.Group_name_E, LUnit.Name_a AS UnitNameA, "
    "LUnit.Name_e AS UnitNameE, Items_units.Cost, Items_units.Price, Vendors.Vendor_name, Vendors.Vendor_nameE, "
    "LCountry.Name_a as CountryName_a, LCountry.Name_e as CountryName_e "
    "From Items Left Join Items_units On (Items.Item_id = Items_units.Item_id) And (Items.Unit_id = "
    "Items_units.Unit_id) "
    "Left Join LUnit On Items_units.Unit_id = LUnit.Item_id "
    "Left Join IGroups On Items.Group_id = IGroups.Group_id "
    "Left Join Vendors On Items.Vendor_id = Vendors.Vendor_id "
    "Left Join LCountry On Items.Country_Of_Origin_id = LCountry.Item_id";

namespace {

// An item the shop offers, whatever its stock. A kit is not offered: it holds no stock of
// its own, so a web order could reserve none of it, and its parts are offered as themselves.
// An item not allowed for sale is not offered either.
constexpr const char* kOfferedOnTheWeb =
    "(Items.Visible_inWebPage <> 0) And (Items.Is_asm = 0) And (Items.Can_sell <> 0)";

// Items with stock in the store: the sum over their rows of the store, each batch and
// expiry date, is not 0 (a negative balance still shows). A batch that expired before today
// counts for nothing: a web order never takes from it, and an item whose only stock it is
// would be listed to be refused in the cart. Asked item by item, in the order of the page: a
// page reads only the balances of the items up to its last. Values: the store, today.
constexpr const char* kHasStock =
    "((Select Round(Sum(s.Qty_in - s.Qty_out), 4) From Items_stock s Where s.Store_id = ? "
    "And s.Item_id = Items.Item_id And (s.Exp_date = 0 Or s.Exp_date >= ?)) <> 0)";

}  // namespace

TAppSetupDataRec ShopSettings(TUniMainModule& m) { return m.SharedSettings(); }

int32_t ShopStore(TUniMainModule& m, const TAppSetupDataRec& settings) {
    if (m.UserInfo.ISCustomer) {
        // One read of the customer's row by its key, for a logged-in customer only: a
        // visitor's page costs no more.
        const Variant stored =
            m.Conn.Db().Scalar("Select Favourite_Store_id From Customers Where Cust_id = ?", {m.UserInfo.User_ID});
        // Registration asks for no store: a customer without one buys where visitors look.
        if (!stored.IsNothing() && stored.AsInt() > 0) return stored.AsInt();
    }
    return int32_t(Currency::Parse(TrimCopy(settings.WebDStoreNo)).value_or(Currency()).Trunc());
}

std::string OfferedItemsCondition(TUniMainModule& m, const TAppSetupDataRec& settings, const std::string& extra,
                                  db::Params& params) {
    std::string where = kOfferedOnTheWeb;
    if (!TrimCopy(extra).empty()) where += " And (" + extra + ")";
    if (!settings.ShowonlyItemshasStock) return where;
    where += " And " + std::string(kHasStock);
    params.push_back(ShopStore(m, settings));
    params.push_back(Variant(DateToInt(Now())));
    return where;
}

std::string ShopAmountText(Currency amount) { return amount.ToString() + "  " + SessionBiText("ريال", "SAR"); }

std::filesystem::path ItemPhotoPath(TUniMainModule& m, const std::string& storedName) {
    const std::string name = TrimCopy(storedName);
    if (name.empty() || name == "0") return {};
    // Stored names are plain file names; anything else is not followed out of the folder.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
        WriteAppLogQuietly("ShopView:photo name refused: " + name);
        return {};
    }
    // Joined as text and parsed once: every card of every visitor's page comes here.
    std::string file = m.ServerPath;
    if (!file.empty() && file.back() != '/') file += '/';
    return std::filesystem::path(file.append("files/items/").append(name));
}

namespace {

// A stored photo name that names no photo: none, blank or "0".
bool NamesNoPhoto(const Variant& name) {
    if (name.IsNothing()) return true;
    const std::string text = TrimCopy(name.AsString());
    return text.empty() || text == "0";
}

}  // namespace

const char* const kItemPhotoColumns =
    "(Select p.Photo From Items_Photos p Where (p.IMainPhoto = 1) And (p.Item_ID = Items.Item_id) Limit 1) "
    "As MainPhoto, (Select p.Photo From Items_Photos p Where p.Item_ID = Items.Item_id Limit 1) As AnyPhoto";

std::filesystem::path ItemPhotoFileOf(TUniMainModule& m, const Variant& mainPhoto, const Variant& anyPhoto) {
    const Variant& name = NamesNoPhoto(mainPhoto) ? anyPhoto : mainPhoto;
    return name.IsNothing() ? std::filesystem::path() : ItemPhotoPath(m, name.AsString());
}

std::filesystem::path ItemPhotoFile(TUniMainModule& m, std::string_view itemId) {
    const Variant id{itemId};
    const Variant main = m.Conn.DLookup("Items_Photos", "Photo", "(IMainPhoto = 1) And (Item_ID = ?)", {id});
    if (!NamesNoPhoto(main)) return ItemPhotoPath(m, main.AsString());
    return ItemPhotoPath(m, m.Conn.DLookup("Items_Photos", "Photo", "Item_ID = ?", {id}).AsString());
}

void ShowItemPhoto(ui::TUniImage& image, const std::filesystem::path& file) {
    if (file.empty()) {
        image.ClearPicture();
        return;
    }
    // Every visitor's picture points into the process's cache of scaled photos: no session
    // holds a photo's stored bytes, and a photo is decoded once, not once per visitor.
    std::string why;
    if (!ShowScaledPicture(image, file, &why)) WriteAppLogQuietly("LoadImages:" + file.string() + ": " + why);
}

std::unique_ptr<Tx60ADODataSet> OpenOfferedItem(TUniMainModule& m, const std::string& itemId) {
    db::Params params{Variant(itemId)};
    const std::string where = OfferedItemsCondition(m, ShopSettings(m), "Items.Item_id = ?", params);
    auto row = std::make_unique<Tx60ADODataSet>(&m.Conn);
    row->CommandText = std::string(kCatalogueSelect) + " Where " + where;
    row->Parameters = params;
    row->ReadOnly = true;
    row->Open();
    return row;
}

std::vector<std::string> ItemsNoLongerOffered(TUniMainModule& m, const std::vector<std::string>& itemIds) {
    if (itemIds.empty()) return {};
    std::string list;
    db::Params values;
    for (const std::string& id : itemIds) {
        list += list.empty() ? "?" : ", ?";
        values.emplace_back(id);
    }
    const db::RecordSet offered = m.Conn.Db().Query(
        "Select Items.Item_id From Items Where Items.Item_id In (" + list + ") And " + kOfferedOnTheWeb, values);
    std::vector<std::string> gone;
    for (const std::string& id : itemIds) {
        bool found = false;
        for (size_t r = 0; r < offered.RowCount() && !found; ++r) found = offered.Value(r, 0).AsString() == id;
        if (!found && std::find(gone.begin(), gone.end(), id) == gone.end()) gone.push_back(id);
    }
    return gone;
}

void AddShopItemToCart(const std::string& itemId) {
    TUniMainModule& m = UniMainModule();
    TShopHost* host = SessionShopHost();
    std::unique_ptr<Tx60ADODataSet> row = OpenOfferedItem(m, itemId);
    if (row->IsEmpty()) ShowErrorAbort(SessionBiText("هذا الصنف لم يعد معروضاً.", "This item is no longer offered."));
    TCart line;
    line.Item_id = itemId;
    FillCartLineFromItem(line, *row);
    const TSaleTerms terms = SaleTermsOf(row->FieldByName("Can_sell").Value(), row->FieldByName("Has_VAT").Value());
    if (!terms.Orderable(line.Price))
        ShowErrorAbort(SessionBiText("هذا الصنف بلا سعر ولا يمكن طلبه.", "This item has no price and cannot be ordered."));
    AddToCart(m.CartList, line);
    if (host) host->UpdateCartCaption();
    // An item page opened from the cart adds behind the cart window: it shows the change now.
    if (TCartForm* cart = ShownCartForm(m)) cart->FillCart();
}

}  // namespace tallyra
