#include "sales/Sales_Cash_Invoice.h"

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "platform/rtl/Abort.h"
#include "reports/Rep413_CollectingReceipt.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Sales_Cash_Invoice", "Sales cash invoices", "فواتير المبيعات النقدية");
    RegisterProc("SalesCashInvoice", [] {
        if (CheckBranchSelected()) OpenSalesCashInvoice();
    });
});

// No bonus, tax or whole units; the unit's own price; the engine alone checks the stock;
// a dated item needs its batch and expiry date; the net cost is not rounded.
TSalesRules CashRules() {
    return {.RoundQty = false,
            .Bonus = false,
            .Tax = false,
            .EarlierPrices = false,
            .ClassDiscountOnItem = false,
            .StockCheck = false,
            .ZeroBatchRefused = true,
            .RoundNetCost = false};
}

}  // namespace

TDocumentMember TSalesCashInvoice::Describe() {
    TDocumentMember m = SalesMember("Sales_Cash_Invoice", 9);
    // The screen opens only while the cash customer is customer 0.
    m.ListWhere = "Cust_id = 0";
    m.Goto = {
        {TDocGotoKind::Number, "رقم الفاتورة", "Invoice no", 112, {}, {}, {}, {}},
        {TDocGotoKind::Date, "تاريخ الفاتورة", "Invoice Date", 0, {}, {}, {}, {}},
    };
    return m;
}

TSalesCashInvoice::TSalesCashInvoice(TUniMainModule& m)
    : TSalesDocument(m, "SalesCashInvoice", Describe(), CashRules(),
                     {
                         {18, "توجد مدفوعات أو أصناف مرتجعة لهذه الفاتورة، لا يمكن الإلغاء.",
                          "Some payments or some items has been rejected. Can't delete."},
                         {19, "من فضلك أدخل رقم المستودع.", "Please, Enter the Store Number."},
                         {20, "لا يوجد ما يُدفع: الفاتورة بلا أصناف أو صافيها صفر.",
                          "There is nothing to pay: the invoice has no lines or its net cost is 0."},
                         {112, "رقم الفاتورة", "Invoice Code"},
                         {120, "لا يمكن تغيير رقم المستودع، الفاتورة لها أصناف مرتبطة به.",
                          "Changing stock no. is not allowed, the invoice has items related to it."},
                     }) {
    Setup.Caption(*this, "  فواتير المبيعات النقدية", "  Sales cash invoices").Caption(btnPay, "دفع", "Pay");
    PlaceToolButton(btnPay, 0);
    btnPay.OnClick = [this] { Pay(); };
    AddLineColumns(false);
    InitDocumentForm();
}

void TSalesCashInvoice::HeaderDefaults() {
    TSalesDocument::HeaderDefaults();
    F1("Cust_id").SetValue(Settings().CashCustomer);
}

// Paid is its receipt written, or an amount that covers the net cost; an amount below it is
// what returns settled, and the rest is still owed.
bool TSalesCashInvoice::Paid() {
    if (!HasHeader()) return false;
    const Currency amount = FieldAsCurr(F1("Amount"), true);
    if (amount > Currency() && amount >= FieldAsCurr(F1("Net_cost"), true)) return true;
    return Conn().DCount("Vouchers", "Trans_type = 0 And Source_type = ? And Source_id = ? And Deleted = 0",
                         {FieldAsInt(F1("Trans_type"), true), FieldAsInt(F1("Trans_ID"), true)}) > 0;
}

void TSalesCashInvoice::ValidateHeader() {
    CheckHeader(120);
    CheckDateAndCommissary();
    CheckDiscount();
    // An extra cost has no box here: a negative one is dropped.
    if (FieldAsCurr(F1("Extra_cost")) < Currency()) {
        F1("Extra_cost").SetValue(0);
        F1("Net_cost").SetValue(NetCostOfHeader());
    }
}

void TSalesCashInvoice::UpdateInvoiceLedger() { PostNetCost(); }

// Only Pay writes the amount: its receipt of what is still owed (the net cost less what
// returns settled), on a stored invoice that was unpaid (another user's payment meanwhile is
// refused by the row's claim).
void TSalesCashInvoice::UpdatePayVoucher() {
    if (!paying_) return;
    if (Paid()) Refuse(18);
    const Currency net = FieldAsCurr(F1("Net_cost")), owed = net - FieldAsCurr(F1("Amount"), true);
    if (owed <= Currency() || Conn().DCount("Trans_b", KeyCondition(""), HeaderKeyValues(true)) == 0) Refuse(20);
    F1("Amount").SetValue(net);
    paidReceipt_ = InsertOwnReceipt(owed);
}

// A paid invoice never changes; nor one with a returned quantity or posted. Pay alone still
// takes what was kept of an invoice with returns.
void TSalesCashInvoice::CheckCanEdit() {
    CheckChangeRight();
    if (!HasHeader()) return;
    if (!paying_ && AnyLineReturned()) Refuse(16);
    if (IsDeleted()) Refuse(4);
    if (F1("Posted").AsBoolean()) Refuse(17);
    if (!paying_ && Paid()) Refuse(18);
}

// Its receipt or what its returns settled keeps it.
void TSalesCashInvoice::CheckCanDelete() {
    if (Paid() || FieldAsCurr(F1("Amount")) > Currency()) Refuse(18);
}

void TSalesCashInvoice::Pay() {
    if (!db1.Active()) return;
    if (Editing(db1)) SaveHeader();
    if (!HasHeader()) return;
    if (IsDeleted()) Refuse(4);
    if (F1("Posted").AsBoolean()) Refuse(17);
    if (Paid()) Refuse(18);
    CheckOpenPermission(Member().ScreenKey);
    if (!HasLines() || FieldAsCurr(F1("Net_cost")) <= FieldAsCurr(F1("Amount"))) Refuse(20);
    paying_ = true;
    try {
        db1.Edit();
        F1("Amount").SetValue(F1("Net_cost").Value());
        SaveHeader();
    } catch (...) {
        paying_ = false;
        if (Editing(db1)) db1.Cancel();
        throw;
    }
    paying_ = false;
    PrintRep413(paidReceipt_, 0);
}

// Pay stays pressable on a saved invoice, so that a paid or deleted one says why not.
void TSalesCashInvoice::ShowHeaderState() { btnPay.Enabled = db1.Active() && (HasHeader() || Editing(db1)); }

void OpenSalesCashInvoice() {
    if (UniMainModule().SetupData.CashCustomer != 0) {
        ShowMsg(nullptr, SessionBiText("لم يتم تحديد عميل المبيعات النقدية. راجع [خيارات البرنامج].",
                                       "Unspecified Cash Sales Customer. Please refer to [Program Options]."));
        return;
    }
    CheckOpenPermission("Sales_Cash_Invoice");
    TSalesCashInvoice& form = UniMainModule().Form<TSalesCashInvoice>();
    form.StartNumber = 0;
    form.Show();
}

}  // namespace tallyra
