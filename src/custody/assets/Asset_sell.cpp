/*
 * Runs the screen that records the sale of an asset. The constructor binds the sale boxes to
 * columns of Assets, and the picker only moves the screen to another row. On a save, CheckRecord
 * tests the typed values first, then locks the asset, claims it as sold and compares the sale day
 * with its last movement. RecordChanged keeps the status name in step with the current row.
 */
#include "custody/assets/Asset_sell.h"

#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/FormSetup.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "custody/assets/AssetMoves.h"
#include "custody/assets/Asset_Select.h"
#include "custody/assets/Depreciation.h"
#include "lib/Tx11DateField.h"
#include "platform/rtl/Abort.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Rights are checked under this key, while the command and the form go by "Assetsell" without the
// underscore; the two are not interchangeable.
constexpr const char* kScreenKey = "Asset_sell";

const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "Sell Asset", "بيع اصل");
    RegisterProc("Assetsell", ShowAssetsell);
});

// Statuses 0 and 2 also appear in the picker's filter and in the claim at save, so the three must
// change together. The claim sets the status outside the dataset's own edit, hence the requery
// after a save.
TMasterListMember SellMember() {
    return {
        .ScreenKey = kScreenKey,
        .Table = "Assets",
        .KeyColumn = "Asset_id",
        .ListSql =
            "Select Asset_id, Asset_name, Invoice_2, Cust_id, Status_id, Price, Sell_date From Assets "
            "Where (Status_id = 0 Or Status_id = 2) Order By Asset_id",
        // The buyer is read again under the lock his deletion takes.
        .Names = {{.Column = "Cust_id",
                   .Table = "Customers",
                   .KeyColumn = "Cust_id",
                   .Required = true,
                   .Fx = 3,
                   .MaxKey = 32767}},
        .LastAfterCancel = false,
        .RequeryAfterSave = true,
        .OpensOnNew = false,
    };
}

}  // namespace

// CheckRecord raises these messages by number, except 3, which belongs to the required buyer
// through Fx in SellMember.
TAssetsell::TAssetsell(TUniMainModule& module)
    : TMasterListForm(module, "Assetsell", SellMember(),
                      {
                          {1, "التاريخ غير صحيح", "Invalid date"},
                          {2, "رقم الفاتورة غير صحيح", "Invalid invoice no "},
                          {3, "قم باختيار الجهة", "pease select customer"},
                          {4, "السعر غير صحيح", "Invalid price"},
                          {5, "تحرك الأصل بعد هذا التاريخ (@): لا يسبق البيع آخر استلام للأصل أو استبعاد منه.",
                           "The asset moved after that date (@): a sale cannot come before its last check-in or "
                           "removal."},
                      }) {
    SetClientSize(620, 300);
    Setup.Caption(*this, "بيع اصل", "Sell asset");
    ArrangeToolbar({&btnSave, &btnCancel, &btnFirst, &btnPrior, &btnNext, &btnLast, &btnClose}, 64);
    PlaceRow(lblAsset_id, xAsset_id, 0, 90);
    btnAsset.SetBounds(260, 10, 28, 24);
    xAsset_name.SetBounds(295, 10, 300, 24);
    PlaceRow(lblStatus, lblStatusName, 1, 200);
    PlaceRow(lblSell_date, xSell_date, 2, 110);
    btnSell_date.SetBounds(280, 74, 28, 24);
    PlaceRow(lblInvoice_2, xInvoice_2, 3, 120);
    PlaceRow(lblCust_id, cmbCust_id, 4, 260);
    PlaceRow(lblPrice, xPrice, 5, 120);
    Setup.Caption(lblAsset_id, "رقم الاصل", "Asset no.")
        .Caption(lblStatus, "الحالة", "Status")
        .Caption(lblSell_date, "تاريخ البيع", "Sale date")
        .Caption(lblInvoice_2, "رقم الفاتورة", "Invoice no.")
        .Caption(lblCust_id, "الجهة", "Buyer")
        .Caption(lblPrice, "السعر", "Price")
        .Caption(btnAsset, "...", "...")
        .Caption(btnSell_date, "...", "...");
    Bind(xAsset_id, "Asset_id", 5);
    Bind(xAsset_name, "Asset_name", 100);
    // A date box whatever its column is called: a Hijri date typed in it is kept as its
    // Gregorian day, and it shows in the session's calendar.
    DataSet().DeclareField<Tx11DateField>("Sell_date");
    Bind(xSell_date, "Sell_date", 8);
    Bind(xInvoice_2, "Invoice_2", 9);
    Bind(xPrice, "Price");
    xInvoice_2.AllowDecimals = false;
    // Four places match Currency's unit of 1/10,000.
    xPrice.DecimalPrecision = 4;
    xSell_date.KeyFilter = ui::TKeyFilter::Digits();
    // The asset is chosen, never typed or renamed here.
    xAsset_id.ReadOnly = true;
    xAsset_name.ReadOnly = true;
    btnAsset.OnClick = [this] {
        if (!DataSet().Active() || !CheckEditPermission(kScreenKey)) return;
        ShowAssetSelect(
            [this](TAssetSelect& picker, ui::TModalResult r) {
                if (r == ui::mrOk && picker.SelectedAssetId > 0) GoToAsset(picker.SelectedAssetId);
            },
            -1, "(Assets.Status_id = ? Or Assets.Status_id = ?)", {0, 2});
    };
    btnSell_date.OnClick = [this] { PickDate("Sell_date"); };
    InitMasterForm();
    SetupLookupComboEx(*this, cmbCust_id, customers_, customersSource_, "Select * From Customers Order By Cust_id",
                       "Cust_id", "Cust_id", "Cust_name", "Cust_nameE", &Source());
    // Until this is set, RecordChanged returns at once, so record changes raised during set-up do
    // nothing. The call below then fills in the status for the first row.
    ready_ = true;
    RecordChanged(TDataEvent::Scrolled);
}

// The current record is left before the cursor moves, so the order of the two calls matters.
void TAssetsell::GoToAsset(int32_t assetId) {
    LeaveRecord();
    DataSet().Locate("Asset_id", Variant(assetId));
}

void TAssetsell::CheckRecord() {
    // Only the sale columns change here.
    if (DataSet().State() != TDataSetState::dsEdit) Abort();
    KeepStored(DataSet(), {"Asset_id", "Asset_name", "Status_id"});
    // Read as 64 bits so that an oversized number reaches the calendar check unwrapped. 20240231
    // is refused because February 2024 has 29 days, and 0 because it is below 1.
    const int64_t date = F("Sell_date").AsLargeInt();
    if (!IsCalendarIntDate(date)) Refuse(1);
    if (F("Invoice_2").AsLargeInt() < 1) Refuse(2);
    if (F("Price").AsCurrency() <= Currency()) Refuse(4);
    const int32_t asset = FieldAsInt(F("Asset_id"));
    db::Connection& db = Conn().Db();
    // Taken after the plain value checks, so a mistyped sale never waits for the lock, and before
    // the claim and the movement check, which rely on it.
    db.LockForUnit(AssetLock(asset));
    // The status on screen may be stale: an asset checked out since the rows were read has status
    // 1 and is refused here. One already sold passes and stays at 2, which allows corrections.
    if (!ClaimAsset(db, asset, {0, 2}, 2)) ShowErrorAbort(AssetNoLongerAvailableText(), this);
    // A sale ends the asset's life here: nothing it went through may come after it. Read
    // under the asset's lock, so no check-out or removal of it moves meanwhile.
    if (const int32_t moved = LastMovementDay(db, asset); moved > date) {
        // Both days are yyyymmdd integers, so they compare as dates: a last movement on 20240302
        // refuses a sale on 20240301, while one on the same day passes.
        std::string text = Fx.GetItem(5);
        // Message 5 needs its @ in both languages; without it, find returns npos and replace
        // throws.
        text.replace(text.find('@'), 1, IntDateToText(moved, RTL()));
        ShowErrorAbort(text, this);
    }
}

void TAssetsell::RecordChanged(TDataEvent) {
    if (!ready_) return;
    // Stays empty when there is no current row, which clears the previous asset's status.
    std::string state;
    if (DataSet().Active() && !DataSet().IsEmpty())
        state = Conn()
                    .Db()
                    .Scalar(std::string("Select ") + (RTL() ? "Name_a" : "Name_e") + " From L03 Where Item_id = ?",
                            {FieldAsInt(F("Status_id"))})
                    .AsString();
    if (lblStatusName.Caption() != state) lblStatusName.Caption = state;
}

void ShowAssetsell() {
    if (!HasPermission(kScreenKey, "Open")) return;
    if (BringFormToFront("Assetsell")) return;
    UniMainModule().Form<TAssetsell>().Show();
}

}  // namespace tallyra
