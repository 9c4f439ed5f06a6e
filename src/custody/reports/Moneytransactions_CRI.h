#pragma once
// The criteria of the custody money-transactions report: a period (today to today at
// first), voucher numbers of one voucher type, an employee by name (the custody search)
// or number, a custody text, the user, the expense type, the voucher type and the pay
// method. OK turns them into one condition with every value bound, and closes; the
// catalogue that opened the dialog prints. Empty entries add nothing: with everything
// empty the report lists every voucher that is not deleted.
#include <cstdint>
#include <functional>
#include <string>

#include "common/Criteria.h"
#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TMoneytransactionsCRI : public ui::TUniForm {
public:
    explicit TMoneytransactionsCRI(TUniMainModule& module);

    // The dates as integers (yyyymmdd) and as their texts; the condition and order the
    // catalogue prints with (filled by OK).
    int32_t StartDate = 0, EndDate = 0;
    std::string FromDateText, ToDateText;
    SqlCondition Where;
    std::string OrderText;

    // OK: the refusals, then the condition, and the dialog closes with OK.
    void btnOkClick();

    ui::TUniLabel lblFromDate{*this, "lblFromDate"}, lblToDate{*this, "lblToDate"};
    ui::TUniEdit FromDate{*this, "FromDate"}, ToDate{*this, "ToDate"};
    ui::TUniButton FromDate_{*this, "FromDate_"}, ToDate_{*this, "ToDate_"};
    ui::TUniLabel lblVoucherID{*this, "lblVoucherID"}, lblToVoucherID{*this, "lblToVoucherID"};
    ui::TUniEdit FromVoucherID{*this, "FromVoucherID"}, ToVoucherID{*this, "ToVoucherID"};
    ui::TUniLabel lblCustID{*this, "lblCustID"};
    ui::TUniEdit xCustID{*this, "xCustID"};
    ui::TUniEdit CustomerName{*this, "CustomerName"};
    ui::TUniButton CustomerName_{*this, "CustomerName_"};
    ui::TUniLabel lblCustody{*this, "lblCustody"};
    ui::TUniEdit xCustody{*this, "xCustody"};
    ui::TUniLabel lblUser{*this, "lblUser"}, lblExpense{*this, "lblExpense"}, lblVoucherType{*this, "lblVoucherType"},
        lblPayMethod{*this, "lblPayMethod"};
    ui::TUniComboBox User_id{*this, "User_id"}, expenseTypeID{*this, "expenseTypeID"},
        VoucherTypeID{*this, "VoucherTypeID"}, PayMethodID{*this, "PayMethodID"};
    ui::TUniButton btnOk{*this, "btnOk"}, btnCancel{*this, "btnCancel"};

    Tx60MsgHolder Fx{
        "Fx",
        {
            {1, "يجب تحديد نوع الحركة المالية.", "Select voucher type."},
            {2, "رقم السند الأول أكبر من رقم السند الأخير.", "The first voucher number is above the last one."},
            {3, "تاريخ بداية الفترة بعد تاريخ نهايتها.", "The range starts after it ends."},
            {4, "التاريخ غير صحيح.", "Invalid date."},
            {5, "اختر من القائمة أو اتركها فارغة.", "Choose an entry of the list, or leave it empty."},
            {6, "رقم الموظف غير صحيح.", "Invalid employee number."},
            {7, "رقم السند غير صحيح.", "Invalid voucher number."},
        }};

private:
    void FxBeforeOpen();
    void PickDate(ui::TUniEdit& edit, int32_t& date);
    void PickEmployee();
    // A date box's day: 0 when blank; refused when it names no day.
    int32_t DateOf(ui::TUniEdit& edit);
    // A combo's chosen code bound on Column; nothing when empty; typed text that is none
    // of its entries is refused.
    void AddChoice(ui::TUniComboBox& combo, std::string_view column, SqlCondition& where);
    TFormSetup Setup{*this};
};

using TMoneyTransactionsCallback = std::function<void(TMoneytransactionsCRI&, ui::TModalResult)>;

// Shows the session's dialog modally; the callback reads its fields after OK (mrOk) or
// Cancel (mrCancel), before the dialog is freed.
void ShowMoneyTransactionsCriteria(TMoneyTransactionsCallback callback);

}  // namespace tallyra
