/*
 * Describes the Drivers table to the shared master list form and supplies what is particular to
 * it: texts, controls, bindings, the default for a new record and the report to print. The
 * registered procedure leads to OpenDriverEdit, which opens the form under the same screen key
 * that the registration and the member description use; the three must agree.
 */
#include "masterdata/Driver_Edit.h"

#include "common/Registries.h"
#include "masterdata/MasterListOpener.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Driver_Edit", "Drivers list", "بيانات السائقين");
    RegisterProc("DriverEdit", [] { OpenDriverEdit(); });
});

// The Fx numbers point into the constructor's text table. A driver named in either InUse table
// cannot be deleted, so a further table with a Driver_id belongs in that list.
TMasterListMember MemberDescription() {
    return {
        .ScreenKey = "Driver_Edit",
        .Table = "Drivers",
        .KeyColumn = "Driver_id",
        .ListSql = "Select * From Drivers Order By Driver_id",
        .BadNumberFx = 4,
        .BadNameFx = 5,
        .DupNumberFx = 6,
        .DupNameFx = 7,
        .InUseFx = 13,
        .NameColumn = "Driver_name",
        .InUse = {{"Trans_a", "Driver_id"}, {"Trans_pos_a", "Driver_id"}},
        .Goto = {GotoBy(2, TGotoPattern::FirstWildcard, "Driver_name", 3)},
    };
}

}  // namespace

TDriverEdit::TDriverEdit(TUniMainModule& module)
    : TMasterListForm(module, "DriverEdit", MemberDescription(),
                      {
                          {2, "اسم السائق", "Driver name"},
                          {3, "لا يوجد سجل بهذا الاسم.", "No matching record for the given name."},
                          {4, "رقم السائق غير صحيح.", "Incorrect driver number."},
                          {5, "الاسم غير صحيح.", "Incorrect name."},
                          {6, "رقم السائق مكرر.", "Duplicate driver number."},
                          {7, "الاسم مكرر.", "Duplicated name."},
                          {13, "لا يمكن حذف هذا السجل لأنه مستخدم حالياً.",
                           "Can't delete this record because it is currently deployed."},
                      }) {
    PlaceRow(lblDriver_id, xDriver_id, 0, 80);
    PlaceRow(lblDriver_name, xDriver_name, 1);
    PlaceRow(lblRemarks, xRemarks, 2, 300, 80);
    xIs_active.SetBounds(165, 160, 120, 22);  // below the remarks
    Setup.Caption(*this, "  السائقين", "  Drivers")
        .Caption(lblDriver_id, "رقم السائق", "Driver no.")
        .Caption(lblDriver_name, "اسم السائق", "Driver name")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(xIs_active, "نشط", "Active");
    BindKey(xDriver_id, 5);
    Bind(xDriver_name, "Driver_name", 50);
    Bind(xRemarks, "Remarks");
    Bind(xIs_active, "Is_active");
    // Comes after the bindings and captions, so that the form is initialised with its controls
    // complete.
    InitMasterForm();
}

void TDriverEdit::SetDefaults() { SetField("Is_active", true); }

// The report is called by its registered name, which keeps this form free of a dependency on the
// report's code.
void TDriverEdit::Print() { CallRegisteredProc("PrintRep427"); }

TDriverEdit& OpenDriverEdit() { return OpenMasterList<TDriverEdit>("Driver_Edit"); }

}  // namespace tallyra
