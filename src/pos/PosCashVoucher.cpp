/*
 * Builds the TVoucherKind that sets up the voucher frame for a terminal's cash deposit or draw. A
 * lookup by voucher type supplies what differs between the two; the builder adds the settings they
 * share and ties the list, the print and the terminal number to the given terminal. No voucher is
 * read or posted while the kind is built.
 */
#include "pos/PosCashVoucher.h"

#include <string>

#include "reports/Rep468_POS_CashDeposit.h"

namespace tallyra {

namespace {

struct TPosVoucherDifferences {
    const char *FormName, *ScreenKey, *CaptionA, *CaptionE;
    TVoucherAmount Amount;
    // NewFirst keeps the running balance from dipping during an edit. With 60 in the box, raising
    // a deposit from 100 to 150 runs through 210 to 110; taking the 100 back first would pass
    // through -40.
    bool NewFirst, RefreshOnActivate;
    bool (*Print)(int32_t, int16_t);
};

TPosVoucherDifferences DifferencesOf(int16_t type) {
    if (type == 3)
        return {"POSCashDeposit",
                "POS_Cash_Deposit",
                "سند إيداع بالصندوق نقاط بيع",
                "POS Cash deposit voucher",
                TVoucherAmount::Credits,
                true,
                false,
                PrintRep468};
    // Every type other than 3 lands here, so callers must pass only 3 or 4.
    return {"POSCashDraw",
            "POS_Cash_Draw",
            "سند سحب من صندوق  نقاط البيع",
            "POS Cash draw voucher",
            TVoucherAmount::Debits,
            false,
            true,
            PrintRep469};
}

}  // namespace

TVoucherKind PosCashVoucherKind(int16_t type, int16_t posId) {
    const TPosVoucherDifferences d = DifferencesOf(type);
    TVoucherKind kind{.FormName = d.FormName,
                      .ScreenKey = d.ScreenKey,
                      .CaptionA = d.CaptionA,
                      .CaptionE = d.CaptionE,
                      .Type = type,
                      .Party = TVoucherParty::None,
                      .Amount = d.Amount,
                      .RefreshOnActivate = d.RefreshOnActivate};
    // The list holds the terminal's own vouchers: a delete by number acts on the one shown.
    kind.ListWhere = "POS_id = " + std::to_string(posId);
    // The print function and the terminal are captured by value because d ends with this function,
    // while the returned kind still needs them.
    kind.Print = [print = d.Print, posId](int32_t number) { print(number, posId); };
    kind.Texts = {
        {1, "تاريخ غير صحيح.", "Incorrect date."},
        {2, "المبلغ غير صحيح.", "Incorrect amount of money."},
        {3, "لايمكن تعديل أو إلغاء حركة ملغاة.",
         "Editing or deleteing is not allowed because this transaction is already deleted."},
        {5, "السجل المحدد غير موجود.", "The specified record not found."},
        {6, "سيتم إلغاء الحركة رقم (@).", "Attempt to delete transaction number (@)."},
        {111, "انتقال إلى", "Go to"},
        {112, "رقم الحركة", "Trans. number"},
        {115, "تاريخ الحركة", "Trans date"},
        {117, "رصيد الصندوق يصبح سالباً، لا يمكن إتمام العملية.",
         "Cash becomes negative amount. Can'' T Continue this process."},
    };
    // These numbers are keys into Texts above, so the two must change together: Cash = 117 picks
    // the refusal for a negative balance.
    kind.FxItems = {.Deleted = 3, .NotFound = 5, .Date = 1, .Amount = 2, .ConfirmDelete = 6, .Posted = 0, .Cash = 117};
    kind.CashCheck = TVoucherCashCheck::Ledger;
    kind.BalanceCaptionA = "الرصيد";
    kind.BalanceCaptionE = "Balance";
    kind.CancelToLast = true;
    kind.PosId = posId;
    kind.PosNewFirst = d.NewFirst;
    return kind;
}

}  // namespace tallyra
