/*
 * Configures the shared voucher form for correcting a custodian's balance. Unlike the box's own
 * vouchers it names a custodian and offers two amounts, a debit and a credit. The description
 * chooses those controls, the constructor pairs it with the messages, and the opening function
 * carries both voucher and custodian numbers through.
 */
#include "custody/cash/Voucher_Adjust.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
const TRegistrar registration([] {
    RegisterScreen("CLVoucher_Adjust", "CLVoucher_Adjust Custody ", " عهدة  إصدار/تعديل سند تسوية");
});
}  // namespace

const TCustodyVoucherMember& TVoucherAdjust::Description() {
    // PayMethods is left unset, which keeps the pay method control hidden. No Limit is set either,
    // so the description asks for no balance check on the amount.
    static const TCustodyVoucherMember member{.ScreenKey = "CLVoucher_Adjust",
                                              .VoucherType = 2,
                                              .FormName = "VoucherAdjust",
                                              .Amount = TVoucherAmount::Either,
                                              .Custodian = true,
                                              .ArabicCustodianName = true,
                                              .Caption = {"عهدة  تسوية", "Custody  Adjustment"},
                                              .Print = [](int32_t id, bool) { return PrintRepCL_406(id); },
                                              .DateFx = 6};
    return member;
}

// Entry 2 covers both ways of getting the amounts wrong: 50 with 50, and 0 with 0.
TVoucherAdjust::TVoucherAdjust(TUniMainModule& module)
    : TCustodyVoucherForm(module, Description(),
                          {
                              {1, "هذا السجل ملغي", "This record is deleted"},
                              {2, "من فضلك أدخل المبلغ المدين أو الدائن بصورة صحيحة وليس الإثنين معاً.",
                               "Please enter debits or credits correctly but not both of them."},
                              {6, "تاريخ السند غير صحيح.", "Invalid date."},
                          }) {}

void ShowVoucherAdjust(int32_t voucherId, Currency custId) { ShowCustodyVoucher<TVoucherAdjust>(voucherId, custId); }

}  // namespace tallyra
