/*
 * Moves an available asset to another location. A static registrar ties the command to
 * ShowLocChange, which checks the right and then reuses or opens the form. The form passes a table
 * description to its master-list base and adds the location list and Find. On saving, CheckRecord
 * decides whether the edit may pass and writes the Trans_2 row itself, while the new Location_id
 * goes to Assets with the edited record.
 */
#include "custody/assets/Loc_change.h"

#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/FormSetup.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "custody/assets/AssetMoves.h"
#include "custody/staff/Ask_For.h"
#include "platform/rtl/Abort.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Shared by the screen registration, the member description and the Open check, so the three must
// agree. The command and form name is a different string, LocChange.
constexpr const char* kScreenKey = "Loc_change";

const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "Change location", "تغيير قسم");
    RegisterProc("LocChange", ShowLocChange);
});

// Status 0 in ListSql keeps checked-out and sold assets off the screen. Fx = 4 picks the form's
// fourth text as the refusal when a location has no L04 row.
TMasterListMember LocMember() {
    return {
        .ScreenKey = kScreenKey,
        .Table = "Assets",
        .KeyColumn = "Asset_id",
        .ListSql = "Select Asset_name, Asset_id, Location_id From Assets Where Status_id = 0 Order By Asset_id",
        .Names = {{.Column = "Location_id", .Table = "L04", .KeyColumn = "Item_id", .Fx = 4, .MaxKey = 32767}},
        .LastAfterCancel = false,
        .OpensOnNew = false,
        .RefreshKeepsRecord = true,
    };
}

}  // namespace

TLocChange::TLocChange(TUniMainModule& module)
    : TMasterListForm(module, "LocChange", LocMember(),
                      {
                          {1, "سجل محدد", "Go to"},
                          {2, "رقم الأصل", "Asset no."},
                          {3, "السجل المحدد غير موجود.", "Record not found."},
                          {4, "القسم/الموقع غير موجود في القائمة.", "The location is not in the list."},
                      }) {
    SetClientSize(640, 220);
    Setup.Caption(*this, "تغيير قسم", "Change asset location").Caption(btnFind, "بحث", "Find");
    ArrangeToolbar({&btnFirst, &btnPrior, &btnNext, &btnLast, &btnCancel, &btnSave, &btnFind, &btnRefresh, &btnClose},
                   68);
    PlaceRow(lblAsset_id, xAsset_id, 0, 90);
    PlaceRow(lblAsset_name, xAsset_name, 1, 300);
    PlaceRow(lblLocation_id, cmbLocation_id, 2, 260);
    Setup.Caption(lblAsset_id, "رقم الاصل", "Asset no.")
        .Caption(lblAsset_name, "الوصف", "Description")
        .Caption(lblLocation_id, "القسم/الموقع", "Location");
    Bind(xAsset_id, "Asset_id", 5);
    Bind(xAsset_name, "Asset_name", 100);
    // Only the location is changed here.
    xAsset_id.ReadOnly = true;
    xAsset_name.ReadOnly = true;
    btnFind.OnClick = [this] {
        AskForNumber(
            [this](TUniFormAskFor& f, ui::TModalResult r) {
                if (r == ui::mrOk) FindAsset(f.Number());
            },
            Fx.GetItem(1), Fx.GetItem(2), 0, -2147483647, 2147483647);
    };
    // Ignored during an edit, so a location chosen but not yet saved is not lost; a closed data
    // set may still be refreshed.
    btnRefresh.OnClick = [this] {
        if (DataSet().State() == TDataSetState::dsBrowse || !DataSet().Active()) Refresh();
    };
    InitMasterForm();
    SetupLookupComboEx(*this, cmbLocation_id, locations_, locationsSource_, "Select * From L04 Order By Item_id",
                       "Location_id", "Item_id", "Name_a", "Name_e", &Source());
}

// The prompt accepts any 32-bit number, so the range is checked before the lookup: 77 without a
// row and 40000 both end in the same message.
void TLocChange::FindAsset(int64_t number) {
    LeaveRecord();
    if (number < 1 || number > 32767 || !DataSet().Active() || !DataSet().Locate("Asset_id", Variant(int32_t(number))))
        ShowErrorAbort(Fx.GetItem(3), this);
}

void TLocChange::CheckRecord() {
    if (DataSet().State() != TDataSetState::dsEdit) Abort();
    KeepStored(DataSet(), {"Asset_id", "Asset_name"});
    if (!Changed("Location_id")) return;  // the same location: nothing is written
    const int32_t asset = FieldAsInt(F("Asset_id")), location = FieldAsInt(F("Location_id"));
    if (location < 1) Refuse(4);  // a location that is there: read again with the record's names
    db::Connection& db = Conn().Db();
    // Taken before the claim and the count below; otherwise two sessions could both count 0 rows
    // and each insert a first move.
    db.LockForUnit(AssetLock(asset));
    if (!ClaimAsset(db, asset, {0}, 0)) ShowErrorAbort(AssetNoLongerAvailableText(), this);
    // The stored location, not the one just chosen. Moving 1 to 2 inserts 1/2; a later move to 3
    // updates the row to 2/3.
    const int32_t previous = FieldAsInt(F("Location_id"), true);
    // The asset's one move row: made by the first move, its number and day kept after.
    if (db.Scalar("Select Count(*) From Trans_2 Where Asset_id = ?", {asset}).AsInt() < 1)
        db.Execute(
            "Insert Into Trans_2 (Asset_id, Trans_id, Trans_date, Location_1, Location_2) Values (?, 1, ?, ?, ?)",
            {asset, TodayIntDate(), previous, location});
    else
        db.Execute("Update Trans_2 Set Location_1 = ?, Location_2 = ? Where Asset_id = ?", {previous, location, asset});
}

void ShowLocChange() {
    if (!HasPermission(kScreenKey, "Open")) return;
    if (BringFormToFront("LocChange")) return;
    UniMainModule().Form<TLocChange>().Show();
}

}  // namespace tallyra
