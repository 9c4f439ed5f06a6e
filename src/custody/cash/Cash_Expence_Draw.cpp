/*
 * Defines the voucher form for cash drawn from the box for expenses. Nearly all of its behaviour
 * lies in the shared voucher form, which the constructor feeds with a description and a list of
 * messages. ShowCashExpenceDraw is the entry the cash book's button uses.
 */
#include "custody/cash/Cash_Expence_Draw.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
const TRegistrar registration([] {
    RegisterScreen("CL_CreditCard_Draw", "CL_CreditCard_Draw Custody ", " عهدة  سحب نقدي من الصندوق - مصروفات");
});
}  // namespace

const TCustodyVoucherMember& TCashDrawExpences::Description() {
    // Built on the first call and kept from then on, so the returned reference stays valid for the
    // forms that use it. Kind 4 is among the kinds the cash book lists. DateFx and ExpenseFx are
    // numbers of messages in the constructor's list (5 and 12) and must change together with it.
    static const TCustodyVoucherMember member{.ScreenKey = "CL_CreditCard_Draw",
                                              .VoucherType = 4,
                                              .FormName = "CashDrawExpences",
                                              .ExpenseTypes = true,
                                              .Amount = TVoucherAmount::Debits,
                                              .WholeUnits = true,
                                              .Limit = TVoucherLimit::WholePart,
                                              .ShownBalance = TCustodyPay::Cash,
                                              .Remarks = false,
                                              .Caption = {"عهدة  سحب نقدي - مصروفات", "Custody  Cash draw - Expenses"},
                                              .Print = [](int32_t id, bool) { return PrintRepCL_412(id); },
                                              .DateFx = 5,
                                              .ExpenseFx = 12};
    return member;
}

TCashDrawExpences::TCashDrawExpences(TUniMainModule& module)
    : TCustodyVoucherForm(module, Description(),
                          {
                              {1, "هذا السجل ملغي", "This record is deleted"},
                              {2, "المبلغ غير صحيح.", "Incorrect amount of money."},
                              {5, "تاريخ السند غير صحيح.", "Invalid date."},
                              {6, "Name_a", "Name_e"},
                              {12, "نوع المصروفات غير صحيح.", "Invalid expenses type."},
                          }) {}

// The cash book passes 0, which opens the form on a new voucher.
void ShowCashExpenceDraw(int32_t voucherId) { ShowCustodyVoucher<TCashDrawExpences>(voucherId); }

}  // namespace tallyra
