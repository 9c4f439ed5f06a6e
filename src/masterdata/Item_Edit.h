#pragma once
// The items screen: one item at a time (read by its code, moved through in code order by
// keyed queries, so it opens as quickly on 300,000 items as on ten), with its units,
// barcodes, alternatives, kit parts, batch prices, photos and web-shop details. Opening
// needs only a staff login; adding, editing and deleting the item and its lists need the
// Add, Edit and Delete rights of "Item_Edit" (photos included).
//
// A save is one unit of work: the item, its base unit's row and its own-code barcode are
// written together or not at all; a refused save keeps the user's values in edit.
#include <cstdint>
#include <string>
#include <vector>

#include "common/FormSetup.h"
#include "common/ListImage.h"
#include "common/NamedRows.h"
#include "lib/Tx60MsgHolder.h"
#include "masterdata/ItemDetailList.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

// The measurement unit an item and its units list name: read under the lock the units list
// deletes a unit under.
inline const TNamedRow kItemUnitRow{
    .Column = "Unit_id", .Table = "LUnit", .KeyColumn = "Item_id", .What = {"الوحدة", "unit"}, .MaxKey = 32767};

class TItemEdit : public ui::TUniForm {
public:
    explicit TItemEdit(TUniMainModule& module);

    enum class TMode { Browse, Insert, Edit };
    TMode Mode() const { return mode_; }
    const std::string& CurrentCode() const { return code_; }

    // Shows the item; Fx 5 and false when there is none with that code.
    bool LocateItem(const std::string& code);
    // Reduces the code box to the code set and checks that the code is free (Fx 16, 17);
    // true at once for an item whose code is read-only.
    bool ValidateItemCode();
    void UpdateButtons();

    // Item toolbar.
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnAdd{pnlTools, "btnAdd"}, btnSave{pnlTools, "btnSave"}, btnCancel{pnlTools, "btnCancel"},
        btnDel{pnlTools, "btnDel"}, btnFirst{pnlTools, "btnFirst"}, btnPrior{pnlTools, "btnPrior"},
        btnNext{pnlTools, "btnNext"}, btnLast{pnlTools, "btnLast"}, btnGoto{pnlTools, "btnGoto"},
        btnRefresh{pnlTools, "btnRefresh"}, btnClose{pnlTools, "btnClose"};
    ui::TUniPopupMenu Menu{*this, "Menu"};
    ui::TUniMenuItem& mID;
    ui::TUniMenuItem& mName;

    // The record.
    ui::TUniPanel pnlItem{*this, "pnlItem"};
    ui::TUniLabel lblItem_id{pnlItem, "lblItem_id"}, lblName_a{pnlItem, "lblName_a"}, lblName_e{pnlItem, "lblName_e"},
        lblGroup{pnlItem, "lblGroup"}, lblVendor{pnlItem, "lblVendor"}, lblVendor_code{pnlItem, "lblVendor_code"},
        lblUnit{pnlItem, "lblUnit"}, lblStocktaking{pnlItem, "lblStocktaking"}, lblCountry{pnlItem, "lblCountry"},
        lblLocation{pnlItem, "lblLocation"}, lblQty_order{pnlItem, "lblQty_order"}, lblQty_ask{pnlItem, "lblQty_ask"},
        GroupName{pnlItem, "GroupName"}, VendorName{pnlItem, "VendorName"};
    ui::TUniEdit edtItem_id{pnlItem, "edtItem_id"}, edtName_a{pnlItem, "edtName_a"}, edtName_e{pnlItem, "edtName_e"},
        edtGroup_id{pnlItem, "edtGroup_id"}, edtVendor_id{pnlItem, "edtVendor_id"},
        edtVendor_code{pnlItem, "edtVendor_code"}, edtLocation{pnlItem, "edtLocation"};
    ui::TUniButton btnGroup{pnlItem, "btnGroup"}, btnVendor{pnlItem, "btnVendor"};
    ui::TUniComboBox cbUnit{pnlItem, "cbUnit"}, cbStocktaking_Unit{pnlItem, "cbStocktaking_Unit"},
        cbCountry{pnlItem, "cbCountry"};
    ui::TUniNumberEdit edtQty_order{pnlItem, "edtQty_order"}, edtQty_ask{pnlItem, "edtQty_ask"};
    ui::TUniCheckBox chkUse_date{pnlItem, "chkUse_date"}, chkIs_asm{pnlItem, "chkIs_asm"},
        chkCan_buy{pnlItem, "chkCan_buy"}, chkCan_sell{pnlItem, "chkCan_sell"}, chkHas_VAT{pnlItem, "chkHas_VAT"};

    // The pages.
    ui::TUniPageControl pc{*this, "pc"};
    ui::TUniTabSheet tsUnits{pc, "tsUnits"}, tsBarcode{pc, "tsBarcode"}, tsAssembly{pc, "tsAssembly"},
        tsRemarks{pc, "tsRemarks"}, tsPhoto{pc, "tsPhoto"}, tsSite{pc, "tsSite"};
    TItemDetailList db2, dbBrCode, db3, db4, DBItemsPrices;
    ui::TUniButton btnPickAlter{db3.bar, "btnPickAlter"}, btnPickAsm{db4.bar, "btnPickAsm"};
    ui::TUniMemo memRemarks{tsRemarks, "memRemarks"};

    // Photos.
    ui::TUniPanel pnlPhotoTools{tsPhoto, "pnlPhotoTools"};
    ui::TUniButton btnAddPhoto{pnlPhotoTools, "btnAddPhoto"}, btnChoosePhoto{pnlPhotoTools, "btnChoosePhoto"},
        btnPriorPhoto{pnlPhotoTools, "btnPriorPhoto"}, btnNextPhoto{pnlPhotoTools, "btnNextPhoto"},
        btnDelPhoto{pnlPhotoTools, "btnDelPhoto"};
    ui::TUniCheckBox chkMainPhoto{pnlPhotoTools, "chkMainPhoto"};
    ui::TUniFileUpload upPhoto{tsPhoto, "upPhoto"};
    ui::TUniImage imgPhoto{tsPhoto, "imgPhoto"};

    // Site data.
    ui::TUniCheckBox chkVisible{tsSite, "chkVisible"};
    ui::TUniLabel lblSitePrice{tsSite, "lblSitePrice"}, lblShortDesc{tsSite, "lblShortDesc"},
        lblDescription{tsSite, "lblDescription"};
    ui::TUniNumberEdit edtSitePrice{tsSite, "edtSitePrice"};
    ui::TUniMemo memShortDesc{tsSite, "memShortDesc"}, memDescription{tsSite, "memDescription"};

    Tx60MsgHolder Fx;

    // The photo rows of the current item, in Row_ID order, and the one shown (-1: none).
    struct TPhotoRow {
        int32_t rowId = 0;
        std::string photo;
        bool main = false;
    };
    const std::vector<TPhotoRow>& Photos() const { return photos_; }
    int CurrentPhoto() const { return photoIndex_; }
    // The folder the photo files live in: the files folder's "files/items/".
    std::filesystem::path PhotoFolder() const;

private:
    void Layout();
    void SetTexts();
    void WireEvents();
    void WireDetailChecks();
    void LoadLookups();

    // The record.
    void ShowItem(const std::string& code);
    void ClearRecord();
    void StartEdit();
    void btnAddClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnDelClick();
    void Move(const char* sql, const db::Params& values);
    void GotoCode();
    void GotoName();
    void PickGroup();
    void PickVendor();
    void ClearVendor();
    void RefreshNames();
    // The save checks in their order; each refusal shows its text and aborts.
    void CheckBeforeSave(const std::string& code, const std::string& nameA, const std::string& nameE);
    void WriteItem(const std::string& code, const std::string& nameA, const std::string& nameE);
    void KeepBaseUnit(const std::string& code, int32_t baseUnit);
    // The code the record had when it was read; "" for a new item.
    std::string StoredCode() const { return mode_ == TMode::Insert ? std::string() : code_; }
    void AfterItemChanged();
    bool IsKit() const;

    // The lists.
    void OpenLists();
    void PostDetail(TItemDetailList& list);
    void db2BeforePost();
    void dbBrCodeBeforePost();
    void db3BeforePost();
    void db4BeforePost();
    void RefuseRecipeInUse();
    void PricesBeforePost();
    void PickDetailItem(TItemDetailList& list, const char* field);

    // Photos (Item_Edit_Photos.cpp).
    void LoadPhotos(int32_t showRowId = 0);
    void ShowPhoto(int index);
    void StorePhoto(const ui::TUploadedFile& file);
    void SetMainPhoto(bool main);
    void DeletePhoto();
    void UpdatePhotoButtons();

    TMode mode_ = TMode::Browse;
    std::string code_;            // the shown item's stored code; "" while none
    std::vector<Variant> shown_;  // the header's stored columns as the item was shown
    bool codeReadOnly_ = false;
    bool replacePhoto_ = false;  // the next upload replaces the shown photo
    std::vector<TPhotoRow> photos_;
    int photoIndex_ = -1;
    TList_Image images_;
    TFormSetup Setup{*this};
};

// The session's items screen; when it cannot be made, "Item_Edit eRROR :" and the reason
// are shown (a database's own words go to the log) and null is returned.
TItemEdit* ItemEdit();

}  // namespace tallyra
