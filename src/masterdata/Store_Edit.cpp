/*
 * Maintains the stores and refuses to delete one that other tables still name. MemberDescription
 * gives the shared list form its table, queries, message numbers and in-use columns, and the
 * constructor lays out and binds the fields. On a save CheckRecord completes and tests the record,
 * then AfterSaveInUnit gives a new store to the administrators, relying on the adding_ flag
 * CheckRecord has set. OtherFlagged serves both that test and RecordChanged, which enables the
 * flag boxes to suit the current store.
 */
#include "masterdata/Store_Edit.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UniMiscellaneousGoogleMaps.h"
#include "masterdata/MasterListOpener.h"
#include "platform/rtl/Text.h"
#include "shell/MainMenu.h"

namespace tallyra {

namespace {

// The two keys differ by an underscore and are not interchangeable: Store_Edit is the screen key
// that MemberDescription and StoreEdit() also use, while StoreEdit is the menu command.
const TRegistrar registration([] {
    RegisterScreen("Store_Edit", "Store details", "بيانات مستودع");
    RegisterMenuOpener("StoreEdit", [] { StoreEdit(); });
});

}  // namespace

// Everything that names a store: stock, documents and the documents they came from or went
// to, requests, stocktaking, custody, logs, the users allowed in the store and the
// customers' favourite store of the web shop.
std::vector<TInUseRef> StoreReferences() {
    // Each entry covers a single column, so a table such as Trans_a appears here for Store_id and
    // again below for its other store columns. The test of this list compares it with the schema
    // both ways: a schema column with "store" in its name must be listed, and a listed column must
    // exist.
    std::vector<TInUseRef> refs;
    for (const char* table : {"Offers_a",
                              "Offers_b",
                              "Trans_a",
                              "Trans_b",
                              "Trans_pos_a",
                              "Trans_pos_b",
                              "POS_Vouchers",
                              "Items_stock",
                              "Items_ledger",
                              "Items_Stock_Log",
                              "Stock_a",
                              "Stock_b",
                              "Purchase_a",
                              "Purchase_b",
                              "Purchase_a_REQ",
                              "Purchase_b_REQ",
                              "Purchase_Offers_Vend_Req",
                              "Rec_Lack_item_A",
                              "Rec_Lack_item_B",
                              "Imported_Data_b",
                              "Stores_user",
                              "Trans_A_Action_Log",
                              "Operation_Log",
                              "Custody_ledger",
                              "Custody_stock",
                              "Custody_Request_a",
                              "Custody_b_REQ",
                              "CustodyStock_a",
                              "CustodyStock_b",
                              "Custody_Trans_a",
                              "Custody_Trans_b",
                              "Emp_Docs"})
        refs.push_back({table, "Store_id"});
    // The same numbers under other names.
    const TInUseRef others[] = {
        {"Trans_a", "TStore_id"},
        {"Trans_a", "Purch_Rej_Store_ID"},
        {"Trans_a", "Order_Store_Id"},
        {"Trans_a", "Sales_offer_Store_ID"},
        {"Trans_a", "V_Book_Store_ID"},
        {"Trans_a", "Off_Store_id"},
        {"Trans_a", "Sales_Store_id"},
        {"Trans_b", "Sales_Offer_Store_Id"},
        {"Trans_b", "Pur_Off_Store_id"},
        {"Trans_pos_a", "Rej_Store_id"},
        {"Vouchers", "Source_Store_id"},
        {"Customers", "Favourite_Store_id"},
        {"Offers_a", "Inv_Store_Id"},
        {"Purchase_Offer_Collect_b", "Inv_Store_Id"},
        {"Purchase_Offers_a", "Inv_Store_ID"},
        {"Purchase_Offers_a", "P_Of_Req_Store_ID"},
        {"Purchase_a", "Inv_Store_id"},
        {"Imported_Data_a", "Inv_Store_id"},
        {"Stock_a", "V_Store_id"},
        {"CustodyStock_a", "V_Store_id"},
        {"Custody_Trans_a", "TStore_id"},
        {"Custody_Trans_a", "Order_Store_Id"},
        {"Custody_Trans_a", "Off_Store_id"},
        {"Custody_Trans_b", "Sales_Offer_Store_Id"},
    };
    refs.insert(refs.end(), std::begin(others), std::end(others));
    return refs;
}

namespace {

// The administrators' group: made with the database, its first member the administrator
// the first start names.
constexpr int32_t kAdministratorsGroup = 1;

TMasterListMember MemberDescription() {
    // The Fx numbers, and the 7 and 77 of the Goto entries, are keys into the message list in the
    // constructor, so renumbering a text there means changing it here. InUseFx 8, for instance, is
    // the refusal to delete a store in use.
    return {
        .ScreenKey = "Store_Edit",
        .Table = "Stores",
        .KeyColumn = "Store_id",
        .ListSql = "Select * From Stores Order By Store_id",
        .DupNumberFx = 3,
        .DupNameFx = 4,
        .InUseFx = 8,
        .NotFoundFx = 1,
        .NameColumn = "Store_name",
        .InUse = StoreReferences(),
        // A user's default store and the web shop's store.
        .InUseSettings = {158, 253},
        .ConfirmDeleteFx = 9,
        .LastAfterCancel = false,
        .Goto = {GotoMenu("الرقم", "ID", 7, TGotoPattern::Number, "", 1),
                 GotoMenu("الاسم", "Name", 77, TGotoPattern::Prefix, "Store_name", 1, "Store_nameE")},
        .RequeryAfterSave = true,
        // The user meets the stores there are (the first start made one), not a blank
        // record numbered 0; Add makes another.
        .OpensOnNew = false,
        .RefreshKeepsRecord = true,
    };
}

}  // namespace

TStoreEdit::TStoreEdit(TUniMainModule& module)
    : TMasterListForm(
          module, "StoreEdit", MemberDescription(),
          {
              {1, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
              {2, "اسم المستودع غير صحيح.", "Incorrect Store name."},
              {3, "رقم المستودع مكرر.", "Duplicated store number."},
              {4, "اسم المستودع موجود في سجل آخر.", "Store name already exists in another record."},
              {7, "رقم المستودع", "Store number"},
              {8, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
              {9, "سيتم حذف المستودع رقم (@)", "Attempt to delete store record number (@)"},
              {77, "اسم المستودع", "Store name"},
              {78, "المستودع إما رئيسي أو مستودع منتهي الصلاحية.", "Store should be main store or expiry store."},
              {79, "مستودع آخر يحمل هذه الصفة.", "Another store already carries this flag."},
          }) {
    PlaceRow(lblStore_id, xStore_id, 0, 80);
    PlaceRow(lblStore_name, xStore_name, 1);
    PlaceRow(lblStore_nameE, xStore_nameE, 2);
    PlaceRow(lblContact, xContact, 3);
    PlaceRow(lblPhone, xPhone, 4, 160);
    PlaceRow(lblAddress, xAddress, 5, 300, 48);
    // The taller address box in row 5 takes up the space of row 6, so the position goes to row 7.
    PlaceRow(lblGps, xgps_Latitude, 7, 120);
    // Longitude and the map button are placed by hand beside the latitude. The longitude box ends
    // at 290 + 120 = 410, and the button starts 5 further on.
    xgps_Longitude.SetBounds(290, 234, 120, 24);
    btnMap.SetBounds(415, 234, 30, 24);
    // The flag boxes are hidden but stay bound to their fields, whose values CheckRecord tests.
    cbIsMainStore.Visible = false;
    cbIsEpiryStore.Visible = false;
    Setup.Caption(*this, "بيانات مستودع", "Store details")
        .Caption(lblStore_id, "رقم المستودع", "Store. no.")
        .Caption(lblStore_name, "الاسم العربي", "Arabic Name")
        .Caption(lblStore_nameE, "الاسم الانجليزي", "English name")
        .Caption(lblContact, "المسؤول", "Contact")
        .Caption(lblPhone, "الهاتف", "Phone")
        .Caption(lblAddress, "العنوان", "Address")
        .Caption(cbIsMainStore, "المستودع الرئيسي", "Main store")
        .Caption(cbIsEpiryStore, "مستودع منتهي الصلاحية", "Expiry store")
        .Caption(lblGps, "موقع المستودع", "Store GPS Location")
        .Caption(btnMap, "...", "...");
    BindKey(xStore_id, 4);
    Bind(xStore_name, "Store_name", 60);
    Bind(xStore_nameE, "Store_nameE", 60);
    Bind(xContact, "Contact", 50);
    Bind(xPhone, "Phone", 20);
    Bind(xAddress, "Address");
    Bind(cbIsMainStore, "Is_Main_store");
    Bind(cbIsEpiryStore, "Is_Expiry_store");
    Bind(xgps_Latitude, "gps_Latitude", 100);
    Bind(xgps_Longitude, "gps_Longitude", 100);
    btnPrint.Visible = false;
    btnMap.OnClick = [this] {
        ShowMapPicker([this](TUniMiscellaneousGoogleMaps& f, ui::TModalResult r) {
            // Any answer but OK leaves the record untouched and does not start an edit.
            if (r == ui::mrOk) SetPosition(f.PickedLatitude, f.PickedLongitude);
        });
    };
    InitMasterForm();
}

void TStoreEdit::SetPosition(const std::string& latitude, const std::string& longitude) {
    // Only a record being browsed needs to be put into edit first. A new store, or one already
    // being changed, keeps its state and what was typed so far.
    if (DataSet().State() == TDataSetState::dsBrowse) DataSet().Edit();
    SetField("gps_Latitude", latitude);
    SetField("gps_Longitude", longitude);
}

// Store_id is left out on purpose of the defaults' reach: CheckRecord gives the number when the
// record is saved.
void TStoreEdit::SetDefaults() {
    SetField("Is_Expiry_store", false);
    SetField("Is_Main_store", false);
    for (const char* text : {"Store_name", "Store_nameE", "Contact", "Phone", "Address"}) SetField(text, "");
}

int32_t TStoreEdit::OtherFlagged(std::string_view flag) {
    const TField& key = F("Store_id");
    // The old key is used because the number may have been retyped. If main store 2 is being
    // renumbered to 5, its row in the table still says 2; leaving out 5 would report the store as
    // its own rival. A new store has no row yet, so -1 leaves out none.
    Variant own = DataSet().State() == TDataSetState::dsInsert ? Variant(-1) : key.OldValue();
    // The flag is a column name, which "?" cannot stand for, so callers must pass a fixed name
    // from the code. A null flag fails the <> 0 test and counts as not set. A null own number is
    // replaced by -1, since comparing with null would match no row at all.
    Variant other = Conn().Db().Scalar(
        "Select Store_id From Stores Where " + std::string(flag) + " <> 0 And Store_id <> ? Order By Store_id Limit 1",
        {own.IsNothing() ? Variant(-1) : own});
    // 0 can mean none, and serve as false in CheckRecord, because saved stores are numbered from 1
    // up.
    return other.IsNothing() ? 0 : other.AsInt();
}

void TStoreEdit::CheckRecord() {
    TField& name = F("Store_name");
    TField& nameE = F("Store_nameE");
    if (TrimCopy(name.AsString()).empty() && TrimCopy(nameE.AsString()).empty()) Refuse(2);
    // At most one name is blank by now, so each line can fill it from the other. A store typed
    // only as مخزن is saved with that as its English name too.
    if (TrimCopy(name.AsString()).empty()) name.SetValue(nameE.Value());
    if (TrimCopy(nameE.AsString()).empty()) nameE.SetValue(name.Value());
    bool main = !F("Is_Main_store").IsNull() && F("Is_Main_store").AsBoolean();
    bool expiry = !F("Is_Expiry_store").IsNull() && F("Is_Expiry_store").AsBoolean();
    if (main && expiry) Refuse(78);
    // The boxes are only disabled in the browser; the save holds the rule itself.
    if ((main && OtherFlagged("Is_Main_store")) || (expiry && OtherFlagged("Is_Expiry_store"))) Refuse(79);
    // Noted before the write, because AfterSaveInUnit runs after it and cannot count on the insert
    // state still being there.
    adding_ = DataSet().State() == TDataSetState::dsInsert;
    TField& key = F("Store_id");
    // This must come before the range and duplicate checks, so that they test the number really
    // saved. With stores 1 and 2 present, a typed -4 becomes 3.
    if (key.IsNull() || key.AsLargeInt() <= 0) key.SetValue(NextKey());
    CheckKeyRange(3);
    CheckDuplicateKey(3);
    // By now a blank Store_name has been filled from the English one, so a store entered in
    // English only is compared by that name.
    CheckDuplicate("Store_name", 4, true);
}

// A new store is the administrators' at once, as the first store is: whoever runs the
// installation works in a new branch, and sees the web orders it receives, with no trip to
// the allowed stores. Other users are given it there.
void TStoreEdit::AfterSaveInUnit() {
    // Only a new store is handed out; doing it on every save would give a store back to
    // administrators it had been taken from.
    if (!adding_) return;
    // With administrators 2 and 5 under group 1 and a cashier under group 6, store 3 gets two
    // rows, for 2 and 5. A pair already there is skipped and does not fail the save. As
    // Stores_user is among the StoreReferences, these rows also make the new store count as in
    // use, so it cannot be deleted while they remain.
    Conn().Db().Execute(
        "Insert Into Stores_user (User_id, Store_id) Select User_id, ? From secUsers Where Parent_id = ? "
        "On Conflict Do Nothing",
        {F("Store_id").AsInteger(), kAdministratorsGroup});
}

// Takes the place of the @ in message 9: store 2 gives "Attempt to delete store record number (2:
// الفرع)". The name is Store_name in either language.
std::string TStoreEdit::ConfirmText() { return F("Store_id").AsString() + ": " + F("Store_name").AsString(); }

void TStoreEdit::RecordChanged(TDataEvent) {
    // During an insert or edit the boxes keep the state last set, and with no current record there
    // is no number to compare.
    if (!DataSet().Active() || DataSet().IsEmpty() || DataSet().State() != TDataSetState::dsBrowse) return;
    int32_t own = F("Store_id").AsInteger();
    int32_t main = OtherFlagged("Is_Main_store"), expiry = OtherFlagged("Is_Expiry_store");
    // If store 1 is the main store, the box is enabled on store 1, where no other store is found,
    // and disabled on store 2, where 1 is found. The flag must be cleared on its holder before
    // another store can take it.
    cbIsMainStore.Enabled = main == 0 || main == own;
    cbIsEpiryStore.Enabled = expiry == 0 || expiry == own;
}

TStoreEdit& StoreEdit() { return OpenMasterList<TStoreEdit>("Store_Edit"); }

}  // namespace tallyra
