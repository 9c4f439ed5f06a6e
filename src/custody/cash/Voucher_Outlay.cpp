/*
 * Sets up the shared custody voucher form as a plain outlay by passing a descriptor and a message
 * table to the base class, which does the work. Each Fx number in the descriptor picks a message
 * by its key, for example DateFx 10 the invalid date, so a renumbered message needs its descriptor
 * entry changed too.
 */
#include "custody/cash/Voucher_Outlay.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
const TRegistrar registration([] {
    RegisterScreen("CLVoucher_Outlay", "CLVoucher_Outlay Custody ", " عهدة  إصدار/تعديل سند صرف نقدي");
});
}  // namespace

// Static because the constructor calls it before the base object exists.
const TCustodyVoucherMember& TVoucherOutlay::Description() {
    // With the BoxCash limit, 250.75 in the box lets 250 out and answers 251 with message 3. A
    // share of -50 is refused with message 8, which shows 50.
    static const TCustodyVoucherMember member{
        .ScreenKey = "CLVoucher_Outlay",
        .VoucherType = 1,
        .FormName = "VoucherOutlay",
        .Amount = TVoucherAmount::Debits,
        .Custodian = true,
        .PayMethods = true,
        .Limit = TVoucherLimit::BoxCash,
        .LimitBeforePayMethod = true,
        .ShownBalance = TCustodyPay::Cash,
        .Caption = {"عهدة  سند صرف", "Custody  Debits advise"},
        .OpenRefused = {"ليس لديك صلاحية إصدار - تعديل سند صرف", "You have no Voucher Outlay permission."},
        .Print = [](int32_t id, bool design) { return PrintRepCL_410(id, design); },
        .Design = true,
        .DateFx = 10,
        .ChequeFx = 5,
        .LimitFx = 3,
        .OverFx = 8};
    return member;
}

TVoucherOutlay::TVoucherOutlay(TUniMainModule& module)
    : TCustodyVoucherForm(
          module, Description(),
          {
              {1, "هذا السجل ملغي", "This record is deleted"},
              {2, "المبلغ المسدد غير صحيح.", "Incorrect amount of money."},
              {3, "المبلغ المسدد لايجب أن يتعدى @.", "Money paid must not exceeds @."},
              {5, "من فضلك أدخل كل بيانات الشيك بصورة صحيحة.", "Please enter all cheque information correctly."},
              {8, "الموظف مدين بمبلغ @ ,ولا يمكن صرف مبالغ أخرى لهذه الفاتورة.",
               "Employee balance is @, so you cannot outlay more money for this bill."},
              {10, "تاريخ السند غير صحيح.", "Invalid date."},
          }) {}

void ShowVoucherOutlay(int32_t voucherId, Currency custId) { ShowCustodyVoucher<TVoucherOutlay>(voucherId, custId); }

}  // namespace tallyra
