/*
 * Edits the sales representatives on a form built on TMasterListForm. The constructor binds the
 * columns and fills the deal type combo from LDealType; at a save the base checks run first and
 * CheckRecord then adds its own ranges. The numbers given to the checks and in MemberDescription
 * select texts from the constructor's message list.
 */
#include "masterdata/Comm_Edit.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "masterdata/MasterListOpener.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Comm_Edit", "Commissaries", "مندوبين المبيعات");
    RegisterProc("CommEdit", [] { OpenCommEdit(); });
});

// Message 10 serves twice: here for a deal type that LDealType does not hold, and in CheckRecord
// for one out of range.
TMasterListMember MemberDescription() {
    return {
        .ScreenKey = "Comm_Edit",
        .Table = "Commissary",
        .KeyColumn = "Comm_id",
        .ListSql = "Select * From Commissary Order By Comm_id",
        .BadNumberFx = 4,
        .BadNameFx = 5,
        .DupNumberFx = 6,
        .DupNameFx = 7,
        .InUseFx = 13,
        .NameColumn = "Comm_name",
        // Offers, invoices and point-of-sale sales name their representative, and a
        // customer is served by one.
        .InUse = {{"Offers_a", "Comm_id"},
                  {"Trans_a", "Comm_id"},
                  {"Trans_pos_a", "Comm_id"},
                  {"Customers", "Comm_id"}},
        // A deal type is one of the list's: the commission reports know no other.
        .Names = {{.Column = "Deal_type", .Table = "LDealType", .KeyColumn = "Item_id", .Fx = 10, .MaxKey = 32767}},
        .Goto = {GotoBy(2, TGotoPattern::FirstWildcard, "Comm_name", 3)},
    };
}

}  // namespace

TCommEdit::TCommEdit(TUniMainModule& module)
    : TMasterListForm(module, "CommEdit", MemberDescription(),
                      {
                          {2, "اسم المندوب", "Comm. name"},
                          {3, "لا يوجد سجل بهذا الاسم.", "No matching record for the given name."},
                          {4, "رقم المندوب غير صحيح.", "Incorrect commissary number."},
                          {5, "الاسم غير صحيح.", "Incorrect name."},
                          {6, "رقم المندوب مكرر.", "Duplicate commissary number."},
                          {7, "الاسم مكرر.", "Duplicated name."},
                          {8, "قيمة [المبيعات المستهدفة] غير صحيحة.", "Incorrect [Amount]."},
                          {9, "قيمة [النسبة] غير صحيحة.", "Incorrect [Rate]."},
                          {10, "قيمة [نوع التعامل] غير صحيحة.", "Incorrect [Deal type]."},
                          {13, "لا يمكن حذف هذا السجل لأنه مستخدم حالياً.",
                           "Can't delete this record because it is currently deployed."},
                      }) {
    PlaceRow(lblComm_id, xComm_id, 0, 80);
    PlaceRow(lblComm_name, xComm_name, 1);
    PlaceRow(lblAmount, xAmount, 2, 140);
    PlaceRow(lblRate, xRate, 3, 80);
    PlaceRow(lblDeal_type, xDeal_type, 4, 160);
    xIs_active.SetBounds(165, 170, 120, 22);
    xCollect.SetBounds(295, 170, 120, 22);
    Setup.Caption(*this, "  مندوبين المبيعات", "  Commissaries")
        .Caption(lblComm_id, "رقم المندوب ", "Commissary no. ")
        .Caption(lblComm_name, "الاسم ", "Name ")
        .Caption(lblAmount, "المبيعات المستهدفة ", "Target sales ")
        .Caption(lblRate, "النسبة % ", "Rate percent ")
        .Caption(lblDeal_type, "نوع التعامل ", "Deal type ")
        .Caption(xIs_active, "نشط", "Active")
        .Caption(xCollect, "محصل", "Collector");
    BindKey(xComm_id, 4);
    Bind(xComm_name, "Comm_name", 50);
    Bind(xAmount, "Amount", 14);
    Bind(xRate, "Rate", 3);
    Bind(xIs_active, "Is_active");
    Bind(xCollect, "Collect");
    // The query renames Name_a and Name_e to NameA and NameE, the names handed over as the display
    // columns, so changing an alias means changing its argument too. The chosen Item_id goes to
    // Deal_type of the form's own record.
    SetupLookupCombo(*this, xDeal_type, dealTypes_, dealTypesSource_,
                     "Select Item_id, Name_a As NameA, Name_e As NameE From LDealType Order By Item_id", "Deal_type",
                     "Item_id", "NameA", "NameE", &Source());
    // Comes once the columns and the combo are tied; virtual calls made from this body already
    // reach the overrides below.
    InitMasterForm();
}

// Only the active flag gets a default in this class; amount, rate, deal type and collector are not
// set here.
void TCommEdit::SetDefaults() { SetField("Is_active", true); }

void TCommEdit::CheckRecord() {
    // This override replaces the base's checks, so without this call they would be lost; the lines
    // below only add ranges.
    TMasterListForm::CheckRecord();
    CheckRange("Amount", 0, -1, 8);
    CheckRange("Rate", 0, 1000000, 9);
    CheckRange("Deal_type", 0, -1, 10);
}

// The report is reached by its registered name, so its header is not needed here, but the name
// must match the one it is registered under.
void TCommEdit::Print() { CallRegisteredProc("PrintRep405"); }

TCommEdit& OpenCommEdit() { return OpenMasterList<TCommEdit>("Comm_Edit"); }

}  // namespace tallyra
