/*
 * Edits the bank list on a form built on TMasterListForm. MemberDescription tells the base which
 * table, key and refusal messages to use, and the constructor lays out the controls and ties them
 * to columns. A new record starts from SetDefaults; CheckRecord then judges it and fills in a
 * missing number, code or second name as it goes, so its steps depend on their order.
 */
#include "masterdata/Bank_Edit.h"

#include "common/Registries.h"
#include "lib/TextUtils.h"
#include "masterdata/MasterListOpener.h"
#include "masterdata/Rep458_BankDetails.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Bank_Edit", "Bank's list", "قوائم البنوك");
    RegisterProc("BankEdit", [] { OpenBankEdit(); });
});

// The Fx values are message numbers from the list in the constructor, such as 2 for "Incorrect
// Bank name."; renumbering one side means renumbering the other.
TMasterListMember MemberDescription() {
    return {
        .ScreenKey = "Bank_Edit",
        .Table = "Banks",
        .KeyColumn = "Bank_id",
        .ListSql = "Select * From Banks Order By Bank_id",
        .BadNumberFx = 3,
        .BadNameFx = 2,
        .DupNumberFx = 4,
        .DupNameFx = 4,
        .InUseFx = 6,
        .NotFoundFx = 1,
        .NameColumn = "Bank_name",
        .InUse = {{"Vouchers", "Bank_id"}, {"CVouchers", "Bank_id"}, {"POS_Vouchers", "Bank_id"}},
        .ConfirmDeleteFx = 7,
        .Goto = {GotoMenu("الرمز", "Code", 9, TGotoPattern::Prefix, "Bank_Code", 1),
                 GotoMenu("الاسم", "Name", 10, TGotoPattern::Prefix, "Bank_name", 1, "Bank_nameE")},
    };
}

}  // namespace

TBankEdit::TBankEdit(TUniMainModule& module)
    : TMasterListForm(
          module, "BankEdit", MemberDescription(),
          {
              {1, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
              {2, "اسم البنك غير صحيح.", "Incorrect Bank name."},
              {3, "رمز البنك غير صحيح.", "Incorrect bank code."},
              {4, "السجل مكرر.", "Duplicated record."},
              {6, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
              {7, "سيتم حذف البنك (@).", "Attempt to delete bank code (@)."},
              {9, "رمز البنك", "Bank Code"},
              {10, "اسم البنك", "Bank name"},
              {11, "رمز البنك مكرر.", "Duplicated bank code."},
              {12, "لا يوجد رمز للبنك", "There Is No Vendor Code"},
          }) {
    PlaceRow(lblBank_id, xBank_id, 0, 80);
    PlaceRow(lblBank_Code, xBank_Code, 1, 160);
    PlaceRow(lblBank_name, xBank_name, 2);
    PlaceRow(lblBank_nameE, xBank_nameE, 3);
    BindContacts(Contacts, 4);
    xIs_active.SetBounds(165, 490, 120, 22);
    SetClientSize(640, 580);
    Setup.Caption(*this, "بيانات البنوك", "Bank details")
        .Caption(lblBank_id, "رقم البنك ", "Bank no. ")
        .Caption(lblBank_Code, "رمز البنك", "Bank Code")
        .Caption(lblBank_name, "الاسم العربي ", "Arabic  name ")
        .Caption(lblBank_nameE, "الاسم الانجليزي", "English name")
        .Caption(xIs_active, "مفعل", "Enabled");
    BindKey(xBank_id, 4);
    Bind(xBank_Code, "Bank_Code", 100);
    Bind(xBank_name, "Bank_name", 100);
    Bind(xBank_nameE, "Bank_nameE", 100);
    xBank_Code.KeyFilter = CodeKeyFilter();
    Bind(xIs_active, "Is_active");
    // While the base constructor runs, the controls of this class are not built and virtual calls
    // do not reach its overrides, so this is called from here, after the bindings.
    InitMasterForm();
    xBank_name.SetFocus();
}

void TBankEdit::SetDefaults() {
    SetField("Bank_Code", "0");
    SetField("Is_active", true);
}

void TBankEdit::CheckRecord() {
    TField& name = F("Bank_name");
    TField& nameE = F("Bank_nameE");
    TField& code = F("Bank_Code");
    TField& key = F("Bank_id");
    if (TrimCopy(name.AsString()).empty() && TrimCopy(nameE.AsString()).empty()) Refuse(2);
    CheckKeyRange(3);
    if (TrimCopy(code.AsString()).empty()) {
        // A new bank without a code takes the next number as both key and code, replacing a number
        // already typed: with NextKey() at 12 the record gets 12 and "12".
        if (DataSet().State() == TDataSetState::dsInsert) {
            key.SetValue(NextKey());
            code.SetValue(key.AsString());
        } else {
            // A saved bank keeps its code: the old value goes back into the field before the
            // refusal.
            code.SetValue(code.OldValue());
            Refuse(12);
        }
    }
    CheckDuplicate("Bank_Code", 11, false);
    // Filling the blank name precedes the duplicate test, so a bank entered only as "Alpha" in
    // English is compared through its copied Bank_name too.
    if (TrimCopy(name.AsString()).empty()) name.SetValue(nameE.Value());
    if (TrimCopy(nameE.AsString()).empty()) nameE.SetValue(name.Value());
    CheckDuplicateKey(4);
    CheckDuplicate("Bank_name", 4, true);
    // The default code "0" gives way to the new key: if NextKey() is 8, "0" becomes "8", but a
    // typed "B1" stays.
    if (key.AsInteger() == 0) {
        key.SetValue(NextKey());
        if (TrimCopy(code.AsString()) == "0") code.SetValue(key.AsString());
    }
}

std::string TBankEdit::ConfirmText() { return F("Bank_Code").AsString() + ": " + F("Bank_name").AsString(); }

void TBankEdit::Print() {
    if (DataSet().IsEmpty() || DataSet().State() != TDataSetState::dsBrowse) return;
    PrintRep458(F("Bank_id").AsInteger());
}

TBankEdit& OpenBankEdit() { return OpenMasterList<TBankEdit>("Bank_Edit"); }

}  // namespace tallyra
