/*
 * Closes open check-outs by entering their check-in date. Save goes through ConfirmSave, whose Yes
 * starts SaveRecord; CheckRecord then tests the date and reads the stored row again under the
 * asset's lock, and AfterSaveInUnit frees the asset in the same unit. ShowRow opens the date box
 * only for rows not yet checked in.
 */
#include "custody/assets/Asset_checkin.h"

#include "common/FieldConversions.h"
#include "common/FormSetup.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "custody/assets/AssetMoves.h"
#include "custody/assets/Depreciation.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

constexpr const char* kScreenKey = "Asset_checkin";

const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "Asset checkin", "استلام اصل");
    RegisterProc("Assetcheckin", ShowAssetcheckin);
});

}  // namespace

TAssetcheckin::TAssetcheckin(TUniMainModule& module)
    : TAssetCheckForm(module, "Assetcheckin", kScreenKey, false, 6, {},
                      {
                          {3, "سيتم استلام الاصل (@)", "Confirm Asset (@) check in"},
                          {4, "تاريخ العودة قبل تاريخ الخروج", "Check in can't be prior check out date"},
                          {5, "لا يوجد اصول خارج الموقع", "No checked out assets"},
                          {6, "تم استلام هذا الاصل", "This asset has been checked in"},
                          {7, "التاريخ غير صحيح", "Invalid date"},
                          {9, "سيتم حذف هذا السجل ", "This record will be deleted "},
                      }) {
    Setup.Caption(*this, "استلام اصل", "Asset check in");
    ArrangeToolbar({&btnSave, &btnCancel, &btnDel, &btnFirst, &btnPrior, &btnNext, &btnLast, &btnPrint, &btnClose}, 64);
    // Only the check-in date is entered here.
    for (ui::TUniEdit* e : {&xAsset_id, &xEmp_id, &xDate_out}) e->ReadOnly = true;
    for (ui::TUniButton* b : {&btnAsset, &btnEmp, &btnDate_out}) b->Visible = false;
    btnSave.OnClick = [this] { ConfirmSave(); };
    InitMasterForm();
    ready_ = true;
    RecordChanged(TDataEvent::Scrolled);
    // Said once the screen shows, over it.
    OnShow = [this] {
        // An inactive dataset returns before the flag is set, so the message can still come at a
        // later show.
        if (saidEmpty_ || !DataSet().Active() || !DataSet().IsEmpty()) return;
        saidEmpty_ = true;
        ShowMsg(this, Fx.GetItem(5));
    };
}

void TAssetcheckin::ConfirmSave() {
    if (DataSet().State() != TDataSetState::dsEdit) return;  // rows are only edited here
    std::string text = Fx.GetItem(3);
    // Only the first "@" gives way to the asset's name: "Laptop" makes "Confirm Asset (Laptop)
    // check in". A text without the mark is shown as it is.
    if (size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, xAsset_N.Text());
    ui::MessageDlg(text, ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [this](ui::TModalResult r) {
        // No leaves the row in edit with its typed date, so Save can be pressed again.
        if (r == ui::mrYes) SaveRecord();
    });
}

void TAssetcheckin::CheckRecord() {
    // Rows are made on the check-out screen.
    if (DataSet().State() != TDataSetState::dsEdit) Abort();
    // Only Date_in may change here. The date comparison, the lock and the freeing of the asset all
    // rely on these columns holding their stored values.
    KeepStored(DataSet(), {"Trans_id", "Asset_id", "Emp_id", "Date_out"});
    const int64_t dateIn = F("Date_in").AsLargeInt();
    // Dates are yyyymmdd integers, so a plain comparison orders them: for a check-out on 20240301,
    // 20240229 is refused and 20240301 itself passes. Zero skips the calendar test and is refused
    // by the next line.
    if (dateIn != 0 && !IsCalendarIntDate(dateIn)) Refuse(7);
    if (dateIn < 1 || dateIn < F("Date_out").AsLargeInt()) Refuse(4);
    Conn().Db().LockForUnit(AssetLock(FieldAsInt(F("Asset_id"))));
    // Read after the lock is taken, so a check-in another session has just saved is seen here and
    // not overwritten.
    if (StoredDateIn(FieldAsInt(F("Trans_id"))) > 0) Refuse(6);
}

void TAssetcheckin::AfterSaveInUnit() { FreeAsset(Conn().Db(), FieldAsInt(F("Asset_id"))); }

void TAssetcheckin::ShowRow() {
    // The row as it was read: a date being entered leaves the edit open.
    const bool open = DataSet().Active() && !DataSet().IsEmpty() && FieldAsInt(F("Date_in"), true) < 1;
    xDate_in.Enabled = open;
    btnDate_in.Enabled = open;
}

void ShowAssetcheckin() {
    // The right is tested first, so without it even a screen already open is not brought forward.
    if (!HasPermission(kScreenKey, "Open")) return;
    if (BringFormToFront("Assetcheckin")) return;
    UniMainModule().Form<TAssetcheckin>().Show();
}

}  // namespace tallyra
