/*
 * Shows one item at a time and adds, edits, renames and deletes it, with five detail lists below
 * the header. mode_ says whether the user is browsing, editing or inserting, code_ holds the
 * stored code of the item last shown, and shown_ holds its header as read then. Moves, saves,
 * cancels and deletes end in ShowItem, which returns to browsing and refreshes locks, lists and
 * buttons through AfterItemChanged. A save runs ValidateItemCode first, then CheckBeforeSave and
 * WriteItem inside one transaction under the item code lock. The lists write under the saved code,
 * so they take input only while browsing.
 */
#include "masterdata/Item_Edit.h"

#include "common/ItemClaim.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/ItemLookup.h"
#include "engine/Items.h"
#include "lib/SearchText.h"
#include "masterdata/Group_Tree.h"
#include "masterdata/ItemCodes.h"
#include "masterdata/Pickers.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "schema/Schema.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Both openers test the pointer because ItemEdit() reports a failed construction itself and then
// returns null.
const TRegistrar registration([] {
    RegisterScreen("Item_Edit", "Item details", "بيانات صنف");
    RegisterProc("ItemEdit", [] {
        if (TItemEdit* f = ItemEdit()) f->Show();
    });
    RegisterMenuOpener("ItemEdit", [] {
        if (TItemEdit* f = ItemEdit()) f->Show();
    });
});

// The name under which this screen asks for its Add, Edit and Delete rights; the declared rights
// of the buttons and the checks inside the handlers must use the same one.
constexpr const char* kKey = "Item_Edit";

db::Connection& Db() { return UniMainModule().Conn.Db(); }

// The lists' SQL: the current item's rows with the names their grids show.
const char* kUnitsSql =
    "Select u.Item_id, u.Unit_id, u.Qty, u.Cost, u.Price, l.Name_a As UnitNameA, l.Name_e As UnitNameE "
    "From Items_units u Left Join LUnit l On l.Item_id = u.Unit_id Where u.Item_id = ? Order By u.Unit_id";
const char* kBarcodesSql = "Select Item_ID, BarCode From Items_Barcode Where Item_ID = ? Order By BarCode";
// The left join keeps an alternative whose code has no row in Items: it is still listed, with null
// names. The parts list below joins the same way.
const char* kAlterSql =
    "Select a.Item_id, a.Alter_id, a.Remarks, i.Name_a As AlterNameA, i.Name_e As AlterNameE "
    "From Items_alter a Left Join Items i On i.Item_id = a.Alter_id Where a.Item_id = ? Order By a.Alter_id";
const char* kAsmSql =
    "Select a.Item_id, a.Asm_id, a.Qty, i.Name_a As AsmName_a, i.Name_e As AsmName_e "
    "From Items_asm a Left Join Items i On i.Item_id = a.Asm_id Where a.Item_id = ? Order By a.Asm_id";
// Rows of one unit stand together, earliest expiry first. The four columns Item_id, Unit_id,
// Batch_ID and Exp_Date are also the key the list writes back by, so they must stay in the select.
const char* kPricesSql =
    "Select p.Item_id, p.Unit_id, p.Batch_ID, p.Exp_Date, p.Purch_Price, p.Sales_Price, l.Name_a As UnitNameA, "
    "l.Name_e As UnitNameE From Items_prices p Left Join LUnit l On l.Item_id = p.Unit_id Where p.Item_id = ? "
    "Order By p.Unit_id, p.Exp_Date, p.Batch_ID";

// Turns a box's text into a number without throwing: "" gives 0, which callers read as nothing
// chosen, while text that does not start with a number, or one too big such as "99999999999",
// gives -1, which the checks for unit, group and vendor refuse.
int32_t IntOf(const std::string& text) {
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (const std::exception&) {
        return -1;
    }
}

// Runs on the session's own connection, so when called during a save it reads inside that save's
// transaction and under its locks.
bool Exists(const std::string& sql, const db::Params& values) { return !Db().Query(sql, values).Empty(); }

// The columns the header's save writes, in the order it writes them.
constexpr const char* kHeaderColumns =
    "Name_a, Name_e, Group_id, Vendor_id, Vendor_code, Unit_id, Stocktaking_Unit, Use_date, Is_asm, Can_buy, Can_sell, "
    "Has_VAT, Remarks, Location, Qty_order, Qty_ask, Visible_inWebPage, WebSitePrice, WebSiteShotDesc, "
    "WebSiteDescription, Country_Of_Origin_id";

// The header's columns of the item as stored; none when no item has the code.
std::vector<Variant> StoredHeader(const std::string& code) {
    // The values come back in the order of kHeaderColumns, so two reads of one item can be
    // compared as whole vectors. An item that has gone gives an empty vector, which differs from
    // the header of any item that was found.
    const db::RecordSet rs =
        Db().Query(std::string("Select ") + kHeaderColumns + " From Items Where Item_id = ?", {code});
    std::vector<Variant> row;
    if (!rs.Empty())
        for (int c = 0; c < rs.FieldCount(); ++c) row.push_back(rs.Value(0, c));
    return row;
}

}  // namespace

// Each list gets a select with joined names, and separately the one table and key fields its
// changes are written to. The key fields must name columns of that table, not of the joined ones.
TItemEdit::TItemEdit(TUniMainModule& module)
    : ui::TUniForm(module, "ItemEdit"),
      mID(Menu.Add("Item Code", {}, "mID")),
      mName(Menu.Add("Item name", {}, "mName")),
      db2(tsUnits, "db2", module.Conn, kUnitsSql, "Items_units", "Item_id;Unit_id"),
      dbBrCode(tsBarcode, "dbBrCode", module.Conn, kBarcodesSql, "Items_Barcode", "Item_ID;BarCode"),
      db3(tsAssembly, "db3", module.Conn, kAlterSql, "Items_alter", "Item_id;Alter_id"),
      db4(tsAssembly, "db4", module.Conn, kAsmSql, "Items_asm", "Item_id;Asm_id"),
      DBItemsPrices(tsRemarks, "DBItemsPrices", module.Conn, kPricesSql, "Items_prices",
                    "Item_id;Unit_id;Batch_ID;Exp_Date"),
      Fx("Fx",
         {
             {2, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
             {5, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
             {13, "لا يمكن إضافة صنف تحت فئة رئيسية.", "Can't add item under main category."},
             {14, "رقم الصنف", "Item number"},
             {15, "سيتم حذف الصنف رقم (@)", "Attempt to delete item number (@)"},
             {16, "رقم الصنف غير صحيح. استخدم الحروف الإنجليزية والأرقام فقط.",
              "Incorrect item code. Only alphanumeric characters are allowed."},
             {17, "رقم الصنف مستخدم في سجل آخر. من فضلك غير رقم الصنف.",
              "Item code already used in another record. Please change the item code."},
             {18, "من فضلك أدخل اسم الصنف بالعربية أو الإنجليزية.", "Please enter Arabic or English item name."},
             {19, "من فضلك أدخل وحدة القياس.", "Please enter measurement unit."},
             {20, "رقم الفئة غير صحيح.", "Incorrect group number."},
             {21, "رقم المورد غير صحيح.", "Incorrect vendor number."},
             {22, "الصنف البديل موجود من قبل. من فضلك اختر صنفا آخر.",
              "Alternative item code already exists. Please choose another item."},
             {23, "وحدة القياس غير صحيحة.", "Incorrect measurement unit."},
             {24, "لا يمكن حذف وحدة القياس الأساسية للصنف.", "Can't delete the master measurement unit for the item."},
             {25, "رقم الصنف البديل غير صحيح.", "Incorrect alternate item code."},
             {26, "من فضلك عدل الوحدة في سجل الصنف وليس في هذا الجدول.",
              "Please modify unit at item record rather in this grid."},
             {27, "الصنف البديل هو نفس الصنف الأساسي.", "Alternative item is the same master item."},
             {29, "الوحدة موجودة من قبل. اختر وحدة أخرى.", "The unit already exists. Choose another unit."},
             {30, "التكلفة غير صحيحة.", "Incorrect cost."},
             {31, "السعر غير صحيح.", "Incorrect price."},
             {32, "سيتم حذف صورة الصنف.", "Attempt to delete item's photo."},
             {34, "الصنف المجمع لا يكون له أكثر من وحدة.", "Assembled item can't has more than one unit."},
             {35, "الصنف المجمع لا يكون له بدائل.", "Assembled item can't has alternatives."},
             {36, "رقم الصنف غير صحيح.", "Incorrect item number."},
             {37, "لا يمكن إضافة صنف مجمع.", "Can't add an assembled Item."},
             {38, "هذا الصنف موجود من قبل ولا يمكن إضافته مرة أخرى.",
              "This item already exists and can't be added again."},
             {39, "قيمة الكمية غير صحيحة.", "Invalid quantity value."},
             {145, "لا يمكن تغيير حقل تاريخ الصلاحية لأنه مستخدم في بيانات أخرى.",
              "Can't change has expire date field,because it used in other data."},
             {146, "هذا الباركود موجود من قبل.", "This barcode already exist."},
             {147, "هذا الباركود مستخدم مع صنف آخر.", "This Barcode used with another item."},
             {148, "اسم الصنف مكرر.", "Item name is repeated."},
             {150, "للصنف حركات، تغيير كمية الوحدة قد يؤثر على المخزون بشكل خاطئ.",
              "Item has transactions,Change unit quantity may affect stock in wrong way."},
             {151, "هذا الصنف جزء من صنف مجمع فلا يمكن أن يكون صنفا مجمعا.",
              "This item is a part of an assembled item and can't be assembled itself."},
             {152, "رقم الصنف أطول من 15 حرفا.", "The item code is longer than 15 characters."},
             {153, "من فضلك أدخل الباركود.", "Please enter the barcode."},
             {154, "الملف ليس صورة JPEG أو PNG أو GIF.", "The file is not a JPEG, PNG or GIF picture."},
             {155, "حجم الصورة أكبر من 10,485,760 بايت.", "The picture is larger than 10,485,760 bytes."},
             {156, "تعذر حفظ ملف الصورة، لم يحفظ شيء.", "The picture file could not be stored; nothing was saved."},
             {157, KitRecipeFrozenText().arabic, KitRecipeFrozenText().english},
             {158, KitFlagFrozenText().arabic, KitFlagFrozenText().english},
         }) {
    // The order matters. Layout adds the grid columns that SetTexts captions by position, SetTexts
    // fills Setup before InitUniForm receives it, and LoadLookups fills the combo boxes before
    // Move shows the first item, since ShowItem selects units and country by value among their
    // entries.
    StaffGate(*this);
    Layout();
    SetTexts();
    InitUniForm(*this, Setup);
    WireEvents();
    WireDetailChecks();
    LoadLookups();
    pc.SetActivePage(tsUnits);
    Move("Select Item_id From Items Order By Item_id Limit 1", {});
    UpdateButtons();
}

void TItemEdit::Layout() {
    SetClientSize(900, 640);
    KeyPreview = true;
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    int left = 4;
    for (ui::TUniButton* b : {&btnAdd, &btnSave, &btnCancel, &btnDel, &btnFirst, &btnPrior, &btnNext, &btnLast,
                              &btnGoto, &btnRefresh, &btnClose}) {
        b->SetBounds(left, 6, 76, 28);
        left += 80;
    }
    for (ui::TUniButton* b : {&btnFirst, &btnPrior, &btnNext, &btnLast}) b->MirrorPictureInRtl = true;
    btnGoto.SetDropdownMenu(&Menu);
    pnlItem.Align = ui::alTop;
    pnlItem.Height = 250;
    struct Row {
        ui::TUniLabel* label;
        ui::TUniControl* box;
        int x, y, w;
    };
    for (const Row& r :
         {Row{&lblItem_id, &edtItem_id, 0, 8, 160}, Row{&lblName_a, &edtName_a, 0, 38, 300},
          Row{&lblName_e, &edtName_e, 0, 68, 300}, Row{&lblGroup, &edtGroup_id, 0, 98, 70},
          Row{&lblVendor, &edtVendor_id, 0, 128, 70}, Row{&lblVendor_code, &edtVendor_code, 0, 158, 160},
          Row{&lblUnit, &cbUnit, 450, 8, 160}, Row{&lblStocktaking, &cbStocktaking_Unit, 450, 38, 160},
          Row{&lblCountry, &cbCountry, 450, 68, 160}, Row{&lblLocation, &edtLocation, 450, 98, 160},
          Row{&lblQty_order, &edtQty_order, 450, 128, 100}, Row{&lblQty_ask, &edtQty_ask, 450, 158, 100}}) {
        // x is the left edge of a column, with labels 8 and boxes 130 to its right. The group box
        // thus covers 130 to 200, which is why its picker button starts at 204 and the name at
        // 236; changing a width here means moving those too.
        r.label->SetBounds(r.x + 8, r.y + 2, 120, 20);
        r.box->SetBounds(r.x + 130, r.y, r.w, 24);
    }
    btnGroup.SetBounds(204, 98, 28, 24);
    GroupName.SetBounds(236, 100, 200, 20);
    btnVendor.SetBounds(204, 128, 28, 24);
    VendorName.SetBounds(236, 130, 200, 20);
    left = 8;
    // Five boxes 175 apart start at 8, 183, 358, 533 and 708; the last ends at 878, inside the
    // form's 900.
    for (ui::TUniCheckBox* c : {&chkUse_date, &chkIs_asm, &chkCan_buy, &chkCan_sell, &chkHas_VAT}) {
        c->SetBounds(left, 200, 170, 24);
        left += 175;
    }
    // One more than the 15 characters message 152 allows, so a code that is one too long reaches
    // ValidateItemCode and is refused with that message instead of being cut to a different code.
    edtItem_id.MaxLength = 16;
    // Any typed or pasted text reaches the server, which keeps the code set of it on save.
    edtName_a.MaxLength = 100;
    edtName_e.MaxLength = 100;
    edtGroup_id.KeyFilter = ui::TKeyFilter::Digits();
    edtVendor_id.KeyFilter = ui::TKeyFilter::Digits();
    edtVendor_code.MaxLength = 15;
    edtLocation.MaxLength = 50;
    pc.Align = ui::alClient;
    memRemarks.Align = ui::alTop;
    memRemarks.Height = 80;
    pnlPhotoTools.Align = ui::alTop;
    pnlPhotoTools.Height = 36;
    left = 4;
    for (ui::TUniControl* b : std::initializer_list<ui::TUniControl*>{&btnAddPhoto, &btnChoosePhoto, &btnPriorPhoto,
                                                                      &btnNextPhoto, &btnDelPhoto, &chkMainPhoto}) {
        b->SetBounds(left, 4, 96, 28);
        left += 100;
    }
    upPhoto.SetBounds(4, 40, 400, 28);
    // 10 x 1024 x 1024 bytes, the figure message 155 quotes; change both together.
    upPhoto.MaxFileSize = 10485760;
    upPhoto.Extensions = std::vector<std::string>{".jpg", ".jpeg", ".png", ".gif"};
    imgPhoto.SetBounds(4, 72, 400, 300);
    chkVisible.SetBounds(8, 8, 200, 24);
    lblSitePrice.SetBounds(8, 40, 120, 20);
    edtSitePrice.SetBounds(130, 38, 120, 24);
    lblShortDesc.SetBounds(8, 70, 120, 20);
    memShortDesc.SetBounds(130, 68, 500, 60);
    lblDescription.SetBounds(8, 136, 120, 20);
    memDescription.SetBounds(130, 134, 500, 160);
    db3.grid.Align = ui::alTop;
    db3.grid.Height = 150;
    // After the list's own Add, Delete, Save and Cancel, clear of them.
    for (ui::TUniButton* pick : {&btnPickAlter, &btnPickAsm}) pick->SetBounds(344, 3, 110, 28);

    db2.grid.AddColumn("Unit_id", "#", 50);
    // The name comes from the joined unit table, not from Items_units, so it cannot be edited
    // here. Which language's column is bound is decided once, when the form is built.
    db2.grid.AddColumn(RTL() ? "UnitNameA" : "UnitNameE", "Unit name", 160).ReadOnly = true;
    db2.grid.AddColumn("Qty", "Qty", 80);
    db2.grid.AddColumn("Cost", "Cost", 80);
    db2.grid.AddColumn("Price", "Price", 80);
    dbBrCode.grid.AddColumn("BarCode", "Item Barcode", 200).MaxLength = 15;
    db3.grid.AddColumn("Alter_id", "Alternate item code", 120).MaxLength = 15;
    db3.grid.AddColumn(RTL() ? "AlterNameA" : "AlterNameE", "Alternative item name", 220).ReadOnly = true;
    db3.grid.AddColumn("Remarks", "Remarks", 200).MaxLength = 50;
    db4.grid.AddColumn("Asm_id", "#", 120).MaxLength = 15;
    db4.grid.AddColumn(RTL() ? "AsmName_a" : "AsmName_e", "Item name", 220).ReadOnly = true;
    db4.grid.AddColumn("Qty", "Qty", 80);
    // Unit, batch and expiry identify a price row, so they are read-only; just the two prices can
    // be changed.
    DBItemsPrices.grid.AddColumn(RTL() ? "UnitNameA" : "UnitNameE", "Unit", 120).ReadOnly = true;
    DBItemsPrices.grid.AddColumn("Batch_ID", "Batch Id", 80).ReadOnly = true;
    DBItemsPrices.grid.AddColumn("Exp_Date", "Exp Date", 100).ReadOnly = true;
    DBItemsPrices.grid.AddColumn("Purch_Price", "Cost", 90);
    DBItemsPrices.grid.AddColumn("Sales_Price", "Price", 90);
}

// Records each text in Arabic and English in Setup; the constructor passes Setup to InitUniForm
// afterwards. Holder adds the numbered messages of Fx.
void TItemEdit::SetTexts() {
    Setup.Caption(*this, "  بيانات صنف", "  Item details")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnSave, "حفظ", "Save")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(btnDel, "حذف", "Delete")
        .Caption(btnFirst, "الأول", "First")
        .Caption(btnPrior, "السابق", "Prior")
        .Caption(btnNext, "التالي", "Next")
        .Caption(btnLast, "الأخير", "Last")
        .Caption(btnGoto, "انتقال", "Go to")
        .Caption(btnRefresh, "تحديث", "Refresh")
        .Caption(btnClose, "خروج", "Close")
        .Caption(mID, "رقم الصنف", "Item Code")
        .Caption(mName, "اسم الصنف", "Item name")
        .Caption(lblItem_id, "رقم الصنف ", "Item code ")
        .Caption(lblName_a, "الاسم العربي ", "Arabic name ")
        .Caption(lblName_e, "الاسم الإنجليزي ", "English name ")
        .Caption(lblGroup, "الفئة ", "Group ")
        .Caption(lblVendor, "المورد ", "Vendor ")
        .Caption(lblVendor_code, "رقم الصنف لدى المورد ", "Vendor item no. ")
        .Caption(lblUnit, "وحدة القياس ", "Measure unit ")
        .Caption(lblStocktaking, "وحدة الجرد", "Stocktaking unit")
        .Caption(lblCountry, "بلد المنشأ", "Country of Origin")
        .Caption(lblLocation, "المكان على الرف ", "Loc. on shelf ")
        .Caption(lblQty_order, "حد الطلب", "Min. qty.")
        .Caption(lblQty_ask, "كمية الطلب ", "Qty to order ")
        .Caption(btnGroup, "...", "...")
        .Caption(btnVendor, "...", "...")
        .Caption(chkUse_date, "له تاريخ صلاحية", "Has expire date")
        .Caption(chkIs_asm, "صنف مجمع", "Assembled item")
        .Caption(chkCan_buy, "يسمح بالشراء", "Allow buy")
        .Caption(chkCan_sell, "يسمح بالبيع", "Allow sell")
        .Caption(chkHas_VAT, "عليه ضريبة القيمة المضافة", "Has Value Added Tax (VAT )")
        .Caption(tsUnits, "الوحدات", "Units")
        .Caption(tsBarcode, "الباركود", "Item barcode list")
        .Caption(tsAssembly, "الصنف المجمع", "Item assembly")
        .Caption(tsRemarks, "ملاحظات", "Remarks")
        .Caption(tsPhoto, "صورة الصنف", "Item photo")
        .Caption(tsSite, "بيانات الموقع", "Site data")
        .Caption(btnPickAlter, "اختيار صنف", "Choose item")
        .Caption(btnPickAsm, "اختيار صنف", "Choose item")
        .Caption(btnAddPhoto, "إضافة صورة", "Add photo")
        .Caption(btnChoosePhoto, "اختيار صورة", "Choose photo")
        .Caption(btnPriorPhoto, "السابقة", "Prior")
        .Caption(btnNextPhoto, "التالية", "Next")
        .Caption(btnDelPhoto, "حذف الصورة", "Delete photo")
        .Caption(chkMainPhoto, "الصورة الرئيسية", "Main Photo")
        .Caption(chkVisible, "ظاهر", "Visible")
        .Caption(lblSitePrice, "سعر الموقع", "Site Price")
        .Caption(lblShortDesc, "وصف مختصر", "Short Description")
        .Caption(lblDescription, "وصف المنتج", "Product Description")
        .Holder(Fx);
    for (TItemDetailList* l : {&db2, &dbBrCode, &db3, &db4, &DBItemsPrices})
        Setup.Caption(l->btnAdd, "إضافة", "Add")
            .Caption(l->btnDel, "حذف", "Delete")
            .Caption(l->btnSave, "حفظ", "Save")
            .Caption(l->btnCancel, "إهمال", "Cancel");
    // The numbers are column positions in the order Layout added them, counted from 0: in db2.grid
    // column 0 is "#" and keeps its title, and column 1 is the unit name. Inserting a column in
    // Layout shifts the captions after it.
    Setup.Column(db2.grid, 1, "اسم الوحدة", "Unit name")
        .Column(db2.grid, 2, "الكمية", "Qty")
        .Column(db2.grid, 3, "التكلفة", "Cost")
        .Column(db2.grid, 4, "السعر", "Price")
        .Column(dbBrCode.grid, 0, "باركود الصنف", "Item Barcode")
        .Column(db3.grid, 0, "رقم الصنف البديل", "Alternate item code")
        .Column(db3.grid, 1, "اسم الصنف البديل", "Alternative item name")
        .Column(db3.grid, 2, "ملاحظات", "Remarks")
        .Column(db4.grid, 1, "اسم الصنف", "Item name")
        .Column(db4.grid, 2, "الكمية", "Qty")
        .Column(DBItemsPrices.grid, 0, "الوحدة", "Unit")
        .Column(DBItemsPrices.grid, 1, "رقم التشغيلة", "Batch Id")
        .Column(DBItemsPrices.grid, 2, "تاريخ الصلاحية", "Exp Date")
        .Column(DBItemsPrices.grid, 3, "التكلفة", "Cost")
        .Column(DBItemsPrices.grid, 4, "السعر", "Price");
}

void TItemEdit::WireEvents() {
    btnAdd.OnClick = [this] { btnAddClick(); };
    btnSave.OnClick = [this] { btnSaveClick(); };
    btnCancel.OnClick = [this] { btnCancelClick(); };
    btnDel.OnClick = [this] { btnDelClick(); };
    // An edit begun while the right stood saves only if it still stands when Save is pressed.
    DeclareWriteRights(kKey,
                       {{btnAdd, "Add"},
                        {btnDel, "Delete"},
                        {btnSave, [this]() -> std::string {
                             // The right is worked out when asked for, not when declared, because
                             // one button saves both new and changed items. While browsing it is
                             // empty, and btnSaveClick then returns without doing anything.
                             if (mode_ == TMode::Insert) return "Add";
                             return mode_ == TMode::Edit ? "Edit" : "";
                         }},
                        {btnAddPhoto, "Add"},
                        {btnDelPhoto, "Delete"}});
    btnFirst.OnClick = [this] { Move("Select Item_id From Items Order By Item_id Limit 1", {}); };
    btnLast.OnClick = [this] { Move("Select Item_id From Items Order By Item_id Desc Limit 1", {}); };
    // Codes are compared as text, so A10 comes before A2. Next from A10 therefore shows A2; after
    // the last code the query gives no row and Move leaves the screen as it is. Prior is the
    // mirror image, with the order reversed to get the nearest smaller code.
    btnNext.OnClick = [this] { Move("Select Item_id From Items Where Item_id > ? Order By Item_id Limit 1", {code_}); };
    btnPrior.OnClick = [this] {
        Move("Select Item_id From Items Where Item_id < ? Order By Item_id Desc Limit 1", {code_});
    };
    // The lookups are reloaded first so that a unit or country added since can be selected when
    // the item is shown again. If the item itself has gone, LocateItem says so and the first item
    // takes its place.
    btnRefresh.OnClick = [this] {
        LoadLookups();
        if (!code_.empty() && !LocateItem(code_)) Move("Select Item_id From Items Order By Item_id Limit 1", {});
    };
    btnClose.OnClick = [this] { Close(); };
    mID.OnClick = [this] { GotoCode(); };
    mName.OnClick = [this] { GotoName(); };
    btnGroup.OnClick = [this] { PickGroup(); };
    btnVendor.OnClick = [this] { PickVendor(); };
    auto space = [](ui::TKeyEvent& k) { return !k.Ctrl && !k.Alt && (k.Is(" ") || k.Is("Space")); };
    edtGroup_id.OnKeyDown = [this, space](ui::TKeyEvent& k) {
        if (space(k)) PickGroup();
    };
    edtVendor_id.OnKeyDown = [this, space](ui::TKeyEvent& k) {
        // Delete or Backspace clears the vendor as a whole, through ClearVendor, and not one digit
        // at a time.
        if (space(k))
            PickVendor();
        else if (!k.Shift && !k.Ctrl && !k.Alt && (k.Is("Delete") || k.Is("Backspace")))
            ClearVendor();
    };
    edtGroup_id.OnChange = [this] { RefreshNames(); };
    edtVendor_id.OnChange = [this] { RefreshNames(); };
    // Must be set before the loop below, which wraps the handler it finds on each box; set
    // afterwards, it would replace the wrapper and typing a code would no longer start an edit.
    edtItem_id.OnChange = [this] { edtItem_id.Text = UpperAscii(edtItem_id.Text()); };
    // Typing into the record starts an edit, as a data-bound box does.
    for (ui::TUniCustomEdit* e : std::initializer_list<ui::TUniCustomEdit*>{
             &edtItem_id, &edtName_a, &edtName_e, &edtVendor_code, &edtLocation, &edtQty_order, &edtQty_ask,
             &memRemarks, &edtSitePrice, &memShortDesc, &memDescription}) {
        // The earlier handler is copied before it is replaced, and runs after StartEdit. If
        // StartEdit aborts for want of the Edit right, the earlier handler does not run.
        auto previous = e->OnChange;
        e->OnChange = [this, previous] {
            StartEdit();
            if (previous) previous();
        };
    }
    for (ui::TUniCheckBox* c : {&chkUse_date, &chkIs_asm, &chkCan_buy, &chkCan_sell, &chkHas_VAT, &chkVisible})
        c->OnClick = [this] { StartEdit(); };
    for (ui::TUniComboBox* c : {&cbUnit, &cbStocktaking_Unit, &cbCountry}) c->OnChange = [this] { StartEdit(); };
    // A grid's rows are not sent while its page is hidden: it asks for them when shown.
    pc.OnChange = [this] {
        for (TItemDetailList* l : {&db2, &dbBrCode, &db3, &db4, &DBItemsPrices}) l->grid.Invalidate();
    };
    // The upload ends later, in upPhoto.OnCompleted, which receives the file alone; replacePhoto_
    // carries the user's choice until then. Adding a picture asks for the Add right, choosing
    // another in its place for the Edit right.
    btnAddPhoto.OnClick = [this] {
        if (!CheckAddPermission(kKey)) Abort();
        replacePhoto_ = false;
    };
    btnChoosePhoto.OnClick = [this] {
        if (!CheckEditPermission(kKey)) Abort();
        replacePhoto_ = true;
    };
    upPhoto.OnCompleted = [this](const ui::TUploadedFile& file) { StorePhoto(file); };
    upPhoto.OnError = [this](const std::string& message) { ShowMsg(this, message); };
    // Both buttons stop at the ends: with three photos, Next from index 2 stays at 2. The count is
    // cast to int before 1 is taken off, because an unsigned 0 would wrap to a huge number; with
    // no photos ShowPhoto gets -1.
    btnPriorPhoto.OnClick = [this] { ShowPhoto(std::max(photoIndex_ - 1, 0)); };
    btnNextPhoto.OnClick = [this] { ShowPhoto(std::min(photoIndex_ + 1, int(photos_.size()) - 1)); };
    chkMainPhoto.OnClick = [this] { SetMainPhoto(chkMainPhoto.Checked()); };
    btnDelPhoto.OnClick = [this] { DeletePhoto(); };
    // Keys count as handled unless the last branch gives them back. F12 saves only when there is
    // something being edited; a plain Escape drops the edit first and closes the form only when
    // browsing, so leaving an edited record this way takes two presses.
    OnKeyDown = [this](ui::TKeyEvent& k) {
        k.Handled = true;
        if (k.Is("F12") && mode_ != TMode::Browse)
            btnSave.Click();
        else if (k.Is("Escape") && !k.Shift && !k.Ctrl && !k.Alt)
            mode_ != TMode::Browse ? btnCancelClick() : Close();
        else
            k.Handled = false;
    };
}

// Refills the three boxes and keeps what was selected in each. The blank first entry has the value
// "0", meaning none: ClearRecord selects it, CheckBeforeSave refuses it as a unit, and WriteItem
// stores it as null for the country.
void TItemEdit::LoadLookups() {
    auto fill = [this](ui::TUniComboBox& box, const char* sql) {
        std::string kept = box.SelectedValue();
        box.Clear();
        box.AddItem("", "0");
        db::RecordSet rs = Db().Query(sql);
        // Column 0 is the number, 1 the Arabic name and 2 the English one, so the three selects
        // must keep that order.
        for (size_t r = 0; r < rs.RowCount(); ++r)
            box.AddItem(rs.Value(r, RTL() ? 1 : 2).AsString(), rs.Value(r, 0).AsString());
        box.SelectValue(kept);
    };
    fill(cbUnit, "Select Item_id, Name_a, Name_e From LUnit Order By Item_id");
    fill(cbStocktaking_Unit, "Select Item_id, Name_a, Name_e From LUnit Order By Item_id");
    fill(cbCountry, "Select Item_id, Name_a, Name_e From LCountry Order By Item_id");
}

// ---- the record -------------------------------------------------------------------------

void TItemEdit::Move(const char* sql, const db::Params& values) {
    // Leaving a changed record saves it first. A refused save aborts, so the move does not happen
    // and the user's input stays on screen.
    if (mode_ != TMode::Browse) btnSaveClick();
    db::RecordSet rs = Db().Query(sql, values);
    // No row means there is nothing further that way, and the shown item stays. With no item on
    // screen, ShowItem("") still has to run, to clear the boxes and set the buttons for an empty
    // table.
    if (!rs.Empty())
        ShowItem(rs.Value(0, 0).AsString());
    else if (code_.empty())
        ShowItem("");
}

// Unlike Move, this drops an unsaved edit instead of saving it. The code is looked up before that,
// so an unknown code costs the user nothing: message 5 appears, false is returned and the edit
// goes on.
bool TItemEdit::LocateItem(const std::string& code) {
    if (code.empty() || Db().Query("Select Item_id From Items Where Item_id = ?", {code}).Empty()) {
        ShowMsg(this, Fx.GetItem(5));
        return false;
    }
    if (mode_ != TMode::Browse) btnCancelClick();
    ShowItem(code);
    return true;
}

// Reads the item again from the database and fills the boxes from it, whatever was typed before.
// An empty or vanished code leaves code_ empty and the boxes cleared, which the other methods take
// to mean that no item is shown.
void TItemEdit::ShowItem(const std::string& code) {
    mode_ = TMode::Browse;
    db::RecordSet rs = Db().Query("Select * From Items Where Item_id = ?", {code});
    if (rs.Empty()) {
        code_.clear();
        ClearRecord();
    } else {
        auto v = [&](const char* f) { return rs.Value(0, rs.FieldIndex(f)); };
        code_ = v("Item_id").AsString();
        edtItem_id.Text = code_;
        edtName_a.Text = v("Name_a").AsString();
        edtName_e.Text = v("Name_e").AsString();
        // A group or vendor of null or 0 is shown as an empty box, which IntOf reads back as 0.
        edtGroup_id.Text = v("Group_id").AsInt() > 0 ? std::to_string(v("Group_id").AsInt()) : "";
        edtVendor_id.Text = v("Vendor_id").AsInt() > 0 ? std::to_string(v("Vendor_id").AsInt()) : "";
        edtVendor_code.Text = v("Vendor_code").AsString();
        cbUnit.SelectValue(std::to_string(v("Unit_id").AsInt()));
        cbStocktaking_Unit.SelectValue(std::to_string(v("Stocktaking_Unit").AsInt()));
        cbCountry.SelectValue(std::to_string(v("Country_Of_Origin_id").AsInt()));
        chkUse_date.Checked = v("Use_date").AsBool();
        chkIs_asm.Checked = v("Is_asm").AsBool();
        chkCan_buy.Checked = v("Can_buy").AsBool();
        chkCan_sell.Checked = v("Can_sell").AsBool();
        chkHas_VAT.Checked = v("Has_VAT").AsBool();
        memRemarks.Text = v("Remarks").AsString();
        edtLocation.Text = v("Location").AsString();
        edtQty_order.SetCurrency(v("Qty_order").AsCurrency());
        edtQty_ask.SetCurrency(v("Qty_ask").AsCurrency());
        chkVisible.Checked = v("Visible_inWebPage").AsBool();
        edtSitePrice.SetCurrency(v("WebSitePrice").AsCurrency());
        memShortDesc.Text = v("WebSiteShotDesc").AsString();
        memDescription.Text = v("WebSiteDescription").AsString();
    }
    // Kept for CheckBeforeSave, which reads the same columns again under the lock and refuses the
    // save if any differ. It must therefore be renewed whenever an item is shown.
    shown_ = StoredHeader(code_);
    RefreshNames();
    // Comes last, because it relies on code_ and on the expiry and kit boxes being those of the
    // new item.
    AfterItemChanged();
}

// Empties the boxes alone; code_, mode_ and shown_ keep their values. btnAddClick depends on this:
// code_ still names the item shown before, so that Cancel can go back to it.
void TItemEdit::ClearRecord() {
    for (ui::TUniCustomEdit* e : std::initializer_list<ui::TUniCustomEdit*>{
             &edtItem_id, &edtName_a, &edtName_e, &edtGroup_id, &edtVendor_id, &edtVendor_code, &edtLocation,
             &edtQty_order, &edtQty_ask, &memRemarks, &edtSitePrice, &memShortDesc, &memDescription})
        e->Text = "";
    for (ui::TUniComboBox* c : {&cbUnit, &cbStocktaking_Unit, &cbCountry}) c->SelectValue("0");
    for (ui::TUniCheckBox* c : {&chkUse_date, &chkIs_asm, &chkCan_buy, &chkCan_sell, &chkHas_VAT, &chkVisible})
        c->Checked = false;
}

// After every move, save and cancel: the code's lock, the expiry box, the lists.
void TItemEdit::AfterItemChanged() {
    // An item already in use keeps its code, and codeReadOnly_ records that for ValidateItemCode
    // and btnSaveClick. The box is also closed while browsing with no item, since there is no
    // record to edit.
    codeReadOnly_ = mode_ != TMode::Insert && !code_.empty() && IsItemInUse(Db(), code_);
    edtItem_id.ReadOnly = codeReadOnly_ || (mode_ == TMode::Browse && code_.empty());
    // Stock kept per expiry date cannot stop being so once documents use the item.
    chkUse_date.Enabled = !(chkUse_date.Checked() && !code_.empty() && ItemHasTransactions(Db(), code_));
    // During an insert code_ still names the item shown before, whose rows must not appear under
    // the new one.
    if (mode_ != TMode::Insert) OpenLists();
    UpdateButtons();
}

// Reads the box, not the database. UpdateButtons uses the answer only while browsing, when the box
// shows what ShowItem read.
bool TItemEdit::IsKit() const { return chkIs_asm.Checked(); }

// Called on each change of a box, but it acts just on the first: once an edit or insert is under
// way it returns at once. Without the Edit right it aborts before mode_ changes, so the record
// stays in browsing and cannot be saved.
void TItemEdit::StartEdit() {
    if (mode_ != TMode::Browse) return;
    if (code_.empty()) return;
    if (!CheckEditPermission(kKey)) Abort();
    mode_ = TMode::Edit;
    UpdateButtons();
}

void TItemEdit::btnAddClick() {
    if (mode_ != TMode::Browse) return;
    if (!CheckAddPermission(kKey)) Abort();
    // Set before the boxes are filled: their change handlers call StartEdit, which would otherwise
    // take the defaults below for an edit of the item shown before.
    mode_ = TMode::Insert;
    ClearRecord();
    chkUse_date.Checked = UniMainModule().SetupData.UseExpireDate;
    chkIs_asm.Checked = false;
    chkCan_buy.Checked = true;
    chkCan_sell.Checked = true;
    chkHas_VAT.Checked = true;
    chkVisible.Checked = true;
    // The previous item may have been in use. Left set, the lock would make ValidateItemCode skip
    // the new code and btnSaveClick save under the old one.
    codeReadOnly_ = false;
    edtItem_id.ReadOnly = false;
    chkUse_date.Enabled = true;
    for (TItemDetailList* l : {&db2, &dbBrCode, &db3, &db4, &DBItemsPrices}) l->OpenFor("");
    LoadPhotos();
    RefreshNames();
    UpdateButtons();
    edtItem_id.SetFocus();
}

// Shows code_ again from the database, which after an abandoned insert is the item seen before it.
// If there is none and the table is empty, the form closes, as there is nothing to browse.
void TItemEdit::btnCancelClick() {
    if (mode_ == TMode::Browse) return;
    mode_ = TMode::Browse;
    ShowItem(code_);
    if (code_.empty() && Db().Query("Select Item_id From Items Limit 1").Empty()) Close();
}

// Checks the code's form and gives a quick answer on a code already taken, before any lock is
// held; CheckBeforeSave repeats that last test. It returns false after showing its message and
// leaves the stopping to the caller.
bool TItemEdit::ValidateItemCode() {
    if (codeReadOnly_) return true;
    // Characters outside the code set are dropped, not refused: "AB 12.3" becomes AB123. Only a
    // text with nothing left, such as " .,;", is an error.
    std::string code = NormalItemCode(edtItem_id.Text());
    if (code.empty()) {
        ShowMsg(this, Fx.GetItem(16));
        return false;
    }
    // btnSaveClick takes the code from the box, so the cleaned form has to be written back. The
    // length is tested after this, on what would really be stored.
    if (mode_ != TMode::Browse) edtItem_id.Text = code;
    if (code.size() > kItemCodeLength) {
        ShowMsg(this, Fx.GetItem(152));
        return false;
    }
    // Keeping its own code must pass, or the next query would find the item itself and call the
    // code taken.
    if (code == StoredCode()) return true;
    if (Exists("Select Item_id From Items Where Item_id = ?", {code})) {
        ShowMsg(this, Fx.GetItem(17));
        return false;
    }
    return true;
}

// Looks up the names beside the two number boxes without judging the numbers. An unknown group
// shows "0" and an unknown vendor nothing; refusing them is left to CheckBeforeSave.
void TItemEdit::RefreshNames() {
    int32_t group = IntOf(TrimCopy(edtGroup_id.Text()));
    std::string name;
    if (group > 0) {
        db::RecordSet rs = Db().Query("Select Group_name, Group_name_e From IGroups Where Group_id = ?", {group});
        name = rs.Empty() ? "0" : rs.Value(0, RTL() ? 0 : 1).AsString();
    }
    GroupName.Caption = name;
    int32_t vendor = IntOf(TrimCopy(edtVendor_id.Text()));
    name.clear();
    if (vendor > 0) {
        db::RecordSet rs = Db().Query("Select Vendor_name, Vendor_nameE From Vendors Where Vendor_id = ?", {vendor});
        if (!rs.Empty()) name = rs.Value(0, RTL() ? 0 : 1).AsString();
    }
    VendorName.Caption = name;
}

// Must run inside the save's transaction with the item code lock held, or its answers could be out
// of date by the time WriteItem runs. It returns only if the item may be saved: a refusal shows
// its message and leaves by an exception, so the commit is not reached.
void TItemEdit::CheckBeforeSave(const std::string& code, const std::string& nameA, const std::string& nameE) {
    db::Connection& db = Db();
    // Another user may have deleted or renamed the item since it was shown: its unit and
    // barcode rows would be left under a code no item has.
    if (mode_ == TMode::Edit && !ClaimItem(db, code_, TItemClaim::Use))
        ShowErrorAbort(ChangedByAnotherUserText(), this);
    // The save writes every box of the header: one another user changed since the item was
    // shown would be put back to what this screen read, unseen by both.
    if (mode_ == TMode::Edit && StoredHeader(code_) != shown_) ShowErrorAbort(ChangedByAnotherUserText(), this);
    const bool renamed = code != StoredCode();
    // Checked again under the lock: another session may have saved the code meanwhile.
    if (renamed && Exists("Select Item_id From Items Where Item_id = ?", {code})) ShowErrorAbort(Fx.GetItem(17), this);
    // Codes and barcodes share one set of values, since WriteItem gives an item without a barcode
    // its own code as one. If A2 has the barcode SCAN9, A1 cannot be renamed to SCAN9.
    if (renamed && !BarcodeOwner(db, code).empty()) ShowErrorAbort(Fx.GetItem(147), this);
    // One name is enough; btnSaveClick copies it to the other after these checks.
    if (nameA.empty() && nameE.empty()) {
        edtName_a.SetFocus();
        ShowErrorAbort(Fx.GetItem(18), this);
    }
    // Each name is compared with its own column. SameKeyCondition adds its values first and the
    // item's own code is appended after them, matching the order of the question marks; the code
    // keeps the item from being found as its own duplicate.
    for (auto [column, name] : {std::pair{"Name_a", nameA}, std::pair{"Name_e", nameE}}) {
        if (name.empty()) continue;
        db::Params values;
        std::string same = SameKeyCondition(column, name, values);
        values.push_back(StoredCode());
        if (Exists("Select Item_id From Items Where " + same + " And Item_id <> ? Limit 1", values))
            ShowErrorAbort(Fx.GetItem(148), this);
    }
    // The unit and the vendor are read under the locks their own screens delete them under:
    // a row gone meanwhile is refused, never saved as a number nothing has.
    int32_t unit = IntOf(cbUnit.SelectedValue());
    if (unit <= 0 || !NamedRowExists(db, kItemUnitRow, Variant(unit))) {
        cbUnit.SetFocus();
        ShowErrorAbort(Fx.GetItem(19), this);
    }
    int32_t group = IntOf(TrimCopy(edtGroup_id.Text()));
    // The group tree's lock: the group is neither deleted nor given sub-groups until the
    // item is saved under it.
    if (group > 0) db.LockForUnit(kGroupTreeLock);
    // 0 means no group and is accepted. A number that could not be read comes as -1 and is refused
    // like one that does not exist.
    if (group < 0 || (group > 0 && !Exists("Select Group_id From IGroups Where Group_id = ?", {group}))) {
        edtGroup_id.SetFocus();
        ShowErrorAbort(Fx.GetItem(20), this);
    }
    // Items go only under groups without sub-groups: if some group has Parent_id 5, group 5 is
    // refused with message 13.
    if (group > 0 && Exists("Select Group_id From IGroups Where Parent_id = ? Limit 1", {group})) {
        edtGroup_id.SetFocus();
        ShowErrorAbort(Fx.GetItem(13), this);
    }
    int32_t vendor = IntOf(TrimCopy(edtVendor_id.Text()));
    if (vendor < 0 || !NamedRowExists(db, NamedVendor("Vendor_id"), Variant(vendor))) {
        edtVendor_id.SetFocus();
        ShowErrorAbort(Fx.GetItem(21), this);
    }
    if (mode_ == TMode::Edit) {
        // The boxes already hold the new choices, so the stored values are read to see what
        // changes. A new item has no stored row and no past documents, hence the limit to edits.
        db::RecordSet old = db.Query("Select Use_date, Is_asm, Unit_id From Items Where Item_id = ?", {code_});
        if (!old.Empty()) {
            // Just switching expiry off is refused; switching it on passes this test even when
            // documents exist.
            if (old.Value(0, 0).AsBool() && !chkUse_date.Checked() && ItemHasTransactions(db, code_))
                ShowErrorAbort(Fx.GetItem(145), this);
            // Documents took a kit's parts, or the item itself, as the flag then said: the
            // stock they moved and every rebuild of it read the flag as it was.
            if (old.Value(0, 1).AsBool() != chkIs_asm.Checked() && KitFrozen(db, code_))
                ShowErrorAbort(Fx.GetItem(158), this);
            // Kits stay one level deep: a part cannot become a kit.
            if (!old.Value(0, 1).AsBool() && chkIs_asm.Checked() &&
                Exists("Select Item_id From Items_asm Where Asm_id = ? Limit 1", {code_}))
                ShowErrorAbort(Fx.GetItem(151), this);
            // Stock is kept in the base unit: with stock or lines, another base unit
            // would misread every quantity already kept.
            if (old.Value(0, 2).AsInt() != unit && ItemHasStockOrLines(db, code_))
                ShowErrorAbort(Fx.GetItem(150), this);
        }
    }
    // A negative site price is refused, whereas negative order quantities are silently raised to 0
    // in WriteItem.
    if (edtSitePrice.AsCurrency() < Currency()) ShowErrorAbort(Fx.GetItem(31), this);
}

// Saves the header and ends in browsing, or leaves by an exception with the edit still open.
// Callers such as Move count on that: the line after the call runs only when the save succeeded or
// there was nothing to save.
void TItemEdit::btnSaveClick() {
    if (mode_ == TMode::Browse) return;
    if (!ValidateItemCode()) Abort();
    // A locked code is taken from code_, so nothing in the box can rename an item in use.
    const std::string code = codeReadOnly_ ? code_ : edtItem_id.Text();
    std::string nameA = TrimCopy(edtName_a.Text()), nameE = TrimCopy(edtName_e.Text());
    db::Connection& db = Db();
    try {
        db::TransactionGuard unit(db);
        // Deleting in this screen takes the same lock, so two saves, or a save and a delete, run
        // one after the other. A code found free in CheckBeforeSave is thus not taken by another
        // of them before WriteItem uses it.
        db.LockForUnit(kItemCodeLock);
        CheckBeforeSave(code, nameA, nameE);
        // Done after the checks, which must still see when both are empty. A lone "Pump" is stored
        // as both names.
        if (nameA.empty()) nameA = nameE;
        if (nameE.empty()) nameE = nameA;
        WriteItem(code, nameA, nameE);
        unit.Commit();
    } catch (const db::DbError& e) {
        // The guard has gone out of scope here, so this query runs outside the failed transaction,
        // which on Postgres would accept no more statements. Message 17 is for a new or changed
        // code that now exists in Items; any other duplicate is reported as a repeated name, 148.
        if (db::IsUniqueViolation(e))
            ShowErrorAbort(Fx.GetItem(Exists("Select Item_id From Items Where Item_id = ?", {code}) &&
                                              (mode_ == TMode::Insert || code != code_)
                                          ? 17
                                          : 148),
                           this);
        if (db::IsConcurrencyConflict(e)) ShowErrorAbort(db::ConcurrencyConflictText(RTL()), this);
        ShowFailureAbort(this, Name(), e);
    }
    edtName_a.Text = nameA;
    edtName_e.Text = nameE;
    mode_ = TMode::Browse;
    // Reads back what was stored, which also renews shown_; otherwise the next edit would be taken
    // for a change by another user.
    ShowItem(code);
}

// Writes the header, then makes sure the item has its base unit row and at least one barcode. It
// opens no transaction of its own: the caller's covers these steps, so a failure in a later one
// also undoes a rename.
void TItemEdit::WriteItem(const std::string& code, const std::string& nameA, const std::string& nameE) {
    db::Connection& db = Db();
    if (mode_ == TMode::Edit && code != code_) {
        // The rename must come first, because the update below looks for the row under the new
        // code. After CheckBeforeSave a refusal is still possible, for instance when rows of a
        // deleted item hold the code; those other refusals are shown as message 17.
        TItemCodeChange r = ChangeItemCode(db, code_, code);
        if (r == TItemCodeChange::NewCodeIsBarcode) ShowErrorAbort(Fx.GetItem(147), this);
        if (r != TItemCodeChange::Changed) ShowErrorAbort(Fx.GetItem(17), this);
    }
    // Used for group and country, where none is stored as null. The vendor is different: an empty
    // box is stored as 0.
    auto zeroIsNull = [](int32_t v) { return v > 0 ? Variant(v) : Variant::Null(); };
    const int32_t unit = IntOf(cbUnit.SelectedValue());
    Currency qtyOrder = std::max(edtQty_order.AsCurrency(), Currency());
    Currency qtyAsk = std::max(edtQty_ask.AsCurrency(), Currency());
    // The order is that of kHeaderColumns with the code last, so one list serves both statements:
    // the code fills Item_id in the insert and the Where of the update. A new column has to be
    // added to the constant, here and to both statements at the same position. The vendor's code
    // is raised to capitals before filtering, because the filter drops small letters: "ab12" alone
    // would leave "12".
    db::Params values{nameA,
                      nameE,
                      zeroIsNull(IntOf(TrimCopy(edtGroup_id.Text()))),
                      IntOf(TrimCopy(edtVendor_id.Text())),
                      FilterCodeChars(UpperAscii(TrimCopy(edtVendor_code.Text()))),
                      unit,
                      std::max(IntOf(cbStocktaking_Unit.SelectedValue()), 0),
                      int32_t(chkUse_date.Checked()),
                      int32_t(chkIs_asm.Checked()),
                      int32_t(chkCan_buy.Checked()),
                      int32_t(chkCan_sell.Checked()),
                      int32_t(chkHas_VAT.Checked()),
                      memRemarks.Text(),
                      TrimCopy(edtLocation.Text()),
                      qtyOrder,
                      qtyAsk,
                      int32_t(chkVisible.Checked()),
                      edtSitePrice.AsCurrency(),
                      memShortDesc.Text(),
                      memDescription.Text(),
                      zeroIsNull(IntOf(cbCountry.SelectedValue())),
                      code};
    if (mode_ == TMode::Insert) {
        db.Execute(std::string("Insert Into Items (") + kHeaderColumns + ", Item_id" +
                       ") Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   values);
    } else if (db.Execute("Update Items Set Name_a = ?, Name_e = ?, Group_id = ?, Vendor_id = ?, Vendor_code = ?, "
                          "Unit_id = ?, Stocktaking_Unit = ?, Use_date = ?, Is_asm = ?, Can_buy = ?, Can_sell = ?, "
                          "Has_VAT = ?, Remarks = ?, Location = ?, Qty_order = ?, Qty_ask = ?, Visible_inWebPage = ?, "
                          "WebSitePrice = ?, WebSiteShotDesc = ?, WebSiteDescription = ?, Country_Of_Origin_id = ? "
                          "Where Item_id = ?",
                          values) == 0) {
        // No row updated means no item has the code any more; going on would add unit and barcode
        // rows for an item that does not exist.
        ShowErrorAbort(ChangedByAnotherUserText(), this);
    }
    KeepBaseUnit(code, unit);
    // An item without a barcode gets its own code as one, so it can be found by scanning from the
    // start. Barcodes it already has are left alone.
    if (!Exists("Select Item_ID From Items_Barcode Where Item_ID = ? Limit 1", {code}))
        db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values (?, ?)", {code, code});
    code_ = code;
}

// The base unit always has its row, with factor 1: stock is counted in it.
void TItemEdit::KeepBaseUnit(const std::string& code, int32_t baseUnit) {
    db::Connection& db = Db();
    // The update comes first, and zero rows changed tells that the unit has no row yet. If unit 3
    // had factor 12 and becomes the base, its factor is set to 1; the factors of the item's other
    // units are not recalculated.
    if (db.Execute("Update Items_units Set Qty = 1 Where Item_id = ? And Unit_id = ?", {code, baseUnit}) == 0)
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, ?, 1, 0, 0)",
                   {code, baseUnit});
}

// Asks first and deletes in the dialog's callback. The use check here spares the user a pointless
// question; the one that counts is repeated in the callback under the locks.
void TItemEdit::btnDelClick() {
    if (mode_ != TMode::Browse || code_.empty()) return;
    if (!CheckDeletePermission(kKey)) Abort();
    if (IsItemInUse(Db(), code_)) ShowErrorAbort(Fx.GetItem(2), this);
    std::string text = Fx.GetItem(15);
    size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, code_);
    text += ": " + TrimCopy(RTL() ? edtName_a.Text() : edtName_e.Text());
    // The answer arrives after this method has returned, so the callback keeps its own copy and
    // deletes the item that was named in the question, even if code_ has changed since.
    const std::string code = code_;
    ui::MessageDlg(text, ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this, code](ui::TModalResult r) {
        if (r != ui::mrYes) return;
        db::Connection& db = Db();
        std::vector<std::string> photos;
        try {
            db::TransactionGuard unit(db);
            // The order is lock, claim, use check, delete. With the check before the claim, a line
            // saved in between would be left naming a deleted item.
            db.LockForUnit(kItemCodeLock);
            // Another session may have used the item since the question was asked; a line
            // being saved under it finishes before the test below.
            if (!ClaimItem(db, code, TItemClaim::Change)) ShowErrorAbort(Fx.GetItem(36), this);
            if (IsItemInUse(db, code)) ShowErrorAbort(Fx.GetItem(2), this);
            photos = DeleteItemRows(db, code);
            unit.Commit();
        } catch (const db::DbError& e) {
            if (db::IsConcurrencyConflict(e)) ShowErrorAbort(db::ConcurrencyConflictText(RTL()), this);
            ShowFailureAbort(this, Name(), e);
        }
        // Files cannot be rolled back, so they are removed only after the commit. A file that
        // cannot be removed is ignored: the item is already gone, and the screen must still move
        // on.
        std::error_code ignored;
        for (const std::string& p : photos) std::filesystem::remove(PhotoFolder() / p, ignored);
        code_.clear();
        // Shows the neighbour of the deleted item: the next code, or the last one if it was at the
        // end. After deleting A2 from A10, A2, B1 this is B1. With no items left ShowItem gets ""
        // and clears the screen.
        db::RecordSet next = db.Query("Select Item_id From Items Where Item_id > ? Order By Item_id Limit 1", {code});
        if (next.Empty()) next = db.Query("Select Item_id From Items Order By Item_id Desc Limit 1");
        ShowItem(next.Empty() ? std::string() : next.Value(0, 0).AsString());
    });
}

void TItemEdit::GotoCode() {
    ShowTextPrompt(
        Fx.GetStrA(14), Fx.GetStrE(14),
        [this](const std::string& typed) {
            // The text is tried as a code pattern first, where "A" finds A10 before A2, and as a
            // barcode only if no code fits. If both fail the code stays empty, and LocateItem
            // reports it with message 5.
            std::string code = FindItemByCode(Db(), typed);
            if (code.empty()) FindItemByBarcode({}, UniMainModule().Conn, TrimCopy(typed), false, code);
            LocateItem(code);
        },
        std::max(schema::TextWidth("Items", "Item_id"), schema::TextWidth("Items_barcode", "BarCode")));
}

void TItemEdit::GotoName() {
    ShowSelectItem(
        [this](TUniFormSelectItem& p, ui::TModalResult r) {
            // A choice made in the picker goes through LocateItem like a typed code, so an item
            // deleted meanwhile is reported and not shown as blank.
            if (r == ui::mrOk && !p.SelectedItemId.empty()) LocateItem(p.SelectedItemId);
        },
        0);
}

void TItemEdit::PickGroup() {
    if (mode_ == TMode::Browse && code_.empty()) return;
    TUniFormSelectGroup& picker = UniFormSelectGroup();
    picker.ShowModal([this, &picker](ui::TModalResult r) {
        if (r != ui::mrOk || picker.SelectedGroupId == 0) return;
        // The edit starts after a group has been chosen, not when the picker opens, so a cancelled
        // picker leaves the record unchanged. It also comes before the box is filled: without the
        // Edit right the abort leaves the old group in place.
        StartEdit();
        edtGroup_id.Text = std::to_string(picker.SelectedGroupId);
        RefreshNames();
    });
}

void TItemEdit::PickVendor() {
    if (mode_ == TMode::Browse && code_.empty()) return;
    ShowSelectVendor(
        [this](TUniFormSelectVendor& p, ui::TModalResult r) {
            // Unlike the group picker, 0 is accepted here, as the choice of no vendor; only a
            // negative number is ignored.
            if (r != ui::mrOk || p.Vendor_id < 0) return;
            StartEdit();
            edtVendor_id.Text = std::to_string(p.Vendor_id);
            RefreshNames();
        },
        true);
}

// The vendor's item number is cleared along with the vendor, since it means nothing without the
// vendor it belongs to.
void TItemEdit::ClearVendor() {
    if (mode_ == TMode::Browse && code_.empty()) return;
    StartEdit();
    edtVendor_id.Text = "";
    edtVendor_code.Text = "";
    RefreshNames();
}

// Works out the buttons from mode_, code_ and the kit box, so it has to run after a change to any
// of them. Moving, adding and refreshing are off during an edit, which leaves Save and Cancel as
// the ways out on the toolbar besides Close.
void TItemEdit::UpdateButtons() {
    const bool editing = mode_ != TMode::Browse;
    const bool shown = !code_.empty();
    btnSave.Enabled = editing;
    btnCancel.Enabled = editing;
    for (ui::TUniButton* b : {&btnAdd, &btnFirst, &btnPrior, &btnNext, &btnLast, &btnGoto, &btnRefresh})
        b->Enabled = !editing;
    btnDel.Enabled = !editing && shown;
    // The lists belong to a saved item; a kit has parts, a plain item units and alternatives.
    const bool lists = !editing && shown;
    // A kit and a plain item never have the same lists open: units and alternatives close when the
    // kit box is ticked, and the parts list opens. The two pick buttons fill a row, so they also
    // need one being edited or inserted.
    db2.UpdateButtons(lists && !IsKit());
    db3.UpdateButtons(lists && !IsKit());
    btnPickAlter.Enabled = lists && !IsKit() && db3.Editing();
    db4.UpdateButtons(lists && IsKit());
    btnPickAsm.Enabled = lists && IsKit() && db4.Editing();
    dbBrCode.UpdateButtons(lists);
    DBItemsPrices.UpdateButtons(lists);
    // Must follow the call above, which would switch Add on for a shown item.
    DBItemsPrices.btnAdd.Enabled = false;  // the engine writes these rows
    UpdatePhotoButtons();
}

// Gives the session's form, building it if needed. A SilentAbort is caught first and passed on, so
// that a deliberate stop is not reported as a failure; other exceptions are shown and turned into
// null, which callers must test for.
TItemEdit* ItemEdit() {
    try {
        return &UniMainModule().Form<TItemEdit>();
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowFailure(nullptr, "Item_Edit eRROR ", e);
        return nullptr;
    }
}

}  // namespace tallyra
