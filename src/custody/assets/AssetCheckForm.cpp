/*
 * Gives the check-out and check-in screens their common form over Trans_3: layout, captions, field
 * bindings, looked-up names and the refusal to change a closed row. As the current record changes,
 * RecordChanged refreshes the names and the print button, then hands over to ShowRow for the
 * derived screen's own controls. A closed row is refused twice on deletion, first by CheckDeletion
 * without a lock and then by BeforeDeleteInUnit under the asset's lock, which also frees the
 * asset.
 */
#include "custody/assets/AssetCheckForm.h"

#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/UserRights.h"
#include "custody/assets/AssetMoves.h"
#include "custody/reports/C_Rep_Cards.h"
#include "lib/Tx11DateField.h"
#include "platform/rtl/Abort.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TMasterListMember CheckMember(std::string screenKey, bool opensOnNew, std::vector<TNamedRow> names) {
    return {
        .ScreenKey = std::move(screenKey),
        .Table = "Trans_3",
        .KeyColumn = "Trans_id",
        .ListSql = "Select * From Trans_3 Order By Trans_id",
        .Names = std::move(names),
        .ConfirmDeleteFx = 9,
        .OpensOnNew = opensOnNew,
    };
}

}  // namespace

// The base is built before screenKey_, so CheckMember has to be given a copy of screenKey; moving
// it there would leave screenKey_ to be filled from a moved-from string.
TAssetCheckForm::TAssetCheckForm(TUniMainModule& module, std::string name, std::string screenKey, bool opensOnNew,
                                 int closedFx, std::vector<TNamedRow> names, std::initializer_list<MsgHolderItemRec> fx)
    : TMasterListForm(module, std::move(name), CheckMember(screenKey, opensOnNew, std::move(names)), fx),
      screenKey_(std::move(screenKey)),
      closedFx_(closedFx) {
    SetClientSize(680, 330);
    PlaceRow(lblAsset_id, xAsset_id, 0, 90);
    btnAsset.SetBounds(260, 10, 28, 24);
    xAsset_N.SetBounds(295, 10, 300, 24);
    PlaceRow(lblTrans_id, xTrans_id, 1, 90);
    PlaceRow(lblEmp_id, xEmp_id, 2, 90);
    btnEmp.SetBounds(260, 74, 28, 24);
    xEmp_Name.SetBounds(295, 74, 300, 24);
    PlaceRow(lblDate_out, xDate_out, 3, 110);
    // The date buttons carry the calendar picture beside their dots.
    btnDate_out.SetBounds(280, 106, 40, 24);
    PlaceRow(lblDate_in, xDate_in, 4, 110);
    btnDate_in.SetBounds(280, 138, 40, 24);
    Setup.Caption(lblAsset_id, "رقم الاصل", "Asset no.")
        .Caption(lblTrans_id, "رقم الحركة", "Check out no.")
        .Caption(lblEmp_id, "الموظف", "Employee")
        .Caption(lblDate_out, "تاريخ التسليم", "Check out date")
        .Caption(lblDate_in, "تاريخ الاستلام", "Check in date");
    for (ui::TUniButton* b : {&btnAsset, &btnEmp, &btnDate_out, &btnDate_in}) Setup.Caption(*b, "...", "...");
    Bind(xAsset_id, "Asset_id", 5);
    Bind(xTrans_id, "Trans_id", 5);
    Bind(xEmp_id, "Emp_id", 9);
    // A date box whatever its column is called: a Hijri date typed in it is kept as its
    // Gregorian day, and it shows in the session's calendar.
    DataSet().DeclareField<Tx11DateField>("Date_out");
    Bind(xDate_out, "Date_out", 8);
    DataSet().DeclareField<Tx11DateField>("Date_in");
    Bind(xDate_in, "Date_in", 8);
    for (ui::TUniEdit* e : {&xAsset_id, &xEmp_id, &xDate_out, &xDate_in}) e->KeyFilter = ui::TKeyFilter::Digits();
    // The number is given at the save; the names are looked up.
    for (ui::TUniEdit* e : {&xTrans_id, &xAsset_N, &xEmp_Name}) e->ReadOnly = true;
    btnDate_out.OnClick = [this] { PickDate("Date_out"); };
    btnDate_in.OnClick = [this] { PickDate("Date_in"); };
}

// Returns 0 for a row still open, whether its date is null or 0. It takes no lock itself, so the
// answer holds only as long as the caller's lock does. The read of row 0 relies on ShowErrorAbort
// not returning.
int32_t TAssetCheckForm::StoredDateIn(int32_t transId) {
    db::RecordSet rs = Conn().Db().Query("Select Date_in From Trans_3 Where Trans_id = ?", {transId});
    if (rs.Empty()) ShowErrorAbort(ChangedByAnotherUserText(), this);
    return rs.Value(0, 0).IsNothing() ? 0 : rs.Value(0, 0).AsInt();
}

void TAssetCheckForm::CheckEditing() {
    // The stored row: another session may have checked it in since it was read.
    if (FieldAsInt(F("Date_in")) > 0 || StoredDateIn(FieldAsInt(F("Trans_id"))) > 0) Refuse(closedFx_);
}

void TAssetCheckForm::CheckDeletion() { CheckEditing(); }

void TAssetCheckForm::BeforeDeleteInUnit(const Variant& key) {
    // Read again under the locks: a check-in that came first keeps its row.
    const int32_t transId = VarAsInt(key);
    db::Connection& db = Conn().Db();
    db::RecordSet rs = db.Query("Select Asset_id From Trans_3 Where Trans_id = ?", {transId});
    if (rs.Empty()) ShowErrorAbort(ChangedByAnotherUserText(), this);
    const int32_t asset = rs.Value(0, 0).AsInt();
    // The lock's name is made from the asset number, so that has to be read before locking. The
    // check-in date is read after it, since one read earlier could be out of date by the time the
    // lock is held.
    db.LockForUnit(AssetLock(asset));
    if (StoredDateIn(transId) > 0) Refuse(closedFx_);
    // Frees the asset in the deletion's own unit, so the row and the asset's state change
    // together.
    FreeAsset(db, asset);
}

void TAssetCheckForm::Print() {
    // The same condition enables btnPrint in RecordChanged; a row being edited or inserted is not
    // printed.
    if (DataSet().Active() && !DataSet().IsEmpty() && DataSet().State() == TDataSetState::dsBrowse)
        PrintRepC_406(FieldAsInt(F("Trans_id")));
}

void TAssetCheckForm::RecordChanged(TDataEvent) {
    // Until ready_ is set, notifications are ignored, including those that come during
    // construction.
    if (!ready_) return;
    const bool any = DataSet().Active() && !DataSet().IsEmpty();
    const int32_t asset = any ? FieldAsInt(F("Asset_id")) : 0;
    const int64_t emp = any ? F("Emp_id").AsLargeInt() : 0;
    // Names are looked up only when the number differs from the one last shown. The shown numbers
    // start at -1, so the first call always gets here, and with no row the number 0 clears the
    // name.
    if (asset != shownAsset_) {
        xAsset_N.Text = AssetNameOf(Conn().Db(), asset);
        shownAsset_ = asset;
    }
    if (emp != shownEmp_) {
        xEmp_Name.Text = EmployeeNameOf(Conn().Db(), emp, RTL());
        shownEmp_ = emp;
    }
    const bool browsing = any && DataSet().State() == TDataSetState::dsBrowse;
    btnPrint.Enabled = browsing;
    // Runs last, so a derived screen can override the button state set above.
    ShowRow();
}

}  // namespace tallyra
