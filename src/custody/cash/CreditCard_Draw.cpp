/*
 * Sets up the shared custody voucher form for card payments drawn from the box and registers the
 * screen's key and titles. TCustodyVoucherForm reads the description to choose the lines it shows,
 * the balance it checks and the report it prints. The constructor adds the refusal texts, which
 * the description names by number.
 */
#include "custody/cash/CreditCard_Draw.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
const TRegistrar registration([] {
    RegisterScreen("CLCreditCard_Draw", "CLCreditCard_Draw Custody ", " عهدة  سحب كارت إئتمان من الصندوق");
});
}  // namespace

const TCustodyVoucherMember& TCreditcardDraw::Description() {
    // PayMethod 2 selects the card balance for the limit, and kind 10 counts against that balance
    // alone. The designated initializers must stay in the order in which the struct declares its
    // members, or the code does not compile.
    static const TCustodyVoucherMember member{.ScreenKey = "CLCreditCard_Draw",
                                              .VoucherType = 10,
                                              .FormName = "CreditcardDraw",
                                              .Amount = TVoucherAmount::Debits,
                                              .PayMethod = 2,
                                              .WholeUnits = true,
                                              .Limit = TVoucherLimit::WholePartCapped,
                                              .ShownBalance = TCustodyPay::Card,
                                              .CustodyName = false,
                                              .Caption = {"عهدة  سحب كارت إئتمان", "Custody Credit Card draw"},
                                              .Print = [](int32_t id, bool) { return PrintRepCL_417(id); },
                                              .DateFx = 5,
                                              .LimitFx = 4};
    return member;
}

// Message 4 answers an amount above the card balance and 5 an invalid voucher date, as LimitFx and
// DateFx say.
TCreditcardDraw::TCreditcardDraw(TUniMainModule& module)
    : TCustodyVoucherForm(
          module, Description(),
          {
              {1, "هذا السجل ملغي", "This record is deleted"},
              {2, "المبلغ غير صحيح.", "Incorrect amount of money."},
              {4, "رصيد المستخدم في الصندوق لا يكفي لسحب كارت الإئتمان.", "Not enough credit card to draw."},
              {5, "تاريخ السند غير صحيح.", "Invalid date."},
          }) {}

void ShowCreditCardDraw(int32_t voucherId) { ShowCustodyVoucher<TCreditcardDraw>(voucherId); }

}  // namespace tallyra
