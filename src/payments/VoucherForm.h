#pragma once
// The money voucher screen: the customer and vendor receipts, outlays and adjustments on
// one frame. A voucher is one Vouchers row without lines, so the frame is a member of the
// document form (common/DocumentForm.h) in its header-only mode, which gives the toolbar
// and its states, the "Deleted transaction" band, the list (deleted vouchers too with
// Show_Del_Document) read one key at a time (a keyed list: a type of two hundred thousand
// vouchers opens at once), Go-to by number, party code, party name and date, numbering
// under the lock, every save and delete one unit of work, and the close rule. A screen is
// a description of its voucher type:
//
//     TCustPay::TCustPay(TUniMainModule& m)
//         : TVoucherForm(m, {.FormName = "CustPay", .ScreenKey = "Cust_Pay",
//                            .CaptionA = "  سند قبض", .CaptionE = "  Customer payment", .Type = 0,
//                            .Party = TVoucherParty::Customer, .Amount = TVoucherAmount::Credits,
//                            .PayModes = {0, 1, 2}, .Collector = true, .ListWhere = "Cust_id >= 0",
//                            .Print = [](int32_t n) { PrintRep413(n, 0); }}) {}
//
// What every voucher screen does:
//  - Save, in one unit: the checks in order (date, party, the party's invoice and that it
//    is not deleted, the amounts, what the save adds to the invoice's paid amount within what
//    it still owes, cheque or card data), the cash check of the types that
//    have one, the number, the stored voucher's effects taken back, the row written, its
//    new effects posted (VoucherPostings.h). A refusal anywhere, the ledger engine's
//    included, shows its text and undoes the whole unit; the voucher stays in edit with the
//    user's values. Another user's change to a value this user changed is refused.
//  - Delete: the Delete right, a deleted (Fx 1) or posted (Fx 15) voucher refused, the
//    question, then in one unit the cash check and the ledger engine's deletion (of two
//    deletions at once the second is told the voucher is already deleted).
//  - Pickers (party, date, invoice, bank): a deleted or posted voucher refused, then the
//    Edit right; the value is written after OK. Space in the party's number box and in the
//    invoice box opens their picker.
//  - Every unit takes the cash box's lock first, as the ledger engine's postings do, then
//    the rows of the invoices it settled and settles, then the voucher's row, so that two
//    units always lock in one order.
//  - The Add right for a new voucher, the Edit right for a stored one (its creator, still on
//    it, excepted) and for the pickers, the Delete right for the delete.
//
// A cash-box voucher (a deposit, a withdrawal) has no party and no invoice: only its date,
// amount and remarks, and the cash on hand at its date in a box of its own. The same
// voucher as a dialog (Dialog) shows the one voucher it was opened on, without the list's
// moves, Add, Delete and Go-to:
//
//     TCashDeposit::TCashDeposit(TUniMainModule& m)
//         : TVoucherForm(m, {.FormName = "CashDeposit", .ScreenKey = "Cash_Deposit", ..., .Type = 3,
//                            .Party = TVoucherParty::None, .Amount = TVoucherAmount::Credits,
//                            .Texts = {...}, .FxItems = {.Deleted = 3, ...},
//                            .BalanceCaptionA = "الرصيد", .BalanceCaptionE = "Balance", ...}) {}
//
// A point of sale's box voucher (PosId: a deposit or draw of that terminal) is a cash-box
// voucher of POS_Vouchers instead: the terminal's vouchers alone are listed, numbered per
// terminal and type, and its amount moves the terminal's box (the POS cash ledger), checked,
// posted, taken back and deleted through the ledger engine's terminal routines under the
// terminal box's lock. PosNewFirst says whether a changed voucher posts its new amount
// before it takes the stored one back (a deposit) or after (a draw).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/DocumentForm.h"
#include "common/UserRights.h"
#include "engine/CashLedgerss.h"
#include "lib/DataSetSource.h"
#include "platform/rtl/Currency.h"
#include "shell/MainModule.h"

namespace tallyra {

class TCashLedger;

enum class TVoucherAmount {
    Credits,  // a receipt: the amount credits the party
    Debits,   // an outlay: the amount debits the party
    Both      // an adjustment: debits or credits, with a remark
};

// What keeps the cash box from going below zero when a voucher is saved.
enum class TVoucherCashCheck {
    Ledger,   // the box's latest month up to the voucher's, with the voucher in place of its stored version
    Balance,  // the cash the vouchers dated up to the voucher's date hold covers its amount
    None      // the ledger engine's own refusal of a negative month alone
};

// The Fx items of the frame's own refusals and questions; a screen with texts of its own
// numbers them its way. 0: the screen has no such refusal.
struct TVoucherFx {
    int Deleted = 1, NotFound = 2, Date = 3, Amount = 8, ConfirmDelete = 13, Posted = 15, Cash = 117;
};

struct TVoucherKind {
    std::string FormName{};  // the form's name
    std::string ScreenKey{};
    std::string CaptionA{}, CaptionE{};
    int16_t Type = 0;
    TVoucherParty Party = TVoucherParty::Customer;
    TVoucherAmount Amount = TVoucherAmount::Credits;
    // The pay modes offered (0 cash, 1 cheque, 2 card); none: no pay mode, Pay_mode stays 0.
    std::vector<int> PayModes{};
    bool Collector = false;          // the collecting representative (Collect_id)
    bool PartyNumberBox = true;      // the party's number box beside its code and name
    bool ActivePartiesOnly = false;  // the party picker lists the active ones
    bool SetsSourceStore = false;    // the chosen invoice's store kept in Source_Store_id
    bool RefreshOnActivate = true;   // shown again while browsing: the voucher read again
    std::string ListWhere{};         // the party condition of the list ("Cust_id >= 0")
    // A new voucher's party columns, Source_type and Bank_id (Null: left empty).
    Variant NewCustId{}, NewVendorId{}, NewSourceType{}, NewBankId{};
    std::function<void(int32_t number)> Print{};
    // The screen's own numbered texts in place of the frame's, and where its refusals are.
    std::vector<MsgHolderItemRec> Texts{};
    TVoucherFx FxItems{};
    TVoucherCashCheck CashCheck = TVoucherCashCheck::Ledger;
    // The cash on hand at the voucher's date (never below 0), in a box so captioned; none
    // without a caption.
    std::string BalanceCaptionA{}, BalanceCaptionE{};
    bool Dialog = false;         // one voucher: no moves, Add, Delete or Go-to; a cancelled new one closes it
    bool CancelToLast = false;   // after a cancel the screen shows the last voucher
    bool TestsOpenRight = true;  // the Open right tested as the screen opens
    int16_t PosId = 0;           // a point of sale's box voucher of that terminal (see the top)
    bool PosNewFirst = true;
};

class TVoucherForm : public TDocumentForm {
public:
    // startNumber: the voucher to open on (0 a new one).
    TVoucherForm(TUniMainModule& module, TVoucherKind kind, int32_t startNumber = 0);

    const TVoucherKind& Kind() const { return kind_; }

    // A new voucher for an invoice, as the unpaid-invoice lists open one: the party, the
    // invoice (its type as Source_type, its store when given) and the amount. While another
    // voucher is being changed, that change stays and the user is asked to save or cancel
    // it first (false).
    bool StartForInvoice(int32_t partyId, int32_t invoiceId, std::optional<int32_t> storeId, Currency amount);
    // The screen shown again by its command: a voucher being browsed is read again.
    void Activate();

    // The pickers (the buttons and Space call these).
    void PickParty();
    void PickDate();
    void PickInvoice();
    void PickBank();

    const std::string& PartyColumn() const { return partyColumn_; }
    const std::string& AmountColumn() const { return amountColumn_; }  // empty for an adjustment

    ui::TUniLabel lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"}, lblParty{pnlHeader, "lblParty"},
        lblPartyName{pnlHeader, "lblPartyName"}, lblInvoice{pnlHeader, "lblInvoice"},
        lblPayMode{pnlHeader, "lblPayMode"}, lblAmount{pnlHeader, "lblAmount"}, lblDebits{pnlHeader, "lblDebits"},
        lblCredits{pnlHeader, "lblCredits"}, lblCollector{pnlHeader, "lblCollector"};
    ui::TUniEdit xTrans_id{pnlHeader, "xTrans_id"}, xTrans_date{pnlHeader, "xTrans_date"},
        xParty_id{pnlHeader, "xParty_id"}, xParty_Code{pnlHeader, "xParty_Code"}, xSource_id{pnlHeader, "xSource_id"},
        xAmount{pnlHeader, "xAmount"}, xDebits{pnlHeader, "xDebits"}, xCredits{pnlHeader, "xCredits"};
    ui::TUniButton btnDate{pnlHeader, "btnDate"}, btnParty{pnlHeader, "btnParty"}, btnInvoice{pnlHeader, "btnInvoice"};
    ui::TUniDBLookupComboBox xPay_mode{pnlHeader, "xPay_mode"}, xCollect_id{pnlHeader, "xCollect_id"};
    // The cheque (P2) and card (P3) panels, and the remarks.
    ui::TUniPanel P2{*this, "P2"};
    ui::TUniLabel lblCheck_id{P2, "lblCheck_id"}, lblCheck_date{P2, "lblCheck_date"}, lblBank{P2, "lblBank"};
    ui::TUniEdit xCheck_id{P2, "xCheck_id"}, xCheck_date{P2, "xCheck_date"}, xBankCode{P2, "xBankCode"},
        xCheck_bank{P2, "xCheck_bank"};
    ui::TUniButton btnBank{P2, "btnBank"};
    ui::TUniPanel P3{*this, "P3"};
    ui::TUniLabel lblCard_type{P3, "lblCard_type"}, lblCard_no{P3, "lblCard_no"};
    ui::TUniDBLookupComboBox xCard_type{P3, "xCard_type"};
    ui::TUniEdit xCard_no{P3, "xCard_no"};
    ui::TUniLabel lblBalance{pnlHeader, "lblBalance"};
    ui::TUniEdit xBalance{pnlHeader, "xBalance"};
    ui::TUniPanel pnlRemarks{*this, "pnlRemarks"};
    ui::TUniLabel lblRemarks{pnlRemarks, "lblRemarks"};
    ui::TUniEdit xRemarks{pnlRemarks, "xRemarks"};

protected:
    void OpenLookups() override;
    void HeaderDefaults() override;
    void ValidateHeader() override;
    void UpdateInvoiceLedger() override;  // the stored voucher's effects taken back
    void HeaderPosted() override;         // the new effects
    void CheckCanEdit() override;
    void TakeUnitLocks() override;
    void DeleteDocument() override;
    void HeaderShown() override;
    void UpdateButtons() override;
    int64_t NextNumber() override;

private:
    static TDocumentMember Describe(const TVoucherKind& kind);
    void BuildTexts();
    void BuildLayout();
    void BindFields();
    void LayOutCashVoucher();
    TCashLedger& Cash() const;
    bool HasCash() const;  // the type has a cash check
    int16_t InvoiceType() const;
    void CheckPartyAndInvoice();
    void CheckAmounts();
    Currency PaidTowardsInvoice(bool stored);
    void CheckInvoiceOwes();
    void CheckPayMode();
    void CheckCash();
    // A customer's debt raised by the save stays within his limit.
    void CheckCredit();
    [[noreturn]] void RefuseInvoice(int fx, int32_t invoice);
    void GuardPicker();
    bool IntoEdit();  // the voucher in edit or insert; false when there is none
    void InvoiceChosen(int32_t invoiceId);
    void ShowParty();
    void ShowBank();
    void ShowPayPanels();
    void ShowBalance();
    void CancelClicked();
    bool HasParty() const { return kind_.Party != TVoucherParty::None; }
    bool IsPos() const { return kind_.PosId > 0; }
    // Runs the till's postings and refuses when they sink a month of the till from the
    // date's month on below zero (a back-dated draw, a lowered or deleted deposit).
    void KeepTillCovered(int32_t fromDate, const std::function<void()>& post);
    bool TillStaysCovered();
    // The terminal box's month of the voucher's date (its stored one with stored) moved by
    // the voucher's amount, negated with takeBack; false with the engine's text.
    bool PostToPosBox(bool stored, bool takeBack);

    TUniMainModule& module_;
    TVoucherKind kind_;
    std::string partyColumn_, amountColumn_;
    int chequeHeight_ = 64;
    bool opening_ = false;
    std::unique_ptr<Tx60ADODataSet> payModes_, cardTypes_, collectors_;
    std::unique_ptr<TDataSetSource> payModesSource_, cardTypesSource_, collectorsSource_;
};

// Shows the session's voucher screen F after the Open right of its key (a refusal is told
// and nothing opens); a screen already shown is activated.
template <class F>
F& OpenVoucherScreen(std::string_view screenKey) {
    CheckOpenPermission(screenKey);
    F& form = UniMainModule().Form<F>();
    if (form.IsShown()) form.Activate();
    form.Show();
    return form;
}

}  // namespace tallyra
