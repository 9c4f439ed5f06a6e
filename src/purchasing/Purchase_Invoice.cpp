// The purchase invoice's header: the vendor, the figures, the checks of a save, the vendor's
// net-cost posting, the guards, delete and close.
#include "purchasing/Purchase_Invoice.h"

#include <algorithm>
#include <stdexcept>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "engine/CashLedgerss.h"
#include "engine/Items.h"
#include "engine/LedgerFieldWrappers.h"
#include "engine/Stock.h"
#include "lib/DataSetSource.h"
#include "lib/IntDates.h"
#include "masterdata/Select_Vendor.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "reports/Rep437_PInvoice.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Purchase_Invoice", "Purchase invoice", "فاتورة مشتريات");
    RegisterProc("PurchaseInvoice", [] {
        if (CheckBranchSelected()) PurchaseInvoice();
    });
});

bool Changed(const TField& f) { return !(f.Value() == f.OldValue()); }

}  // namespace

TDocumentMember TPurchaseInvoice::Describe() {
    TDocumentMember m;
    m.ScreenKey = "Purchase_Invoice";
    m.HeaderTable = "Trans_a";
    m.HeaderKey = {"Store_id", "Trans_type", "Trans_ID"};
    m.NumberColumn = "Trans_ID";
    m.NewType = 5;
    m.ListedTypes = {5, 10};
    m.BookColumn = "book_id";
    m.BookRepeatedFx = 124;
    m.ReturnedColumn = "Qty_out";
    // The vendor's code and names come with the header.
    m.HeaderSelect =
        "Select a.*, v.Vendor_Code As Vendor_code, v.Vendor_name As Vendor_name1, v.Vendor_nameE As Vendor_namee1 "
        "From Trans_a a Left Join Vendors v On v.Vendor_id = a.Vendor_id";
    m.HeaderAlias = "a";
    m.LineTable = "Trans_b";
    m.LineAlias = "b";
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, i.Use_date As ItemUseDate, "
        "u.Name_a As UnitNameA, u.Name_e As UnitNameE From Trans_b b "
        "Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    m.ItemFields = {"Item_id", "ItemNameA", "ItemNameE"};
    m.UnitFields = {"Unit_id", "UnitNameA", "UnitNameE"};
    m.EnterJumpFields = {"ItemNameA", "ItemNameE", "UnitNameA", "UnitNameE"};
    m.SpaceFields = {"Exp_date"};
    m.ItemPickerMask = 4;  // items that may be bought
    m.NotFoundFx = 1;
    m.DeletedFx = 15;
    m.PostedFx = 18;
    m.ConfirmDeleteFx = 17;
    m.LineDeleteFx = 20;
    m.LineNameField = IsArabicSession() ? "ItemNameA" : "ItemNameE";
    m.Deletion = TDocDeletion::StockEngine;
    m.Goto = {
        {TDocGotoKind::Number, "رقم الفاتورة", "Invoice no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::ColumnNumber, "رقم الدفتر", "Book Id", 128, "book_id", {}, {}, {}},
        {TDocGotoKind::PartyPrefix, "كود المورد", "Vendor Code.", 113, "Vendor_Code", "Vendors", "Vendor_id",
         "Vendor_id"},
        {TDocGotoKind::PartyPrefix, "اسم المورد", "Vendor name", 114,
         IsArabicSession() ? "Vendor_name" : "Vendor_nameE", "Vendors", "Vendor_id", "Vendor_id"},
        {TDocGotoKind::Date, "تاريخ الفاتورة", "Invoice Date", 0, {}, {}, {}, {}},
    };
    m.Print = [](int32_t store, int32_t number) { PrintRep437(store, number); };
    m.HeaderNames = {NamedVendor("Vendor_id")};
    return m;
}

TPurchaseInvoice::TPurchaseInvoice(TUniMainModule& m)
    : TDocumentForm(
          m, "PurchaseInvoice", Describe(),
          {
              {1, "السند المحدد غير موجود.", "Specified voucher not found."},
              {3, "رقم المورد غير صحيح.", "Incorrect vendor number."},
              {4, "المورد المحدد موقوف.", "The specified vendor is suspended."},
              {5, "قيمة أو نسبة الخصم غير صحيحة.", "Invalid discount amount or percentage."},
              {6, "قيمة المصاريف الإضافية غير صحيحة.", "Invalid extra cost value."},
              {7, "لا يمكن إضافة صنف مجمع.", "Can't add an assembled Item."},
              {8, "رقم الشحنة أو تاريخ انتهاء الصلاحية غير صحيح.", "Either batch number or expire date incorrect."},
              {9, "وحدة القياس غير صحيحة.", "Incorrect measurement unit."},
              {10, "الكمية غير صحيحة.", "Invalid quantity value."},
              {11, "التكلفة غير صحيحة.", "Incorrect cost."},
              {12, "لا يمكن تعديل أو حذف هذا السجل لأنه تم إرجاع كمية من الصنف.",
               "Can't edit or delete this record because some of item quantity has been rejected."},
              {15, "لا يمكن التعديل أو الإلغاء لأن هذه الحركة ملغاة.",
               "Editing or deleteing is not allowed because this transaction is already deleted."},
              {16, "توجد مدفوعات أو أصناف مرتجعة لهذه الفاتورة، لا يمكن الإلغاء أو التعديل.",
               "Some payments or some items has been rejected. Can't delete or edit."},
              {17, "سيتم إلغاء الحركة رقم (@).", "Attempt to delete transaction number (@)."},
              {18, "لا يمكن التعديل أو الإلغاء لأن هذه الحركة مرحلة إلى الحسابات.",
               "Editing or deleteing is not allowed because this transaction is posted to Accounts."},
              {19, "من فضلك أدخل رقم المستودع.", "Please, Enter The Store No."},
              {20, "هل تريد حذف السجل الحالي :@ ؟", "do you want to delete current record :@ ?"},
              {112, "رقم الفاتورة", "Invoice no."},
              {113, "كود المورد", "Vendor Code."},
              {114, "اسم المورد", "Vendor name"},
              {116, "لا يمكن تغيير رقم المستودع، الفاتورة لها أصناف مرتبطة به.",
               "Changing stock no. is not allowed, the invoice has items related to it."},
              {122, "لا يمكن تأجيل فاتورة بدون اسم مورد.", "Can't postponed invoice without vendor name."},
              {124, "رقم الدفتر مكرر.", "Repeated book Id."},
              {126, "المبلغ أكبر من صافي الفاتورة.", "The amount greater than bill net cost."},
              {127, "سيصبح رصيد الصندوق مكشوفاً، لا يمكن الاستمرار.",
               "Cash becomes negative amount. Can'' T Continue this process.'"},
              {128, "رقم الدفتر", "Book ID"},
              // The server's own checks of what the screen's boxes already hold back.
              {200, "لا يمكن تغيير التاريخ أو المورد أو رقم الدفتر، الفاتورة لها أصناف.",
               "Changing the date, the vendor or the book number is not allowed, the invoice has items."},
              {201, "المبلغ المدفوع لا يكون سالباً.", "The paid amount must not be negative."},
              {202, "لا توجد أصناف، لا يمكن سداد هذه الفاتورة.", "No items exist, can't pay this invoice."},
          }),
      module_(m) {
    Setup.Caption(*this, "  فاتورة مشتريات", "  Purchase invoice");
    BuildLayout();
    WireHeaderFields();
    AddLineColumns();
    WireLineFields();
    InitDocumentForm();
}

TPurchaseInvoice::~TPurchaseInvoice() = default;

TTStock& TPurchaseInvoice::Stock() {
    if (!module_.Stock) throw std::logic_error(Name() + ": the session has no stock engine");
    return *module_.Stock;
}

TCashLedger& TPurchaseInvoice::Cash() {
    if (!module_.CashLedger) throw std::logic_error(Name() + ": the session has no money-ledger engine");
    return *module_.CashLedger;
}

int16_t TPurchaseInvoice::HeaderStore(bool stored) { return int16_t(FieldAsInt(F1("Store_id"), stored)); }

bool TPurchaseInvoice::HeaderHasLines() {
    return db1.State() != TDataSetState::dsInsert &&
           Conn().DCount("Trans_b", KeyCondition(""), HeaderKeyValues(true)) > 0;
}

void TPurchaseInvoice::BuildLayout() {
    SetClientSize(1240, 640);  // the grid's fifteen columns
    pnlHeader.Height = 176;
    PlaceLabelled(lblStore, xStore_id, 10, 6, 50);
    cbStore.SetBounds(165, 6, 170, 24);
    PlaceLabelled(lblNumber, xTrans_id, 345, 6, 90);
    PlaceLabelled(lblBook, xBook_Id, 345, 34, 90);
    PlaceLabelled(lblDate, xTrans_date, 10, 34, 100);
    btnPickDate.SetBounds(215, 34, 28, 24);
    PlaceLabelled(lblVendorInv, xVendor_Inv_id, 345, 62, 90);
    PlaceLabelled(lblVendor, xVendor_code, 10, 62, 90);
    btnPick.SetBounds(205, 62, 28, 24);
    xVendorName.SetBounds(10, 92, 330, 20);
    PlaceLabelled(lblTax, xTaxAmount, 10, 118, 90);
    PlaceLabelled(lblTaxPercent, xTaxPercent, 345, 118, 60);
    PlaceLabelled(lblRemarks, xRemarks, 10, 146, 440);
    grpFinance.SetBounds(600, 4, 630, 166);
    grpFinance.TabLast = true;
    PlaceLabelled(lblGross, xItems_cost, 8, 6, 110);
    PlaceLabelled(lblDisc_a, xDisc_a, 8, 34, 110);
    PlaceLabelled(lblDisc_b, xDisc_b, 8, 62, 60);
    PlaceLabelled(lblExtra, xExtra_cost, 8, 90, 110);
    PlaceLabelled(lblNet, xNet_cost, 8, 118, 110);
    PlaceLabelled(lblAmount, xAmount, 330, 6, 110);
    PlaceLabelled(lblRemainder, xRemainder, 330, 34, 110);
    btnPay.SetBounds(330, 64, 200, 26);
    btnPrintVoucher.SetBounds(540, 64, 30, 26);
    lblCurItemLedgerTitle.SetBounds(590, 10, 140, 20);
    lblCurItemLedger.SetBounds(735, 10, 150, 20);

    xTrans_id.ReadOnly = true;
    xItems_cost.ReadOnly = true;
    xNet_cost.ReadOnly = true;
    xTaxAmount.ReadOnly = true;
    // The header's tax percent follows from the lines' tax (it is not typed).
    xTaxPercent.ReadOnly = true;
    xStore_id.MaxLength = 6;
    xTrans_date.MaxLength = 10;
    xBook_Id.MaxLength = 15;
    xVendor_Inv_id.MaxLength = 15;
    xVendor_code.MaxLength = 50;
    for (ui::TUniEdit* box :
         {&xItems_cost, &xDisc_a, &xDisc_b, &xExtra_cost, &xNet_cost, &xAmount, &xTaxAmount, &xTaxPercent}) {
        box->MaxLength = 14;
        box->Alignment = ui::taRightJustify;
    }
    // The paid amount takes amounts to four decimals, as every money box does; the save
    // refuses one below 0.
    xAmount.KeyFilter = ui::TKeyFilter::Float();
    xStore_id.BindField(ds1(), "Store_id");
    xTrans_id.BindField(ds1(), "Trans_ID");
    xBook_Id.BindField(ds1(), "book_id");
    xTrans_date.BindField(ds1(), "Trans_date");
    xVendor_Inv_id.BindField(ds1(), "Vendor_Inv_ID");
    xVendor_code.BindField(ds1(), "Vendor_code");
    xVendorName.BindField(ds1(), RTL() ? "Vendor_name1" : "Vendor_namee1");
    xRemarks.BindField(ds1(), "Remarks");
    xTaxAmount.BindField(ds1(), "TaxAmount");
    xTaxPercent.BindField(ds1(), "TaxPercent");
    xItems_cost.BindField(ds1(), "Items_cost");
    xDisc_a.BindField(ds1(), "Disc_a");
    xDisc_b.BindField(ds1(), "Disc_b");
    xExtra_cost.BindField(ds1(), "Extra_cost");
    xNet_cost.BindField(ds1(), "Net_cost");
    xAmount.BindField(ds1(), "Amount");
    SpaceOpens(xVendor_code, [this] { PickVendor(); });
    btnPick.OnClick = [this] { PickVendor(); };
    btnPickDate.OnClick = [this] { PickDate(); };
    btnPay.OnClick = [this] { EditPayVoucher(); };
    btnPrintVoucher.OnClick = [this] { PrintPayVoucher(); };
    Setup.Caption(lblStore, "المستودع", "Store")
        .Caption(lblNumber, "رقم الفاتورة", "Invoice no.")
        .Caption(lblBook, "رقم الدفتر", "Book no.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(btnPickDate, "...", "...")
        .Caption(lblVendorInv, "فاتورة المورد", "Vendor inv. no.")
        .Caption(lblVendor, "المورد", "Vendor")
        .Caption(btnPick, "...", "...")
        .Caption(lblTax, "الضريبة", "Tax")
        .Caption(lblTaxPercent, "نسبة الضريبة", "Tax Percent")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblGross, "الإجمالي", "Gross")
        .Caption(lblDisc_a, "قيمة الخصم", "Disc. amount")
        .Caption(lblDisc_b, "%", "%")
        .Caption(lblExtra, "مصاريف إضافية", "Extra cost ")
        .Caption(lblNet, "الصافي", "Net Cost ")
        .Caption(lblAmount, "المدفوع", "Amount")
        .Caption(lblRemainder, "المتبقي", "Remainder")
        .Caption(btnPay, "تعديل سند الصرف", "Edit outlay voucher")
        .Caption(btnPrintVoucher, "...", "...")
        .Caption(lblCurItemLedgerTitle, "رصيد الصنف الحالي", "Current Item Ledger");
}

void TPurchaseInvoice::OpenLookups() { OpenCurrentStoreCombo(cbStore); }

void TPurchaseInvoice::HeaderDefaults() {
    for (const char* zero : {"Items_cost", "Disc_a", "Disc_b", "Extra_cost", "Net_cost", "Amount", "Voucher_Id",
                             "book_id", "Vendor_Inv_ID", "Pay_Method_no"})
        F1(zero).SetValue(0);
    F1("Cust_id").SetValue(-1);
    F1("TaxAmount").SetValue(0.0);
    F1("TaxPercent").SetValue(0.0);
    F1("Postponed").SetValue(false);
    vendorGuard_.Run([this] {
        F1("Vendor_id").SetValue(Settings().UseGeneralVendor ? 0 : -1);
        VendorShown();
    });
    ShowHeaderState();
}

// ---- the vendor ----

void TPurchaseInvoice::VendorShown() {
    const Variant id = F1("Vendor_id").Value();
    db::RecordSet rs;
    if (!id.IsNothing() && id.AsInt() >= 0)
        rs = Conn().Db().Query("Select Vendor_Code, Vendor_name, Vendor_nameE From Vendors Where Vendor_id = ?", {id});
    F1("Vendor_code").SetValue(rs.Empty() ? Variant() : rs.Value(0, 0));
    F1("Vendor_name1").SetValue(rs.Empty() ? Variant() : rs.Value(0, 1));
    F1("Vendor_namee1").SetValue(rs.Empty() ? Variant() : rs.Value(0, 2));
}

Variant TPurchaseInvoice::VendorOfCode(const std::string& code) {
    const db::RecordSet rs =
        Conn().Db().Query("Select Vendor_id From Vendors Where Vendor_Code = ? Order By Vendor_id Limit 2", {code});
    return rs.RowCount() == 1 ? rs.Value(0, 0) : Variant();
}

// Leaving the code box: a code names exactly one vendor; an empty one none.
void TPurchaseInvoice::VendorCodeEntered() {
    const std::string code = TrimCopy(F1("Vendor_code").AsString());
    if (code.empty()) {
        if (FieldAsInt(F1("Vendor_id")) != -1) F1("Vendor_id").SetValue(-1);
        VendorShown();
        return;
    }
    const Variant vendor = VendorOfCode(code);
    if (vendor.IsNothing()) {
        ShowMsg(this, Fx.GetItem(3));
        return;
    }
    if (!(vendor == F1("Vendor_id").Value())) F1("Vendor_id").SetValue(vendor);
    VendorShown();
}

void TPurchaseInvoice::CheckVendorCode() {
    if (db1.State() == TDataSetState::dsEdit && !Changed(F1("Vendor_code")) && !Changed(F1("Vendor_id"))) return;
    const std::string code = TrimCopy(F1("Vendor_code").AsString());
    if (code.empty()) {
        if (F1("Vendor_id").IsNull() || FieldAsInt(F1("Vendor_id")) >= 0) F1("Vendor_id").SetValue(-1);
        return;
    }
    const Variant vendor = VendorOfCode(code);
    if (vendor.IsNothing()) {
        xVendor_code.SetFocus();
        Refuse(3);
    }
    if (!(vendor == F1("Vendor_id").Value())) F1("Vendor_id").SetValue(vendor);
}

void TPurchaseInvoice::PickVendor() {
    if (!db1.Active() || HasLines()) return;
    CheckCanEdit();
    ShowSelectVendor(
        [this](TUniFormSelectVendor& picker, ui::TModalResult r) {
            if (r != ui::mrOk || picker.Vendor_id < 0 || !db1.Active() || HasLines()) return;
            if (!Editing(db1)) db1.Edit();
            F1("Vendor_id").SetValue(int(picker.Vendor_id));
        },
        true);
}

void TPurchaseInvoice::PickDate() { PickHeaderDate(xTrans_date, true); }

// ---- the figures ----

// Rounded as the firm's settings stand now: another user may have changed the rounding
// since this session read its own copy.
Currency TPurchaseInvoice::NetCostOfHeader() {
    return RoundAmount(FirmSettings(),
                       FieldAsCurr(F1("Items_cost")) + FieldAsCurr(F1("Extra_cost")) - FieldAsCurr(F1("Disc_a")));
}

// The header discount's amount and percent follow each other over the items cost, and the
// net cost and remainder follow them.
void TPurchaseInvoice::WireHeaderFields() {
    auto follow = [this](std::string_view changed) {
        headerGuard_.Run([&] {
            const Currency items = FieldAsCurr(F1("Items_cost"));
            if (items > Currency()) {
                if (changed == "Disc_a")
                    F1("Disc_b").SetValue(MulDiv(FieldAsCurr(F1("Disc_a")), Currency(100), items));
                else if (changed == "Disc_b")
                    F1("Disc_a").SetValue(MulDiv(items, FieldAsCurr(F1("Disc_b")), Currency(100)));
            }
            F1("Net_cost").SetValue(NetCostOfHeader());
            ShowHeaderState();
        });
    };
    for (const char* name : {"Disc_a", "Disc_b", "Extra_cost"})
        HeaderField(name).OnChange = [follow, name](TField&) { follow(name); };
    HeaderField("Amount").OnChange = [this](TField&) { ShowHeaderState(); };
    HeaderField("Vendor_id").OnChange = [this](TField&) { vendorGuard_.Run([this] { VendorShown(); }); };
    HeaderField("Vendor_code").OnChange = [this](TField&) { vendorGuard_.Run([this] { VendorCodeEntered(); }); };
    // A new invoice holds -1 until its vendor is chosen.
    for (auto [name, arabic, english] :
         {std::tuple{"Amount", "المدفوع", "Amount"}, std::tuple{"Extra_cost", "مصاريف إضافية", "Extra cost"},
          std::tuple{"book_id", "رقم الدفتر", "Book no."}, std::tuple{"Store_id", "رقم المستودع", "Store no."},
          std::tuple{"Trans_date", "التاريخ", "Date"}, std::tuple{"Disc_a", "قيمة الخصم", "Disc. amount"},
          std::tuple{"Disc_b", "نسبة الخصم", "Disc. %"},
          std::tuple{"Vendor_Inv_ID", "فاتورة المورد", "Vendor inv. no."}})
        HeaderField(name).DisplayLabel = ByLanguage(arabic, english);
}

// ---- the header's save ----

void TPurchaseInvoice::ValidateHeader() {
    if (F1("Amount").IsNull()) F1("Amount").SetValue(0);
    CheckVendorCode();
    const Variant store = F1("Store_id").Value();
    if (store.IsNothing() || Conn().DCount("Stores", "Store_id = ?", {store}) == 0) {
        xStore_id.SetFocus();
        Refuse(19);
    }
    const bool stored = db1.State() == TDataSetState::dsEdit;
    const bool lines = stored && HeaderHasLines();
    // Lines keep their store, their date and their vendor's account: the boxes hold them
    // back in the browser, and the server refuses them whatever the request said.
    if (lines && !TotalsFlag()) {
        if (HeaderStore(true) != HeaderStore()) Refuse(116);
        if (Changed(F1("Trans_date")) || Changed(F1("Vendor_id")) || Changed(F1("book_id"))) Refuse(200);
    }
    const int32_t date = FieldAsInt(F1("Trans_date"));
    if (date <= 0 || !IsValidIntDate(date)) {
        xTrans_date.SetFocus();
        ErrorAbort(SessionBiText("تاريخ الفاتورة غير صحيح.", "Incorrect invoice date."));
    }
    const int32_t vendor = F1("Vendor_id").IsNull() ? -1 : FieldAsInt(F1("Vendor_id"));
    if (vendor < 1 && !Conn().DLookup("Vendors", "Is_Active", "Vendor_id = ?", {vendor}).AsBool()) Refuse(4);
    const Currency items = FieldAsCurr(F1("Items_cost")), percent = FieldAsCurr(F1("Disc_b"));
    if (items <= Currency() && (percent > Currency() || FieldAsCurr(F1("Disc_a")) > Currency(1))) Refuse(5);
    if (percent < Currency() || percent > Currency(100)) Refuse(5);
    if (FieldAsCurr(F1("Extra_cost")) < Currency()) Refuse(6);
    if (vendor < 1 && F1("Postponed").AsBoolean()) Refuse(122);
    // The net cost is the server's figure, never the request's; it stays as it was saved
    // while its figures do.
    const Currency net = NetKeptOrFigured({"Items_cost", "Extra_cost", "Disc_a"}, [this] { return NetCostOfHeader(); });
    F1("Net_cost").SetValue(net);
    // The amount holds what was paid and what returns settled; a return's own figures
    // (an extra cost of 7.5) never block the invoice's saves, so the paid amount is checked
    // when the save changes it, and the net cost against it when the net cost falls.
    const Currency amount = FieldAsCurr(F1("Amount"));
    const bool amountChanged = !stored || Changed(F1("Amount"));
    if (amountChanged && amount < Currency()) Refuse(201);
    if (amountChanged && amount > Currency() && !lines && !TotalsFlag()) Refuse(202);
    const bool netFell = !stored || FieldAsCurr(F1("Net_cost")) < FieldAsCurr(F1("Net_cost"), true);
    if ((amountChanged || netFell) && amount > Currency() && amount > FieldAsCurr(F1("Net_cost"))) Refuse(126);
    if (F1("Trans_type").AsInteger() != 10) F1("Trans_type").SetValue(5);
}

int64_t TPurchaseInvoice::NextNumber() { return NextPurchaseInvoiceNumber(Conn()); }

// Bought (type 5) and postponed (type 10) invoices share one sequence: one more than the
// highest bought one, raised past the numbers postponed invoices hold, so that releasing one
// (it keeps its number) never meets a bought invoice of that number.
int32_t NextPurchaseInvoiceNumber(Tx11AdoConnection& conn) {
    const Variant next = conn.GetNextID("Trans_a", "Trans_ID", "Trans_type = 5");
    int32_t number = next.IsNothing() ? 1 : std::max<int32_t>(int32_t(next.AsFloat()), 1);
    const db::RecordSet held = conn.Db().Query(
        "Select Trans_ID From Trans_a Where Trans_type = 10 And Trans_ID >= ? Order By Trans_ID", {number});
    for (size_t r = 0; r < held.RowCount(); ++r) {
        const int32_t taken = held.Value(r, 0).AsInt();
        if (taken > number) break;
        if (taken == number) ++number;
    }
    return number;
}

// The cash box first, as the ledger engine and the voucher screens take it; the invoice's
// row comes next (the document form's claim), the vendor's account last.
void TPurchaseInvoice::TakeUnitLocks() { Cash().LockCashBox(); }

bool TPurchaseInvoice::PostsToVendor(bool stored) {
    if (stored && db1.State() == TDataSetState::dsInsert) return false;
    const Variant& vendor = stored ? F1("Vendor_id").OldValue() : F1("Vendor_id").Value();
    auto flag = [&](const char* name) { return VarIsTrue(stored ? F1(name).OldValue() : F1(name).Value()); };
    return FieldAsInt(F1("Trans_type"), stored) == 5 && !flag("Postponed") && !flag("Deleted") && !vendor.IsNothing() &&
           vendor.AsInt() >= 0;
}

// The vendor's credit of the net cost: the stored posting taken back, the new one made (the
// difference alone when the account and month stay).
void TPurchaseInvoice::UpdateInvoiceLedger() {
    const bool before = PostsToVendor(true), now = PostsToVendor(false);
    const Currency oldNet = before ? FieldAsCurr(F1("Net_cost"), true) : Currency();
    const Currency net = now ? FieldAsCurr(F1("Net_cost")) : Currency();
    TCashLedger& cash = Cash();
    if (before && now && !Changed(F1("Vendor_id")) && !Changed(F1("Trans_date"))) {
        if (net != oldNet &&
            !PostVendorLedgerFromFields(cash, F1("Vendor_id"), F1("Trans_date"), false, Currency(), net - oldNet))
            ErrorAbort(cash.ErrorMessage());
        return;
    }
    if (before && oldNet != Currency() &&
        !PostVendorLedgerFromFields(cash, F1("Vendor_id"), F1("Trans_date"), true, Currency(), -oldNet))
        ErrorAbort(cash.ErrorMessage());
    if (now && net != Currency() &&
        !PostVendorLedgerFromFields(cash, F1("Vendor_id"), F1("Trans_date"), false, Currency(), net))
        ErrorAbort(cash.ErrorMessage());
}

// ---- guards ----

void TPurchaseInvoice::CheckCanEdit() {
    CheckChangeRight();
    if (!HasHeader()) return;
    if (!HasOnlyOwnVoucher()) Refuse(16);
    if (IsDeleted()) Abort();
    // A quantity returned from any line freezes the invoice: the return's figures rest on it.
    if (AnyLineReturned()) Refuse(12);
    if (F1("Posted").AsBoolean()) Refuse(18);
}

// Any voucher of the invoice, its own payment too, keeps it: a paid invoice is unpaid first.
void TPurchaseInvoice::CheckCanDelete() {
    if (OtherVouchers(true) || FieldAsCurr(F1("Amount")) > Currency()) Refuse(16);
}

// A postponed invoice posted nothing: it is only flagged. A bought one reopens the order it
// came from and goes through the engine, in one unit: a refusal leaves the order as it was.
void TPurchaseInvoice::DeleteDocument() {
    if (F1("Trans_type").AsInteger() == 10) {
        Conn().Db().Execute("Update Trans_a Set Deleted = 1 Where " + KeyCondition(""), HeaderKeyValues(true));
        return;
    }
    const int32_t order = FieldAsInt(F1("Serial_id"));
    if (order > 0) {
        Conn().Db().Execute("Update Purchase_a Set Posted = 0, Invoice_id = 0 Where Trans_id = ? And Store_id = ?",
                            {order, int(HeaderStore())});
        Conn().Db().Execute("Update Purchase_b Set Posted = 0 Where Trans_id = ? And Store_id = ?",
                            {order, int(HeaderStore())});
    }
    // The engine takes the net cost back from the vendor: a postponed invoice never gave it.
    if (!PostsToVendor(true) && FieldAsInt(F1("Vendor_id")) >= 0 && FieldAsCurr(F1("Net_cost")) != Currency() &&
        !PostVendorLedgerFromFields(Cash(), F1("Vendor_id"), F1("Trans_date"), true, Currency(),
                                    FieldAsCurr(F1("Net_cost"))))
        ErrorAbort(Cash().ErrorMessage());
    TDocumentForm::DeleteDocument();
}

// Closing on an invoice left without lines: its payment and its net cost (an extra cost)
// taken back from the ledgers before its row goes.
void TPurchaseInvoice::BeforeDropEmpty() {
    RemoveOwnVoucher();
    const Currency net = FieldAsCurr(F1("Net_cost"));
    if (PostsToVendor(true) && net != Currency() &&
        !PostVendorLedgerFromFields(Cash(), F1("Vendor_id"), F1("Trans_date"), true, Currency(), -net))
        ErrorAbort(Cash().ErrorMessage());
}

// A postponed invoice's lines post no stock; they change with the invoice.
bool TPurchaseInvoice::LinesLocked() {
    if (!HasHeader()) return false;
    return IsDeleted() || F1("Posted").AsBoolean();
}

// ---- what the header shows ----

void TPurchaseInvoice::HeaderShown() { ShowHeaderState(); }

void TPurchaseInvoice::ShowHeaderState() {
    const bool lines = HasLines();
    // Store, date, vendor and book number stay once the invoice has lines.
    for (ui::TUniEdit* box : {&xStore_id, &xTrans_date, &xVendor_code, &xBook_Id}) box->ReadOnly = lines;
    cbStore.ReadOnly = lines;
    btnPick.Enabled = !lines;
    btnPickDate.Enabled = !lines;
    // The amount is typed once there are lines and something to pay.
    xAmount.ReadOnly = !(lines && FieldAsCurr(F1("Net_cost")) > Currency());
    const bool shown = db1.Active() && (HasHeader() || Editing(db1));
    xRemainder.Caption = shown ? (FieldAsCurr(F1("Net_cost")) - FieldAsCurr(F1("Amount"))).ToFixed(2) : std::string();
}

TPurchaseInvoice& PurchaseInvoice() {
    CheckOpenPermission("Purchase_Invoice");
    TPurchaseInvoice& form = UniMainModule().Form<TPurchaseInvoice>();
    form.StartNumber = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
