/*
 * Runs the sales offer screen as a thin layer over TQuoteDocument. Describe gives the base the
 * tables, keys, message numbers and search choices; the constructor adds the texts, the layout and
 * the line columns. The overrides keep the base's behaviour and add to it: a default and a check
 * for the end of validity, and a check of the parties before a deletion. OfferEdit shows the form,
 * and the registered procedure puts the permission and branch checks in front of it.
 */
#include "sales/Offer_Edit.h"

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "lib/IntDates.h"
#include "sales/Rep441_Offer.h"
#include "sales/SalesDocumentForm.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Registered while static objects are built. The open right is checked first, then the branch;
// when no branch is selected the form is not opened.
const TRegistrar registration([] {
    RegisterScreen("Offer_Edit", "Sales Offer details", "عروض الأسعار");
    RegisterProc("OfferEdit", [] {
        CheckOpenPermission("Offer_Edit");
        if (CheckBranchSelected()) OfferEdit();
    });
});

}  // namespace

// Called while the arguments of the base constructor are prepared, before the form exists, so it
// must not use any member of the form. The Fx numbers set here are keys into the message list
// passed beside it: 16, for example, is the text for a converted offer. Renumbering a message
// means changing both places.
TDocumentMember TOfferEdit::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Offer_Edit";
    m.HeaderTable = "Offers_a";
    // Store and number alone identify an offer, as offers have their own tables; bookings and
    // invoices share Trans_a and need a type as well.
    m.HeaderKey = {"Store_id", "Trans_id"};
    m.TypeColumn = "";
    m.Numbering = TDocNumbering::OverTable;
    m.HeaderSelect = HeaderSelectOf("Offers_a");
    m.HeaderAlias = "a";
    m.LineTable = "Offers_b";
    m.LineAlias = "b";
    m.LineSelect = LineSelectOf("Offers_b");
    m.LineDeletedColumn = "";
    m.LineDateColumn = "";
    m.ItemFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.UnitFields = {"Unit_id", "UnitNameA", "UnitNameE"};
    m.EnterJumpFields = {"ItemNameA", "ItemNameE"};
    m.DatedFields = {};
    m.ItemPickerMask = 9;  // items that may be sold, not kits
    m.MoreDateColumns = {"Valid_end"};
    m.NotFoundFx = 1;
    m.DeletedFx = 11;
    m.PostedFx = 16;
    m.ConfirmDeleteFx = 12;
    m.AddNeedsLines = true;
    m.Deletion = TDocDeletion::MarkDeleted;
    m.Print = [](int32_t store, int32_t number) { PrintRep441(store, number); };
    // 112 to 114 are message numbers too. The name search chooses its column once, when the form
    // is built: Cust_name in an Arabic session, Cust_nameE otherwise.
    m.Goto = {
        {TDocGotoKind::Number, "رقم العرض", "Offer no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "كود العميل", "Customer Code", 113, "Cust_Code", "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::PartyPrefix, "اسم العميل", "Customer name", 114, IsArabicSession() ? "Cust_name" : "Cust_nameE",
         "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::Date, "تاريخ العرض", "Offer Date", 0, {}, {}, {}, {}},
    };
    return m;
}

// Each message is a number, its Arabic text and its English text. Describe and Refuse refer to
// them by number, so a number must keep its meaning when texts are added.
TOfferEdit::TOfferEdit(TUniMainModule& m)
    : TQuoteDocument(m, "OfferEdit", Describe(), TQuoteRules{},
                     {
                         {1, "السند المحدد غير موجود.", "Specified voucher not found."},
                         {2, "تاريخ الحركة غير صحيح.", "Invalid transaction date."},
                         {3, "رقم العميل غير صحيح.", "Invalid customer number."},
                         {4, "العميل المحدد موقوف حالياً.", "The specified customer is currently suspended."},
                         {5, "المندوب المحدد موقوف حالياً.", "The specified commissary is currently suspended."},
                         {6, "نسبة أو قيمة الخصم غير صحيحة.", "Invalid discount percentage or amount."},
                         {7, "قيمة المصاريف الإضافية غير صحيحة.", "Invalid extra Cost value."},
                         {8, "وحدة القياس غير صحيحة.", "Invalid measurement unit."},
                         {9, "الكمية غير صحيحة.", "Invalid quantity."},
                         {10, "السعر غير صحيح.", "Invalid price."},
                         {11, "لا يمكن تعديل أو إلغاء سجل ملغي.", "Can't edit or deleted a deleted record."},
                         {12, "سيتم إلغاء الحركة رقم (@).", "Attempt to delete transaction number (@)."},
                         {16, "تم تحويل هذا العرض إلى فاتورة ولا يمكن تعديله أو إلغاؤه.",
                          "This offer converted to an invoice and can't be edited or deleted"},
                         {17, "تاريخ نهاية الصلاحية غير صحيح: تاريخ لا يسبق تاريخ العرض.",
                          "Invalid end of validity: a date not before the offer's."},
                         {19, "من فضلك أدخل رقم المستودع.", "please, Enter The Store No."},
                         {112, "رقم العرض", "Offer no."},
                         {113, "كود العميل", "Customer code"},
                         {114, "اسم العميل", "Customer name"},
                     }) {
    Setup.Caption(*this, "  عروض الأسعار", "  Sales Offer details");
    BuildLayout();
    // Item and unit names come from the Arabic or the English field according to RTL(), so
    // LineSelect has to supply both.
    AddColumns({{"Item_id", "رقم الصنف", "Item code", 90},
                {RTL() ? "ItemNameA" : "ItemNameE", "اسم الصنف", "Item name", 200, true},
                {RTL() ? "UnitNameA" : "UnitNameE", "الوحدة", "Unit", 90, true},
                {"Qty", "الكمية", "Qty", 70},
                {"Price", "السعر", "Price", 90},
                {"Disc_a", "الخصم", "Disc.A", 70},
                {"Disc_b", "الخصم %", "Disc.%", 70},
                {"Gross", "الصافي", "Net", 100, true}});
    InitDocumentForm();
}

void TOfferEdit::BuildLayout() {
    Setup.Caption(lblNumber, "رقم العرض", "Offer no.")
        .Caption(lblValid_end, "نهاية الصلاحية", "Valid until")
        .Caption(lblInvoice, "رقم الفاتورة", "Invoice no.");
    PlaceLabelled(lblValid_end, xValid_end, 575, 6, 90);
    PlaceLabelled(lblInvoice, xInvoice_id, 575, 34, 90);
    xValid_end.MaxLength = 10;
    // Shows the header's Invoice_id without letting the user type over it.
    xInvoice_id.ReadOnly = true;
    xValid_end.BindField(ds1(), "Valid_end");
    xInvoice_id.BindField(ds1(), "Invoice_id");
    HeaderField("Valid_end").DisplayLabel = ByLanguage("نهاية الصلاحية", "Valid until");
}

// A new offer is valid for the firm's number of days from today; a later date leaves it.
void TOfferEdit::HeaderDefaults() {
    TQuoteDocument::HeaderDefaults();
    // Counts from Trans_date, read after the base has set its defaults: with 20240305 and 10 valid
    // days the offer ends on 20240315.
    F1("Valid_end").SetValue(IncIntDateDays(FieldAsInt(F1("Trans_date")), Settings().Valid_days));
}

void TOfferEdit::ValidateHeader() {
    TQuoteDocument::ValidateHeader();
    const int32_t end = FieldAsInt(F1("Valid_end"));
    // An end of 0 passes as no end at all. Dates are yyyymmdd numbers, so comparing them as
    // integers follows the calendar: for an offer of 20240420, an end of 20240420 passes and
    // 20240419 is refused.
    if (end != 0 && (!IsValidIntDate(end) || end < FieldAsInt(F1("Trans_date")))) {
        xValid_end.SetFocus();
        Refuse(17);
    }
}

// An offer with lines is marked deleted through the header's checks: one whose customer
// has since been suspended stays until the header is put right. Its lines stay.
void TOfferEdit::DeleteDocument() {
    // Has to come before the base call, which does the marking; afterwards a refusal would be too
    // late.
    CheckParties();
    TQuoteDocument::DeleteDocument();
}

TOfferEdit& OfferEdit() {
    TOfferEdit& form = UniMainModule().Form<TOfferEdit>();
    // Cleared before Show, so that a number left from an earlier opening does not decide where the
    // form starts.
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
