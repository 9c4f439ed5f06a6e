/*
 * Supplies the cheque draw's settings and messages to TCustodyVoucherForm, which does the opening,
 * checking, saving and printing for it. The description refers to refusal texts by number and the
 * constructor's list gives the texts, so the two must change together. ShowChequeDraw hands a
 * voucher number to the shared opener, which works on this class.
 */
#include "custody/cash/Cheque_Draw.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
const TRegistrar registration([] {
    RegisterScreen("CLCheque_Draw", "CLCheque_Draw Custody ", " عهدة  سحب شيك من الصندوق");
});
}  // namespace

const TCustodyVoucherMember& TChequeDraw::Description() {
    // Built once, on the first call. PayMethod 1 makes the form's limit check use the cheque
    // balance. With a balance of 650.75, typing 650 stores 650.75, while 651 is refused with
    // message 4, the LimitFx.
    static const TCustodyVoucherMember member{.ScreenKey = "CLCheque_Draw",
                                              .VoucherType = 9,
                                              .FormName = "ChequeDraw",
                                              .Amount = TVoucherAmount::Debits,
                                              .PayMethod = 1,
                                              .WholeUnits = true,
                                              .Limit = TVoucherLimit::WholePartCapped,
                                              .ShownBalance = TCustodyPay::Cheque,
                                              .CustodyName = false,
                                              .Caption = {"عهدة  سحب شيك", "Custody Cheque draw"},
                                              .Print = [](int32_t id, bool) { return PrintRepCL_413(id); },
                                              .DateFx = 5,
                                              .LimitFx = 4};
    return member;
}

// Numbers 4 and 5 are the description's LimitFx and DateFx.
TChequeDraw::TChequeDraw(TUniMainModule& module)
    : TCustodyVoucherForm(module, Description(),
                          {
                              {1, "هذا السجل ملغي", "This record is deleted"},
                              {2, "المبلغ غير صحيح.", "Incorrect amount of money."},
                              {4, "رصيد المستخدم في الصندوق لا يكفي لسحب هذا الشيك.", "Not enough cheque to draw."},
                              {5, "تاريخ السند غير صحيح.", "Invalid date."},
                          }) {}

void ShowChequeDraw(int32_t voucherId) { ShowCustodyVoucher<TChequeDraw>(voucherId); }

}  // namespace tallyra
