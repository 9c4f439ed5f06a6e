/*
 * Edits dealers on the shared TAssetPartyEdit form, which gets its table, columns, captions and
 * numbered messages from here. Two things are added: SetDefaults proposes a number for a new
 * record, which CheckRecord renews if it has been taken by the time of saving, and the form closes
 * when a cancel leaves the table empty.
 */
#include "custody/reports/Dealers_Edit.h"

#include "common/FieldConversions.h"
#include "common/FormSetup.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "custody/reports/C_Rep_Cards.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Dealers_Edit", "Dealers details", "دليل الموردين");
    RegisterProc("DealersEdit", DealersEdit);
});

TAssetParty Dealers() {
    return {.FormName = "DealersEdit",
            .ScreenKey = "Dealers_Edit",
            .Table = "Dealers",
            .KeyColumn = "Dealer_id",
            .NameColumn = "Dealer_name",
            .CaptionA = "دليل الموردين",
            .CaptionE = "Delaers details",
            .NameLabelA = "اسم المورد",
            .NameLabelE = "Dealer name",
            .Goto = {GotoBy(7, TGotoPattern::Number, "", 1)},
            .Print = PrintRepC_403};
}

}  // namespace

TDealersEdit::TDealersEdit(TUniMainModule& module)
    : TAssetPartyEdit(module, Dealers(),
                      {
                          {1, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
                          {2, "اسم المورد غير صحيح.", "Incorrect dealer name."},
                          {3, "رقم السجل مكرر.", "Duplicated record number."},
                          {4, "اسم المورد موجود بالفعل في سجل مختلف.", "Dealer name already exists in another record."},
                          {6, "تحديد", "Go to"},
                          {7, "رقم السجل", "Record number"},
                          {8, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
                           "Can't delete this record because it is already deployed."},
                          {9, "سيتم حذف سجل المورد رقم (@)", "Attempt to delete dealer record number (@)"},
                      }) {
    // Cancelling the new record of an empty table leaves nothing to show.
    Tx60ADODataSet& dealers = DataSet();
    // The handler already set is copied into the lambda and called first, so the base form's own
    // work on cancel is kept.
    dealers.AfterCancel = [this, pattern = dealers.AfterCancel](Tx60ADODataSet& ds) {
        if (pattern) pattern(ds);
        if (ds.IsEmpty()) Close();
    };
    InitMasterForm();
}

// The proposal is remembered so that CheckRecord can tell it from a number the user typed.
void TDealersEdit::SetDefaults() {
    proposed_ = Variant(NextKey());
    SetField("Dealer_id", proposed_);
}

void TDealersEdit::CheckRecord() {
    // A number proposed when the record was made may have been taken since: an untouched
    // proposal becomes the next number, under the save's lock.
    TField& key = F("Dealer_id");
    // If two users are both offered 12 and one saves first, the other's save finds 12 taken and
    // fetches a new number. A typed number differs from the proposal and is left to the base
    // check. Only inserts qualify, as an edited record would find itself in the table.
    if (DataSet().State() == TDataSetState::dsInsert && !proposed_.IsNothing() &&
        VarAsInt(key.Value()) == VarAsInt(proposed_) &&
        RecordExistsOn(Conn(), "Dealers", "Dealer_id", "Dealer_id = ?", {key.Value()}))
        key.SetValue(NextKey());
    // Runs last, so it checks the number that will be saved.
    TAssetPartyEdit::CheckRecord();
}

void DealersEdit() {
    if (!CheckOpenPermission("Dealers_Edit")) return;
    // A form already open is only brought forward and not shown anew.
    if (BringFormToFront("DealersEdit")) return;
    UniMainModule().Form<TDealersEdit>().Show();
}

}  // namespace tallyra
