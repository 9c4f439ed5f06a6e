#pragma once
// The item page of the shop: one item in full (name as the title, group, price, short and
// long descriptions) with its photos one at a time and buttons to step through them, and
// "Add To Cart", which does what the catalogue card's button does. Any visitor may open it,
// from a catalogue card or a cart line; it has no menu entry and tests no right.
//
//     ShowItemPage("A1");   // the session's page, shown modally on that item
#include <memory>
#include <string>

#include "common/FormSetup.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TItemWebEdit : public ui::TUniForm {
public:
    explicit TItemWebEdit(TUniMainModule& module);

    // Opens the item and its photos (the first photo shown); an item that does not exist
    // shows blank texts and a price of 0.
    void OpenItem(const std::string& itemId);

    // The item's row of the catalogue query, and its photos in their order.
    Tx60ADODataSet db1;
    Tx60ADODataSet DBItemsPhotos;

    ui::TUniPanel FormCap{*this, "FormCap"};
    ui::TUniButton btnClose{FormCap, "btnClose"};
    ui::TUniPanel pnlPhoto{*this, "pnlPhoto"};
    ui::TUniButton btnPrevPhoto{pnlPhoto, "btnPrevPhoto"};
    ui::TUniButton btnNextPhot{pnlPhoto, "btnNextPhot"};
    ui::TUniImage Img{pnlPhoto, "Img"};
    ui::TUniPanel pnlInfo{*this, "pnlInfo"};
    ui::TUniLabel xGroupID{pnlInfo, "xGroupID"};
    ui::TUniLabel Price_{pnlInfo, "Price_"};
    ui::TUniLabel shortDesc{pnlInfo, "shortDesc"};
    ui::TUniLabel lblDescription{pnlInfo, "lblDescription"};
    ui::TUniMemo UniMemo1{pnlInfo, "UniMemo1"};
    ui::TUniButton btnCart{pnlInfo, "btnCart"};

private:
    void db1AfterScroll();
    void DBItemsPhotosAfterScroll();
    void btnCartClick();
    void Button_BDClick(ui::TUniButton& sender);

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    std::string itemId_;
};

// The session's item page, made on first use; null (after "Item_Edit eRROR :" and the
// reason) when it cannot be made.
TItemWebEdit* ItemWebEdit();
// Opens the item page on the item, modally.
void ShowItemPage(const std::string& itemId);

}  // namespace tallyra
