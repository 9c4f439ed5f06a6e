/*
 * Sets up the form that takes cash out of the custody box, as a description and messages given to
 * the shared voucher form. The amount is stored as debits, and the cash balance is shown beside
 * it. Opening passes a voucher number alone, since no custodian takes part.
 */
#include "custody/cash/Custody_Cash_Draw.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
const TRegistrar registration([] {
    RegisterScreen("CL_Cash_Deposit", "Custody  Cash Check out", " تسليم عهدة نقدى من الصندوق");
});
}  // namespace

const TCustodyVoucherMember& TCustodyCashDraw::Description() {
    // WholeUnits keeps decimals out of the entry, so a balance of 1250.40 cannot be typed; with
    // WholePart, typing 1250 saves 1250.40. Type 4 is also used by the cash expense draw, and both
    // take numbers from one sequence.
    static const TCustodyVoucherMember member{.ScreenKey = "CL_Cash_Deposit",
                                              .VoucherType = 4,
                                              .FormName = "CustodyCashDraw",
                                              .Amount = TVoucherAmount::Debits,
                                              .WholeUnits = true,
                                              .Limit = TVoucherLimit::WholePart,
                                              .ShownBalance = TCustodyPay::Cash,
                                              .Caption = {"عهدة  سحب نقدي", "Custody  Cash Check out"},
                                              .Print = [](int32_t id, bool) { return PrintRepCL_412(id); },
                                              .DateFx = 5};
    return member;
}

// Entry 5 answers to DateFx, which is 5 here but 6 for the deposit, so the lists are not
// interchangeable.
TCustodyCashDraw::TCustodyCashDraw(TUniMainModule& module)
    : TCustodyVoucherForm(module, Description(),
                          {
                              {1, "هذا السجل ملغي", "This record is deleted"},
                              {2, "المبلغ غير صحيح.", "Incorrect amount of money."},
                              {5, "تاريخ السند غير صحيح.", "Invalid date."},
                          }) {}

void ShowCustodyCashDraw(int32_t voucherId) { ShowCustodyVoucher<TCustodyCashDraw>(voucherId); }

}  // namespace tallyra
