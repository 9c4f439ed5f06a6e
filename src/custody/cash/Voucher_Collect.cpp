/*
 * Configures the shared voucher form for money a custodian returns, the fullest of these setups:
 * pay methods, a limit, a question before saving and a design mode for printing. The description
 * switches each on and gives the number of the message to show on failure; the constructor
 * supplies the texts under those numbers.
 */
#include "custody/cash/Voucher_Collect.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
const TRegistrar registration([] {
    RegisterScreen("CLVoucher_Collect", "CLVoucher_Collect Custody ", " عهدة  إصدار/تعديل سند قبض");
});
}  // namespace

const TCustodyVoucherMember& TVoucherCollect::Description() {
    // LimitFx and OverFx split one rule by what is held: with 500 held, 500.01 gets message 16,
    // while with 0 held, 1 gets message 15. PositiveBalanceQuestion serves a balance below zero,
    // such as 100 returned with nothing taken, and answering yes does not bypass the later ledger
    // check.
    static const TCustodyVoucherMember member{
        .ScreenKey = "CLVoucher_Collect",
        .VoucherType = 0,
        .FormName = "VoucherCollect",
        .Amount = TVoucherAmount::Credits,
        .Custodian = true,
        .PayMethods = true,
        .CardNeedsType = true,
        .Limit = TVoucherLimit::CustodianHolds,
        .Caption = {"عهدة  سند قبض", "Custody  Credits advise"},
        .OpenRefused = {"ليس لديك صلاحية إصدار- تعديل سند قبض.", "You have no Voucher collect permission."},
        .PositiveBalanceQuestion = {"عهدة الموظف اقل من المبلغ المستلم", "Employee Custody less amount recieved"},
        .Print = [](int32_t id, bool design) { return PrintRepCL_402(id, design); },
        .Design = true,
        .DateFx = 12,
        .ChequeFx = 5,
        .CardFx = 4,
        .LimitFx = 15,
        .OverFx = 16};
    return member;
}

// The @ in entries 15 and 16 is replaced by the custodian's balance, so a reworded text has to
// keep it.
TVoucherCollect::TVoucherCollect(TUniMainModule& module)
    : TCustodyVoucherForm(
          module, Description(),
          {
              {1, "هذا السجل ملغي", "This record is deleted"},
              {2, "المبلغ المسدد غير صحيح.", "Incorrect amount of money."},
              {4, "من فضلك أدخل بيانات بطاقة الإئتمان بصورة صحيحة.", "Please enter credit card information correctly."},
              {5, "من فضلك أدخل كل بيانات الشيك بصورة صحيحة.", "Please enter all cheque information correctly."},
              {12, "تاريخ السند غير صحيح.", "Invalid date."},
              {15, "المبلغ المسدد لايجب أن يتعدى @.", "Money paid must not exceeds @."},
              {16, "الموظف عليه عهدة بمبلغ @ ,ولا يمكن تحصيل  مبلغ اكير من العهدة عليه .",
               "Employee balance is @, so you cannot Collecy  more money for this Custody"},
          }) {}

void ShowVoucherCollect(int32_t voucherId, Currency custId) { ShowCustodyVoucher<TVoucherCollect>(voucherId, custId); }

}  // namespace tallyra
