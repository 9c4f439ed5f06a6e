/*
 * Registers the point of sales screen and opens it as a master list form over the POS table.
 * MemberDescription supplies the table, key, message numbers and in-use checks, and the
 * constructor adds the matching texts and binds the controls. Is_active starts false in
 * SetDefaults, and CheckRecord undoes an edit to it before the base checks run.
 */
#include "masterdata/POS_Edit.h"

#include "common/Registries.h"
#include "masterdata/MasterListOpener.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("POS_Edit", "Point of sales", "نقاط البيع");
    RegisterProc("POSEdit", [] { OpenPOSEdit(); });
});

// The Fx values are keys into the text table the constructor passes: DupNumberFx = 6 picks
// "Duplicate P.O.S number." Renumber both together.
TMasterListMember MemberDescription() {
    return {
        .ScreenKey = "POS_Edit",
        .Table = "POS",
        .KeyColumn = "POS_id",
        .ListSql = "Select * From POS Order By POS_id",
        .BadNumberFx = 4,
        .BadNameFx = 5,
        .DupNumberFx = 6,
        .DupNameFx = 7,
        .InUseFx = 13,
        .NotFoundFx = 14,
        .NameColumn = "POS_name",
        // Sales carry the terminal as Cashier_id; its vouchers, cash ledger and ends of day
        // as POS_id.
        .InUse = {{"Trans_pos_b", "Cashier_id"},
                  {"Trans_pos_a", "Cashier_id"},
                  {"POS_Vouchers", "POS_id"},
                  {"POS_Cash_ledger", "POS_id"},
                  {"POS_CheckOut", "POS_id"},
                  {"POS_CheckOut_Lines", "POS_id"}},
        // The terminal a user's till works at.
        .InUseSettings = {248},
        .LastAfterCancel = true,
        .Goto = {GotoMenu("الرقم", "ID", 12, TGotoPattern::Number, "", 14),
                 GotoMenu("الاسم", "Name", 122, TGotoPattern::Prefix, "POS_name", 14)},
    };
}

}  // namespace

TPOSEdit::TPOSEdit(TUniMainModule& module)
    : TMasterListForm(module, "POSEdit", MemberDescription(),
                      {
                          {4, "رقم نقطة البيع غير صحيح.", "Incorrect P.O.S number."},
                          {5, "الاسم غير صحيح.", "Incorrect name."},
                          {6, "رقم نقطة البيع مكرر.", "Duplicate P.O.S number."},
                          {7, "الاسم مكرر.", "Duplicated name."},
                          {12, "رقم نقطة البيع", "POS no."},
                          {13, "لا يمكن حذف هذا السجل لأنه مستخدم حالياً.",
                           "Can't delete this record because it is currently deployed."},
                          {14, "السجل المطلوب غير موجود.", "The required record not found."},
                          {122, "اسم نقطة البيع", "POS name"},
                      }) {
    PlaceRow(lblPOS_id, xPOS_id, 0, 80);
    PlaceRow(lblPOS_name, xPOS_name, 1);
    xIs_active.SetBounds(165, 76, 120, 22);
    // This covers just the control; CheckRecord enforces the rule on the record itself.
    xIs_active.ReadOnly = true;
    Setup.Caption(*this, " نقاط البيع", " P.O.S")
        .Caption(lblPOS_id, "رقم نقطة البيع", "P.O.S no.")
        .Caption(lblPOS_name, "الاسم ", "Name ")
        .Caption(xIs_active, "نشط", "Active");
    BindKey(xPOS_id, 4);
    Bind(xPOS_name, "POS_name", 50);
    Bind(xIs_active, "Is_active");
    InitMasterForm();
}

// CheckRecord falls back to the same false when there is no old value, so keep the two alike.
void TPOSEdit::SetDefaults() { SetField("Is_active", false); }

void TPOSEdit::CheckRecord() {
    // Activation belongs to the options screen, whatever the browser sent.
    TField& active = F("Is_active");
    // If the old value is false and true arrives, the texts differ and false is put back. A new
    // record has no old value, so a differing value becomes false, not empty.
    if (!SameTextTrimmed(active.Value().AsString(), active.OldValue().AsString()))
        active.SetValue(active.OldValue().IsNothing() ? Variant(false) : active.OldValue());
    // Called last so the base checks see the restored value.
    TMasterListForm::CheckRecord();
}

// Same key as in RegisterScreen and ScreenKey; the proc name "POSEdit" has no underscore.
TPOSEdit& OpenPOSEdit() { return OpenMasterList<TPOSEdit>("POS_Edit"); }

}  // namespace tallyra
