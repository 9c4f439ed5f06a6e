/*
 * Runs the removal screen as two passes over the same checks. Save calls CheckRemoval before the
 * question is asked; the answer sets confirmed_, and the save then reaches CheckRecord, which
 * takes the asset's lock, repeats CheckRemoval and, after a Yes, has the schedule re-planned and
 * copies the outcome into the record. Refusals go by number into the message table given in the
 * constructor. RecordChanged keeps the asset's name, its quantity and the editable boxes in step
 * with the current row.
 */
#include "custody/assets/Asset_Remove.h"

#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/FormSetup.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "custody/assets/AssetMoves.h"
#include "custody/assets/Asset_Select.h"
#include "custody/assets/Depreciation.h"
#include "custody/reports/C_Rep_Cards.h"
#include "lib/Tx11DateField.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// One key serves the screen's registration, its list and the Open right, so all three must keep
// using it.
constexpr const char* kScreenKey = "Asset_Remove";

const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "Remove Asset", "استبعاد اصل");
    RegisterProc("AssetRemove", ShowAssetRemove);
});

// ConfirmDeleteFx is a number in the constructor's message table: 10 is the delete question there,
// so the two change together.
TMasterListMember RemoveMember() {
    return {
        .ScreenKey = kScreenKey,
        .Table = "Trans_4",
        .KeyColumn = "Trans_id",
        .ListSql = "Select * From Trans_4 Order By Trans_id",
        .ConfirmDeleteFx = 10,
    };
}

// More than four decimals typed: the quantity would be rounded into another one.
bool TooPrecise(const std::string& typed) {
    // Counts the digits typed, not their value: "1.2500" has four and passes, "1.00001" has five
    // and is refused, and so is "1.00000".
    const size_t point = typed.find('.');
    return point != std::string::npos && typed.size() - point - 1 > 4;
}

// Thrown out of a save whose asset or schedule has gone: the screen closes.
struct TRemovalGone {};

}  // namespace

TAssetRemove::TAssetRemove(TUniMainModule& module)
    : TMasterListForm(module, "AssetRemove", RemoveMember(),
                      {
                          {1, "رقم الاصل غير صحيح", "Invalid asset name"},
                          {2, "يجب ان يكون الاصل متاح", "Asset must be available"},
                          {3, "الكمية الحالية يجب ان تكون اكبر من واحد", "Current Qty must be greater than one"},
                          {4, "الكمية المحذوفة غير صحيحة", "Invalid removed qty value"},
                          {5, "لن يمكن التراجع عن هذة الحركة، هل تريد الاستمرار",
                           "this transaction can't be rolled back, Proceed "},
                          {6, "تاريخ الحركة غير صحيح", "Invalid Date"},
                          {7, "لا يسمح بالتعديل", "Edit not allowed"},
                          {8, "تاريخ الحركة قبل تاريخ احتساب اول اهلاك\nمن فضلك استخدم شاشة بيانات الاصول",
                           "Transaction date is less that 1st depreciation date\nplease use Assets window"},
                          {9, "يوجد حركات بتاريخ لاحق", "Found Transactions with later date"},
                          {10, "سيتم حذف هذا السجل ", "This record will be deleted "},
                      }) {
    SetClientSize(680, 300);
    Setup.Caption(*this, "استبعاد اصل", "Remove asset");
    ArrangeToolbar(
        {&btnSave, &btnCancel, &btnAdd, &btnDel, &btnFirst, &btnPrior, &btnNext, &btnLast, &btnPrint, &btnClose}, 64);
    PlaceRow(lblAsset_id, xAsset_id, 0, 90);
    btnAsset.SetBounds(260, 10, 28, 24);
    xAssetN.SetBounds(295, 10, 300, 24);
    PlaceRow(lblCqty, xCqty, 1, 120);
    PlaceRow(lblRemoved_Qty, xRemoved_Qty, 2, 120);
    PlaceRow(lblTrans_id, xTrans_id, 3, 90);
    PlaceRow(lblTrans_Date, xTrans_Date, 4, 110);
    btnTrans_Date.SetBounds(280, 138, 28, 24);
    Setup.Caption(lblAsset_id, "رقم الاصل", "Asset no.")
        .Caption(lblCqty, "الكمية الحالية", "Current qty")
        .Caption(lblRemoved_Qty, "الكمية المستبعدة", "Removed qty")
        .Caption(lblTrans_id, "رقم الحركة", "Transaction no.")
        .Caption(lblTrans_Date, "تاريخ الحركة", "Date")
        .Caption(btnAsset, "...", "...")
        .Caption(btnTrans_Date, "...", "...");
    Bind(xAsset_id, "Asset_id", 5);
    Bind(xTrans_id, "Trans_id", 5);
    Bind(xRemoved_Qty, "Removed_Qty");
    // A date box whatever its column is called: a Hijri date typed in it is kept as its
    // Gregorian day, and it shows in the session's calendar.
    DataSet().DeclareField<Tx11DateField>("Trans_Date");
    Bind(xTrans_Date, "Trans_Date", 8);
    xAsset_id.KeyFilter = ui::TKeyFilter::Digits();
    xTrans_Date.KeyFilter = ui::TKeyFilter::Digits();
    xRemoved_Qty.DecimalPrecision = 4;
    xRemoved_Qty.AllowNegative = false;
    for (ui::TUniEdit* e : {&xTrans_id, &xAssetN, &xCqty}) e->ReadOnly = true;
    // A quantity typed with more than four decimals would be stored rounded: it is refused.
    DataSet().DeclareField<TField>("Removed_Qty").OnSetText = [this](TField& f, std::string_view text) {
        const std::string typed = TrimCopy(text);
        // The flag is taken from the text because CheckRemoval sees only the field's Currency
        // value, where the extra decimals no longer show.
        tooPrecise_ = TooPrecise(typed);
        f.SetValue(Variant(typed));
    };
    btnSave.OnClick = [this] { ConfirmSave(); };
    btnCancel.OnClick = [this] {
        CancelRecord();
        // Cancelling a new removal when no other is stored leaves nothing to show, so the screen
        // closes.
        if (DataSet().Active() && DataSet().IsEmpty()) Close();
    };
    btnAsset.OnClick = [this] {
        if (!DataSet().Active()) return;
        ShowAssetSelect(
            [this](TAssetSelect& picker, ui::TModalResult r) {
                if (r == ui::mrOk && picker.SelectedAssetId > 0) SetAsset(picker.SelectedAssetId);
            },
            0);
    };
    btnTrans_Date.OnClick = [this] { PickDate("Trans_Date"); };
    InitMasterForm();
    // RecordChanged does nothing until this is set, so the first fill of the name and quantity is
    // made by the explicit call that follows.
    ready_ = true;
    RecordChanged(TDataEvent::Scrolled);
}

void TAssetRemove::SetDefaults() {
    SetField("Trans_Date", TodayIntDate());
    SetField("Removed_Qty", 0);
    SetField("Trans_Pos", 0);
    SetField("Locked", 0);
}

void TAssetRemove::SetAsset(int32_t assetId) {
    if (!DataSet().Active()) return;
    // A field can be written only in edit or insert state. On a locked removal this Edit is
    // refused, so the asset stays as it was.
    if (DataSet().State() == TDataSetState::dsBrowse) DataSet().Edit();
    SetField("Asset_id", assetId);
}

bool TAssetRemove::Locked() {
    // A null Locked counts as unlocked, as it does in the SQL of StoredLocked.
    return DataSet().Active() && !DataSet().IsEmpty() && !F("Locked").IsNull() && F("Locked").AsBoolean();
}

bool TAssetRemove::StoredLocked() {
    // Another session may have confirmed the removal since this screen read it.
    return DataSet().State() != TDataSetState::dsInsert &&
           RecordExistsOn(Conn(), "Trans_4", "Trans_id", "Trans_id = ? And Locked <> 0",
                          {FieldAsInt(F("Trans_id"), true)});
}

// Runs before the question and again inside the save's unit. It relies on Refuse not returning:
// later steps use values that earlier ones have vetted. False comes only from an asset that has no
// Trans_1 row.
bool TAssetRemove::CheckRemoval() {
    db::Connection& db = Conn().Db();
    const bool inUnit = db.InTransaction();
    const int64_t date = F("Trans_Date").AsLargeInt();
    if (!IsCalendarIntDate(date)) Refuse(6);
    const int64_t asset = F("Asset_id").AsLargeInt();
    // An edited removal must not count itself as a later one. A new one has no stored row to leave
    // out, so 0 stands in.
    const int32_t self = DataSet().State() == TDataSetState::dsInsert ? 0 : FieldAsInt(F("Trans_id"), true);
    if (asset >= 1 && asset <= 32767 &&
        RecordExistsOn(Conn(), "Trans_4", "Trans_id", "Asset_id = ? And Trans_Date > ? And Trans_id <> ?",
                       {asset, date, self}))
        Refuse(9);
    if (asset < 1 || asset > 32767) Refuse(1);
    db::RecordSet stored = db.Query("Select Status_id, Qty From Assets Where Asset_id = ?", {asset});
    if (stored.Empty()) Refuse(1);
    // Inside the save's unit the state is claimed, so no other movement changes it before
    // the commit.
    if (inUnit ? !ClaimAsset(db, int32_t(asset), {0}, 0) : stored.Value(0, 0).AsInt() != 0) Refuse(2);
    const Currency qty = stored.Value(0, 1).AsCurrency(), removed = F("Removed_Qty").AsCurrency();
    // Two is the least quantity accepted, so 1.5 is refused as well as 1.
    if (qty < Currency(2)) Refuse(3);
    // Something must remain: of 4 pieces, removing 4 is refused, while 3.5 leaves 0.5 and passes.
    if (removed <= Currency() || qty - removed <= Currency() || tooPrecise_) Refuse(4);
    // The lowest Trans_id gives the first depreciation date. If that is 20230101, a removal on
    // 20221231 is refused and one on 20230101 passes.
    const Variant first =
        db.Scalar("Select Trans_date From Trans_1 Where Asset_id = ? Order By Trans_id Limit 1", {asset});
    if (first.IsNothing()) return false;
    if (first.AsInt() > date) Refuse(8);
    return true;
}

void TAssetRemove::ConfirmSave() {
    if (DataSet().State() != TDataSetState::dsEdit && DataSet().State() != TDataSetState::dsInsert) return;
    if (!CheckRemoval()) {
        CancelRecord();
        Close();
        Abort();
    }
    ui::MessageDlg(Fx.GetItem(5), ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
        // Both answers save; any other way out of the question leaves the record unsaved, still
        // being edited.
        if (r != ui::mrYes && r != ui::mrNo) return;
        confirmed_ = r == ui::mrYes;
        try {
            SaveRecord();
        } catch (const TRemovalGone&) {
            CancelRecord();
            Close();
            Abort();
        }
    });
}

void TAssetRemove::CheckRecord() {
    db::Connection& db = Conn().Db();
    const bool inserting = DataSet().State() == TDataSetState::dsInsert;
    // The number is the table's next one, whatever the browser sent.
    if (inserting)
        SetField("Trans_id", 0);
    else
        KeepStored(DataSet(), {"Trans_id"});
    // The lock comes before the checks, so the quantity and schedule they read are the ones
    // re-planned below.
    db.LockForUnit(AssetLock(FieldAsInt(F("Asset_id"))));
    if (StoredLocked()) Refuse(7);
    if (!CheckRemoval()) throw TRemovalGone{};
    // Position and lock are reset before the answer is looked at, so a No stores a plain draft
    // whatever the fields held.
    SetField("Trans_Pos", 0);
    SetField("Locked", 0);
    if (!confirmed_) return;
    TAssetRemoval removal{.Trans_id = inserting ? 0 : FieldAsInt(F("Trans_id")),
                          .Trans_date = FieldAsInt(F("Trans_Date")),
                          .Removed_Qty = F("Removed_Qty").AsCurrency()};
    // Fills in the removal's position and lock. Removing 1 of 4 pieces on 20230601 from yearly
    // rows starting 20230101 gives position 1, locked. A date after the last row gives position 0,
    // also locked, so only Locked tells an applied removal from a draft.
    ReplanDepreciationSchedule(db, FieldAsInt(F("Asset_id")), removal);
    SetField("Trans_Pos", removal.Trans_Pos);
    SetField("Locked", removal.Locked ? 1 : 0);
}

void TAssetRemove::CheckEditing() {
    // The row on screen is tested first; the database is asked only when that row looks unlocked.
    if (Locked() || StoredLocked()) Refuse(7);
}

void TAssetRemove::CheckDeletion() { CheckEditing(); }

void TAssetRemove::BeforeDeleteInUnit(const Variant& key) {
    // A removal confirmed meanwhile by another session keeps its record.
    if (RecordExistsOn(Conn(), "Trans_4", "Trans_id", "Trans_id = ? And Locked <> 0", {key})) Refuse(7);
}

void TAssetRemove::AfterSave() {
    // No row yields -1, so RecordChanged reads the asset again. Without this, a removal of 1 from
    // 4 would leave 4 on screen, the asset number being unchanged.
    shownAsset_ = -1;  // the quantity may have changed
    RecordChanged(TDataEvent::Scrolled);
}

void TAssetRemove::Print() {
    // Only a stored record is printed, since the report is given just its number.
    if (DataSet().Active() && !DataSet().IsEmpty() && DataSet().State() == TDataSetState::dsBrowse)
        PrintRepC_407(FieldAsInt(F("Trans_id")));
}

void TAssetRemove::RecordChanged(TDataEvent) {
    if (!ready_ || closing_) return;
    // Cleared once nothing is being edited, so an over-long quantity typed earlier does not refuse
    // the next removal.
    if (DataSet().State() == TDataSetState::dsBrowse) tooPrecise_ = false;
    const bool any = DataSet().Active() && !DataSet().IsEmpty();
    const int32_t asset = any ? FieldAsInt(F("Asset_id")) : 0;
    if (asset != shownAsset_) {
        shownAsset_ = asset;
        db::RecordSet rs = Conn().Db().Query("Select Asset_name, Qty From Assets Where Asset_id = ?", {asset});
        xAssetN.Text = rs.Empty() ? "" : rs.Value(0, 0).AsString();
        xCqty.Text = rs.Empty() ? "" : rs.Value(0, 1).AsCurrency().ToString();
    }
    btnPrint.Enabled = any && DataSet().State() == TDataSetState::dsBrowse;
    const bool locked = Locked();
    SetEditsEditable({&xAsset_id, &xRemoved_Qty, &xTrans_Date}, !locked);
}

void ShowAssetRemove() {
    if (!HasPermission(kScreenKey, "Open")) return;
    // The name must match the one the constructor gives the form, or an open screen would not be
    // found.
    if (BringFormToFront("AssetRemove")) return;
    UniMainModule().Form<TAssetRemove>().Show();
}

}  // namespace tallyra
