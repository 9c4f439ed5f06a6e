/*
 * Edits the customer classes directly in the grid G. The constructor adds one column per field,
 * SetDefaults gives a new row its discount, and CheckRecord settles the number, the discount and
 * the two names before a save. Its refusals use the message numbers listed in the constructor.
 */
#include "masterdata/Cust_Classes.h"

#include "common/Registries.h"
#include "masterdata/MasterListOpener.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Cust_Classes", "Customers' discounts", "خصومات العملاء");
    RegisterProc("CustClasses", [] { OpenCustClasses(); });
});

TMasterListMember MemberDescription() {
    return {
        .ScreenKey = "Cust_Classes",
        .Table = "Cust_class",
        .KeyColumn = "Class_id",
        .ListSql = "Select * From Cust_class Order By Class_id",
        .DupNumberFx = 1,
        .InUseFx = 4,
        .InUse = {{"Customers", "Class_id"}},
        .LastAfterCancel = false,
        .Grid = true,
    };
}

}  // namespace

TCustClasses::TCustClasses(TUniMainModule& module)
    : TMasterListForm(
          module, "CustClasses", MemberDescription(),
          {
              {1, "رقم السجل مكرر.", "Duplicated record number."},
              {2, "قيمة الخصم غير صحيحة.", "Incorrect discount value."},
              {3, "من فضلك أدخل الاسم العربي أو الانجليزي.", "Please enter Arabic or English name."},
              {4, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
          }) {
    // The description sets no Goto items and the class has no Print of its own, so both buttons
    // are hidden.
    btnGoto.Visible = false;
    btnPrint.Visible = false;
    G.AddColumn("Class_id", "#", 60).KeyFilter = ui::TKeyFilter::Integer();
    G.AddColumn("Name_a", "arabic name", 200).MaxLength = 50;
    G.AddColumn("Name_e", "English name", 200).MaxLength = 50;
    G.AddColumn("Disc", "Disc %", 80).KeyFilter = ui::TKeyFilter::Float();
    // Column takes the position in the order of the AddColumn calls, 0 for Class_id to 3 for Disc;
    // a column put in between shifts these numbers.
    Setup.Caption(*this, "  خصومات العملاء", "  Customers' discounts")
        .Column(G, 0, "#", "#")
        .Column(G, 1, "الاسم العربي", "arabic name")
        .Column(G, 2, "الاسم الانجليزي", "English name")
        .Column(G, 3, "الخصم %", "Disc %");
    InitMasterForm();
}

void TCustClasses::SetDefaults() { SetField("Disc", 0); }

void TCustClasses::CheckRecord() {
    TField& key = F("Class_id");
    // Comes before the range and duplicate checks, so they judge the replaced number. A key of -1
    // becomes NextKey(); 0 and null are left to CheckKeyRange.
    if (!key.IsNull() && key.AsLargeInt() < 0) key.SetValue(NextKey());
    CheckKeyRange(1);
    CheckDuplicateKey(1);
    // The class discount becomes the sales lines' percent: a whole price at most.
    CheckRange("Disc", 0, 100, 2);
    TField& name = F("Name_a");
    TField& nameE = F("Name_e");
    if (TrimCopy(name.AsString()).empty() && TrimCopy(nameE.AsString()).empty()) Refuse(3);
    // At least one name is filled by now, so a blank one copies the other; both columns allow 50
    // characters, so the copy fits.
    if (TrimCopy(name.AsString()).empty()) name.SetValue(nameE.Value());
    if (TrimCopy(nameE.AsString()).empty()) nameE.SetValue(name.Value());
}

TCustClasses& OpenCustClasses() { return OpenMasterList<TCustClasses>("Cust_Classes"); }

}  // namespace tallyra
