#pragma once
// The money-ledger engine's texts, Arabic and English; the operation's language flag
// chooses (true: Arabic).
#include <cstdint>
#include <string>

#include "lib/BiTextError.h"

namespace tallyra::ledger {

inline const std::string kCrLf = "\r\n";

inline TBiText NegativeCashText() {
    return {"سيصبح رصيد الصندوق مكشوفاً ، لايمكن الاستمرار.",
            "Cash becomes negative amount. Can' T Continue this process."};
}
inline TBiText PurchaseOrderLineText() {
    return {"[UpdatePurchaseOrder]" + kCrLf + "رقم المستودع أو رقم طلب الشراء أو رقم الصنف غير صحيح.",
            "[UpdatePurchaseOrder]" + kCrLf + "Either store number, purchase order or item number is incorrect."};
}
inline TBiText UnknownVoucherText(const std::string& tag) {
    return {tag + kCrLf + "بيانات السند غير صحيحة.", tag + kCrLf + "Incorrect voucher information."};
}
inline TBiText VoucherAlreadyDeletedText(const std::string& tag) {
    return {tag + kCrLf + "هذا السند محذوف من قبل.", tag + kCrLf + "This voucher is already deleted."};
}
inline TBiText YearAndMonthText(const std::string& tag) {
    return {tag + kCrLf + "يجب إهمال إدخال رقم العام والشهر أو إدخالهما معاً.",
            tag + kCrLf + "You can igonre both year and month or specify both of them."};
}
inline TBiText AccountNumberText(const std::string& tag) {
    return {tag + kCrLf + "رقم الحساب غير صحيح: يجب أن يكون عدداً صحيحاً من -32768 إلى 32767.",
            tag + kCrLf + "Incorrect account number: it must be a whole number from -32768 to 32767."};
}
inline TBiText AccountTypeText() {
    return {"[UpdateAccLedger]" + kCrLf + "نوع الحساب غير معروف.",
            "[UpdateAccLedger]" + kCrLf + "Unknown account type."};
}
// A date or month that names no month (0, 20241315, 2024/13); the stock engine refuses
// such a date with the same text.
inline TBiText BadDateText() { return {"التاريخ (@1) غير صحيح.", "Date (@1) is not a valid date."}; }
inline TBiText BadDateText(const std::string& tag, const std::string& date) {
    const TBiText text = BadDateText();
    const auto fill = [&](std::string t) { return tag + kCrLf + t.replace(t.find("@1"), 2, date); };
    return {fill(text.arabic), fill(text.english)};
}
inline TBiText AmountTooLargeText() { return {"المبالغ أكبر من أن تُرحّل.", "The amounts are too large to be posted."}; }
// A voucher (saved, or deleted) that would pay an invoice more than it still owes; owed is
// what the invoice owes apart from that voucher, as money text.
inline TBiText InvoiceOverpaidText(int32_t invoice, const std::string& owed) {
    const auto fill = [&](std::string t) {
        t.replace(t.find('@'), 1, std::to_string(invoice));
        return t.replace(t.find('#'), 1, owed);
    };
    return {fill("ستُدفع الفاتورة رقم (@) بأكثر من المتبقي عليها (#)."),
            fill("Invoice number (@) would be paid more than it still owes (#).")};
}

}  // namespace tallyra::ledger
