/*
 * Shows one shop item in a modal page fed by two read-only queries bound to the same item number:
 * one for the catalogue row and one for its photos. OpenItem blanks the widgets and opens both
 * queries, and their AfterScroll handlers do the filling. The step buttons only move the photo
 * query, whose handler then repaints the picture. ShowItemPage loads the session's form before
 * showing it, so the page is already filled when it appears.
 */
#include "webshop/Item_WebDetails.h"

#include "common/AppLog.h"
#include "common/Messages.h"
#include "engine/Items.h"
#include "engine/SaleTerms.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"
#include "webshop/ShopCatalogue.h"

namespace tallyra {
namespace {

// Null reads as an empty string, so callers can join or show the result without a null test of
// their own.
std::string Trimmed(const TField& f) { return f.IsNull() ? std::string() : TrimCopy(f.AsString()); }

}  // namespace

TItemWebEdit::TItemWebEdit(TUniMainModule& module)
    : ui::TUniForm(module, "ItemWebEdit"), db1(&module.Conn), DBItemsPhotos(&module.Conn), module_(module) {
    SetClientSize(720, 460);
    FormCap.Align = ui::alTop;
    FormCap.Height = 36;
    FormCap.Width = 720;  // the design width the close button keeps its distance to
    btnClose.SetBounds(680, 4, 32, 28);
    btnClose.Anchors = ui::akTop | ui::akRight;
    btnClose.Hint = "خروج [ESC]";
    btnClose.Cancel = true;
    pnlPhoto.SetBounds(10, 46, 320, 400);
    pnlPhoto.Border = false;
    btnPrevPhoto.SetBounds(10, 4, 36, 28);
    btnPrevPhoto.Hint = "[PgUp]  السجل السابق";
    btnNextPhot.SetBounds(52, 4, 36, 28);
    btnNextPhot.Hint = "[PgDn]  السجل التالي";
    Img.SetBounds(10, 40, 300, 300);
    Img.Fit = ui::pfProportional;
    Img.Center = true;
    pnlInfo.SetBounds(340, 46, 370, 400);
    pnlInfo.Border = false;
    xGroupID.SetBounds(10, 8, 350, 22);
    Price_.SetBounds(10, 36, 350, 22);
    Price_.FontBold = true;
    shortDesc.SetBounds(10, 64, 350, 22);
    lblDescription.SetBounds(10, 94, 120, 20);
    UniMemo1.SetBounds(10, 116, 350, 200);
    UniMemo1.ReadOnly = true;
    btnCart.SetBounds(10, 330, 180, 30);

    db1.Name = "db1";
    DBItemsPhotos.Name = "DBItemsPhotos";
    db1.ReadOnly = DBItemsPhotos.ReadOnly = true;
    // Both handlers are attached before any query is opened, so the first row read already paints
    // the page.
    db1.AfterScroll = [this](Tx60ADODataSet&) { db1AfterScroll(); };
    DBItemsPhotos.AfterScroll = [this](Tx60ADODataSet&) { DBItemsPhotosAfterScroll(); };
    btnClose.OnClick = [this] { Close(); };
    btnPrevPhoto.OnClick = [this] { Button_BDClick(btnPrevPhoto); };
    btnNextPhot.OnClick = [this] { Button_BDClick(btnNextPhot); };
    btnCart.OnClick = [this] { btnCartClick(); };

    Setup.Caption(*this, "  تفاصيل الصنف", "  Item details")
        .Caption(lblDescription, "الوصف :", "Description :")
        .Caption(btnCart, "اضف الى العربة", "Add To Cart");
    InitUniForm(*this, Setup, ui::bsDialog);
}

void TItemWebEdit::OpenItem(const std::string& itemId) {
    // Set before db1 opens, because its handler passes this number to the price lookup; the cart
    // button uses it later.
    itemId_ = itemId;
    // An item that is not there leaves every text blank and the price 0.
    FormCap.Caption = "";
    // The form is reused through the session, so without this clearing a failed open would leave
    // the previous item's texts on show.
    xGroupID.Caption = "";
    Price_.Caption = "";
    shortDesc.Caption = "";
    UniMemo1.Text = "";
    Img.ClearPicture();
    // Closing both first means that when db1 fails to open, the photo query stays closed and the
    // step buttons do nothing.
    db1.Close();
    DBItemsPhotos.Close();
    db1.CommandText = std::string(kCatalogueSelect) + " Where Items.Item_id = ? Order By Items.Item_id";
    db1.Parameters = {Variant(itemId)};
    DBItemsPhotos.CommandText = "Select * From Items_Photos Where Item_ID = ? Order By Row_ID";
    DBItemsPhotos.Parameters = {Variant(itemId)};
    try {
        db1.Open();
        // With no row the handler is called by hand, so the price line reads " : Price 0 : Tax 0
        // SAR" instead of staying empty.
        if (db1.IsEmpty()) db1AfterScroll();
        DBItemsPhotos.Open();
    } catch (const db::DbError& e) {
        // The page is shown anyway, with what could be read.
        ShowFailure(this, Name(), e);
    }
}

void TItemWebEdit::db1AfterScroll() {
    const bool row = db1.Active() && !db1.IsEmpty();
    // The row test comes before the field lookup, so a closed or empty query is not asked for
    // field values.
    auto text = [&](const char* field) { return row ? Trimmed(db1.FieldByName(field)) : std::string(); };
    FormCap.Caption = module_.BiText(text("Name_a"), text("Name_e"));
    xGroupID.Caption = module_.BiText(text("Group_name"), text("Group_name_E"));
    UniMemo1.Text = text("WebSiteDescription");
    const TAppSetupDataRec settings = ShopSettings(module_);
    Currency price;
    // These terms stand when there is no row; the price is then 0, and so is the tax.
    TSaleTerms terms{.canSell = true, .hasVat = true};
    if (row) {
        terms = SaleTermsOf(db1.FieldByName("Can_sell").Value(), db1.FieldByName("Has_VAT").Value());
        Currency factor;
        // A null web price is passed as 0. For a web price of 0 the result is the unit's own
        // price: with 4 in Items_units the page shows 4.
        price = GetUnitSalesPrice(
            module_.Conn, itemId_, int16_t(db1.FieldByName("Unit_id").AsInteger()), factor, 0,
            db1.FieldByName("WebSitePrice").IsNull() ? Currency() : db1.FieldByName("WebSitePrice").AsCurrency());
    }
    // At 15 percent a price of 10 gives a tax of 1.5.
    const Currency tax = terms.TaxOn(settings, price);
    const std::string unit = module_.BiText(text("UnitNameA"), text("UnitNameE"));
    const std::string currency = module_.BiText("ريال", "SAR");
    // The same item reads "Piece : Price 10 : Tax 1.5   SAR" with the setting on and "Piece : 11.5
    // SAR" with it off, so the amount includes the tax only in the second form.
    if (settings.ShowTaxInProductDetails)
        Price_.Caption = unit + " : " + module_.BiText("السعر ", "Price ") + price.ToString() + " : " +
                         module_.BiText("الضريبة ", "Tax ") + tax.ToString() + "   " + currency;
    else
        Price_.Caption = unit + " : " + (price + tax).ToString() + "  " + "   " + currency;
    shortDesc.Caption = text("WebSiteShotDesc");
}

void TItemWebEdit::DBItemsPhotosAfterScroll() {
    // Without a photo row the path handed on is empty, which is how an item with no photos comes
    // to show no picture.
    const bool row = DBItemsPhotos.Active() && !DBItemsPhotos.IsEmpty();
    ShowItemPhoto(Img,
                  row ? ItemPhotoPath(module_, Trimmed(DBItemsPhotos.FieldByName("Photo"))) : std::filesystem::path());
}

void TItemWebEdit::Button_BDClick(ui::TUniButton& sender) {
    if (!DBItemsPhotos.Active() || DBItemsPhotos.IsEmpty()) return;
    // At either end the photo shown stays.
    if (&sender == &btnPrevPhoto && DBItemsPhotos.RecNo() > 1) DBItemsPhotos.Prior();
    // RecNo counts from 1, so with three photos Next works at 1 and 2 and is ignored at 3.
    if (&sender == &btnNextPhot && DBItemsPhotos.RecNo() < DBItemsPhotos.RecordCount()) DBItemsPhotos.Next();
}

// Uses the number given to OpenItem, not the current row, so it does not depend on what the
// queries returned.
void TItemWebEdit::btnCartClick() { AddShopItemToCart(itemId_); }

TItemWebEdit* ItemWebEdit() {
    try {
        return &UniMainModule().Form<TItemWebEdit>();
    } catch (const std::exception& e) {
        ShowFailure(nullptr, "Item_Edit", e);
        return nullptr;
    }
}

void ShowItemPage(const std::string& itemId) {
    TItemWebEdit* page = ItemWebEdit();
    // ItemWebEdit has already reported its failure, so nothing more is said here.
    if (!page) return;
    page->OpenItem(itemId);
    page->ShowModal();
}

}  // namespace tallyra
