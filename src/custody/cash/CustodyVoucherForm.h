#pragma once
// The custody voucher form: one screen for every kind of custody cash voucher (a row of
// cVouchers keyed by Voucher_type and Voucher_id). A member is one row of configuration,
// TCustodyVoucherMember, plus its numbered texts:
//
//     const TCustodyVoucherMember& TVoucherCollect::Description() {
//         static const TCustodyVoucherMember member{.ScreenKey = "CLVoucher_Collect", ...};
//         return member;
//     }
//     TVoucherCollect::TVoucherCollect(TUniMainModule& m) : TCustodyVoucherForm(m, Description(), {
//             {1, "هذا السجل ملغي", "This record is deleted"}, ...}) {}
//     void ShowVoucherCollect(int32_t voucherId, Currency custId) {
//         ShowCustodyVoucher<TVoucherCollect>(voucherId, custId);
//     }
//
// A form works on one voucher: number 0 opens a new one (dated and timed by the server),
// any other number the stored voucher of that kind, for editing. Save runs the member's
// checks in order, then one unit of work: a new voucher's number (one more than the
// highest of its kind), the box's and the custodian's locks (LockForVoucher), the limits
// checked again under those locks, an edited voucher's stored row read again and its
// postings reversed, the row, and the new postings, after which no month of the box or
// the custodian may close below zero, nor may the custodian hold less than nothing, or any
// user less than nothing of a pay method, on any day from the voucher's on
// (TCustodyCash::ClosingsSound). The custodian,
// bank, card type and expense type the voucher names are read again inside the unit:
// one deleted since it was chosen is refused by name. A refusal anywhere rolls the whole
// unit back and leaves the entry as it was typed. After the commit the cash book shows the
// voucher, the form closes and the voucher prints (a print that fails keeps the save).
//
// The postings are one rule for every kind: the custodian's ledger takes the row's Debits
// and Credits (kinds 0, 1 and 2); the box's ledger takes a cash row's Credits in and
// Debits out (kinds 0, 1, 3 and 4). Cheque and card draws post nowhere.
//
// An edit saves only over the row it began from: a row another user changed since is
// refused ("This voucher was changed by another user. Open it again."), a deleted one
// with the member's deleted text; reversals take the stored row's amounts, date and
// custodian, and every limit is taken without the voucher being edited. The custodian of
// a stored voucher cannot be changed.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "common/CustodyTrees.h"
#include "common/FormSetup.h"
#include "engine/CustodyCash.h"
#include "lib/DataSetSource.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/BiTextError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"
#include "shell/MainModule.h"

namespace tallyra {

// Which column holds the amount.
enum class TVoucherAmount {
    Credits,  // money into the box
    Debits,   // money out of it
    Either    // the adjustment: exactly one of the two
};

// How the amount is held against a balance.
enum class TVoucherLimit {
    None,            // the deposit and the adjustment
    CustodianHolds,  // the collecting slip: no more than the custodian holds
    BoxCash,         // the outlays: no more than the box's cash of the voucher's user, in whole units
    WholePart,       // the draws: the whole part of the balance, typed, stands for the balance
    WholePartCapped  // the cheque and card draws: the same, and no more than the balance
};

struct TCustodyVoucherMember {
    std::string ScreenKey{};  // the rights key
    int16_t VoucherType = 0;
    std::string FormName{};       // the form's name ("VoucherCollect")
    bool ExpenseTypes = false;    // an expense type of list 11 chosen, its name the remarks
    std::string OpenCondition{};  // read besides kind and number (" And ExpenseType > 0")
    TVoucherAmount Amount = TVoucherAmount::Credits;
    bool Custodian = false;      // the custodian button, name and balance
    bool PayMethods = false;     // the pay-method, cheque, bank and card controls
    int16_t PayMethod = 0;       // the pay method of a new voucher
    bool CardNeedsType = false;  // a card payment refused without its card type
    bool WholeUnits = false;     // the amount box takes no decimal point
    bool ZeroAmount = false;     // an amount of 0 is saved (the deposit); a negative one never is
    TVoucherLimit Limit = TVoucherLimit::None;
    bool LimitBeforePayMethod = false;  // the limit is checked before the cheque details
    // The balance shown under the amount ("Balance :" or "Cash :"), in whole units.
    std::optional<TCustodyPay> ShownBalance{};
    bool ArabicCustodianName = false;  // the custodian's Arabic name in both languages
    bool Remarks = true;               // the remarks box (the expense draw fills it itself)
    bool CustodyName = true;           // the "Custody :" box
    TBiText Caption{};
    TBiText OpenRefused{};  // shown by the opener without the Open right; empty: nothing shown
    // The question before a collecting slip from a custodian who holds nothing.
    TBiText PositiveBalanceQuestion{};
    std::function<bool(int32_t voucherId, bool design)> Print{};
    bool Design = false;  // a "Design" button
    // The member's Fx items; 0 where it has no such check.
    int DeletedFx = 1, DateFx = 0, AmountFx = 2, ChequeFx = 0, CardFx = 0, ExpenseFx = 0;
    int LimitFx = 0;  // the limit when the balance is 0 or more ("@" the limit)
    int OverFx = 0;   // the limit when the balance is below 0 ("@" without its sign)
};

class TCustodyVoucherForm : public ui::TUniForm {
public:
    TCustodyVoucherForm(TUniMainModule& module, TCustodyVoucherMember member,
                        std::initializer_list<MsgHolderItemRec> fx);
    ~TCustodyVoucherForm() override;

    const TCustodyVoucherMember& Member() const { return member_; }

    // Opens the voucher of that number (0: a new one) of the custodian given (0: none).
    void OpenVoucher(int32_t voucherId, Currency custId);
    // The number the form was opened with; after a save, the saved number.
    int32_t VoucherId() const { return voucherId_; }
    // The row as it was read when its edit began (Voucher_id 0 for a new voucher).
    const TCLVouchers& OldRow() const { return oldRow_; }

    // The toolbar's actions. confirmed: the user has answered the collecting slip's
    // question about a custodian who holds nothing.
    void SaveVoucher(bool confirmed = false);
    void CancelVoucher();
    void PrintVoucher(bool design);

    Tx60ADODataSet db;
    Tx60ADODataSet dbPayMethods, dbBanks, dbCards, dbExpenses;
    TDataSetSource ds{db};
    TDataSetSource dsPayMethods{dbPayMethods}, dsBanks{dbBanks}, dsCards{dbCards}, dsExpenses{dbExpenses};

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnSave_db{pnlTools, "btnSave_db"};
    ui::TUniButton btnCancel_db{pnlTools, "btnCancel_db"};
    ui::TUniButton btnPrint_db{pnlTools, "btnPrint_db"};
    ui::TUniButton btnDesign{pnlTools, "btnDesign"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};

    ui::TUniLabel lblDeleted{*this, "lblDeleted"};
    ui::TUniLabel lblVoucher_id{*this, "lblVoucher_id"};
    ui::TUniEdit xVoucher_id{*this, "xVoucher_id"};
    ui::TUniLabel lblCustName{*this, "lblCustName"};
    ui::TUniEdit xCustName{*this, "xCustName"};
    ui::TUniButton xCust_Id{*this, "xCust_Id"};
    ui::TUniLabel lblBill_dues{*this, "lblBill_dues"};
    ui::TUniEdit xBill_dues{*this, "xBill_dues"};
    ui::TUniLabel lblCustBalance{*this, "lblCustBalance"};
    ui::TUniEdit xCustBalance{*this, "xCustBalance"};
    ui::TUniLabel lblBalance{*this, "lblBalance"};
    ui::TUniEdit xBalance{*this, "xBalance"};
    ui::TUniLabel lblAsset_name{*this, "lblAsset_name"};
    ui::TUniEdit xAsset_name{*this, "xAsset_name"};
    ui::TUniLabel lblAmount{*this, "lblAmount"};
    ui::TUniNumberEdit xAmount{*this, "xAmount"};
    ui::TUniLabel lblCredits{*this, "lblCredits"};  // the adjustment's second amount
    ui::TUniNumberEdit xCredits{*this, "xCredits"};
    ui::TUniLabel lblVoucher_date{*this, "lblVoucher_date"};
    ui::TUniEdit btn_Voucher_date_{*this, "btn_Voucher_date_"};
    ui::TUniButton btn_Voucher_date{*this, "btn_Voucher_date"};
    ui::TUniEdit btn_Voucher_dateH_{*this, "btn_Voucher_dateH_"};
    ui::TUniButton btn_Voucher_dateH{*this, "btn_Voucher_dateH"};
    ui::TUniLabel lblTime{*this, "lblTime"};
    ui::TUniTimeEdit xTime{*this, "xTime"};
    ui::TUniLabel lblExpenseType{*this, "lblExpenseType"};
    ui::TUniDBLookupComboBox xExpenseType{*this, "xExpenseType"};
    ui::TUniLabel lblRemarks{*this, "lblRemarks"};
    ui::TUniEdit xRemarks{*this, "xRemarks"};
    ui::TUniLabel lblPay_method{*this, "lblPay_method"};
    ui::TUniDBLookupComboBox xPay_method{*this, "xPay_method"};
    ui::TUniLabel lblCheck_id{*this, "lblCheck_id"};
    ui::TUniEdit xCheck_id{*this, "xCheck_id"};
    ui::TUniLabel lblCheck_date{*this, "lblCheck_date"};
    ui::TUniEdit btn_Check_date_{*this, "btn_Check_date_"};
    ui::TUniButton btn_Check_date{*this, "btn_Check_date"};
    ui::TUniEdit btn_Check_dateh_{*this, "btn_Check_dateh_"};
    ui::TUniButton btn_Check_dateH{*this, "btn_Check_dateH"};
    ui::TUniLabel lblBank_id{*this, "lblBank_id"};
    ui::TUniDBLookupComboBox xBank_id{*this, "xBank_id"};
    ui::TUniLabel lblCard_type{*this, "lblCard_type"};
    ui::TUniDBLookupComboBox xCard_type{*this, "xCard_type"};

    Tx60MsgHolder Fx;

private:
    // What the limit makes of the entry: saved, or first the user's answer to a question.
    enum class TLimitAnswer { Accepted, Confirm };

    void Arrange();
    void Texts();
    void BindFields();
    void OpenLists();
    void SetDefaults();
    void CalcFields();
    void SetPayMethodControls();
    void UpdateButtons();
    void ChooseCustodian();
    void DateButtonClick(const ui::TUniButton& button);
    void WriteDate(const std::string& field, int32_t picked, bool hijri);
    void TimeChanged();
    void EditRecord();  // into edit mode unless it is already editing

    // The member's checks in its order, the limit read against the balances of now;
    // stored is the voucher's stored row (an edit) the limits leave out.
    TLimitAnswer CheckEntry(bool confirmed, const TCLVouchers* stored);
    void CheckAmounts();
    void CheckPayDetails();
    // apply: the draws' whole-part rule changes the amount (inside the save's unit).
    TLimitAnswer CheckLimit(bool confirmed, const TCLVouchers* stored, bool apply);
    TLimitAnswer WriteVoucher(bool confirmed);
    // The custodian, bank, card type and expense type the entry names still there, inside
    // the save's unit; refused by name otherwise.
    void CheckNamedRows();
    TCLVouchers ReadStoredRow();
    void Post(const TCLVouchers& row, int sign);
    void AfterSaved();
    void AskToConfirm();

    Currency Amount();
    TField& AmountField();
    Currency Custodian();
    int32_t VoucherUser();
    int32_t VoucherDay();
    // A pay method's balance of the voucher's user up to its date, without the stored row
    // of the voucher being edited.
    Currency BoxBalance(TCustodyPay pay, const TCLVouchers* stored);
    [[noreturn]] void Refuse(int fx, const std::string& amount = {});

    TUniMainModule& module_;
    TCustodyVoucherMember member_;
    TFormSetup Setup{*this};
    int32_t voucherId_ = 0;
    Currency custId_;
    TCLVouchers oldRow_;
    bool writing_ = false;  // the save's unit is writing the row
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The refusal of an edit over a row another user changed since it was read.
TBiText VoucherChangedText();

// The openers: with the Open right on the member's key, the session's form of that class
// opens the voucher and shows; without it the member's refusal (when it has one) is shown
// and nothing opens.
bool CustodyVoucherOpenAllowed(const TCustodyVoucherMember& member);
template <class F>
void ShowCustodyVoucher(int32_t voucherId, Currency custId = {}) {
    if (!CustodyVoucherOpenAllowed(F::Description())) return;
    F& form = UniMainModule().Form<F>();
    form.OpenVoucher(voucherId, custId);
    form.Show();
}

}  // namespace tallyra
