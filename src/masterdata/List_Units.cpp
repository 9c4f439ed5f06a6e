/*
 * Registers the units screen and builds its grid form. The menu entry calls ListUnits(), which
 * opens the form; the constructor hands the base form a description of the table and its messages,
 * then adds the columns, captions and find prompt. CheckRecord looks at a record's names and
 * number before it is written.
 */
#include "masterdata/List_Units.h"

#include "common/ListPicker.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "lib/TextUtils.h"
#include "masterdata/MasterListOpener.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"
#include "shell/MainMenu.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("List_Units", "Measurement units ", "وحدات القياس");
    RegisterMenuOpener("ListUnits", [] { ListUnits(); });
});

TMasterListMember MemberDescription() {
    std::vector<TInUseRef> refs;
    // A row in one of these tables that names the unit in Unit_id blocks its deletion with message
    // 2. A new table that stores units belongs here too, or its units could be deleted under it.
    for (const char* table : {"Items_units", "Items", "Items_prices", "Trans_b", "Trans_pos_b", "Stock_b", "Purchase_b",
                              "Purchase_b_REQ", "Purchase_Offers_b", "Offers_b", "Rec_Lack_item_B", "Imported_Data_b",
                              "Custody_List", "Custody_b_REQ", "CustodyStock_b", "Custody_Trans_b"})
        refs.push_back({table, "Unit_id"});
    // The Fx numbers are keys into the message list the constructor passes. The unit's key is
    // Item_id in LUnit but Unit_id in the tables that refer to it.
    return {
        .ScreenKey = "List_Units",
        .Table = "LUnit",
        .KeyColumn = "Item_id",
        .ListSql = "Select * From LUnit Order By Item_id",
        .InUseFx = 2,
        .NotFoundFx = 5,
        .InUse = refs,
        .LastAfterCancel = false,
        .Goto = {GotoBy(4, TGotoPattern::Number, "", 5)},
        .Grid = true,
        .RequeryAfterSave = true,
    };
}

}  // namespace

TListUnits::TListUnits(TUniMainModule& module)
    : TMasterListForm(
          module, "ListUnits", MemberDescription(),
          {
              {1, "من فضلك أدخل الاسم العربي والانجليزي.", "Please enter Arabic and English names."},
              {2, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
              {4, "رقم السجل", "Record no."},
              {5, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
              {7, "الاسم", "Name"},
          }) {
    for (ui::TUniButton* b : {&btnFirst, &btnPrior, &btnNext, &btnLast, &btnPrint}) b->Visible = false;
    btnFind.SetBounds(btnGoto.Left() - 50, 6, 48, 28);
    // The order of these calls fixes the indexes 0, 1 and 2 that CellReadOnly and the column
    // captions below use.
    G.AddColumn("Item_id", "#", 60).ReadOnly = true;
    G.AddColumn("Name_a", "الاسم", 200).MaxLength = 30;
    G.AddColumn("Name_e", "Name", 200).MaxLength = 30;
    // The names of a unit an item lists stay as the item knows them.
    G.CellReadOnly = [this](int row, int col) {
        if (col == 0) return true;
        // A row outside the stored records has no number to look up, so its names stay open: with
        // 3 records, row 3 is editable while row 2 goes to the query.
        if (row < 0 || row >= DataSet().RecordCount()) return false;
        return RecordExistsOn(Conn(), "Items_units", "Unit_id", "Unit_id = ?",
                              {DataSet().RowValue(row, F("Item_id").Index())});
    };
    Setup.Caption(*this, "  وحدات القياس", "  Measurement units")
        .Caption(btnFind, "بحث", "Find")
        .Column(G, 0, "#", "#")
        .Column(G, 1, "الاسم", "الاسم")
        .Column(G, 2, "Name", "Name");
    btnFind.OnClick = [this] {
        ShowTextPrompt(
            Fx.GetStrA(7), Fx.GetStrE(7), [this](const std::string& text) { FindText(text); },
            schema::TextWidth("LUnit", "Name_a"));
    };
    InitMasterForm();
}

void TListUnits::FindText(const std::string& text) { FindByName(text, "Name_a", "Name_e", 5, false); }

void TListUnits::CheckRecord() {
    TField& name = F("Name_a");
    TField& nameE = F("Name_e");
    if (TrimCopy(name.AsString()).empty() && TrimCopy(nameE.AsString()).empty()) Refuse(1);
    // At most one name is blank by now, so the other fills it: a blank Name_a with Name_e "Box"
    // gives "Box" in both.
    if (TrimCopy(name.AsString()).empty()) name.SetValue(nameE.Value());
    if (TrimCopy(nameE.AsString()).empty()) nameE.SetValue(name.Value());
    CheckKeyRange(5);
}

TListUnits& ListUnits() { return OpenMasterList<TListUnits>("List_Units"); }

}  // namespace tallyra
