/*
 * Edits the cost and price noted for an item, one record at a time. The record stores only the
 * item's number; the name shown beside it is looked up in Items as a calculated field and can't be
 * typed. OpenLowestItemCost checks the user's right before it opens the form, and CheckRecord
 * claims the item and checks the amounts and the record number before a save.
 */
#include "masterdata/Lowest_Item_Cost.h"

#include <limits>

#include "common/ItemClaim.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "masterdata/MasterListOpener.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Lowest_Item_Cost", "Lowest Item Cost", "شاشة أقل تكلفة للصنف");
    RegisterProc("LowItemCost", [] { OpenLowestItemCost(); });
});

// The item's name of the language, for the go-to by name.
const char* kItemNameA = "(Select Name_a From Items Where Items.Item_id = LowestItemCost.Item_id)";
// Both texts are bracketed subqueries tied to the outer LowestItemCost row, so the go-to by name
// can search on them as if the name were a column of that table.
const char* kItemNameE = "(Select Name_e From Items Where Items.Item_id = LowestItemCost.Item_id)";

TMasterListMember MemberDescription() {
    return {
        .ScreenKey = "Lowest_Item_Cost",
        .Table = "LowestItemCost",
        .KeyColumn = "Trans_ID",
        .ListSql = "Select * From LowestItemCost Order By Trans_ID",
        .DupNumberFx = 6,
        .NotFoundFx = 1,
        .Goto = {GotoMenu("الرقم", "ID", 7, TGotoPattern::Number, "", 1),
                 GotoMenu("الاسم", "Name", 77, TGotoPattern::Prefix, kItemNameA, 1, kItemNameE)},
        .OpensOnNew = false,
        .MaxKey = std::numeric_limits<int32_t>::max(),
    };
}

}  // namespace

TLowestItemCost::TLowestItemCost(TUniMainModule& module)
    : TMasterListForm(module, "LowestItemCost", MemberDescription(),
                      {
                          {1, "السجل المطلوب غير موجود.", "The required record not found."},
                          {6, "رقم السجل مكرر.", "Duplicated record number."},
                          {7, "رقم السجل", "Record number"},
                          {77, "اسم الصنف", "Item name"},
                          {78, "رقم الصنف غير سحيح.", "Invalid Item No."},
                          {79, "التكلفة غير صحيحة.", "Incorrect cost."},
                          {80, "السعر غير صحيح.", "Incorrect price."},
                      }) {
    PlaceRow(lblTrans_ID, xTrans_ID, 0, 80);
    PlaceRow(lblItem_id, xItem_id, 1, 160);
    PlaceRow(lblItemName, xItemName, 2);
    PlaceRow(lblCost, xCost, 3, 140);
    PlaceRow(lblPrice, xPrice, 4, 140);
    xItemName.ReadOnly = true;
    btnPrint.Visible = false;
    Setup.Caption(*this, "أقل تكلفة للصنف", "Lowest item cost")
        .Caption(lblTrans_ID, "الرقم", "Trans_id")
        .Caption(lblItem_id, "رقم الصنف", "Item No")
        .Caption(lblItemName, "اسم الصنف", "Item Name")
        .Caption(lblCost, "سعر الشراء", "Purchase Price")
        .Caption(lblPrice, "سعر البيع", "Sales Price");
    // Added before the Bind calls, since xItemName is bound to this field by name.
    DataSet().AddField("ItemName", db::FieldType::Text, TFieldKind::fkCalculated);
    DataSet().OnCalcFields = [this](Tx60ADODataSet& ds) {
        std::string code = ds.FieldByName("Item_id").AsString();
        Variant name;
        if (!code.empty()) SelectValueOn(Conn(), "Items", RTL() ? "Name_a" : "Name_e", name, "Item_id = ?", {code});
        // An empty item number skips the query, and a lookup that gives nothing or 0 also leaves
        // the name box blank instead of showing a stray value.
        ds.FieldByName("ItemName").SetValue(name.IsNothing() || name == Variant(0) ? Variant("") : name);
    };
    BindKey(xTrans_ID, 4);
    Bind(xItem_id, "Item_id", 15);
    Bind(xItemName, "ItemName");
    Bind(xCost, "Cost", 14);
    Bind(xPrice, "Price", 14);
    InitMasterForm();
    xItemName.SetFocus();
}

// Runs inside the save. The claim comes first, so an item deleted by another session in the
// meantime is refused with message 78 and no record is written for it.
void TLowestItemCost::CheckRecord() {
    // The item is claimed for the save's unit, as a document line claims its item: the items
    // screen neither deletes nor renames it until the record is written.
    if (!ClaimItem(Conn().Db(), F("Item_id").AsString(), TItemClaim::Use)) Refuse(78);
    // A negative amount is refused: a cost of -5 gives message 79, a price of -5 message 80.
    CheckRange("Cost", 0, -1, 79);
    CheckRange("Price", 0, -1, 80);
    CheckKeyRange(6);
    CheckDuplicateKey(6);
}

TLowestItemCost& OpenLowestItemCost() {
    // The right is asked for before the form is opened, so a refused user gets the message and no
    // screen.
    RequireScreenRight("Lowest_Item_Cost", "Edit");
    return OpenMasterList<TLowestItemCost>("Lowest_Item_Cost");
}

}  // namespace tallyra
