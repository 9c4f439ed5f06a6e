#include "payments/VoucherForm.h"

#include <algorithm>
#include <map>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "common/StoredDates.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "engine/CashLedgerTexts.h"
#include "engine/CashLedgerss.h"
#include "engine/CashVoucherRules.h"
#include "engine/CreditLimit.h"
#include "engine/LedgerFieldWrappers.h"
#include "engine/LedgerMonths.h"
#include "lib/IntDates.h"
#include "lib/TextUtils.h"
#include "masterdata/Select_Cust.h"
#include "masterdata/Select_Cust_Invoice.h"
#include "masterdata/Select_Vendor.h"
#include "payments/Select_Bank.h"
#include "payments/Select_Vendor_Invoice.h"
#include "payments/VoucherPostings.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/DataSource.h"

namespace tallyra {

namespace {

bool IsCustomer(const TVoucherKind& kind) { return kind.Party == TVoucherParty::Customer; }

// The party's table and columns.
struct TPartyTable {
    const char *table, *key, *code, *nameA, *nameE;
};
TPartyTable PartyTableOf(const TVoucherKind& kind) {
    if (IsCustomer(kind)) return {"Customers", "Cust_id", "Cust_Code", "Cust_name", "Cust_nameE"};
    return {"Vendors", "Vendor_id", "Vendor_Code", "Vendor_name", "Vendor_nameE"};
}

bool Offers(const TVoucherKind& kind, int payMode) {
    return std::find(kind.PayModes.begin(), kind.PayModes.end(), payMode) != kind.PayModes.end();
}

std::string WithNumber(std::string text, int32_t number) {
    const size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(number));
    return text;
}

}  // namespace

TDocumentMember TVoucherForm::Describe(const TVoucherKind& kind) {
    const TPartyTable party = PartyTableOf(kind);
    const bool customer = IsCustomer(kind);
    const TVoucherFx& fx = kind.FxItems;
    TDocumentMember m;
    m.ScreenKey = kind.ScreenKey;
    m.HeaderTable = kind.PosId > 0 ? "POS_Vouchers" : "Vouchers";
    m.HeaderKey = kind.PosId > 0 ? std::vector<std::string>{"POS_id", "Trans_type", "Trans_id"}
                                 : std::vector<std::string>{"Trans_type", "Trans_id"};
    m.NumberColumn = "Trans_id";
    m.MoreDateColumns = {"Check_date"};
    m.StoreColumn = "";  // vouchers belong to no store: one sequence of numbers for all
    m.NewType = kind.Type;
    m.ListWhere = kind.ListWhere;
    m.ItemColumn = "";
    m.NotFoundFx = fx.NotFound;
    m.DeletedFx = fx.Deleted;
    m.PostedFx = fx.Posted;
    m.ConfirmDeleteFx = fx.ConfirmDelete;
    m.HeaderOnly = true;
    m.KeyedList = true;
    m.DropEmptyOnClose = false;
    m.TestsOpenRight = kind.TestsOpenRight;
    m.ListsDeleted = kind.Dialog;
    if (kind.Party == TVoucherParty::None) {
        if (!kind.Dialog)
            m.Goto = {{TDocGotoKind::Number, "رقم السند", "Voucher no.", 112},
                      {TDocGotoKind::Date, "تاريخ السند", "Voucher Date"}};
    } else
        m.Goto = {
            {TDocGotoKind::Number, "رقم السند", "Voucher no.", 112},
            {TDocGotoKind::PartyPrefix, customer ? "كود العميل" : "كود المورد",
             customer ? "Customer Code" : "Vendor Code", 113, party.code, party.table, party.key, party.key},
            {TDocGotoKind::PartyPrefix, customer ? "اسم العميل" : "اسم المورد",
             customer ? "Customer name" : "Vendor name", 114, IsArabicSession() ? party.nameA : party.nameE,
             party.table, party.key, party.key},
            {TDocGotoKind::Date, "تاريخ السند", "Voucher Date"},
        };
    if (kind.Print) m.Print = [print = kind.Print](int32_t, int32_t number) { print(number); };
    // The party, the bank and the collector chosen are read again as the voucher is saved.
    if (kind.Party != TVoucherParty::None && kind.PosId == 0) {
        m.HeaderNames = {customer ? NamedCustomer(party.key) : NamedVendor(party.key), NamedBank("Bank_id")};
        if (kind.Collector) m.HeaderNames.push_back(NamedCollector("Collect_id"));
    }
    return m;
}

TVoucherForm::TVoucherForm(TUniMainModule& module, TVoucherKind kind, int32_t startNumber)
    : TDocumentForm(module, kind.FormName, Describe(kind), {}), module_(module), kind_(std::move(kind)) {
    if (HasParty()) partyColumn_ = PartyTableOf(kind_).key;
    switch (kind_.Amount) {
        case TVoucherAmount::Credits:
            amountColumn_ = "Credits";
            break;
        case TVoucherAmount::Debits:
            amountColumn_ = "Debits";
            break;
        case TVoucherAmount::Both:
            break;
    }
    BuildTexts();
    BuildLayout();
    BindFields();
    StartNumber = startNumber;
    // The cash on hand is read once, for the voucher the screen opens on, not for every
    // voucher it passes while it opens.
    opening_ = true;
    InitDocumentForm();
    opening_ = false;
    ShowBalance();
}

// The screen's numbered texts; the party's and the amounts' wording follows the kind.
void TVoucherForm::BuildTexts() {
    if (!kind_.Texts.empty()) {
        for (const MsgHolderItemRec& item : kind_.Texts) Fx.Add(item.Item_id, item.Name_a, item.Name_e);
        return;
    }
    const bool customer = IsCustomer(kind_);
    const bool both = kind_.Amount == TVoucherAmount::Both;
    const std::vector<MsgHolderItemRec> items = {
        {1, "لايمكن تعديل أو إلغاء سند ملغي.",
         "Editing or deleteing is not allowed because this transaction is already deleted."},
        {2, "السند المحدد غير موجود.", "Specified voucher not found."},
        {3, "تاريخ السند غير صحيح.", "Incorrect voucher date."},
        customer ? MsgHolderItemRec{4, "رقم العميل غير صحيح.", "Incorrect customer number."}
                 : MsgHolderItemRec{4, "رقم المورد غير صحيح.", "Incorrect vendor number."},
        customer ? MsgHolderItemRec{6, "الفاتورة رقم (@) غير موجودة أو لا تخص العميل المحدد.",
                                    "Invoice number (@) not found or not belongs to the specified customer."}
                 : MsgHolderItemRec{6, "الفاتورة رقم (@) غير موجودة أو لا تخص المورد المحدد.",
                                    "Invoice number (@) not found or not belongs to the specified vendor."},
        {7, "الفاتورة رقم (@) ملغاة.", "Invoice number (@) already deleted."},
        both ? MsgHolderItemRec{8, "مبلغ المدين أو الدائن غير صحيح.", "Either amount of debits or credits incorrect."}
             : MsgHolderItemRec{8, "المبلغ غير صحيح.", "Incorrect amount of money."},
        both ? MsgHolderItemRec{9, "من فضلك أدخل المدين أو الدائن فقط.", "Please enter only debits or credits."}
             : MsgHolderItemRec{9, "من فضلك أدخل بيانات الشيك كاملة بشكل صحيح.",
                                "Please enter all cheque information correctly."},
        {10, "من فضلك أدخل بيانات بطاقة الائتمان بشكل صحيح.", "Please enter credit card information correctly."},
        {13, "سيتم إلغاء السند رقم (@).", "Attempt to delete transaction number (@)."},
        {14, "من فضلك أدخل بيان التسوية", "Please enter adjustment remark"},
        {15, "لايمكن تعديل أو إلغاء سند مرحل إلى الحسابات.",
         "Editing or deleteing is not allowed because this transaction is posted to Accounts."},
        {16, "احفظ السند المفتوح أو تراجع عنه أولاً.", "Save or cancel the open voucher first."},
        {112, "رقم السند", "Voucher no."},
        customer ? MsgHolderItemRec{113, "كود العميل", "Customer Code"}
                 : MsgHolderItemRec{113, "كود المورد", "Vendor Code"},
        customer ? MsgHolderItemRec{114, "اسم العميل", "Customer name"}
                 : MsgHolderItemRec{114, "اسم المورد", "Vendor name"},
        {116, "رقم الفاتورة غير صحيح.", "Invalid Invoice no."},
        {117, "سيصبح رصيد الصندوق مكشوفاً ، لايمكن الاستمرار.",
         "Cash becomes negative amount. Can'' T Continue this process.'"},
    };
    for (const MsgHolderItemRec& item : items) Fx.Add(item.Item_id, item.Name_a, item.Name_e);
}

void TVoucherForm::BuildLayout() {
    const bool customer = IsCustomer(kind_);
    const bool both = kind_.Amount == TVoucherAmount::Both;
    SetClientSize(880, 380);  // the whole toolbar, Refresh and Close included
    pnlHeader.Height = 130;
    auto row = [](int r) { return 8 + r * 30; };
    lblNumber.SetBounds(10, row(0) + 2, 110, 20);
    xTrans_id.SetBounds(125, row(0), 90, 24);
    lblDate.SetBounds(330, row(0) + 2, 80, 20);
    xTrans_date.SetBounds(415, row(0), 100, 24);
    btnDate.SetBounds(520, row(0) - 2, 40, 28);  // its calendar picture beside the dots
    lblParty.SetBounds(10, row(1) + 2, 110, 20);
    if (kind_.PartyNumberBox) {
        xParty_id.SetBounds(125, row(1), 60, 24);
        xParty_Code.SetBounds(190, row(1), 100, 24);
    } else {
        xParty_id.Visible = false;
        xParty_Code.SetBounds(125, row(1), 165, 24);
    }
    btnParty.SetBounds(295, row(1) - 2, 28, 28);
    lblPartyName.SetBounds(330, row(1) + 2, 400, 20);
    lblInvoice.SetBounds(10, row(2) + 2, 110, 20);
    xSource_id.SetBounds(125, row(2), 100, 24);
    btnInvoice.SetBounds(230, row(2) - 2, 28, 28);
    lblPayMode.SetBounds(330, row(2) + 2, 80, 20);
    xPay_mode.SetBounds(415, row(2), 150, 24);
    lblPayMode.Visible = xPay_mode.Visible = !kind_.PayModes.empty();
    lblAmount.SetBounds(10, row(3) + 2, 110, 20);
    xAmount.SetBounds(125, row(3), 130, 24);
    lblAmount.Visible = xAmount.Visible = !both;
    lblDebits.SetBounds(10, row(3) + 2, 110, 20);
    xDebits.SetBounds(125, row(3), 130, 24);
    lblCredits.SetBounds(330, row(3) + 2, 80, 20);
    xCredits.SetBounds(415, row(3), 130, 24);
    lblDebits.Visible = xDebits.Visible = lblCredits.Visible = xCredits.Visible = both;
    lblCollector.SetBounds(330, row(3) + 2, 80, 20);
    xCollect_id.SetBounds(415, row(3), 150, 24);
    lblCollector.Visible = xCollect_id.Visible = kind_.Collector;

    P2.Align = ui::alTop;
    P2.Height = chequeHeight_;
    lblCheck_id.SetBounds(10, 8, 110, 20);
    xCheck_id.SetBounds(125, 6, 150, 24);
    lblCheck_date.SetBounds(330, 8, 80, 20);
    xCheck_date.SetBounds(415, 6, 100, 24);
    lblBank.SetBounds(10, 38, 110, 20);
    xBankCode.SetBounds(125, 36, 80, 24);
    btnBank.SetBounds(210, 34, 28, 28);
    xCheck_bank.SetBounds(245, 36, 320, 24);
    P2.Visible = Offers(kind_, 1);
    P3.Align = ui::alTop;
    P3.Height = 36;
    lblCard_type.SetBounds(10, 8, 110, 20);
    xCard_type.SetBounds(125, 6, 150, 24);
    lblCard_no.SetBounds(330, 8, 80, 20);
    xCard_no.SetBounds(415, 6, 150, 24);
    P3.Visible = Offers(kind_, 2);
    pnlRemarks.Align = ui::alTop;
    pnlRemarks.Height = 40;
    lblRemarks.SetBounds(10, 10, 110, 20);
    xRemarks.SetBounds(125, 8, 560, 24);

    for (ui::TUniEdit* box : {&xTrans_id, &xParty_Code, &xBankCode}) box->ReadOnly = true;
    // Numbers as wide as their columns: 32-bit voucher and invoice numbers, 16-bit parties.
    xTrans_id.MaxLength = 10;
    xSource_id.MaxLength = 10;
    xParty_id.MaxLength = 6;
    for (ui::TUniEdit* box : {&xTrans_date, &xCheck_date}) box->MaxLength = 10;
    for (ui::TUniEdit* box : {&xAmount, &xDebits, &xCredits}) {
        box->MaxLength = 14;
        box->Alignment = ui::taRightJustify;
    }
    for (ui::TUniButton* b : {&btnDate, &btnParty, &btnInvoice, &btnBank}) Setup.Caption(*b, "...", "...");
    Setup.Caption(*this, kind_.CaptionA, kind_.CaptionE)
        .Caption(lblNumber, "رقم السند", "Voucher no.")
        .Caption(lblDate, "التاريخ", "Date")
        .Caption(lblParty, customer ? "العميل" : "المورد", customer ? "Customer" : "Vendor")
        .Caption(lblInvoice, "رقم الفاتورة", "Invoice no.")
        .Caption(lblPayMode, "طريقة الدفع", "Pay method")
        .Caption(lblAmount, "المبلغ", "Amount")
        .Caption(lblDebits, "مدين", "Debits")
        .Caption(lblCredits, "دائن", "Credits")
        .Caption(lblCollector, "المحصل", "Collector")
        .Caption(lblCheck_id, "رقم الشيك", "Cheque no.")
        .Caption(lblCheck_date, "تاريخ الاستحقاق", "Maturity date")
        .Caption(lblBank, "البنك", "Bank")
        .Caption(lblCard_type, "نوع البطاقة", "Card type")
        .Caption(lblCard_no, "رقم البطاقة", "Card no.")
        .Caption(lblRemarks, "ملاحظات", "Remarks")
        .Caption(lblBalance, kind_.BalanceCaptionA, kind_.BalanceCaptionE);
    lblBalance.SetBounds(330, row(1) + 2, 80, 20);
    xBalance.SetBounds(415, row(1), 130, 24);
    xBalance.ReadOnly = true;
    xBalance.Alignment = ui::taRightJustify;
    lblBalance.Visible = xBalance.Visible = !kind_.BalanceCaptionE.empty();
    if (!HasParty()) LayOutCashVoucher();

    btnDate.OnClick = [this] { PickDate(); };
    btnParty.OnClick = [this] { PickParty(); };
    btnInvoice.OnClick = [this] { PickInvoice(); };
    btnBank.OnClick = [this] { PickBank(); };
    btnCancel.OnClick = [this] { CancelClicked(); };
    SpaceOpens(xParty_id, [this] { PickParty(); });
    SpaceOpens(xSource_id, [this] { PickInvoice(); });
}

// A cash-box voucher: its date, amount and remarks; as a dialog, only the buttons of the one
// voucher it shows.
void TVoucherForm::LayOutCashVoucher() {
    for (ui::TUniControl* c : std::initializer_list<ui::TUniControl*>{
             &lblParty, &xParty_id, &xParty_Code, &btnParty, &lblPartyName, &lblInvoice, &xSource_id, &btnInvoice})
        c->Visible = false;
    lblAmount.SetBounds(10, 40, 110, 20);
    xAmount.SetBounds(125, 38, 130, 24);
    pnlHeader.Height = 70;
    Setup.Caption(lblNumber, "رقم الحركة", "Trans. no.");
    if (!kind_.Dialog) {
        SetClientSize(880, 200);  // the whole toolbar
        return;
    }
    for (ui::TUniButton* b : {&btnAdd, &btnDel, &btnFirst, &btnPrior, &btnNext, &btnLast, &btnGoto}) b->Visible = false;
    int left = 4;
    for (ui::TUniButton* b : {&btnSave, &btnCancel, &btnPrint, &btnRefresh, &btnClose}) {
        b->SetBounds(left, 6, 70, 28);
        left += 72;
    }
    xRemarks.SetBounds(125, 8, 420, 24);
    SetClientSize(580, 200);
}

void TVoucherForm::BindFields() {
    auto label = [this](const char* field, const char* arabic, const char* english) -> TField& {
        TField& f = db1.DeclareField<TField>(field);
        f.DisplayLabel = ByLanguage(arabic, english);
        return f;
    };
    // A date the user changed shows its cash at once (a new voucher's default waits for the
    // voucher to be shown).
    label("Trans_date", "التاريخ", "Date").OnChange = [this](TField&) {
        if (db1.Modified()) ShowBalance();
    };
    label("Source_id", "رقم الفاتورة", "Invoice no.");
    label("Check_date", "تاريخ الاستحقاق", "Maturity date");
    if (kind_.Amount == TVoucherAmount::Both) {
        label("Debits", "مدين", "Debits");
        label("Credits", "دائن", "Credits");
    } else {
        label(amountColumn_.c_str(), "المبلغ", "Amount");
    }
    if (HasParty()) {
        TField& party = label(partyColumn_.c_str(), IsCustomer(kind_) ? "رقم العميل" : "رقم المورد",
                              IsCustomer(kind_) ? "Customer no." : "Vendor no.");
        // A new voucher holds -1 until its party is chosen: the box shows nothing.
        party.OnGetText = [](const TField& f, std::string& text, bool) {
            if (!f.IsNull() && f.AsInteger() < 0) text.clear();
        };
        party.OnChange = [this](TField&) { ShowParty(); };
        xParty_id.BindField(ds1(), partyColumn_);
    }
    db1.DeclareField<TField>("Bank_id").OnChange = [this](TField&) { ShowBank(); };
    db1.DeclareField<TField>("Pay_mode").OnChange = [this](TField&) { ShowPayPanels(); };

    xTrans_id.BindField(ds1(), "Trans_id");
    xTrans_date.BindField(ds1(), "Trans_date");
    xSource_id.BindField(ds1(), "Source_id");
    if (!amountColumn_.empty()) xAmount.BindField(ds1(), amountColumn_);
    xDebits.BindField(ds1(), "Debits");
    xCredits.BindField(ds1(), "Credits");
    xCheck_id.BindField(ds1(), "Check_id");
    xCheck_date.BindField(ds1(), "Check_date");
    xCheck_bank.BindField(ds1(), "Check_bank");
    xCard_no.BindField(ds1(), "Check_id");  // the card's number is kept where the cheque's is
    xRemarks.BindField(ds1(), "Remarks");
}

TCashLedger& TVoucherForm::Cash() const { return *module_.CashLedger; }

// The invoice the voucher settles as it stands: the kind its Source_type names.
int16_t TVoucherForm::InvoiceType() const {
    return SettledInvoiceType(kind_.Type, const_cast<TVoucherForm*>(this)->F1("Source_type").Value());
}

// Customer receipts and outlays, deposits and withdrawals check the cash box whatever their
// pay mode; vendor ones when purchases affect the cash box; adjustments never.
bool TVoucherForm::HasCash() const {
    switch (kind_.Type) {
        case 0:
        case 1:
        case 3:
        case 4:
            return true;
        case 5:
        case 6:
            return Cash().PurchaseAffectCashBox();
        default:
            return false;
    }
}

void TVoucherForm::OpenLookups() {
    if (!kind_.PayModes.empty()) {
        std::string modes;
        for (int mode : kind_.PayModes) modes += (modes.empty() ? "" : ", ") + std::to_string(mode);
        SetupLookupCombo(
            *this, xPay_mode, payModes_, payModesSource_,
            "Select Item_id, Name_a, Name_e From LPayMethod Where Item_id In (" + modes + ") Order By Item_id",
            "Pay_mode", "Item_id", "Name_a", "Name_e", &ds1());
    }
    if (Offers(kind_, 2))
        SetupLookupCombo(*this, xCard_type, cardTypes_, cardTypesSource_,
                         "Select Item_id, Name_a, Name_e From LCCard Order By Item_id", "Card_type", "Item_id",
                         "Name_a", "Name_e", &ds1());
    if (kind_.Collector)
        SetupLookupCombo(*this, xCollect_id, collectors_, collectorsSource_,
                         "Select Comm_id, Comm_name As NameA, Comm_name As NameE From Commissary Where Is_active <> 0 "
                         "Order By Comm_id",
                         "Collect_id", "Comm_id", "NameA", "NameE", &ds1());
}

void TVoucherForm::HeaderDefaults() {
    if (IsPos()) {
        F1("POS_id").SetValue(kind_.PosId);
        F1("Out_Of_Box").SetValue(false);
        // The store the terminal stands in, as its sales and returns carry theirs: the cash
        // book shows a box's money to the users of that store.
        F1("Store_id").SetValue(module_.CurrStore_id);
    }
    F1("Pay_mode").SetValue(0);
    F1("Credits").SetValue(0);
    F1("Debits").SetValue(0);
    for (const auto& [column, value] : {std::pair<const char*, const Variant*>{"Cust_id", &kind_.NewCustId},
                                        {"Vendor_id", &kind_.NewVendorId},
                                        {"Source_type", &kind_.NewSourceType},
                                        {"Bank_id", &kind_.NewBankId}})
        if (!value->IsNothing()) F1(column).SetValue(*value);
}

void TVoucherForm::HeaderShown() {
    if (HasParty()) {
        ShowParty();
        ShowBank();
    }
    ShowPayPanels();
    ShowBalance();
}

// ---- the save ----

void TVoucherForm::ValidateHeader() {
    if (!IsValidIntDate(FieldAsInt(F1("Trans_date")))) Refuse(kind_.FxItems.Date);
    if (HasParty()) CheckPartyAndInvoice();
    CheckAmounts();
    if (HasParty()) CheckInvoiceOwes();
    CheckPayMode();
    CheckCash();
    CheckCredit();
}

void TVoucherForm::CheckPartyAndInvoice() {
    const TPartyTable party = PartyTableOf(kind_);
    const Variant partyId = F1(partyColumn_).Value();
    if (partyId.IsNothing() || partyId.AsInt() < 0 ||
        Conn().DCount(party.table, std::string(party.key) + " = ?", {partyId}) == 0)
        Refuse(4);
    const int32_t invoice = FieldAsInt(F1("Source_id"));
    if (invoice < 1) Refuse(116);
    const std::string invoiceKey = "Trans_type = ? And Trans_ID = ?";
    if (Conn().DCount("Trans_a", invoiceKey + " And " + party.key + " = ?", {InvoiceType(), invoice, partyId}) == 0)
        RefuseInvoice(6, invoice);
    if (Conn().DLookup("Trans_a", "Deleted", invoiceKey, {InvoiceType(), invoice}).AsBool()) RefuseInvoice(7, invoice);
    // The voucher settles that invoice: it names the invoice's kind however the number was
    // given (typed or picked), so the invoice sees it among the vouchers settling it.
    if (F1("Source_type").IsNull() || FieldAsInt(F1("Source_type")) != InvoiceType())
        F1("Source_type").SetValue(InvoiceType());
}

void TVoucherForm::CheckAmounts() {
    const Currency debits = FieldAsCurr(F1("Debits")), credits = FieldAsCurr(F1("Credits"));
    if (kind_.Amount == TVoucherAmount::Both) {
        if (debits < Currency() || credits < Currency()) Refuse(8);
        if ((debits == Currency()) == (credits == Currency())) Refuse(9);
        // A remark of blanks alone is a remark.
        if (F1("Remarks").AsString().empty()) Refuse(14);
        return;
    }
    if (FieldAsCurr(F1(amountColumn_)) <= Currency()) Refuse(kind_.FxItems.Amount);
    // The amount lies in one column; the other stays 0.
    const char* other = kind_.Amount == TVoucherAmount::Credits ? "Debits" : "Credits";
    if (FieldAsCurr(F1(other)) != Currency() || F1(other).IsNull()) F1(other).SetValue(0);
}

// What the voucher (as stored, or as it stands) pays towards its invoice: a customer's
// credits less debits, a vendor's debits less credits.
Currency TVoucherForm::PaidTowardsInvoice(bool stored) {
    const Currency debits = FieldAsCurr(F1("Debits"), stored), credits = FieldAsCurr(F1("Credits"), stored);
    return IsCustomer(kind_) ? credits - debits : debits - credits;
}

// A voucher pays its invoice at most what the invoice still owes, read under the invoice's
// lock that the unit took first: of two users paying the same due amount at once, the
// second finds nothing left. Only what the save adds to the invoice is held to it (an edit
// of the remarks of a voucher whose invoice returns settled since passes).
void TVoucherForm::CheckInvoiceOwes() {
    const int32_t invoice = FieldAsInt(F1("Source_id"));
    const bool sameInvoice = db1.State() == TDataSetState::dsEdit && FieldAsInt(F1("Source_id"), true) == invoice;
    const Currency stored = sameInvoice ? PaidTowardsInvoice(true) : Currency();
    const Currency added = PaidTowardsInvoice(false) - stored;
    if (added <= Currency()) return;
    // A refund lowered (or turned into nothing) gives back what the returns' settling took:
    // only the money paid is held to the net cost.
    const std::string owed =
        PaidTowardsInvoice(false) <= Currency()
            ? "Coalesce(Net_cost, 0) + " + SettledByReturnsSql(InvoiceType(), "Trans_a") + " - Coalesce(Amount, 0)"
            : std::string("Coalesce(Net_cost, 0) - Coalesce(Amount, 0)");
    const db::RecordSet rs = Conn().Db().Query("Select " + owed + " From Trans_a Where Trans_type = ? And Trans_ID = ?",
                                               {InvoiceType(), invoice});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const Currency owed = rs.Value(r, 0).AsCurrency();
        if (added <= owed) continue;
        (amountColumn_.empty() ? xCredits : xAmount).SetFocus();
        ErrorAbort(ledger::InvoiceOverpaidText(invoice, std::max(owed + stored, Currency()).ToFixed(2)).Text(RTL()));
    }
}

void TVoucherForm::CheckPayMode() {
    if (kind_.PayModes.empty()) {
        if (FieldAsInt(F1("Pay_mode")) != 0 || F1("Pay_mode").IsNull()) F1("Pay_mode").SetValue(0);
        return;
    }
    switch (FieldAsInt(F1("Pay_mode"))) {
        case 1:
            if (IsBlank(F1("Check_id").AsString()) || !IsValidIntDate(FieldAsInt(F1("Check_date"))) ||
                IsBlank(F1("Check_bank").AsString()))
                Refuse(9);
            break;
        case 2:
            if (FieldAsInt(F1("Card_type")) == 0 || IsBlank(F1("Check_id").AsString())) Refuse(10);
            break;
        default:
            break;
    }
}

// Ledger: the cash box's latest month up to the voucher's must not end below zero with
// this voucher in place of its stored version (checked whatever the pay mode). Balance: the
// cash the vouchers up to its date hold, the stored version's amount still counted, covers
// the amount. Every kind: no month from the voucher's on closes below zero once the voucher
// takes the place of its stored version.
void TVoucherForm::CheckCash() {
    switch (kind_.CashCheck) {
        case TVoucherCashCheck::Ledger:
            if (!HasCash()) return;
            if (IsPos()) {
                if (!Cash().POSValidateCashLedger(FieldAsCurr(F1("Credits")), FieldAsCurr(F1("Debits")),
                                                  FieldAsCurr(F1("Credits"), true), FieldAsCurr(F1("Debits"), true),
                                                  FieldAsInt(F1("Trans_date")), true, kind_.Type,
                                                  BuildPOSCriteria(kind_.PosId)) ||
                    !TillStaysCovered())
                    Refuse(kind_.FxItems.Cash);
                return;
            }
            if (!Cash().ValidateCashLedger(FieldAsCurr(F1("Credits")), FieldAsCurr(F1("Debits")),
                                           FieldAsCurr(F1("Credits"), true), FieldAsCurr(F1("Debits"), true),
                                           FieldAsInt(F1("Trans_date")), true, kind_.Type) ||
                !CashBoxStaysCovered(Cash(), db1, false))
                Refuse(kind_.FxItems.Cash);
            return;
        case TVoucherCashCheck::Balance:
            if (CashBalanceAtFieldDate(Cash(), F1("Trans_date")) < FieldAsCurr(F1(amountColumn_)))
                Refuse(kind_.FxItems.Cash);
            break;
        case TVoucherCashCheck::None:
            break;
    }
    // Whatever a screen checks of its own, a lowered deposit or a back-dated draw must not
    // leave a later month of the box below zero.
    if (!IsPos() && !CashBoxStaysCovered(Cash(), db1, false)) Refuse(kind_.FxItems.Cash);
}

// The till holds every day from the earlier of the stored and the new date on, once the
// voucher takes the place of its stored version: a deposit moved later or a draw brought
// forward within a month leaves its days between as short as a new draw would.
bool TVoucherForm::TillStaysCovered() {
    auto cashNet = [this](bool stored) {
        const Variant& mode = stored ? F1("Pay_mode").OldValue() : F1("Pay_mode").Value();
        if (!(mode.IsNothing() || mode.AsInt() == 0)) return Currency();
        return FieldAsCurr(F1("Credits"), stored) - FieldAsCurr(F1("Debits"), stored);
    };
    const bool stored = db1.State() == TDataSetState::dsEdit;
    return TillCoversEveryDay(Cash(), BuildPOSCriteria(kind_.PosId), stored ? FieldAsInt(F1("Trans_date"), true) : 0,
                              stored ? cashNet(true) : Currency(), FieldAsInt(F1("Trans_date")), cashNet(false));
}

// A customer's voucher debits his account by Debits and credits it by Credits. A save
// replaces the stored voucher's effect with the new one (on the customers of both, when it
// moves to another). What that adds to a customer's debt is held to his limit, the customers
// taken in the order of their numbers. (A deletion is held to it by the ledger engine, which
// every screen deletes through.)
void TVoucherForm::CheckCredit() {
    if (kind_.Party != TVoucherParty::Customer || IsPos()) return;
    const auto debt = [this](bool stored) {
        return FieldAsCurr(F1("Debits"), stored) - FieldAsCurr(F1("Credits"), stored);
    };
    std::map<int32_t, Currency> added;
    added[FieldAsInt(F1(partyColumn_))] += debt(false);
    if (db1.State() == TDataSetState::dsEdit) added[FieldAsInt(F1(partyColumn_), true)] -= debt(true);
    for (const auto& [cust, more] : added)
        if (!CreditCovers(Cash(), cust, more, RTL())) ErrorAbort(CreditLimitText().Text(RTL()));
}

void TVoucherForm::RefuseInvoice(int fx, int32_t invoice) { ErrorAbort(WithNumber(Fx.GetItem(fx), invoice)); }

// Money in (Credits) is a debit of the terminal's box, money out (Debits) a credit.
bool TVoucherForm::PostToPosBox(bool stored, bool takeBack) {
    const int32_t date = FieldAsInt(F1("Trans_date"), stored);
    Currency in = FieldAsCurr(F1("Credits"), stored), out = FieldAsCurr(F1("Debits"), stored);
    if (in == Currency() && out == Currency()) return true;
    if (takeBack) {
        in = -in;
        out = -out;
    }
    const ledger::TMonth month = ledger::MonthOfDate(date);
    return Cash().POSDoUpdateCashLedger(month.year, month.month, in, out, RTL(),
                                        BuildPOSCriteria(kind_.PosId), kind_.PosId);
}

void TVoucherForm::KeepTillCovered(int32_t fromDate, const std::function<void()>& post) {
    const ledger::TLedgerAccount till = ledger::TerminalAccount(BuildPOSCriteria(kind_.PosId), kind_.PosId);
    const int32_t from = ledger::MonthOfDate(fromDate).Period();
    const ledger::TClosings before = ledger::ClosingsFrom(Conn().Db(), till, from);
    post();
    if (ledger::SunkBelowZero(Conn().Db(), till, from, before)) Refuse(kind_.FxItems.Cash);
}

void TVoucherForm::UpdateInvoiceLedger() {
    if (IsPos()) {
        // Both steps inside the save's unit, before the row is written, in the kind's order.
        const bool stored = db1.State() == TDataSetState::dsEdit;
        const auto post = [this] {
            if (!PostToPosBox(false, false)) ErrorAbort(Cash().ErrorMessage());
        };
        const auto takeBack = [this, stored] {
            if (stored && !PostToPosBox(true, true)) ErrorAbort(Cash().ErrorMessage());
        };
        int32_t from = FieldAsInt(F1("Trans_date"));
        if (stored) from = std::min(from, FieldAsInt(F1("Trans_date"), true));
        KeepTillCovered(from, [&] {
            if (kind_.PosNewFirst) {
                post();
                takeBack();
            } else {
                takeBack();
                post();
            }
        });
        return;
    }
    if (db1.State() != TDataSetState::dsEdit) return;  // a new voucher has nothing to take back
    if (const auto refused = PostVoucherEffects(Cash(), db1, true)) ErrorAbort(*refused);
    // An invoice's own payment (a sales invoice's receipt, a purchase invoice's outlay) moved
    // to another invoice: the invoice it left calls it its own no longer, as after its delete.
    TField &source = F1("Source_id"), &sourceType = F1("Source_type");
    if ((kind_.Type == 0 || kind_.Type == 6) &&
        !(source.Value() == source.OldValue() && sourceType.Value() == sourceType.OldValue()))
        UnlinkOwnVoucher(Conn().Db(), "Trans_a", sourceType.OldValue(), source.OldValue(),
                         FieldAsInt(F1("Trans_id"), true));
}

void TVoucherForm::HeaderPosted() {
    if (IsPos()) return;  // posted before the row
    if (const auto refused = PostVoucherEffects(Cash(), db1, false)) ErrorAbort(*refused);
}

// The cash box first, as every posting takes it; then the invoices the voucher settled and
// settles, in the order of their numbers, before the voucher's row and the party's ledger:
// a unit that writes an invoice and its ledgers takes them in this order too.
void TVoucherForm::TakeUnitLocks() {
    if (IsPos()) {
        Cash().LockPOSCashBox(kind_.PosId);
        return;
    }
    Cash().LockCashBox();
    std::vector<std::pair<int32_t, int16_t>> invoices;
    for (bool stored : {true, false}) {
        const int32_t id = FieldAsInt(F1("Source_id"), stored);
        const TField& sourceType = F1("Source_type");
        if (id > 0)
            invoices.emplace_back(id,
                                  SettledInvoiceType(kind_.Type, stored ? sourceType.OldValue() : sourceType.Value()));
    }
    std::sort(invoices.begin(), invoices.end());
    invoices.erase(std::unique(invoices.begin(), invoices.end()), invoices.end());
    for (const auto& [id, type] : invoices) LockInvoice(Conn().Db(), type, id);
}

// ---- guards and delete ----

// A deleted or posted voucher never changes; a stored one changes with the Edit right (the
// creator of a new voucher changes it without, as every document); a new one needs the
// Add right (the form's default).
void TVoucherForm::CheckCanEdit() {
    if (HasHeader()) {
        if (IsDeleted()) Refuse(kind_.FxItems.Deleted);
        if (kind_.FxItems.Posted && F1("Posted").AsBoolean()) Refuse(kind_.FxItems.Posted);
    }
    CheckChangeRight();
}

// Inside the delete's unit, on the voucher as stored: one another user deleted meanwhile
// is left to the ledger engine, which tells it is already deleted.
void TVoucherForm::DeleteDocument() {
    if (IsPos()) {
        if (!IsDeleted() && !Cash().POSValidateCashLedger(-FieldAsCurr(F1("Credits")), -FieldAsCurr(F1("Debits")),
                                                          Currency(), Currency(), FieldAsInt(F1("Trans_date")), false,
                                                          kind_.Type, BuildPOSCriteria(kind_.PosId)))
            Refuse(kind_.FxItems.Cash);
        KeepTillCovered(FieldAsInt(F1("Trans_date")), [&] {
            if (!Cash().POSDeleteVoucher(FieldAsInt(F1("Trans_type")), FieldAsInt(F1("Trans_id")), RTL(),
                                         BuildPOSCriteria(kind_.PosId), kind_.PosId))
                Abort();
        });
        return;
    }
    if (!IsDeleted()) {
        if (kind_.FxItems.Posted && F1("Posted").AsBoolean()) Refuse(kind_.FxItems.Posted);
        if (HasCash() &&
            (!Cash().ValidateCashLedger(-FieldAsCurr(F1("Credits")), -FieldAsCurr(F1("Debits")), Currency(), Currency(),
                                        FieldAsInt(F1("Trans_date")), false, kind_.Type) ||
             !CashBoxStaysCovered(Cash(), db1, true)))
            Refuse(kind_.FxItems.Cash);
    }
    if (!DeleteVoucherFromFields(Cash(), F1("Trans_type"), F1("Trans_id"))) Abort();
}

// ---- pickers ----

void TVoucherForm::GuardPicker() {
    CheckCanEdit();
    CheckEditPermission(kind_.ScreenKey);
}

bool TVoucherForm::IntoEdit() {
    if (Editing(db1)) return true;
    if (!HasHeader()) return false;
    db1.Edit();
    return Editing(db1);
}

void TVoucherForm::PickParty() {
    if (!HasParty()) return;
    GuardPicker();
    auto chosen = [this](int32_t id) {
        if (IntoEdit()) F1(partyColumn_).SetValue(id);
    };
    if (IsCustomer(kind_)) {
        ShowSelectCust(
            [chosen](TUniFormSelectCust& picker, ui::TModalResult r) {
                if (r == ui::mrOk && picker.Cust_id >= 0) chosen(picker.Cust_id);
            },
            kind_.ActivePartiesOnly);
    } else {
        ShowSelectVendor(
            [chosen](TUniFormSelectVendor& picker, ui::TModalResult r) {
                if (r == ui::mrOk && picker.Vendor_id != -1) chosen(picker.Vendor_id);
            },
            kind_.ActivePartiesOnly);
    }
}

void TVoucherForm::PickDate() {
    GuardPicker();
    ShowCalendarDialog(
        [this](TTUniFormCalendar& calendar, ui::TModalResult r) {
            if (r == ui::mrOk && calendar.IntDate != 0 && IntoEdit())
                F1("Trans_date").SetValue(StoredIntDate(calendar.IntDate));
        },
        false, &xTrans_date);
}

void TVoucherForm::PickInvoice() {
    if (!HasParty()) return;
    GuardPicker();
    const Variant party = HasHeader() || Editing(db1) ? F1(partyColumn_).Value() : Variant();
    if (party.IsNothing() || party.AsInt() < 0) Refuse(4);
    if (IsCustomer(kind_)) {
        ShowSelectCustInvoice(
            [this](TUniFormCustInvoice& picker, ui::TModalResult r) {
                if (r == ui::mrOk && picker.Trans_id > 0) InvoiceChosen(picker.Trans_id);
            },
            "Cust_id = ?", {party});
    } else {
        PickVendorInvoice(
            [this](TUniFormVendorInvoice& picker, ui::TModalResult r) {
                if (r == ui::mrOk && picker.Trans_id > 0) InvoiceChosen(picker.Trans_id);
            },
            "Vendor_id = ?", {party});
    }
}

void TVoucherForm::InvoiceChosen(int32_t invoiceId) {
    if (!IntoEdit()) return;
    F1("Source_id").SetValue(invoiceId);
    // The pickers offer the type's own invoices.
    F1("Source_type").SetValue(SettledInvoiceType(kind_.Type));
    if (!kind_.SetsSourceStore) return;
    F1("Source_Store_id")
        .SetValue(Conn().DLookup("Trans_a", "Store_id", "Trans_ID = ? And Trans_type = ?", {invoiceId, InvoiceType()}));
}

void TVoucherForm::PickBank() {
    GuardPicker();
    tallyra::PickBank(false, [this](TUniFormSelectBank& picker, ui::TModalResult r) {
        if (r != ui::mrOk || picker.Bank_id == 0 || !IntoEdit()) return;
        F1("Bank_id").SetValue(int(picker.Bank_id));
        F1("Check_bank").SetValue(picker.Bank_name);
    });
}

// ---- what the header shows ----

void TVoucherForm::ShowParty() {
    const Variant id = HasHeader() || Editing(db1) ? F1(partyColumn_).Value() : Variant();
    if (id.IsNothing() || id.AsInt() < 0) {
        xParty_Code.Text = "";
        lblPartyName.Caption = "";
        return;
    }
    const TPartyTable party = PartyTableOf(kind_);
    const std::string key = std::string(party.key) + " = ?";
    xParty_Code.Text = Conn().DLookup(party.table, party.code, key, {id}).AsString();
    lblPartyName.Caption = Conn().NameLookup(party.table, key, RTL(), party.nameA, party.nameE, {id});
}

void TVoucherForm::ShowBank() {
    const Variant id = HasHeader() || Editing(db1) ? F1("Bank_id").Value() : Variant();
    xBankCode.Text = id.IsNothing() || id.AsInt() == 0
                         ? std::string()
                         : Conn().DLookup("Banks", "Bank_Code", "Bank_id = ?", {id}).AsString();
}

// Receipts show the cheque and card panels and enable the one of the pay mode; outlays,
// which take no cards, show the cheque panel only for a cheque.
void TVoucherForm::ShowPayPanels() {
    const int mode = HasHeader() || Editing(db1) ? FieldAsInt(F1("Pay_mode")) : 0;
    P2.Enabled = mode == 1;
    P3.Enabled = mode == 2;
    if (Offers(kind_, 1) && !Offers(kind_, 2)) {
        P2.Visible = mode == 1;
        P2.Height = mode == 1 ? chequeHeight_ : 0;
    }
}

// The cash on hand at the voucher's date, from the vouchers themselves; an overdrawn box
// shows 0.
void TVoucherForm::ShowBalance() {
    if (!xBalance.Visible || opening_) return;
    Currency cash;
    if ((HasHeader() || Editing(db1)) && IsPos())
        cash = std::max(Cash().POSCashAmount(FieldAsInt(F1("Trans_date")), BuildPOSCriteria(kind_.PosId)), Currency());
    else if (HasHeader() || Editing(db1))
        cash = std::max(CashBalanceAtFieldDate(Cash(), F1("Trans_date")), Currency());
    xBalance.Text = ui::FormatFloat("#,#.##", cash.ToDouble());
}

void TVoucherForm::CancelClicked() {
    if (kind_.Dialog && db1.State() == TDataSetState::dsInsert) {
        db1.Cancel();
        Close();
        return;
    }
    CancelHeader();
    if (kind_.CancelToLast && HasHeader() && !Editing(db1)) Last();  // none: the screen closed
}

void TVoucherForm::UpdateButtons() {
    TDocumentForm::UpdateButtons();
    // A dialog prints the voucher as stored.
    if (kind_.Dialog) btnPrint.Enabled = !Editing(db1) && HasHeader();
}

// ---- openers ----

// A terminal's vouchers are numbered per terminal and type, under the numbering lock.
int64_t TVoucherForm::NextNumber() {
    if (!IsPos()) return TDocumentForm::NextNumber();
    const Variant next = Conn().GetNextID("POS_Vouchers", "Trans_id", "Trans_type = ? And POS_id = ?",
                                          {int(kind_.Type), int(kind_.PosId)});
    return next.IsNothing() ? 1 : std::max<int64_t>(int64_t(next.AsFloat()), 1);
}

bool TVoucherForm::StartForInvoice(int32_t partyId, int32_t invoiceId, std::optional<int32_t> storeId,
                                   Currency amount) {
    if (db1.State() == TDataSetState::dsEdit || (db1.State() == TDataSetState::dsInsert && db1.Modified())) {
        ShowMsg(this, Fx.GetItem(16));
        return false;
    }
    if (db1.State() != TDataSetState::dsInsert) AddHeader();
    if (db1.State() != TDataSetState::dsInsert) return false;
    F1(partyColumn_).SetValue(partyId);
    F1("Source_id").SetValue(invoiceId);
    F1("Source_type").SetValue(InvoiceType());
    if (storeId) F1("Source_Store_id").SetValue(*storeId);
    F1(amountColumn_.empty() ? "Credits" : amountColumn_).SetValue(amount);
    return true;
}

void TVoucherForm::Activate() {
    if (!kind_.RefreshOnActivate || !db1.Active() || Editing(db1) || !HasHeader()) return;
    try {
        Refresh();
    } catch (const SilentAbort&) {
        // Shown again as it was; the refresh's failure changes nothing.
    }
}

}  // namespace tallyra
