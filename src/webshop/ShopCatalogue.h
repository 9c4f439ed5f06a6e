#pragma once
// What the catalogue cards, the item page and the cart share: the item query a cart line is
// filled from, the store and settings the shop runs on, the condition of an item the shop
// offers, prices as the shop writes them, item photos, and putting an item into the cart.
//
//     const TAppSetupDataRec settings = ShopSettings(m);
//     db::Params params;
//     std::string where = OfferedItemsCondition(m, settings, "Items.Group_id = ?", params);
//     label.Caption = ShopAmountText(price + TaxOf(settings, price));   // "11.5  SAR"
//     AddShopItemToCart("A1");
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/AppSettings.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TUniMainModule;
class Tx60ADODataSet;
namespace ui {
class TUniImage;
}

// The item with its group, its base unit with that unit's cost and price, its vendor and
// country of origin: every column a cart line is filled from. Conditions follow as
// " Where " + condition.
extern const char* const kCatalogueSelect;

// The shared settings, kept apart from the session's own record so that a logged-in
// user's own settings stay as the login left them: read once for the session, and again
// at the next catalogue build or shop event after a save by any server process sharing
// the database (the settings' version row is compared at each call).
TAppSetupDataRec ShopSettings(TUniMainModule& m);
// The store whose stock the shop counts and sells from: the logged-in customer's favourite
// store as stored now when he has one, else the setting WebDStoreNo (0 when it is no number).
// Staff may move a customer to another store while he shops: the next page and the next
// line added follow the move, not the store his login read. A failing read throws.
int32_t ShopStore(TUniMainModule& m, const TAppSetupDataRec& settings);

// The condition of the items the shop offers now: shown on the web, no kit, and, when the
// settings show only items in stock, holding stock in the shop's store (the sum over all
// its batches and expiry dates not 0). extra, when not blank,
// is added as one more condition, its values already in params; the condition's further
// values are appended to params in order.
std::string OfferedItemsCondition(TUniMainModule& m, const TAppSetupDataRec& settings, const std::string& extra,
                                  db::Params& params);

// An amount as the shop writes it: the shortest decimal form, then two blanks and the
// currency word ("ريال" or "SAR").
std::string ShopAmountText(Currency amount);

// The item's main photo, else any photo of it, in the program's "files/items" folder; an
// empty path when it has none (a name of "0" is none) or its name is no plain file name.
std::filesystem::path ItemPhotoFile(TUniMainModule& m, std::string_view itemId);
// The names ItemPhotoFile chooses from, as two columns of a query on Items: MainPhoto, the
// item's main photo, and AnyPhoto, any photo of it (Null when it has none), so that a page
// of items reads its photos with its rows.
extern const char* const kItemPhotoColumns;
// The photo file of one row's MainPhoto and AnyPhoto, chosen as ItemPhotoFile chooses.
std::filesystem::path ItemPhotoFileOf(TUniMainModule& m, const Variant& mainPhoto, const Variant& anyPhoto);
// The photo file of that stored name in "files/items"; empty for "", "0" or a name that
// would lead out of the folder (logged).
std::filesystem::path ItemPhotoPath(TUniMainModule& m, const std::string& storedName);
// Shows a photo scaled to the image's box from the process's shared cache; an empty path
// clears the image. A photo that cannot be shown is logged and leaves the image empty.
void ShowItemPhoto(ui::TUniImage& image, const std::filesystem::path& file);

// The item as the shop offers it now (one row of kCatalogueSelect), for the cart line; an
// empty dataset when the item is gone or no longer offered.
std::unique_ptr<Tx60ADODataSet> OpenOfferedItem(TUniMainModule& m, const std::string& itemId);
// Of these item codes, those the shop no longer offers (deleted, withdrawn from the web, or
// made a kit), whatever their stock, each once in the order given.
std::vector<std::string> ItemsNoLongerOffered(TUniMainModule& m, const std::vector<std::string>& itemIds);

// Puts one of the item into the session's cart as the catalogue and the item page do:
// the item is read again (a card or page may be older than a change to it), the line
// filled from it and added, and the main form's cart caption counts the lines. An item
// gone or no longer offered leaves the cart as it was and says "This item is no longer
// offered."; without a logged-in customer the customer login opens instead. A cart window
// then shown shows the cart afresh.
void AddShopItemToCart(const std::string& itemId);

}  // namespace tallyra
