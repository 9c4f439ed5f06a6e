/*
 * Describes the cash box's deposit and withdrawal as TVoucherKind values, once as full screens and
 * once as day book dialogs. Both builders start from CommonKind, then add names, captions, print
 * routine, message texts and the cash check. Nothing is kept between calls; the voucher form works
 * from the value returned. The texts and FxItems belong together: FxItems names, by number, the
 * text to show for each event.
 */
#include "payments/CashBoxVoucher.h"

#include "payments/Rep439_CashDeposit.h"
#include "payments/Rep440_CashDraw.h"
#include "reports/Rep_407.h"
#include "reports/Rep_408.h"

namespace tallyra {

namespace {

// These two texts keep the numbers 2 and 5 in both kinds, so Amount and NotFound are the same in
// both FxItems.
const MsgHolderItemRec kIncorrectAmount{2, "المبلغ غير صحيح.", "Incorrect amount of money."};
const MsgHolderItemRec kNotFound{5, "الحركة المحددة غير موجودة.", "Specified transaction not found."};

TVoucherKind CommonKind(int16_t type) {
    // Only 3 is tested, here and in both builders; any other type is built as a withdrawal while
    // keeping its own number in Type.
    const bool deposit = type == 3;
    return {.Type = type,
            .Party = TVoucherParty::None,
            .Amount = deposit ? TVoucherAmount::Credits : TVoucherAmount::Debits,
            .RefreshOnActivate = true};
}

}  // namespace

TVoucherKind CashBoxScreenKind(int16_t type) {
    const bool deposit = type == 3;
    TVoucherKind kind = CommonKind(type);
    kind.FormName = deposit ? "CashDeposit" : "CashDraw";
    kind.ScreenKey = deposit ? "Cash_Deposit" : "Cash_Draw";
    kind.CaptionA = deposit ? "  سند إيداع بالصندوق" : "  سند سحب من الصندوق";
    kind.CaptionE = deposit ? "  Cash deposit voucher" : "  Cash Draw voucher";
    // deposit is captured by value because Print is called after this function has returned.
    kind.Print = [deposit](int32_t n) { deposit ? PrintRep439(n) : PrintRep440(n); };
    kind.Texts = {
        {1, "تاريخ غير صحيح.", "Incorrect date."},
        kIncorrectAmount,
        {3, "لايمكن تعديل أو إلغاء حركة ملغاة.",
         "Editing or deleteing is not allowed because this transaction is already deleted."},
        kNotFound,
        {6, "سيتم إلغاء الحركة رقم (@).", "Attempt to delete transaction number (@)."},
        {111, "انتقال إلى", "Go to"},
        {112, "رقم الحركة", "Trans. number"},
        {115, "تاريخ الحركة", "Trans date"},
        {117, "سيصبح رصيد الصندوق بالسالب، لايمكن الاستمرار.",
         "Cash becomes negative amount. Can'T Continue this process."},
    };
    // Each number must exist in Texts above; 0 marks an event without a text here, such as Posted.
    kind.FxItems = {.Deleted = 3, .NotFound = 5, .Date = 1, .Amount = 2, .ConfirmDelete = 6, .Posted = 0, .Cash = 117};
    kind.CashCheck = TVoucherCashCheck::Ledger;
    kind.BalanceCaptionA = "الرصيد";
    kind.BalanceCaptionE = "Balance";
    // After a cancel the screen goes to the last voucher: with vouchers 1 to 3, cancelling a
    // change on 1 shows 3.
    kind.CancelToLast = true;
    return kind;
}

TVoucherKind CashBoxDialogKind(int16_t type) {
    const bool deposit = type == 3;
    TVoucherKind kind = CommonKind(type);
    kind.FormName = deposit ? "VoucherDeposit" : "VoucherDraw";
    kind.ScreenKey = deposit ? "Voucher_Deposit" : "Voucher_Draw";
    kind.CaptionA = deposit ? "إيداع نقدي بالصندوق" : "سحب نقدي بالصندوق";
    kind.CaptionE = deposit ? "Deposit transaction in box" : "Cash draw transaction from box";
    kind.Print = [deposit](int32_t n) { deposit ? PrintRep_407(n) : PrintRep_408(n); };
    kind.Texts = {
        kIncorrectAmount,
        {3, "هذا السجل محذوف.", "This record has been deleted."},
        {4, "تاريخ غير صحيح.", "Incorrect date."},
        kNotFound,
    };
    // A lowered deposit can leave the box short as a draw can.
    kind.Texts.push_back(deposit ? MsgHolderItemRec{1, "سيصبح رصيد الصندوق بالسالب، لايمكن الاستمرار.",
                                                    "Cash becomes negative amount. Can'T Continue this process."}
                                 : MsgHolderItemRec{1, "الرصيد لا يكفي للسحب.", "Not enough cash to draw."});
    // The numbers differ from the screen's: here 1 is the cash text and 4 the date, there 117 and
    // 1. Deposit and withdrawal word text 1 differently but share its number, so one mapping
    // serves both.
    kind.FxItems = {.Deleted = 3, .NotFound = 5, .Date = 4, .Amount = 2, .ConfirmDelete = 0, .Posted = 0, .Cash = 1};
    // The deposit dialog makes no cash check of its own but still needs text 1, since the ledger
    // engine can refuse a lowered deposit.
    kind.CashCheck = deposit ? TVoucherCashCheck::None : TVoucherCashCheck::Balance;
    kind.BalanceCaptionA = "النقدية :";
    kind.BalanceCaptionE = "Cash :";
    kind.Dialog = true;
    kind.TestsOpenRight = false;  // the day book opens them; the withdrawal's opener tests its right
    return kind;
}

}  // namespace tallyra
