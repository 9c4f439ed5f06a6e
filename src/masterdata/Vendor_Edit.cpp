/*
 * Describes the vendor table to the shared master list form and adds the rules that belong to
 * vendors alone. The constructor passes MemberDescription and the message table to the base, then
 * places and binds the boxes and ends with InitMasterForm. A new record starts from SetDefaults,
 * and CheckRecord completes or refuses it on saving. On a deletion, ConfirmText supplies the words
 * of the question and BeforeDeleteInUnit clears the rows that depend on the vendor.
 */
#include "masterdata/Vendor_Edit.h"

#include "common/Registries.h"
#include "common/UserRights.h"
#include "masterdata/MasterListOpener.h"
#include "masterdata/Rep418_VendorDetails.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Vendor_Edit", "Vendor's list", "قوائم الموردين");
    RegisterProc("VendorEdit", [] { OpenVendorEdit(); });
});

// The Fx numbers and the numbers in the Goto entries are keys into the message table in the
// constructor: DupNumberFx 4 shows "Duplicated record." and InUseFx 6 the text about a deployed
// record. Renumbering a message there means changing it here too, and likewise the numbers
// CheckRecord passes.
TMasterListMember MemberDescription() {
    std::vector<TInUseRef> refs;
    // Its ledger months and the items' usual vendor go with the vendor (BeforeDeleteInUnit).
    for (const char* table : {"Purchase_a", "Purchase_Offers_Vend_Req", "Trans_a", "Vouchers", "Purchase_Offers_a",
                              "Purchase_Offer_Collect_b", "Imported_Data_b"})
        refs.push_back({table, "Vendor_id"});
    return {
        .ScreenKey = "Vendor_Edit",
        .Table = "Vendors",
        .KeyColumn = "Vendor_id",
        .ListSql = "Select * From Vendors Order By Vendor_id",
        .DupNumberFx = 4,
        .DupNameFx = 4,
        .InUseFx = 6,
        .NotFoundFx = 1,
        .NameColumn = "Vendor_name",
        .InUse = refs,
        .ConfirmDeleteFx = 7,
        .LastAfterCancel = false,
        .Goto = {GotoMenu("الرمز", "Code", 9, TGotoPattern::Prefix, "Vendor_Code", 1),
                 GotoMenu("الاسم", "Name", 10, TGotoPattern::Prefix, "Vendor_name", 1, "Vendor_nameE")},
        .ZeroRecordFx = 14,
    };
}

}  // namespace

TVendorEdit::TVendorEdit(TUniMainModule& module)
    : TMasterListForm(
          module, "VendorEdit", MemberDescription(),
          {
              {1, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
              {2, "اسم المورد غير صحيح.", "Incorrect vendor name."},
              {3, "رقم المورد غير صحيح.", "Incorrect vendor number."},
              {4, "السجل مكرر.", "Duplicated record."},
              {6, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
              {7, "سيتم حذف المورد (@).", "Attempt to delete vendor code (@)."},
              {9, "رمز المورد", "Vendor Code"},
              {10, "اسم المورد", "Vendor name"},
              {11, "رمز المورد مكرر.", "Duplicated Vendor code."},
              {12, "لا يوجد رمز للمورد", "There Is No Vendor Code"},
              {14, "لا يمكن تعديل أو حذف المورد العام.", "You can't edit or delete general customer."},
          }) {
    PlaceRow(lblVendor_id, xVendor_id, 0, 80);
    PlaceRow(lblVendor_Code, xVendor_Code, 1, 160);
    PlaceRow(lblVendor_name, xVendor_name, 2);
    PlaceRow(lblVendor_nameE, xVendor_nameE, 3);
    BindContacts(Contacts, 4);
    xIs_active.SetBounds(165, 490, 120, 22);
    SetClientSize(640, 580);
    Setup.Caption(*this, "بيانات مورد", "Vendor details")
        .Caption(lblVendor_id, "رقم المورد ", "Vendor no. ")
        .Caption(lblVendor_Code, "رمز المورد", "Vendor Code")
        .Caption(lblVendor_name, "الاسم العربي ", "Arabic  name ")
        .Caption(lblVendor_nameE, "الاسم الانجليزي", "English name")
        .Caption(xIs_active, "مفعل", "Enabled");
    BindKey(xVendor_id, 4);
    Bind(xVendor_Code, "Vendor_Code", 100);
    xVendor_Code.KeyFilter = CodeKeyFilter();
    Bind(xVendor_name, "Vendor_name", 100);
    Bind(xVendor_nameE, "Vendor_nameE", 100);
    Bind(xIs_active, "Is_active");
    InitMasterForm();
}

// The code "0" is a placeholder: when the record is saved without a number of its own, CheckRecord
// overwrites it with the number it assigns. User_id is left unset when the session has no user.
void TVendorEdit::SetDefaults() {
    SetField("Vendor_Code", "0");
    SetField("Is_active", true);
    SetField("Debits", 0);
    SetField("Credits", 0);
    if (TSessionUser* user = CurrentSessionUser()) SetField("User_id", user->UserInfo.User_ID);
}

// The order matters: number and code are settled first, then checked, and the names are completed
// before they are compared. Each step may change a field that a later one tests.
void TVendorEdit::CheckRecord() {
    TField& name = F("Vendor_name");
    TField& nameE = F("Vendor_nameE");
    TField& code = F("Vendor_Code");
    TField& key = F("Vendor_id");
    bool inserting = DataSet().State() == TDataSetState::dsInsert;
    // One name in either language is enough, since the blank one is filled from the other further
    // down.
    if (TrimCopy(name.AsString()).empty() && TrimCopy(nameE.AsString()).empty()) Refuse(2);
    // -1 means "no vendor" to the documents and 0 is the general vendor: a saved vendor
    // keeps a number from 1 up.
    if (!inserting && (key.IsNull() || key.AsLargeInt() < 1)) Refuse(3);
    bool blankCode = TrimCopy(code.AsString()).empty();
    bool typedNumber = !key.IsNull() && key.AsLargeInt() > 0;
    // A new vendor keeps what was typed only when the code is not blank and the number is above 0.
    // Number 25 with code ABC stays as typed, while number 0 with code ABC becomes, say, number 3
    // with code "3". A changed vendor keeps its number and code unless the code was emptied.
    if (!inserting || (!blankCode && typedNumber)) {
        if (blankCode && !inserting) {
            // The stored code is put back before the refusal, so the box shows it again and the
            // user need not remember it.
            code.SetValue(code.OldValue());
            Refuse(12);
        }
    } else {
        key.SetValue(NextKey());
        code.SetValue(key.AsString());
    }
    CheckKeyRange(3);
    // This runs after the code may have been set from the number, so a generated code is tested
    // against the existing ones as well.
    CheckDuplicate("Vendor_Code", 11, false);
    // The copies come before the duplicate test on Vendor_name, so a vendor entered with an
    // English name alone is compared under that name.
    if (TrimCopy(name.AsString()).empty()) name.SetValue(nameE.Value());
    if (TrimCopy(nameE.AsString()).empty()) nameE.SetValue(name.Value());
    CheckDuplicateKey(4);
    CheckDuplicate("Vendor_name", 4, true);
    if (key.AsInteger() == 0) {
        key.SetValue(NextKey());
        if (TrimCopy(code.AsString()) == "0") code.SetValue(key.AsString());
    }
}

// Neither table is in the InUse list, so rows in them do not block the deletion. The items
// themselves stay and merely lose their vendor.
void TVendorEdit::BeforeDeleteInUnit(const Variant& key) {
    db::Connection& db = Conn().Db();
    db.Execute("Delete From Vendors_ledger Where Vendor_id = ?", {key});
    db.Execute("Update Items Set Vendor_id = Null Where Vendor_id = ?", {key});
}

// This text takes the place of the @ in message 7, giving for example "Attempt to delete vendor
// code (V1: عمر)."
std::string TVendorEdit::ConfirmText() { return F("Vendor_Code").AsString() + ": " + F("Vendor_name").AsString(); }

void TVendorEdit::Print() {
    // Printing works from the vendor's number, so it waits until a record exists and is not being
    // inserted or edited.
    if (DataSet().IsEmpty() || DataSet().State() != TDataSetState::dsBrowse) return;
    PrintRep418(F("Vendor_id").AsInteger());
}

TVendorEdit& OpenVendorEdit() { return OpenMasterList<TVendorEdit>("Vendor_Edit"); }

TVendorEdit& VendorEditForm() { return UniMainModule().Form<TVendorEdit>(); }

}  // namespace tallyra
