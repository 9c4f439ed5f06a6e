#include "pos/Pos_Invoice.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>

#include "common/AppSettings.h"
#include "common/DataFrTools.h"
#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "engine/CashLedgerss.h"
#include "engine/LedgerFieldWrappers.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "pos/PosCash.h"
#include "pos/PosStation.h"
#include "pos/Sales_POS_Reject.h"
#include "reports/DocumentPrint.h"
#include "sales/SalesDocuments.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Pos_Invoice", "Pos invoices", "فواتير نقاط بيع");
    RegisterProc("PosInvoice", [] { OpenPosInvoice(); });
});

// The till's lines: whole units at the unit's own price, the tax as typed, barcodes
// scanned; the engine alone refuses a short store.
TSalesRules PosRules() {
    return {.RoundQty = true,
            .Bonus = false,
            .Tax = false,
            .EarlierPrices = false,
            .ClassDiscountOnItem = false,
            .StockCheck = false,
            .ZeroBatchRefused = false,
            .RoundNetCost = false,
            .TypedTax = true,
            .Barcodes = true};
}

enum TFx {
    kPaid = 18,
    kCardAboveNet = 20,
    kNoStore = 21,
    kNegativeCash = 22,
    kPrinter = 23,
    kBadAmount = 24,
    kOtherTerminal = 25,
};

}  // namespace

TDocumentMember TPosInvoice::Describe() {
    TDocumentMember m = SalesMember("Pos_Invoice", 4);
    m.HeaderTable = "Trans_pos_a";
    m.HeaderKey = {"Store_id", "Trans_type", "Cashier_id", "Trans_id"};
    m.NumberColumn = "Trans_id";
    m.LineTable = "Trans_pos_b";
    m.LineSelect =
        "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, i.Use_date As ItemUseDate, "
        "u.Name_a As UnitNameA, u.Name_e As UnitNameE From Trans_pos_b b "
        "Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id";
    m.ConfirmDeleteFx = 0;
    // A line's unit writes the sale's totals and nothing else of its row: its payments and
    // their vouchers change only with a header save.
    m.LineUnitWritesHeaderAlone = true;
    // A scanned line is its own row alone: kits post their parts' stock, not lines.
    m.NewLineWritesItsRowAlone = true;
    // Every sale starts at the scan box: the scanner's first code goes into the lines.
    m.StartsInLines = true;
    m.Deletion = TDocDeletion::MarkDeleted;
    m.Goto = {
        {TDocGotoKind::Number, "رقم الفاتورة", "Invoice no.", 112, {}, {}, {}, {}},
        {TDocGotoKind::Date, "تاريخ الفاتورة", "Invoice Date", 0, {}, {}, {}, {}},
        // The remarks hold the customer's name as the cashier typed it.
        {TDocGotoKind::TextPrefix, "العميل", "Customer", 113, "Remarks", {}, {}, {}},
    };
    return m;
}

TPosInvoice::TPosInvoice(TUniMainModule& m)
    : TSalesDocument(
          m, "PosInvoice", Describe(), PosRules(),
          {
              {kPaid, "توجد مدفوعات أو أصناف مرتجعة لهذه الفاتورة، لا يمكن الحذف أو التعديل.",
               "Some payments or some items has been rejected. Can't delete or edit ."},
              {kCardAboveNet, "المبلغ المدفوع أكبر من صافي الفاتورة.  ", "Paid Amount greater than net cost.  "},
              {kNoStore, "رقم المستودع غير صحيح.", "Invalid store id."},
              {kNegativeCash, "رصيد الصندوق يصبح سالباً، لا يمكن إتمام العملية.",
               "Cash becomes negative amount. Can'' T Continue this process."},
              {kPrinter, "من فضلك تأكد من توصيل الطابعة.", "Please check printer connection."},
              {kBadAmount, "المبلغ المدفوع غير صحيح.", "Invalid paid amount."},
              {kOtherTerminal, "هذه الفاتورة لنقطة بيع أخرى: يُستلم مبلغها في نقطة البيع تلك.",
               "This sale is another terminal's: its payment is taken at that terminal."},
              {112, "رقم الفاتورة", "Invoice no."},
              {113, "العميل", "Customer"},
          }) {
    Setup.Caption(*this, "فواتير نقاط بيع", "Pos invoices");
    AddLineColumns(false);
    BuildTill();
    InitDocumentForm();
    // The terminal is in use.
    if (PosNo() > 0) Conn().Db().Execute("Update POS Set Is_active = 0 Where POS_id = ?", {int(PosNo())});
}

void OpenPosInvoice() {
    CheckOpenPermission("Pos_Invoice");
    if (!PosStationReady()) return;
    TPosInvoice& form = UniMainModule().Form<TPosInvoice>();
    form.StartNumber = 0;
    form.Show();
}

int16_t TPosInvoice::PosNo() const { return int16_t(Settings().POSNo); }

// ---- the screen ----

void TPosInvoice::BuildTill() {
    SetClientSize(1060, 640);
    pnlHeader.Height = 176;
    for (ui::TUniControl* gone :
         std::initializer_list<ui::TUniControl*>{&lblComm, &cbComm, &btnDate, &btnDel, &btnRefresh})
        gone->Visible = false;
    auto place = PlaceLabelled;
    // Basic data on the one side, the money on the other.
    place(lblStore, xStore_id, 10, 6, 50);
    cbStore.SetBounds(165, 6, 170, 24);
    place(lblNumber, xTrans_ID, 10, 34, 90);
    place(lblDate, xTrans_date, 10, 62, 90);
    xTrans_date.ReadOnly = true;
    place(lblRemarks, xRemarks, 10, 90, 330);
    place(lblTaxAmount, xTaxAmount, 10, 118, 90);
    place(lblTaxPercent, xTaxPercent, 210, 118, 60);
    chkPrint.SetBounds(110, 146, 200, 22);
    place(lblItems_cost, xItems_cost, 470, 6, 110);
    place(lblDisc, xDisc_b, 470, 34, 45);
    xDisc_a.SetBounds(620, 34, 60, 24);
    place(lblExtra_cost, xExtra_cost, 470, 62, 110);
    place(lblNet_cost, xNet_cost, 470, 90, 110);
    place(lblAmount_Cash, xAmount_Cash, 760, 6, 110);
    place(lblAmount_Credit, xAmount_Credit, 760, 34, 110);
    place(lblAmountRejected, xAmountRejected, 760, 62, 110);
    place(lblRemainder, xRemainder, 760, 90, 110);
    btnFullCash.SetBounds(760, 120, 140, 28);
    btnFullCard.SetBounds(904, 120, 140, 28);
    lblNotPaid.SetBounds(470, 124, 160, 22);
    lblPrintWarning.SetBounds(470, 148, 280, 22);
    PlaceToolButton(btnReject, 0, 2);  // "Item Reject" takes two slots in both languages
    pdfReceipt.SetBounds(0, 0, 1, 1);
    pdfReceipt.Visible = false;

    xDisc_a.MaxLength = 14;
    xDisc_b.MaxLength = 3;
    xExtra_cost.MaxLength = 14;
    for (ui::TUniEdit* box :
         {&xTaxAmount, &xTaxPercent, &xExtra_cost, &xAmount_Cash, &xAmount_Credit, &xAmountRejected, &xRemainder})
        box->Alignment = ui::taRightJustify;
    xAmountRejected.ReadOnly = true;
    xRemainder.ReadOnly = true;
    for (ui::TUniEdit* amount : {&xAmount_Cash, &xAmount_Credit}) {
        amount->MaxLength = 14;
        amount->KeyFilter = ui::TKeyFilter::Only("0123456789.");
    }
    xTaxAmount.BindField(ds1(), "TaxAmount");
    xTaxPercent.BindField(ds1(), "TaxPercent");
    xExtra_cost.BindField(ds1(), "Extra_cost");
    xAmount_Cash.BindField(ds1(), "Amount_Cash");
    xAmount_Credit.BindField(ds1(), "Amount_Credit");
    xAmountRejected.BindField(ds1(), "AmountRejected");
    xRemainder.BindField(ds1(), "Remainder");

    // The remainder of the net not yet paid nor returned.
    db1.AddField("Remainder", db::FieldType::Money, TFieldKind::fkCalculated);
    db1.OnCalcFields = [](Tx60ADODataSet& ds) {
        auto money = [&](const char* name) { return FieldAsCurr(ds.FieldByName(name)); };
        ds.FieldByName("Remainder")
            .SetValue(money("Items_cost") + money("Extra_cost") - money("Disc_a") - money("Amount_Cash") -
                      money("Amount_Credit") - money("AmountRejected"));
    };
    for (const char* amount : {"Amount_Cash", "Amount_Credit"}) {
        TField& f = HeaderField(amount);
        f.OnChange = [this](TField&) { ShowHeaderState(); };
    }

    // The grid's columns as the till names them, each wide enough for its title.
    for (const auto& [field, titleA, titleE, width] :
         std::initializer_list<std::tuple<const char*, const char*, const char*, int>>{
             {"Item_id", "كود الصنف", "Item code", 90},
             {"TaxAmount", "قيمة الضريبة", "Tax amount", 100},
             {"TaxPercent", "الضريبة %", "Tax %", 70}})
        for (size_t c = 0; c < G.Columns().size(); ++c)
            if (SameText(G.Columns()[c].FieldName, field)) {
                G.Column(int(c)).Width = std::max(G.Columns()[c].Width, width);
                Setup.Column(G, int(c), titleA, titleE);
            }

    Setup.Caption(lblNumber, "رقم الفاتورة", "Bill No")
        .Caption(lblDate, "التاريخ ", "Date ")
        .Caption(lblStore, "رقم المستودع", "Store no.")
        .Caption(lblRemarks, "ملاحظات ", "Remarks ")
        .Caption(lblTaxAmount, "الضريبة", "Tax")
        .Caption(lblTaxPercent, "نسبة الضريبة", "Tax Percent")
        .Caption(chkPrint, "طباعة الفاتورة", "Print invoice")
        .Caption(lblItems_cost, "الإجمالي", "Gross")
        .Caption(lblDisc, "قيمة الخصم ", "Disc. amount ")
        .Caption(lblExtra_cost, "مصاريف إضافية ", "Extra cost ")
        .Caption(lblNet_cost, "الصافي ", "Net Cost ")
        .Caption(lblAmount_Cash, "المبلغ النقدي", "Cash amount")
        .Caption(lblAmount_Credit, "مبلغ البطاقة", "Card amount")
        .Caption(lblAmountRejected, "المرتجع", "Rejected")
        .Caption(lblRemainder, "المتبقي", "Remainder")
        .Caption(btnReject, "مرتجع أصناف", "Item Reject")
        .Caption(btnFullCash, "دفع نقدي كامل [F11]", "Full Cash Payment [F11]")
        .Caption(btnFullCard, "دفع كامل بالبطاقة [F9]", "Full Card Payment [F9]")
        .Caption(lblNotPaid, "غير مدفوعة", "Not paid")
        .Caption(lblPrintWarning, "اضغط طباعة مرة أخرى لطباعة فاتورة غير مدفوعة",
                 "Press print again to print an unpaid invoice")
        .Caption(btnSave, "حفظ [F12]", "Save[F12]")
        .Caption(btnSave2, "حفظ [F12]", "Save [F12]")
        .Caption(btnCancel2, "إلغاء [Ctrl+Z]", "Cancel [Ctrl+Z]")
        .Caption(btnDel2, "حذف [Ctrl+Del]", "Delete [Ctrl+Del]");
    lblNotPaid.Visible = false;
    lblPrintWarning.Visible = false;

    btnReject.OnClick = [this] { ItemReject(); };
    btnFullCash.OnClick = [this] { FullPayment(false); };
    btnFullCard.OnClick = [this] { FullPayment(true); };
    btnSave.OnClick = [this] { SaveAndMoveOn(); };
    btnPrint.OnClick = [this] { PrintPressed(); };
    xAmount_Cash.OnKeyDown = [this](ui::TKeyEvent& key) {
        if (!key.Is("Enter")) return;
        key.Handled = true;
        SaveAndMoveOn();
    };
    KeyPreview = true;
    OnKeyDown = [this](ui::TKeyEvent& key) { PosKey(key); };
    // Enter after a code typed (or scanned) into "Item code" does what Space does there.
    G.OnKeyDown = [this, pattern = G.OnKeyDown](ui::TKeyEvent& key) {
        // The key names the column the cursor was in when it was pressed: the code's, or
        // the one the typed code moved the cursor to.
        const bool onCode = key.Col == 0 || (itemCursorCol_ >= 0 && key.Col == itemCursorCol_);
        if (key.Is("Enter") && onCode && Editing(db2) && !TrimCopy(F2("Item_id").AsString()).empty()) {
            key.Key = "Space";
            key.Col = 0;
        }
        pattern(key);
    };
    // Which of the header's rules applies: a header edit's, or a line's.
    db1.BeforeEdit = [this, pattern = db1.BeforeEdit](Tx60ADODataSet& ds) {
        headerEdit_ = true;
        try {
            pattern(ds);
        } catch (...) {
            headerEdit_ = false;
            throw;
        }
        headerEdit_ = false;
    };
}

void TPosInvoice::PosKey(ui::TKeyEvent& key) {
    if (key.Is("F11") || key.Is("F9")) {
        key.Handled = true;
        FullPayment(key.Is("F9"));
    } else if (key.Is("F12")) {
        key.Handled = true;
        if (Editing(db2))
            SaveLineAndGoOn();
        else
            SaveAndMoveOn();
    } else if (key.Ctrl && (key.Is("z") || key.Is("Z"))) {
        key.Handled = true;
        CancelLine();
    } else if (key.Ctrl && key.Is("Delete")) {
        key.Handled = true;
        DeleteLineAsked();
    } else if (key.Is("F8")) {
        key.Handled = true;
        xAmount_Cash.SetFocus();
    }
}

void TPosInvoice::ItemReject() {
    if (Editing(db2)) CancelLine();
    if (!HasHeader() || !HasLines()) return;
    OpenPOSReturnForSale(FieldAsInt(F1("Trans_id")), HeaderStore(), int16_t(FieldAsInt(F1("Cashier_id"))));
}

void TPosInvoice::ShowHeaderState() {
    const bool lines = HasLines();
    const bool paid = HasHeader() && Paid(false);
    lblNotPaid.Visible = lines && !paid;
    const bool payable = lines && FieldAsCurr(F1("Net_cost")) > Currency();
    xAmount_Cash.ReadOnly = !payable;
    xAmount_Credit.ReadOnly = !payable;
    btnFullCash.Enabled = payable && !paid;
    btnFullCard.Enabled = payable && !paid;
}

// ---- the header ----

void TPosInvoice::HeaderDefaults() {
    for (const char* zero : {"Items_cost", "Disc_a", "Disc_b", "Extra_cost", "Net_cost", "Amount_Cash", "Amount_Credit",
                             "AmountRejected", "TaxAmount", "TaxPercent"})
        F1(zero).SetValue(0);
    F1("Cashier_id").SetValue(PosNo());
}

int64_t TPosInvoice::NextNumber() { return TDocumentForm::NextNumber(); }

// The terminal's box first, as its postings take it; the sale's row comes next.
// A line's unit leaves the box alone: a paid sale's lines are refused before anything
// moves, and an unpaid sale's totals leave its payments at 0.
void TPosInvoice::TakeUnitLocks() {
    if (!LineUnitOpen()) Cash().LockPOSCashBox(PosNo());
}

bool TPosInvoice::Paid(bool stored) {
    return FieldAsCurr(F1("Amount_Cash"), stored) > Currency() || FieldAsCurr(F1("Amount_Credit"), stored) > Currency();
}

Currency TPosInvoice::Due(bool stored) {
    const Currency net = FieldAsCurr(F1("Net_cost"), stored);
    if (!HasHeader()) return net;
    const Currency takenBack =
        SaleGoodsTakenBack(Conn().Db(), int16_t(FieldAsInt(F1("Store_id"), true)),
                           int16_t(FieldAsInt(F1("Cashier_id"), true)), FieldAsInt(F1("Trans_id"), true));
    return std::max(Currency(), net - takenBack);
}

bool TPosInvoice::LinesLocked() {
    if (!HasHeader()) return false;
    return IsDeleted() || F1("Posted").AsBoolean() || Paid(true) ||
           FieldAsCurr(F1("AmountRejected"), true) != Currency();
}

// A paid sale's lines never change; its header takes more payment only while the net is
// not covered. A sale with returns changes no more: a new cash amount would take the
// refund out of the box a second time.
void TPosInvoice::CheckCanEdit() {
    CheckChangeRight();
    if (!HasHeader()) return;
    if (IsDeleted()) Refuse(4);
    if (F1("Posted").AsBoolean()) Refuse(17);
    if (FieldAsCurr(F1("AmountRejected"), true) != Currency()) Refuse(16);
    if (db2.Active() && !db2.IsEmpty() && db2.State() != TDataSetState::dsInsert &&
        FieldAsCurr(F2("Qty_in"), true) > Currency())
        Refuse(16);
    if (!Paid(true)) return;
    const bool header = headerEdit_ || (Editing(db1) && !Editing(db2));
    const Currency covered = FieldAsCurr(F1("Amount_Cash"), true) + FieldAsCurr(F1("Amount_Credit"), true);
    if (!header || covered >= Due(true)) Refuse(kPaid);
}

void TPosInvoice::ValidateHeader() {
    if (!TotalsFlag() && !TaxInRange(0, F1("TaxPercent").IsNull() ? 0.0 : F1("TaxPercent").AsFloat())) {
        xTaxPercent.SetFocus();
        ErrorAbort(TaxOutOfRangeText().Text(RTL()));
    }
    if (FieldAsCurr(F1("Extra_cost")) < Currency()) F1("Extra_cost").SetValue(0);
    CheckDiscount();
    const Variant store = F1("Store_id").Value();
    // A line's unit writing the totals keeps the store the sale was saved with.
    const bool kept = TotalsFlag() && store == F1("Store_id").OldValue();
    if (store.IsNothing() || store.AsInt() <= 0 || (!kept && Conn().DCount("Stores", "Store_id = ?", {store}) == 0)) {
        cbStore.SetFocus();
        Refuse(kNoStore);
    }
    // Goods brought back are not charged: payments are of what the sale keeps. A line's
    // totals pay nothing and ask nothing more.
    const Currency net = TotalsFlag() ? FieldAsCurr(F1("Net_cost")) : Due(false);
    // A full payment pays the net as stored now, whatever lines came meanwhile.
    if (fullPayment_ && !TotalsFlag()) F1(fullPayment_ == 2 ? "Amount_Credit" : "Amount_Cash").SetValue(net);
    const Currency card = FieldAsCurr(F1("Amount_Credit"));
    Currency cash = FieldAsCurr(F1("Amount_Cash"));
    if (cash < Currency() || card < Currency() || FieldAsCurr(F1("AmountRejected")) < Currency()) Refuse(kBadAmount);
    if (card > net) Refuse(kCardAboveNet);
    // Payments never pass the net: what was given beyond it is the change handed back.
    if (cash + card > net) {
        change_ = net - (card + cash);
        cash = net - card;
        F1("Amount_Cash").SetValue(cash);
    }
}

void TPosInvoice::UpdatePayVoucher() {
    const bool amountsKept = FieldAsCurr(F1("Amount_Cash")) == FieldAsCurr(F1("Amount_Cash"), true) &&
                             FieldAsCurr(F1("Amount_Credit")) == FieldAsCurr(F1("Amount_Credit"), true);
    // A sale's money goes into its own terminal's box, and is taken there: another till may
    // show the sale, not take its payment.
    if (!amountsKept && FieldAsInt(F1("Cashier_id")) != PosNo()) Refuse(kOtherTerminal);
    paidSave_ = !TotalsFlag() && Paid(false) && !amountsKept;
    // A line's totals that leave the amounts paid as they were leave their vouchers as the
    // sale's last save made them.
    if (TotalsFlag() && amountsKept) return;
    UpdatePosPayVouchers();
}

void TPosInvoice::UpdatePosPayVouchers() {
    emptiedCash_ = emptiedCard_ = {0, 0};
    UpdateCashVoucher();
    UpdateCardVoucher();
}

// The sale's cash receipt follows Amount_Cash: made by the first cash payment, changed
// with it (the box moving by the difference), emptied at 0 and deleted after the save.
void TPosInvoice::UpdateCashVoucher() {
    const Currency cash = FieldAsCurr(F1("Amount_Cash"));
    const int32_t voucher = FieldAsInt(F1("V_Cash_Id"));
    const int16_t pos = int16_t(FieldAsInt(F1("Cashier_id")));
    const SqlCondition box = BuildPOSCriteria(pos);
    db::Connection& db = Conn().Db();
    if (voucher <= 0) {
        if (cash <= Currency()) return;
        const int32_t number = NextPosVoucherNumber(Conn(), pos, PosReceipt);
        db.Execute(
            "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Source_type, Pay_mode, Source_id, "
            "Debits, Credits, User_id, Store_id, Cashier_id, Deleted, Out_Of_Box, Posted) Values (?, 0, ?, ?, 7, 0, ?, "
            "0, ?, ?, ?, ?, 0, 0, 0)",
            {int(pos), number, F1("Trans_date").Value(), F1("Trans_id").Value(), cash, UserId(), F1("Store_id").Value(),
             int(pos)});
        if (!PosUpdateCash(Cash(), F1("Trans_date"), box, false, cash, Currency(), pos, RTL()))
            ErrorAbort(Cash().ErrorMessage());
        F1("V_Cash_Id").SetValue(number);
        F1("V_Cash_Type").SetValue(PosReceipt);
        F1("V_Cash_POS").SetValue(pos);
        return;
    }
    const int16_t voucherPos = int16_t(FieldAsInt(F1("V_Cash_POS")));
    const db::Params key{F1("Trans_type").Value(), F1("Trans_id").Value(), voucher, int(voucherPos)};
    const std::string where =
        " Where Source_type = ? And Source_id = ? And Trans_type = 0 And Trans_id = ? And POS_id = ? And Deleted = 0";
    const db::RecordSet stored = db.Query("Select Credits, Trans_date From POS_Vouchers" + where, key);
    if (stored.Empty()) ErrorAbort(ConflictText());
    const Currency before = stored.Value(0, 0).IsNothing() ? Currency() : stored.Value(0, 0).AsCurrency();
    if (cash == before) return;
    if (!PosValidateCash(Cash(), stored.Value(0, 1).AsInt(), true, PosReceipt, cash, Currency(), before, Currency(),
                         BuildPOSCriteria(voucherPos)))
        Refuse(kNegativeCash);
    if (!PosUpdateCash(Cash(), F1("Trans_date"), BuildPOSCriteria(voucherPos), false, cash - before, Currency(),
                       voucherPos, RTL()))
        ErrorAbort(Cash().ErrorMessage());
    db::Params values{cash};
    values.insert(values.end(), key.begin(), key.end());
    db.Execute("Update POS_Vouchers Set Credits = ?" + where, values);
    if (cash == Currency()) {
        emptiedCash_ = {voucher, voucherPos};
        for (const char* link : {"V_Cash_Id", "V_Cash_Type", "V_Cash_POS"}) F1(link).Clear();
    }
}

// The card receipt likewise, numbered in the same sequence; card money stays out of the box.
// A receipt the end of day has handed over keeps what it handed: a later change of the card
// amount goes into a receipt of its own, which the next end of day counts.
void TPosInvoice::UpdateCardVoucher() {
    const Currency card = FieldAsCurr(F1("Amount_Credit"));
    const int32_t voucher = FieldAsInt(F1("V_Credit_ID"));
    const int16_t pos = int16_t(FieldAsInt(F1("Cashier_id")));
    db::Connection& db = Conn().Db();
    const std::string receipts =
        " From POS_Vouchers Where POS_id = ? And Trans_type = 0 And Source_type = ? And Source_id = ? And Pay_mode = 2 "
        "And Deleted = 0";
    const db::Params sale{int(pos), F1("Trans_type").Value(), F1("Trans_id").Value()};
    const Variant handedSum = db.Scalar("Select Sum(Credits)" + receipts + " And Out_Of_Box <> 0", sale);
    const Currency open = card - (handedSum.IsNothing() ? Currency() : handedSum.AsCurrency());
    const int16_t voucherPos = int16_t(FieldAsInt(F1("V_Credit_POS")));
    const db::Params key{F1("Trans_type").Value(), F1("Trans_id").Value(), voucher, int(voucherPos)};
    const std::string linked =
        " Where Source_type = ? And Source_id = ? And Trans_type = 0 And Trans_id = ? And POS_id = ? And Deleted = 0";
    bool linkedInBox = false;
    if (voucher > 0) {
        const Variant out = db.Scalar("Select Out_Of_Box From POS_Vouchers" + linked, key);
        if (out.IsNothing()) ErrorAbort(ConflictText());
        linkedInBox = out.AsInt() == 0;
    }
    if (!linkedInBox) {
        if (open == Currency()) return;
        const int32_t number = NextPosVoucherNumber(Conn(), pos, PosReceipt);
        db.Execute(
            "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Source_type, Pay_mode, Source_id, "
            "Debits, Credits, User_id, Cashier_id, Store_id, Deleted, Out_Of_Box, Posted) Values (?, 0, ?, ?, 7, 2, ?, "
            "0, ?, ?, ?, ?, 0, 0, 0)",
            {int(pos), number, F1("Trans_date").Value(), F1("Trans_id").Value(), open, UserId(), int(PosNo()),
             F1("Store_id").Value()});
        F1("V_Credit_ID").SetValue(number);
        F1("V_Credit_type").SetValue(PosReceipt);
        F1("V_Credit_POS").SetValue(pos);
        return;
    }
    db::Params values{open};
    values.insert(values.end(), key.begin(), key.end());
    if (db.Execute("Update POS_Vouchers Set Credits = ?" + linked, values) == 0) ErrorAbort(ConflictText());
    if (open == Currency()) {
        emptiedCard_ = {voucher, voucherPos};
        // The sale keeps its link to the latest receipt handed over, when there is one.
        const Variant last = db.Scalar("Select Max(Trans_id)" + receipts + " And Out_Of_Box <> 0", sale);
        if (!last.IsNothing()) {
            F1("V_Credit_ID").SetValue(last);
        } else {
            for (const char* link : {"V_Credit_ID", "V_Credit_type", "V_Credit_POS"}) F1(link).Clear();
        }
    }
}

// The vouchers brought to 0 go, their postings already taken back.
void TPosInvoice::HeaderPosted() {
    if (TotalsFlag()) return;
    for (const auto& [number, pos] : {emptiedCard_, emptiedCash_})
        if (number > 0)
            Conn().Db().Execute(
                "Delete From POS_Vouchers Where Source_type = ? And Source_id = ? And Trans_type = 0 And Trans_id = ? "
                "And POS_id = ?",
                {F1("Trans_type").Value(), F1("Trans_id").Value(), number, int(pos)});
    emptiedCash_ = emptiedCard_ = {0, 0};
}

// A new sale: this user's own empty sale of today at this terminal is taken up again;
// otherwise the new header is saved (numbered) at once and the first line opened.
void TPosInvoice::HeaderAdded() {
    change_ = Currency();
    printWarning_ = false;
    lblPrintWarning.Visible = false;
    if (const int32_t empty = OwnEmptySale(); empty > 0) {
        db1.Cancel();
        OpenOn(empty);
    } else if (StoreId() > 0) {
        SaveHeader();
    }
    if (HasHeader() && !LinesLocked()) {
        AddLine();
        G.SetCol(0);
    }
}

int32_t TPosInvoice::OwnEmptySale() {
    const Variant latest = Conn().DMax(
        "Trans_pos_a", "Trans_id",
        "Trans_type = 7 And Cashier_id = ? And Store_id = ? And Trans_date = ? And User_id = ? And Deleted = 0",
        {int(PosNo()), StoreId(), TodayIntDate(), UserId()});
    if (latest.IsNothing() || latest.AsInt() <= 0) return 0;
    const int32_t number = latest.AsInt();
    const bool lines =
        Conn().DCount("Trans_pos_b", "Store_id = ? And Trans_type = 7 And Cashier_id = ? And Trans_id = ?",
                      {StoreId(), int(PosNo()), number}) > 0;
    return lines ? 0 : number;
}

// ---- the lines ----

void TPosInvoice::LineDefaults() {
    TSalesDocument::LineDefaults();
    F2("Qty").SetValue(1);
    F2("Batch_id").SetValue(0);
    F2("Exp_date").SetValue(0);
}

// A typed item goes to the column the cashier fills next: the batch with batches, else
// the total.
void TPosInvoice::ItemPriced() {
    itemCursorCol_ = Settings().UseExpireDate ? 2 : int(G.Columns().size()) - 1;
    G.SetCol(itemCursorCol_);
}

// Space or Enter on a typed code: a dated item asks for its batch, which saves the line;
// any other is saved and the next line started.
bool TPosInvoice::TypedItemSpace() {
    // The typed item brought its date flag with its name (ItemUseDate): the line's claim
    // checks the item itself as the line is saved.
    if (Settings().UseExpireDate && FieldAsInt(F2("ItemUseDate")) != 0) {
        G.SetCol(2);
        PickBatch([this] {
            if (FieldAsInt(F2("Batch_id")) >= 0) SaveLineAndGoOn();
        });
        return true;
    }
    SaveLineAndGoOn();
    return true;
}

void TPosInvoice::SaveLineAndGoOn() {
    SaveLineAndAdd();
    itemCursorCol_ = -1;
    G.SetCol(0);
}

void TPosInvoice::RecalcTotals() {
    // Its tax stays out of the items cost.
    const TSalesTotals lines = DocumentLineTotals(LinesInUnit(), {.taxInItemsCost = false});
    Currency discount = FieldAsCurr(F1("Disc_a")), percent = FieldAsCurr(F1("Disc_b"));
    if (lines.itemsCost > Currency()) percent = MulDiv(discount, Currency(100), lines.itemsCost);
    Currency net = lines.itemsCost + FieldAsCurr(F1("Extra_cost")) - discount;
    if (net < Currency()) net = discount = percent = Currency();
    headerGuard_.Run([&] {
        PostHeaderTotals({{"Items_cost", lines.itemsCost},
                          {"TaxAmount", lines.taxAmount},
                          {"Disc_a", discount},
                          {"Disc_b", percent},
                          {"Net_cost", net}});
    });
}

// ---- payment and receipt ----

void TPosInvoice::FullPayment(bool card) {
    if (!HasHeader() || Paid(true)) return;
    if (Editing(db2)) {
        if (db2.Modified())
            SaveLine();
        else
            CancelLine();
    }
    // What was typed into the header since the last scan (a remark, an amount) is kept by
    // the header's own save first; a save that took an amount typed by hand has recorded
    // that payment and moved the till on, and the key has nothing left to pay.
    if (Editing(db1)) {
        const int32_t sale = CurrentNumber();
        SaveAndMoveOn();
        if (Editing(db1) || CurrentNumber() != sale) return;
    }
    if (Paid(false)) return;
    const Currency net = Due(false);
    if (net == Currency() || Conn().DCount("Trans_pos_b", KeyCondition(""), HeaderKeyValues(true)) == 0) return;
    db1.Edit();
    F1(card ? "Amount_Credit" : "Amount_Cash").SetValue(net);
    fullPayment_ = card ? 2 : 1;
    try {
        SaveAndMoveOn();
    } catch (...) {
        fullPayment_ = 0;
        throw;
    }
    fullPayment_ = 0;
    G.SetCol(0);
}

void TPosInvoice::SaveAndMoveOn() {
    if (!Editing(db1)) return;
    paidSave_ = false;
    change_ = Currency();
    SaveHeader();
    if (!std::exchange(paidSave_, false)) return;
    if (chkPrint.Checked()) PrintReceipt(true);
    AddHeader();
}

void TPosInvoice::PrintPressed() {
    if (!HasLines()) return;
    if (Paid(false)) {
        PrintReceipt(false);
        return;
    }
    if (!printWarning_) {
        printWarning_ = true;
        lblPrintWarning.Left = RTL() ? pnlHeader.Width() - lblPrintWarning.Width() - 10 : 10;
        lblPrintWarning.Visible = true;
        return;
    }
    printWarning_ = false;
    lblPrintWarning.Visible = false;
    if (Editing(db1)) {
        SaveAndMoveOn();
        return;
    }
    if (Editing(db2)) CancelLine();
    PrintReceipt(false);
    AddHeader();
    G.SetCol(0);
}

void TPosInvoice::PrintReceipt(bool atOnce) {
    const int32_t store = HeaderStore(), cashier = FieldAsInt(F1("Cashier_id")), number = FieldAsInt(F1("Trans_id"));
    const db::Params key{store, cashier, number};
    // Right after the payment, what is due is the change given back (negative); later, the
    // sale's remainder.
    const Currency change = atOnce ? change_ : Currency();
    const Currency due = change != Currency() ? change : FieldAsCurr(F1("Remainder"));
    const TRecieptInfo lines = FirmSettings().RecieptInfo;
    const TDocumentPrint print{
        .ScreenKey = "Pos_Invoice",
        .Right = TPrintRight::Silent,
        .Keys = {store, number},
        // A line's tax is recorded, not charged at the till: its line shows what the sale
        // charges for it, as the sale's items cost sums it.
        .DataSets = {{"db1",
                      "Select a.*, u.User_name From Trans_pos_a a Left Join secUsers u On u.User_id = a.User_id "
                      "Where a.Store_id = ? And a.Trans_type = 7 And a.Cashier_id = ? And a.Trans_id = ?",
                      key},
                     {"db2",
                      "Select b.*, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As UnitNameA, u.Name_e As "
                      "UnitNameE, (b.Price - b.Disc_a) * b.Qty As Gross From Trans_pos_b b Left Join "
                      "Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id Where b.Store_id = "
                      "? And b.Trans_type = 7 And b.Cashier_id = ? And b.Trans_id = ? Order By b.Row_id",
                      key}},
        .Layout = "443",
        .PrinterIndex = Settings().ReceiptPrinter,
        .Variables =
            [&lines, due, change](const TPrintData& data) {
                const auto now = DecodeTime(Now());
                char time[8] = "";
                if (now) std::snprintf(time, sizeof time, "%02d:%02d", now->hour, now->minute);
                return TPrintVariables{
                    {"Header1", report::Value::Text(lines.Header1)},
                    {"Header2", report::Value::Text(lines.Header2)},
                    {"Header3", report::Value::Text(lines.Header3)},
                    {"Footer1", report::Value::Text(lines.Footer1)},
                    {"Footer2", report::Value::Text(lines.Footer2)},
                    {"Footer3", report::Value::Text(lines.Footer3)},
                    {"Due", report::Value::Money(due)},
                    // The cash handed over: the sale's cash and the change given back from it.
                    {"Cash", report::Value::Money(VarAsCurr(data.HeaderField("Amount_Cash")) - change)},
                    {"CasherName", report::Value::Text(data.HeaderField("User_name").AsString())},
                    {"PrintTime", report::Value::Text(time)}};
            },
    };
    try {
        report::Report rep;
        TPrintData data;
        if (!PrepareDocumentPrint(print, rep, data)) return;
        pdfReceipt.PrintFile(DataFrTools().ExportPdf(rep));
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception&) {
        ShowMsg(this, Fx.GetItem(kPrinter));
    }
}

}  // namespace tallyra
