/*
 * Records the handing of an asset to an employee. The pickers and the boxes fill the row; on save,
 * CheckRecord validates it, locks the assets concerned, claims the new one, frees the one it
 * replaces and refuses a date inside another check-out. Its order matters: the stored state is
 * read only once the locks are held, and a refusal after the claim relies on the unit being rolled
 * back. ShowRow keeps closed check-outs from being edited.
 */
#include "custody/assets/Asset_checkout.h"

#include <algorithm>

#include "common/FieldConversions.h"
#include "common/FormSetup.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "custody/assets/AssetMoves.h"
#include "custody/assets/Asset_Select.h"
#include "custody/assets/Depreciation.h"
#include "custody/staff/Emp_choose.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

constexpr const char* kScreenKey = "Asset_checkout";

const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "Asset checkout", "تسليم اصل");
    RegisterProc("Assetcheckout", ShowAssetcheckout);
});

}  // namespace

TAssetcheckout::TAssetcheckout(TUniMainModule& module)
    : TAssetCheckForm(module, "Assetcheckout", kScreenKey, true, 1,
                      // The employee is read again under the lock his deletion takes.
                      {{.Column = "Emp_id", .Table = "Employees", .KeyColumn = "Emp_id", .Required = true, .Fx = 3}},
                      {
                          {1, "لا يمكن الغاء او تعديل هذة الحركة", "Edit or delete not permitted"},
                          {2, "التاريخ غير صحيح", "Invalid date"},
                          {3, "رقم الموظف غير صحيح", "Invalid employee number"},
                          {4, "رقم الاصل غير صحيح", "Invalid asset number"},
                          {5, "من فضلك اختار اصل متاح", "please select available asset"},
                          {6, "الاصل كان مع موظف في هذا التاريخ: التسليم يقع داخل فترة تسليم سابق",
                           "The asset was with an employee on that date: the check-out falls inside an earlier one"},
                          {9, "سيتم حذف هذا السجل ", "This record will be deleted "},
                      }) {
    Setup.Caption(*this, "تسليم اصل", "Asset check out");
    ArrangeToolbar(
        {&btnSave, &btnCancel, &btnAdd, &btnDel, &btnFirst, &btnPrior, &btnNext, &btnLast, &btnPrint, &btnClose}, 64);
    lblDate_in.Visible = false;
    xDate_in.Visible = false;
    btnDate_in.Visible = false;
    btnAsset.OnClick = [this] {
        // The right is tested here because the picker tests none itself.
        if (!DataSet().Active() || !CheckEditPermission(kScreenKey)) return;
        ShowAssetSelect(
            [this](TAssetSelect& picker, ui::TModalResult r) {
                // OK on an empty list hands back 0, which leaves the row's asset as it was.
                if (r == ui::mrOk && picker.SelectedAssetId > 0) SetAsset(picker.SelectedAssetId);
            },
            0);
    };
    btnEmp.OnClick = [this] {
        if (!DataSet().Active() || !CheckEditPermission(kScreenKey)) return;
        ShowEmpChoose([this](TEmpChoose& picker, ui::TModalResult r) {
            if (r != ui::mrOk) return;
            const Currency emp = VarAsCurr(Variant(picker.SelectedEmpId));
            if (emp > Currency()) SetEmployee(emp);
        });
    };
    // Cancel leaves the screen when nothing remains to show.
    btnCancel.OnClick = [this] {
        CancelRecord();
        // Tested after the cancel, since a new row still being entered would count as a remaining
        // one.
        if (DataSet().Active() && DataSet().IsEmpty()) Close();
    };
    InitMasterForm();
    ready_ = true;
    RecordChanged(TDataEvent::Scrolled);
}

void TAssetcheckout::SetAsset(int32_t assetId) {
    if (!DataSet().Active()) return;
    // Only a row being browsed is put into edit; a new check-out stays in insert and takes the
    // asset there.
    if (DataSet().State() == TDataSetState::dsBrowse) DataSet().Edit();
    SetField("Asset_id", assetId);
}

void TAssetcheckout::SetEmployee(Currency empId) {
    if (!DataSet().Active()) return;
    if (DataSet().State() == TDataSetState::dsBrowse) DataSet().Edit();
    SetField("Emp_id", empId);
}

void TAssetcheckout::CheckRecord() {
    const bool inserting = DataSet().State() == TDataSetState::dsInsert;
    db::Connection& db = Conn().Db();
    const int64_t date = F("Date_out").AsLargeInt();
    if (!IsCalendarIntDate(date)) Refuse(2);
    const int64_t asset = F("Asset_id").AsLargeInt();
    // The range test comes first and also makes the later casts to int32_t exact.
    if (asset < 1 || asset > 32767 || !RecordExistsOn(Conn(), "Assets", "Asset_id", "Asset_id = ?", {asset})) Refuse(4);
    // The number is the table's next one, whatever the browser sent.
    if (inserting)
        SetField("Trans_id", 0);
    else
        KeepStored(DataSet(), {"Trans_id"});
    // The asset the row held when it was read, as opposed to the one now entered; 0 for a new
    // check-out, which has none to free.
    const int32_t stored = inserting ? 0 : FieldAsInt(F("Asset_id"), true);
    // Both assets' locks, the lower number first, so two moves never wait for each other.
    for (int32_t id : {std::min<int32_t>(stored, int32_t(asset)), std::max<int32_t>(stored, int32_t(asset))})
        if (id > 0) db.LockForUnit(AssetLock(id));
    // A closed check-out may not change. Reading its date under the lock also catches a check-in
    // saved since this screen read the row.
    if (!inserting && StoredDateIn(FieldAsInt(F("Trans_id"))) > 0) Refuse(1);
    // A row that keeps its asset must skip the claim: its own check-out has already put the asset
    // in state 1, and the claim accepts only state 0.
    if (stored != asset) {
        if (!ClaimAsset(db, int32_t(asset), {0}, 1)) Refuse(5);
        if (stored > 0) FreeAsset(db, stored);
    }
    // An asset is with one employee at a time: the check-out may not begin before another
    // of the asset's check-outs has ended (a hand-over on the day of a check-in is fine).
    // Read under the asset's lock, so no check-in or check-out of it moves meanwhile.
    if (RecordExistsOn(Conn(), "Trans_3", "Trans_id",
                       "Asset_id = ? And Trans_id <> ? And (Coalesce(Date_in, 0) = 0 Or Date_in > ?)",
                       {int32_t(asset), inserting ? 0 : FieldAsInt(F("Trans_id")), int32_t(date)}))
        Refuse(6);
}

void TAssetcheckout::ShowRow() {
    // Goes by the check-in date as it was read. With no rows the boxes count as editable.
    const bool closed = DataSet().Active() && !DataSet().IsEmpty() && FieldAsInt(F("Date_in"), true) > 0;
    SetEditsEditable({&xAsset_id, &xEmp_id, &xDate_out}, !closed);
}

void ShowAssetcheckout() {
    if (!HasPermission(kScreenKey, "Open")) return;
    if (BringFormToFront("Assetcheckout")) return;
    UniMainModule().Form<TAssetcheckout>().Show();
}

}  // namespace tallyra
