/*
 * Lays out the custody view of a customer over the shared customer record form and registers the
 * command that opens it. The constructor hands the base a member description and a table of
 * numbered messages, then places, captions and binds the controls before InitMasterForm. Searches
 * pass through PromptGoto, which asks for the text and hands it to GotoText, and the record's
 * checks through CheckRecord. OpenCustEdit_ tests the right and looks for the other customers
 * screen before it shows this one.
 */
#include "custody/staff/Cust_Edit_.h"

#include <limits>

#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "custody/staff/Ask_For.h"
#include "lib/TextUtils.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The screen key "Cust_Edit" is the customers screen's, registered there: registered twice,
// the rights editor would list the screen twice.
const TRegistrar registration([] { RegisterProc("CustEdit_", [] { OpenCustEdit_(); }); });

// Describes the two searches of the Go to menu. The 7 and 77 are numbers in the constructor's
// message table, whose texts PromptGoto shows as the prompt. The name search is given both name
// columns, and an Arabic session searches the Arabic one.
TMasterListMember CustodyCustomersMember() {
    TGotoItem code = GotoMenu("الكود", "Code", 7, TGotoPattern::Prefix, "Cust_Code", 1);
    TGotoItem name = GotoMenu("الاسم", "Name", 77, TGotoPattern::Prefix, "Cust_name", 1, "Cust_nameE");
    // Leaves "*" as the only wildcard: "A*2" finds the code "AB_2", while a typed "%" matches only
    // a code that really starts with it.
    code.StarOnly = name.StarOnly = true;
    return TCustomerRecordForm::CustomerMember({code, name});
}

}  // namespace

// The message numbers are keys, not positions: 6, 7 and 77 are looked up from this file, so a text
// can change freely but its number cannot.
TCustEdit_::TCustEdit_(TUniMainModule& module)
    : TCustomerRecordForm(
          module, "CustEdit_", CustodyCustomersMember(),
          {
              {1, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
              {2, "اسم العميل غير صحيح.", "Incorrect customer name."},
              {3, "رقم العميل مكرر.", "Duplicated customer number."},
              {4, "اسم العميل موجود بالفعل في سجل مختلف.", "Customer name already exists in another record."},
              {6, "تحديد", "Go to"},
              {7, "كود العميل", "Cust. Code"},
              {8, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
               "Can't delete this record because it is already deployed."},
              {9, "سيتم حذف سجل العميل رقم (@)", "Attempt to delete customer record number (@)"},
              {77, "اسم العميل", "Customer name"},
              {78, "كود العميل مكرر.", "Duplicated customer Code."},
              {79, "لا يوجد كود للعميل.", "There Is no Customer Code ."},
              {80, "لا يمكنك حذف او تعديل العميل النقدى. ", "You can't delete or edit cash customer."},
              {87, "مدة السداد أكبر من المسموح.", "The payment period is too long."},
          }) {
    SetClientSize(700, 560);
    ArrangeToolbar({&btnAdd, &btnDel, &btnSave, &btnCancel, &btnFirst, &btnPrior, &btnNext, &btnLast, &btnGoto,
                    &btnRefresh, &btnClose},
                   60);
    // The key has no place on the screen, yet its edit is still bound to the record below.
    xCust_id.Visible = false;
    PlaceRow(lblCust_Code, xCust_Code, 0, 160);
    PlaceRow(lblCust_name, xCust_name, 1);
    PlaceRow(lblCust_nameE, xCust_nameE, 2);
    // The contact edits start at row 3 and the credit limit sits at row 13, so they have rows 3 to
    // 12; a longer block would run into the credit terms.
    BindContacts(Contacts, 3);
    PlaceRow(lblMax_credits, xMax_credits, 13, 120);
    PlaceRow(lblMax_period, xMax_period, 14, 80);
    xIs_active.SetBounds(470, 10, 140, 22);
    Setup.Caption(*this, "  بيانات عميل", "  Customer details")
        .Caption(lblCust_Code, "كود العميل", "Cust. code.")
        .Caption(lblCust_name, "الاسم العربي", "Arabic name")
        .Caption(lblCust_nameE, "الاسم الانجليزي", "English name")
        .Caption(lblMax_credits, "حد الائتمان", "Max. credits")
        .Caption(lblMax_period, "مدة السداد", "Max. period")
        .Caption(xIs_active, "مفعل", "Enabled");
    BindKey(xCust_id, 5);
    Bind(xCust_Code, "Cust_Code", 60);
    xCust_Code.KeyFilter = CodeKeyFilter();
    Bind(xCust_name, "Cust_name", 60);
    Bind(xCust_nameE, "Cust_nameE", 60);
    Bind(xMax_credits, "Max_credits", 14);
    Bind(xMax_period, "Max_period", 10);
    xMax_period.AllowDecimals = false;
    Bind(xIs_active, "Is_active");
    InitMasterForm();
    xCust_name.SetFocus();
}

void TCustEdit_::PromptGoto(const TGotoItem& item) {
    // The prompt's answer comes through a callback that holds a pointer to the item, not a copy,
    // so the item must outlive the prompt.
    const TGotoItem* chosen = &item;
    AskForText(
        [this, chosen](TUniFormAskFor& f, ui::TModalResult r) {
            // Any result but OK leaves the current record where it is.
            if (r == ui::mrOk) GotoText(*chosen, f.Text());
        },
        Fx.GetItem(6), Fx.GetItem(item.PromptFx), false, "", GotoWidth(item));
}

// Number, code and names are checked before the credit terms.
void TCustEdit_::CheckRecord() {
    CheckNumberCodeAndNames();
    CheckTerms(false);
}

void OpenCustEdit_() {
    // The right is tested first, so a user without it does not get the other screen brought to the
    // front either.
    RequireScreenRight("Cust_Edit", "Edit");
    // Three names differ by an underscore: "Cust_Edit" is the rights key, "CustEdit" the customers
    // screen's form, and "CustEdit_" this form and its command. Mixing them up would make this
    // test miss the open screen.
    if (BringFormToFront("CustEdit")) return;
    TCustEdit_& form = UniMainModule().Form<TCustEdit_>();
    // Set before Show on each opening, so no start key from an earlier one is carried over.
    form.StartKey = 0;
    form.Show();
}

}  // namespace tallyra
