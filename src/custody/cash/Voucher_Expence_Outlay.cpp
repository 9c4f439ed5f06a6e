/*
 * Sets up the shared custody voucher form as an expense outlay. A descriptor and a table of
 * numbered bilingual messages go to the base class at construction, and the class adds no
 * behaviour of its own here. The Fx numbers of the descriptor are keys into that table, so the two
 * have to change together.
 */
#include "custody/cash/Voucher_Expence_Outlay.h"

#include "common/Registries.h"
#include "custody/cash/CustodyVoucherPrints.h"

namespace tallyra {

namespace {
const TRegistrar registration([] {
    RegisterScreen("CLVoucher_Collect", "CLVoucher_Collect Custody ", " عهدة  إصدار/تعديل سند مصروفات");
});
}  // namespace

// Static, since the constructor calls it before the base object exists. The local static keeps one
// descriptor for the whole run, so the reference stays valid.
const TCustodyVoucherMember& TVoucherExpenceOutlay::Description() {
    // OpenCondition matters because plain outlays have voucher type 1 too: without it an outlay
    // with no expense type would open here.
    static const TCustodyVoucherMember member{
        .ScreenKey = "CLVoucher_Collect",
        .VoucherType = 1,
        .FormName = "VoucherExpenceOutlay",
        .ExpenseTypes = true,
        .OpenCondition = " And ExpenseType > 0",
        .Amount = TVoucherAmount::Debits,
        .Custodian = true,
        .PayMethods = true,
        .WholeUnits = true,
        .Limit = TVoucherLimit::BoxCash,
        .LimitBeforePayMethod = true,
        .ShownBalance = TCustodyPay::Cash,
        .Remarks = false,
        .Caption = {"عهدة  سند مصروفات", "Custody Expences  Debits advise"},
        .OpenRefused = {"ليس لديك صلاحية إصدار - تعديل سند مصروفات", "You have no Voucher Expence Outlay permission."},
        .Print = [](int32_t id, bool design) { return PrintRepCL_465(id, design); },
        .Design = true,
        .DateFx = 10,
        .ChequeFx = 5,
        .ExpenseFx = 12,
        .LimitFx = 3,
        .OverFx = 8};
    return member;
}

// The @ marks where an amount goes. Entry 6 pairs two name columns instead of a sentence.
TVoucherExpenceOutlay::TVoucherExpenceOutlay(TUniMainModule& module)
    : TCustodyVoucherForm(
          module, Description(),
          {
              {1, "هذا السجل ملغي", "This record is deleted"},
              {2, "المبلغ المسدد غير صحيح.", "Incorrect amount of money."},
              {3, "المبلغ المسدد لايجب أن يتعدى @.", "Money paid must not exceeds @."},
              {5, "من فضلك أدخل كل بيانات الشيك بصورة صحيحة.", "Please enter all cheque information correctly."},
              {6, "Name_a", "Name_e"},
              {8, "العميل مدين بمبلغ @ ,ولا يمكن صرف مبالغ أخرى لهذه الفاتورة.",
               "Customer balance is @, so you cannot outlay more money for this bill."},
              {10, "تاريخ السند غير صحيح.", "Invalid date."},
              {12, "نوع المصروفات غير صحيح.", "Invalid expence type."},
          }) {}

void ShowVoucherExpenceOutlay(int32_t voucherId, Currency custId) {
    ShowCustodyVoucher<TVoucherExpenceOutlay>(voucherId, custId);
}

}  // namespace tallyra
