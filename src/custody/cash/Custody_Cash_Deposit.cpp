/*
 * Defines the deposit voucher as data laid over the shared custody voucher form.
 * ShowCustodyCashDeposit instantiates ShowCustodyVoucher with this class, whose constructor hands
 * the base a description and a numbered list of messages. The two are tied by those numbers, so
 * they have to change together.
 */
#include "custody/cash/Custody_Cash_Deposit.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
// Constructed during static initialisation, so no other code has to call it; the unnamed namespace
// lets other files reuse the name.
const TRegistrar registration([] {
    RegisterScreen("CL_Cash_Deposit", "CL_Cash_Deposit Custody ", " عهدة  إيداع نقدي بالصندوق عهدة ");
});
}  // namespace

const TCustodyVoucherMember& TCustodyCashDeposit::Description() {
    // VoucherType is part of a voucher's identity: deposit 2 and collecting slip 2 are different
    // rows. Print ignores its bool because Design is not set here.
    static const TCustodyVoucherMember member{.ScreenKey = "CL_Cash_Deposit",
                                              .VoucherType = 3,
                                              .FormName = "CustodyCashDeposit",
                                              .Amount = TVoucherAmount::Credits,
                                              .WholeUnits = true,
                                              .ZeroAmount = true,
                                              .ShownBalance = TCustodyPay::Cash,
                                              .Caption = {"عهدة  إيداع نقدي", " Custody Cash deposit"},
                                              .Print = [](int32_t id, bool) { return PrintRepCL_411(id); },
                                              .DateFx = 6};
    return member;
}

TCustodyCashDeposit::TCustodyCashDeposit(TUniMainModule& module)
    : TCustodyVoucherForm(module, Description(),
                          {
                              {1, "هذا السجل ملغي", "This record is deleted"},
                              {2, "المبلغ غير صحيح.", "Incorrect amount of money."},
                              {6, "تاريخ السند غير صحيح.", "Invalid date."},
                          }) {}

void ShowCustodyCashDeposit(int32_t voucherId) { ShowCustodyVoucher<TCustodyCashDeposit>(voucherId); }

}  // namespace tallyra
