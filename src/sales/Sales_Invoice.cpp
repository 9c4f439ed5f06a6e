/*
 * Adds to the shared sales document what a credit sale needs: a chosen customer, a header tax
 * percent, extra cost and an amount paid at once. A header save passes through ValidateHeader,
 * which may rewrite customer, tax and discounts, while UpdateInvoiceLedger posts the net cost and
 * UpdatePayVoucher brings the own receipt in line with the amount. Voucher_Id links invoice and
 * receipt and decides which vouchers count as foreign. Foreign vouchers and returned lines block
 * later edits. Closing the document can start one more save that pays a cash customer's invoice in
 * full.
 */
#include "sales/Sales_Invoice.h"

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/NamedRows.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "engine/CashLedgerss.h"
#include "engine/InvoiceReturns.h"
#include "engine/LedgerFieldWrappers.h"
#include "lib/DataSetSource.h"
#include "masterdata/Select_Cust.h"
#include "payments/Payments.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "reports/Rep413_CollectingReceipt.h"
#include "sales/SalesDocuments.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Registered while the program starts, so the screen can be opened by name. Without a selected
// branch the routine ends before the form is reached.
const TRegistrar registration([] {
    RegisterScreen("Sales_Invoice", "Sales invoices", "فواتير المبيعات");
    RegisterProc("SalesInvoice", [] {
        if (CheckBranchSelected()) SalesInvoice();
    });
});

// An empty initializer keeps the defaults of TSalesRules, so a changed default there changes this
// invoice too.
TSalesRules CreditRules() { return {}; }

// Message numbers shared by the constructor's text table and the Refuse calls in ValidateHeader;
// the two places must keep using the same constant.
constexpr int kBelowReturns = 135;
constexpr int kNegativeAmount = 136;

}  // namespace

TDocumentMember TSalesInvoice::Describe() {
    TDocumentMember m = SalesMember("Sales_Invoice", 8);
    // Type 7 is the document's own type; 11 is listed beside it, so code here must read Trans_type
    // where the two differ, as DeleteDocument does.
    m.ListedTypes = {7, 11};
    m.BookColumn = "book_id";
    // This and the numbers 112 to 114 below are keys into the constructor's text table and must
    // exist there.
    m.BookRepeatedFx = 127;
    // The customer's code and names come with the header.
    m.HeaderSelect =
        "Select a.*, c.Cust_Code As Cust_Code, c.Cust_name As Cust_nameA, c.Cust_nameE As Cust_nameE From Trans_a a "
        "Left Join Customers c On c.Cust_id = a.Cust_id";
    // Must match the alias of Trans_a in the select above, since Customers is joined in and shares
    // column names such as Cust_id.
    m.HeaderAlias = "a";
    m.Goto = {
        {TDocGotoKind::Number, "رقم الفاتورة", "Invoice no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "كود العميل", "Customer Code", 113, "Cust_Code", "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::PartyPrefix, "اسم العميل", "Customer name", 114, IsArabicSession() ? "Cust_name" : "Cust_nameE",
         "Customers", "Cust_id", "Cust_id"},
        {TDocGotoKind::Date, "تاريخ الفاتورة", "Invoice Date", 0, {}, {}, {}, {}},
    };
    return m;
}

// The table pairs each message number with its Arabic and English text. Refuse and Fx.GetItem look
// texts up by these numbers, so a number may not be reused for another meaning.
TSalesInvoice::TSalesInvoice(TUniMainModule& m)
    : TSalesDocument(
          m, "SalesInvoice", Describe(), CreditRules(),
          {
              {7, "كود العميل غير صحيح.", "Incorrect customer code."},
              {18, "توجد مدفوعات أو أصناف مرتجعة لهذه الفاتورة، لا يمكن الإلغاء أو التعديل.",
               "Some payments or some items has been rejected. Can't delete or edit ."},
              {19, "من فضلك أدخل رقم المستودع.", "Please, Enter The Store No."},
              {112, "رقم الفاتورة", "Invoice no."},
              {113, "كود العميل", "Customer Code"},
              {114, "اسم العميل", "Customer name"},
              {119, "لا توجد أصناف، لا يمكن سداد هذه الفاتورة.", "No items exist,Cann't pay this invoice. "},
              {120, "لا يمكن تغيير رقم المستودع، الفاتورة لها أصناف مرتبطة به.",
               "Changing stock no. is not allowed, the invoice has items related to it."},
              {121, "قيمة المصاريف الإضافية غير صحيحة.", "Invalid extra cost value."},
              {125, "لا يمكن تأجيل فاتورة بدون اسم عميل.", "Can't postponed invoice without customer name."},
              {127, "رقم الدفتر مكرر.", "Repeated book  Id."},
              {128, "رقم العميل غير صحيح.", "Incorrect Client Id."},
              {130, "لا يمكن عمل سند لفاتورة مؤجلة.", "You can't make voucher to postponeded bill."},
              {131, "سيصبح رصيد الصندوق مكشوفاً، لا يمكن الاستمرار.",
               "Cash becomes negative amount. Can'' T Continue this process.'"},
              {132, "المبلغ أكبر من صافي الفاتورة.", "The amount greater than bill net cost."},
              {133, "لا يمكن تغيير العميل لأن الفاتورة عليها مبلغ مدفوع.",
               "Can't change client as  bill has amount value.  "},
              {134, "سيصبح المبلغ المدفوع أكبر من صافي الفاتورة.", "The amount will be greater than the net cost."},
              {kBelowReturns, "لا يمكن أن يقل المبلغ المدفوع عما سددته مرتجعات الفاتورة.",
               "The paid amount cannot be less than what the invoice's returns settled."},
              {kNegativeAmount, "قيمة المبلغ غير صحيحة.", "Invalid amount value."},
          }) {
    Setup.Caption(*this, "  فواتير المبيعات", "  Sales invoices");
    BuildLayout();
    AddLineColumns(true);
    InitDocumentForm();
}

void TSalesInvoice::BuildLayout() {
    SetClientSize(1180, 620);  // the grid's fourteen columns
    auto place = PlaceLabelled;
    place(lblBook, xbook_id, 575, 6, 90);
    place(lblDriver, cbDriver, 10, 34, 225);
    place(lblCust, xCust_id, 10, 62, 50);
    xCust_Code.SetBounds(165, 62, 90, 24);
    btnCust.SetBounds(260, 62, 28, 24);
    lblCustName.SetBounds(295, 64, 275, 20);
    btnPayVoucher.SetBounds(575, 62, 190, 26);
    place(lblTax, xTaxAmount, 790, 62, 70);
    xTaxPercent.SetBounds(965, 62, 45, 24);
    place(lblAmount, xAmount, 575, 90, 80);
    btnPrintVoucher.SetBounds(760, 90, 26, 24);
    place(lblExtra, xExtra_cost, 790, 90, 120);
    place(lblRemainder, xRemainder, 575, 118, 110);

    xbook_id.MaxLength = 15;
    xCust_id.MaxLength = 6;
    xCust_Code.MaxLength = 50;
    // The tax amount is the sum of the lines' tax; the user influences it through the percent
    // beside it.
    xTaxAmount.ReadOnly = true;
    for (ui::TUniEdit* box : {&xTaxAmount, &xTaxPercent, &xExtra_cost, &xAmount}) {
        box->MaxLength = 14;
        box->Alignment = ui::taRightJustify;
    }
    // The paid amount, the extra cost and the header discount take amounts to four decimals,
    // as every money box does; the save refuses what is below 0.
    for (ui::TUniEdit* box : {&xAmount, &xExtra_cost, &xDisc_a, &xDisc_b}) box->KeyFilter = ui::TKeyFilter::Float();
    xbook_id.BindField(ds1(), "book_id");
    xCust_id.BindField(ds1(), "Cust_id");
    xCust_Code.BindField(ds1(), "Cust_Code");
    // The label follows the session's language, so CustomerShown has to fill both name columns.
    lblCustName.BindField(ds1(), RTL() ? "Cust_nameA" : "Cust_nameE");
    xTaxAmount.BindField(ds1(), "TaxAmount");
    xTaxPercent.BindField(ds1(), "TaxPercent");
    xExtra_cost.BindField(ds1(), "Extra_cost");
    xAmount.BindField(ds1(), "Amount");
    SpaceOpens(xCust_id, [this] { PickCustomer(); });
    SpaceOpens(xCust_Code, [this] { PickCustomer(); });
    btnCust.OnClick = [this] { PickCustomer(); };
    btnPayVoucher.OnClick = [this] { EditPayVoucher(); };
    btnPrintVoucher.OnClick = [this] { PrintPayVoucher(); };
    Setup.Caption(lblBook, "رقم الدفتر", "Book no.")
        .Caption(lblDriver, "السائق", "Driver")
        .Caption(lblCust, "العميل", "Customer")
        .Caption(btnCust, "...", "...")
        .Caption(lblTax, "الضريبة", "Tax")
        .Caption(lblExtra, "مصاريف إضافية", "Extra cost")
        .Caption(lblAmount, "المدفوع", "Amount")
        .Caption(btnPrintVoucher, "...", "...")
        .Caption(lblRemainder, "المتبقي", "Remainder")
        .Caption(btnPayVoucher, "تعديل سند القبض", "Edit payment voucher");
    // A new invoice holds -1 until its customer is chosen: the box shows nothing.
    TField& cust = HeaderField("Cust_id");
    cust.DisplayLabel = ByLanguage("رقم العميل", "Customer no.");
    cust.OnGetText = [](const TField& f, std::string& text, bool) {
        if (!f.IsNull() && f.AsInteger() < 0) text.clear();
    };
    // Number and code write each other's fields. Both handlers run under the same guard, so the
    // change one of them makes does not start the other; that is why CustomerCodeEntered calls
    // CustomerShown itself.
    cust.OnChange = [this](TField&) { customerGuard_.Run([this] { CustomerShown(); }); };
    HeaderField("Cust_Code").OnChange = [this](TField&) { customerGuard_.Run([this] { CustomerCodeEntered(); }); };
    for (auto [name, arabic, english] :
         {std::tuple{"Amount", "المدفوع", "Amount"}, std::tuple{"Extra_cost", "مصاريف إضافية", "Extra cost"},
          std::tuple{"book_id", "رقم الدفتر", "Book no."}})
        HeaderField(name).DisplayLabel = ByLanguage(arabic, english);
    // The remainder depends on the amount, so it is worked out again as soon as the amount
    // changes, before a save.
    HeaderField("Amount").OnChange = [this](TField&) { ShowHeaderState(); };
}

void TSalesInvoice::OpenLookups() {
    TSalesDocument::OpenLookups();
    // Inactive drivers are not offered. A driver has a single name, which serves as both the
    // Arabic and the English column the combo expects.
    SetupLookupCombo(*this, cbDriver, drivers_, driversSource_,
                     "Select Driver_id, Driver_name As NameA, Driver_name As NameE From Drivers Where Is_active <> 0 "
                     "Order By Driver_id",
                     "Driver_id", "Driver_id", "NameA", "NameE", &ds1());
}

// The base defaults come first, so the values set here win. Customer 0 is the cash customer and -1
// means none chosen yet. The guard holds back the field's handler, and CustomerShown is then
// called once by hand.
void TSalesInvoice::HeaderDefaults() {
    TSalesDocument::HeaderDefaults();
    customerGuard_.Run([this] {
        F1("Cust_id").SetValue(Settings().UseCashCustomer ? 0 : -1);
        CustomerShown();
    });
    F1("Vendor_id").SetValue(-1);
    F1("Voucher_Id").SetValue(0);
    F1("book_id").SetValue(0);
    F1("Postponed").SetValue(false);
    F1("TaxAmount").SetValue(0.0);
    F1("TaxPercent").SetValue(0.0);
}

// A new invoice of a known customer is saved at once and waits for its first line.
void TSalesInvoice::HeaderAdded() {
    // With customer -1 the save would be refused by ValidateHeader, so such an invoice stays in
    // insert until the user picks somebody. A header without a store waits as well.
    if (db1.State() != TDataSetState::dsInsert || FieldAsInt(F1("Cust_id")) < 0 || HeaderStore() <= 0) return;
    SaveHeader();
    AddLine();
    G.SetFocus();
}

// ---- the customer ----

void TSalesInvoice::CustomerShown() {
    // Copies code and both names of the current customer into the header. A null or negative
    // number skips the query, and like an unknown number it leaves the result empty, which clears
    // the three fields instead of keeping the previous customer's.
    const Variant id = F1("Cust_id").Value();
    db::RecordSet rs;
    if (!id.IsNothing() && id.AsInt() >= 0)
        rs = Conn().Db().Query("Select Cust_Code, Cust_name, Cust_nameE From Customers Where Cust_id = ?", {id});
    F1("Cust_Code").SetValue(rs.Empty() ? Variant() : rs.Value(0, 0));
    F1("Cust_nameA").SetValue(rs.Empty() ? Variant() : rs.Value(0, 1));
    F1("Cust_nameE").SetValue(rs.Empty() ? Variant() : rs.Value(0, 2));
}

// A typed code names the customer; an empty one none.
void TSalesInvoice::CustomerCodeEntered() {
    const std::string code = TrimCopy(F1("Cust_Code").AsString());
    if (code.empty()) {
        F1("Cust_id").SetValue(-1);
        CustomerShown();
        return;
    }
    // Two rows are enough to tell a unique code from a shared one. Both an unknown and a shared
    // code give the message and leave Cust_id as it was; the save decides later in
    // CheckCustomerCode.
    const db::RecordSet rs = Conn().Db().Query("Select Cust_id From Customers Where Cust_Code = ? Limit 2", {code});
    if (rs.RowCount() != 1) {
        ShowMsg(this, Fx.GetItem(7));
        return;
    }
    if (!(rs.Value(0, 0) == F1("Cust_id").Value())) F1("Cust_id").SetValue(rs.Value(0, 0));
    CustomerShown();
}

// The save's counterpart of CustomerCodeEntered: it resolves the code again, but a code that does
// not name exactly one customer stops the save instead of just showing a message.
void TSalesInvoice::CheckCustomerCode() {
    auto same = [this](const char* name) { return F1(name).Value() == F1(name).OldValue(); };
    // An edit that touches neither code nor number skips the lookup, so a stored invoice can still
    // be saved after its customer's code was changed or given to a second customer.
    if (db1.State() == TDataSetState::dsEdit && same("Cust_Code") && same("Cust_id")) return;  // as stored
    const std::string code = TrimCopy(F1("Cust_Code").AsString());
    if (code.empty()) {
        // An emptied code drops the customer. The -1 then meets the check for message 128 in
        // ValidateHeader.
        if (FieldAsInt(F1("Cust_id")) >= 0 || F1("Cust_id").IsNull()) F1("Cust_id").SetValue(-1);
        return;
    }
    const db::RecordSet rs = Conn().Db().Query("Select Cust_id From Customers Where Cust_Code = ? Limit 2", {code});
    if (rs.RowCount() != 1) {
        xCust_Code.SetFocus();
        Refuse(7);
    }
    // When number and code disagree, the code wins.
    if (!(rs.Value(0, 0) == F1("Cust_id").Value())) F1("Cust_id").SetValue(rs.Value(0, 0));
}

void TSalesInvoice::PickCustomer() {
    // Lines are priced and discounted for the customer, so the choice is closed once the first
    // line exists.
    if (!db1.Active() || HasLines()) return;
    CheckCanEdit();
    ShowSelectCust(
        [this](TUniFormSelectCust& picker, ui::TModalResult r) {
            // Tested again because the answer arrives in a callback, when the document may have
            // been closed or given lines in the meantime.
            if (r != ui::mrOk || picker.Cust_id < 0 || !db1.Active() || HasLines()) return;
            if (!Editing(db1)) db1.Edit();
            // Setting the number fires its OnChange, which fills in the code and names.
            F1("Cust_id").SetValue(int(picker.Cust_id));
        },
        true);
}

// ---- the header's save ----

void TSalesInvoice::ValidateHeader() {
    // The order matters. The percent is checked before it is spread over the lines, and spreading
    // rewrites items cost, tax and discounts, so it must come before the discount check and the
    // comparison of amount and net cost. A save made while TotalsFlag is set skips both tax steps.
    if (!TotalsFlag() && !TaxInRange(0, F1("TaxPercent").IsNull() ? 0.0 : F1("TaxPercent").AsFloat())) {
        xTaxPercent.SetFocus();
        ErrorAbort(TaxOutOfRangeText().Text(RTL()));
    }
    if (!TotalsFlag()) ApplyHeaderTaxPercent();
    // A null amount becomes 0, so the later comparisons and the receipt work with a number.
    if (F1("Amount").IsNull()) F1("Amount").SetValue(0);
    CheckCustomerCode();
    CheckHeader(120);
    CheckDateAndCommissary();
    CheckDiscount();
    if (FieldAsCurr(F1("Extra_cost")) < Currency()) Refuse(121);
    const int32_t cust = FieldAsInt(F1("Cust_id"));
    if (F1("Cust_id").IsNull() || cust < 0) Refuse(128);
    const bool postponed = F1("Postponed").AsBoolean();
    const Currency amount = FieldAsCurr(F1("Amount"));
    if (amount < Currency()) Refuse(kNegativeAmount);
    // Negative numbers were refused above, so this catches customer 0: a postponed invoice needs a
    // named customer, and by the next check it cannot be paid.
    if (cust < 1 && postponed) Refuse(125);
    if (amount > Currency() && postponed) Refuse(130);
    // Paying requires a stored header with at least one line, so the first save of a new invoice
    // cannot carry an amount. The customer is fixed while something is paid, because the receipt
    // is credited to that customer.
    if (amount > Currency()) {
        const bool stored = db1.State() == TDataSetState::dsEdit;
        if (!stored || Conn().DCount("Trans_b", KeyCondition(""), HeaderKeyValues(true)) == 0) Refuse(119);
        if (stored && !(F1("Cust_id").OldValue() == F1("Cust_id").Value())) Refuse(133);
    }
    // Stands outside the block above on purpose of its effect: with amount 0 it also refuses a net
    // cost below 0.
    if (FieldAsCurr(F1("Net_cost")) < amount) Refuse(132);
    // A driver another user deleted since it was chosen is not written.
    const TNamedRow driver{.Column = "Driver_id",
                           .Table = "Drivers",
                           .KeyColumn = "Driver_id",
                           .What = {"السائق", "driver"},
                           .MaxKey = INT16_MAX};
    if (!NamedRowExists(Conn().Db(), driver, F1("Driver_id").Value())) {
        cbDriver.SetFocus();
        ErrorAbort(NamedRowGoneText(driver, F1("Driver_id").Value()).Text(RTL()));
    }
    // What the invoice's returns settled stays paid: below it the invoice would owe again
    // what its returns credited, and no own receipt is there to lower.
    if (db1.State() == TDataSetState::dsEdit && amount < FieldAsCurr(F1("Amount"), true)) {
        const Variant returned = Conn().Db().Scalar(
            "Select Sum(Net_cost) From Trans_a Where Trans_type = 8 And Deleted = 0 And Serial_id = ?",
            {FieldAsInt(F1("Trans_ID"))});
        if (!returned.IsNothing() && amount < returned.AsCurrency()) Refuse(kBelowReturns);
    }
}

// A header tax percent typed by the user: every line of an item with VAT takes it (its tax
// of its price), the others have none; the totals follow.
void TSalesInvoice::ApplyHeaderTaxPercent() {
    // A header still being inserted has no lines to change.
    if (db1.State() != TDataSetState::dsEdit) return;
    const Variant& typed = F1("TaxPercent").Value();
    // An unchanged percent ends here. The field can hold an average worked out below, and
    // spreading that over the lines would replace their own rates.
    if (typed == F1("TaxPercent").OldValue()) return;
    const double percent = typed.IsNothing() ? 0.0 : typed.AsFloat();
    db::Connection& db = Conn().Db();
    const db::Params key = HeaderKeyValues(true);
    const db::RecordSet lines = db.Query("Select Row_id, Item_id, Price From Trans_b Where " + KeyCondition(""), key);
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const TLineTax tax = LineTax(Conn(), lines.Value(r, 1).AsString(), lines.Value(r, 2).AsCurrency(), percent);
        db::Params values{tax.amount, tax.percent};
        // The parameters follow the placeholders: tax amount, tax percent, the key's values, then
        // the row number.
        values.insert(values.end(), key.begin(), key.end());
        values.push_back(lines.Value(r, 0));
        db.Execute("Update Trans_b Set TaxAmount = ?, TaxPercent = ? Where " + KeyCondition("") + " And Row_id = ?",
                   values);
    }
    // Summed after the loop, so the totals already include the new line taxes.
    const TSalesTotals totals = SalesLineTotals(db, HeaderStore(true), int16_t(FieldAsInt(F1("Trans_type"), true)),
                                                FieldAsInt(F1("Trans_ID"), true));
    headerGuard_.Run([&] {
        const Currency items = totals.itemsCost;
        // Needs the old items cost as well as the new one, so it is computed before Items_cost is
        // overwritten just below.
        const THeaderDiscount discount = HeaderDiscountOf(FieldAsCurr(F1("Items_cost")), items,
                                                          {FieldAsCurr(F1("Disc_a")), FieldAsCurr(F1("Disc_b"))});
        F1("Items_cost").SetValue(items);
        F1("TaxAmount").SetValue(totals.taxAmount);
        // The header ends up with the effective rate, which may differ from the typed one. If 10
        // percent was typed and half of items costing 200 carry VAT, the tax is 10 and the percent
        // becomes 10 x 100 / 200 = 5. Without items it is 0, which avoids a division by zero.
        F1("TaxPercent").SetValue(items > Currency() ? totals.taxAmount * 100.0 / items.ToDouble() : 0.0);
        if (items > Currency()) {
            F1("Disc_a").SetValue(discount.amount);
            F1("Disc_b").SetValue(discount.percent);
        }
    });
}

void TSalesInvoice::UpdateInvoiceLedger() { PostNetCost(); }

// The paid amount is the invoice's own receipt: made when first paid, changed with the
// amount (after the cash box's check), removed at 0.
void TSalesInvoice::UpdatePayVoucher() {
    // Nothing is lost by leaving here: ValidateHeader refuses an amount on a header still being
    // inserted.
    if (db1.State() == TDataSetState::dsInsert) return;
    const Currency amount = FieldAsCurr(F1("Amount")), before = FieldAsCurr(F1("Amount"), true);
    const int32_t voucherId = FieldAsInt(F1("Voucher_Id"));
    // Amount also holds what returns and other receipts settled: the own receipt moves by
    // the change the user made.
    if (amount == before) return;
    Tx60ADODataSet& receipt = OwnReceipt(voucherId);
    // Covers both no receipt yet and a number whose voucher is not found. The new receipt holds
    // the increase alone: if returns settled 30 and the user raises the amount to 50, it is
    // written for 20. A decrease has no own receipt to lower.
    if (voucherId == 0 || receipt.IsEmpty()) {
        if (amount > before) F1("Voucher_Id").SetValue(InsertOwnReceipt(amount - before));
        return;
    }
    const Currency credited = FieldAsCurr(receipt.FieldByName("Credits"));
    // With a receipt of 50 and the amount going from 80 to 60, the receipt becomes 30. Going from
    // 80 to 20 would give -10, meaning more is withdrawn than the receipt holds, and is refused.
    const Currency receipted = credited + amount - before;
    if (receipted < Currency()) Refuse(132);
    if (!Cash().ValidateCashLedger(receipted, Currency(), credited, Currency(),
                                   FieldAsInt(receipt.FieldByName("Trans_date")), true, 0))
        Refuse(131);
    receipt.Edit();
    // The new credit is put into the open row first, because the check of later months receives
    // the row itself. The flag tells it whether the receipt is about to disappear.
    receipt.FieldByName("Credits").SetValue(receipted);
    // Less cash received in its month must not overdraw a later month of the box.
    if (!CashBoxStaysCovered(Cash(), receipt, receipted == Currency())) Refuse(131);
    // The old effects are taken back before the row is posted, and the new ones are applied after
    // Post. Skipping either half would count the receipt twice or not at all.
    if (const auto refused = PostVoucherEffects(Cash(), receipt, true, false)) ErrorAbort(*refused);
    if (receipted == Currency()) {
        // The edit holding the zero credit is dropped before the row is deleted. Voucher_Id
        // returns to 0, so the next payment makes a new receipt and the voucher buttons disappear.
        receipt.Cancel();
        receipt.Delete();
        F1("Voucher_Id").SetValue(0);
        return;
    }
    receipt.Post();
    if (const auto refused = PostVoucherEffects(Cash(), receipt, false, false)) ErrorAbort(*refused);
}

// ---- guards ----

bool TSalesInvoice::VouchersOfInvoice(bool ownToo) {
    std::string where = "Source_type = ? And Source_id = ? And Deleted = 0 And ";
    db::Params values{F1("Trans_type").AsInteger(), FieldAsInt(F1("Trans_ID"))};
    if (ownToo) {
        where += "Trans_type In (0, 1, 2)";
    } else {
        where += "(Trans_type In (1, 2) Or (Trans_type = 0 And Trans_id <> ?))";
        values.push_back(FieldAsInt(F1("Voucher_Id")));
    }
    return Conn().DCount("Vouchers", where, values) > 0;
}

// Without a stored header there can be no foreign voucher, so the answer is true without a query.
bool TSalesInvoice::HasOnlyOwnVoucher() { return !HasHeader() || !VouchersOfInvoice(false); }

// The first reason found is the one reported. A new document needs the change right alone. The
// invoice's own receipt does not block an edit, since UpdatePayVoucher can adjust it.
void TSalesInvoice::CheckCanEdit() {
    CheckChangeRight();
    if (!HasHeader()) return;
    if (AnyLineReturned()) Refuse(16);
    if (IsDeleted()) Refuse(4);
    if (F1("Posted").AsBoolean()) Refuse(17);
    if (!HasOnlyOwnVoucher()) Refuse(18);
}

// Any payment of the invoice, its own receipt included, keeps it; so do goods returned
// against it (their stock and credit would stay while the sale is undone).
void TSalesInvoice::CheckCanDelete() {
    if (VouchersOfInvoice(true)) Refuse(18);
    // Looks both for a return document that names this invoice and for lines marked as returned;
    // either one is enough to refuse.
    if (InvoiceHasReturn(Conn().Db(), kSalesReturn, FieldAsInt(F1("Trans_ID"))) || AnyLineReturned()) Refuse(18);
}

// A postponed invoice posted nothing: it is only flagged.
void TSalesInvoice::DeleteDocument() {
    if (F1("Trans_type").AsInteger() != 11) return TSalesDocument::DeleteDocument();
    Conn().Db().Execute("Update Trans_a Set Deleted = 1 Where " + KeyCondition(""), HeaderKeyValues(true));
}

// A line's delete must leave the paid amount within the net cost.
void TSalesInvoice::ReverseLine() {
    const Currency paid = FieldAsCurr(F1("Amount"));
    // With a net cost of 100, 80 paid and a line of 30, 70 would remain, so the delete is refused.
    // It is tested before the base method, while the line's postings are still untouched.
    if (paid > Currency() && paid > FieldAsCurr(F1("Net_cost")) - LineGross(true)) Refuse(134);
    TSalesDocument::ReverseLine();
}

// Closing on an invoice left without lines: its receipt and its net cost (an extra cost)
// taken back from the ledgers before its row goes.
void TSalesInvoice::BeforeDropEmpty() {
    Tx60ADODataSet& receipt = OwnReceipt(FieldAsInt(F1("Voucher_Id")));
    if (!receipt.IsEmpty()) {
        receipt.Edit();
        // The flag is true because the whole receipt goes. The cash box is checked before its
        // effects are taken back, and the row is deleted last, as both calls still read it.
        if (!CashBoxStaysCovered(Cash(), receipt, true)) Refuse(131);
        if (const auto refused = PostVoucherEffects(Cash(), receipt, true, false)) ErrorAbort(*refused);
        receipt.Cancel();
        receipt.Delete();
    }
    const Currency net = FieldAsCurr(F1("Net_cost"));
    // The net cost goes back with its sign reversed into the month of the invoice's date. A zero
    // net cost or a missing customer has no posting to undo, and a failed posting stops the close
    // with the ledger's message.
    if (net != Currency() && FieldAsInt(F1("Cust_id")) >= 0 &&
        !PostCustLedgerFromFields(Cash(), F1("Cust_id"), F1("Trans_date"), false, -net, Currency()))
        ErrorAbort(Cash().ErrorMessage());
}

// Leaving the document is the moment the automatic payment is made, once the lines are complete.
void TSalesInvoice::LeavingDocument() { SettleCashCustomerInvoice(); }

void TSalesInvoice::SettleCashCustomerInvoice() {
    // An invoice qualifies when it has lines, belongs to customer 0, has nothing paid and is not
    // deleted, posted or paid by foreign vouchers. A partly paid one is left as it is.
    if (!Settings().AutomaticInvoicePayment || TotalsFlag() || !HasLines() || IsDeleted() || F1("Posted").AsBoolean() ||
        FieldAsCurr(F1("Amount")) > Currency() || FieldAsInt(F1("Cust_id")) != 0 || !HasOnlyOwnVoucher())
        return;
    db1.Edit();
    // Setting the amount is enough: the save that follows runs the usual checks and writes the
    // receipt through UpdatePayVoucher.
    F1("Amount").SetValue(F1("Net_cost").Value());
    SaveHeader();
}

// ---- what the header shows ----

void TSalesInvoice::ShowHeaderState() {
    const bool lines = HasLines();
    // Date, customer and book number are locked by the first line and open again when the last one
    // is deleted.
    for (ui::TUniEdit* box : {&xTrans_date, &xCust_id, &xCust_Code, &xbook_id}) box->ReadOnly = lines;
    btnDate.Enabled = !lines;
    btnCust.Enabled = !lines;
    // Amounts are typed once the invoice has lines and something to pay.
    const bool amounts = lines && FieldAsCurr(F1("Net_cost")) > Currency();
    for (ui::TUniEdit* box : {&xAmount, &xExtra_cost, &xDisc_a, &xDisc_b}) box->ReadOnly = !amounts;
    const bool shown = db1.Active() && (HasHeader() || Editing(db1));
    // A net cost of 100 with 30 paid shows 70.00. Without a document the caption is blank, not
    // 0.00.
    xRemainder.Caption = shown ? (FieldAsCurr(F1("Net_cost")) - FieldAsCurr(F1("Amount"))).ToFixed(2) : std::string();
}

void TSalesInvoice::UpdatePayButtons() {
    // The buttons need a saved header that is not being edited, an own receipt, no foreign voucher
    // and no returned line, so they do not act on an amount still being typed.
    const bool shown = db2.Active() && HasHeader() && !Editing(db1) && FieldAsInt(F1("Voucher_Id")) > 0 &&
                       HasOnlyOwnVoucher() && !AnyLineReturned();
    btnPayVoucher.Visible = shown;
    btnPrintVoucher.Visible = shown;
}

void TSalesInvoice::EditPayVoucher() {
    // EditPayVoucher is public, so it repeats the conditions and does nothing when they fail,
    // whatever the button's state.
    if (!HasHeader() || FieldAsInt(F1("Voucher_Id")) <= 0 || !HasOnlyOwnVoucher()) return;
    OpenCustPayVoucher(FieldAsInt(F1("Voucher_Id")));
}

void TSalesInvoice::PrintPayVoucher() {
    // The same conditions as for editing: without an own receipt there is no voucher number to
    // print.
    if (!HasHeader() || FieldAsInt(F1("Voucher_Id")) <= 0 || !HasOnlyOwnVoucher()) return;
    PrintRep413(FieldAsInt(F1("Voucher_Id")), 0);
}

TSalesInvoice& SalesInvoice() {
    // The Open right is tested before the form is requested, so a refusal leaves the session's
    // screens as they are. StartNumber is set before Show, which then starts from it.
    CheckOpenPermission("Sales_Invoice");
    TSalesInvoice& form = UniMainModule().Form<TSalesInvoice>();
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
