/*
 * Turns screen fields into calls on the cash ledger and stock engines. For postings that may
 * follow an edit, a wrapper reads each key and date field twice, as it is now and as it was before
 * the edit, and leaves the choice to the engine through useOldValues. Customer balances are read
 * straight from the database on the cash engine's own connection. The progress object translates
 * short text messages into moves of a progress bar.
 */
#include "engine/LedgerFieldWrappers.h"

#include <nlohmann/json.hpp>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "engine/CashLedgerss.h"
#include "engine/Stock.h"
#include "lib/IntegerText.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

// Undoing an edited document takes a call with useOldValues and negated amounts, then a second one
// with the new values. Both have to come while the dataset still holds the values from before the
// edit.
bool PostVendorLedgerFromFields(TCashLedger& cash, const TField& vendorField, const TField& dateField,
                                bool useOldValues, Currency debits, Currency credits) {
    return cash.UpdateVendorLedger(FieldAsInt(vendorField), FieldAsInt(vendorField, true), FieldAsInt(dateField),
                                   FieldAsInt(dateField, true), debits, credits, useOldValues);
}

bool PostCustLedgerFromFields(TCashLedger& cash, const TField& custField, const TField& dateField, bool useOldValues,
                              Currency debits, Currency credits) {
    // Customer ids travel as Currency here, while vendor ids are integers, so the two field
    // conversions are not interchangeable.
    return cash.UpdateCustLedger(FieldAsCurr(custField), FieldAsCurr(custField, true), FieldAsInt(dateField),
                                 FieldAsInt(dateField, true), debits, credits, useOldValues);
}

bool PostCashLedgerFromField(TCashLedger& cash, const TField& dateField, bool useOldValues, Currency debits,
                             Currency credits) {
    return cash.UpdateCashLedger(FieldAsInt(dateField), FieldAsInt(dateField, true), debits, credits, IsArabicSession(),
                                 useOldValues);
}

bool PostCashLedgerFromVoucherField(TCashLedger& cash, const TField& dateField, bool useOldValues, Currency debits,
                                    Currency credits) {
    return PostCashLedgerFromField(cash, dateField, useOldValues, debits, credits);
}

Currency CashBalanceAtFieldDate(TCashLedger& cash, const TField& dateField) {
    return cash.CashAmount(FieldAsInt(dateField));
}

bool DeleteVoucherFromFields(TCashLedger& cash, const TField& typeField, const TField& numberField) {
    const bool ok = cash.DeleteVoucher(FieldAsInt(typeField), FieldAsInt(numberField), IsArabicSession());
    // The message is shown here and false is still returned, so a caller should stop on false
    // without showing the text again.
    if (!ok) ShowMsg(nullptr, cash.ErrorMessage());
    return ok;
}

Currency CustomerCreditAvailable(TCashLedger& cash, const TField& custField) {
    return cash.CreditsAvail(int16_t(FieldAsInt(custField)), IsArabicSession());
}

bool DeleteTransactionFromFields(TTStock& stock, const TField& storeField, const TField& typeField,
                                 const TField& numberField) {
    // Nothing is shown on false, unlike the voucher deletion above. The caller has to fetch the
    // engine's message.
    return stock.DelTransaction(FieldAsInt(storeField), FieldAsInt(typeField), FieldAsInt(numberField));
}

bool DeleteTransferFromFields(TTStock& stock, const TField& storeField, const TField& targetStoreField,
                              const TField& typeField, const TField& numberField) {
    return stock.DelTransaction4(FieldAsInt(storeField), FieldAsInt(targetStoreField), FieldAsInt(typeField),
                                 FieldAsInt(numberField));
}

bool IsPOSStationSet(const TAppSetupDataRec& setup) { return setup.POSNo > 0; }

Currency GetCustomerBalance(TCashLedger& cash, int16_t year, int16_t month, Currency custId) {
    // True when exactly one of the two is 0. Year 2024 with month 0 is refused, while 0 and 0 or
    // 2024 and 5 go on.
    if ((year == 0) != (month == 0)) {
        ShowMsg(nullptr, "[CustBalance]\r\n" + SessionBiText("يجب إهمال إدخال رقم العام والشهر أو إدخالهما معاً.",
                                                             "You can ignore both year and month or specify both of "
                                                             "them."));
        // The caller gets the same 0 as for a settled account. Only the message tells the two
        // apart.
        return Currency();
    }
    Tx11AdoConnection& conn = *cash.DBCashConn;
    // Without a month the balance comes from the running totals on the customer's own row,
    // otherwise from the closing pair of that ledger month. Both are debits minus credits, so a
    // negative result means the customer is in credit.
    const Variant v = year == 0 ? conn.DLookup("Customers", "Debits - Credits", "Cust_id = ?", {Variant(custId)})
                                : conn.DLookup("Cust_ledger", "End_debits - End_credits",
                                               "Cust_id = ? AND Year_id = ? AND Month_id = ?",
                                               {Variant(custId), Variant(int(year)), Variant(int(month))});
    // A missing customer or a month without a ledger row counts as a balance of 0.
    return v.IsNothing() ? Currency() : v.AsCurrency();
}

// The sign is turned into a word and the amount is printed without it: debits of 100 and credits
// of 250.5 give -150.5 and so "150.5 Creditor". A refused year and month pair comes back as 0 and
// clears the text.
void CustomerBalanceText(TCashLedger& cash, int16_t year, int16_t month, std::string& text, Currency custId) {
    const Currency b = GetCustomerBalance(cash, year, month, custId);
    if (b < Currency())
        text = (-b).ToString() + " " + SessionBiText("دائن", "Creditor");
    else if (b > Currency())
        text = b.ToString() + " " + SessionBiText("مدين", "Debitor");
    else
        text.clear();
}

// The bar is held by reference and must outlive this object. Max keeps its old value until a Reset
// arrives.
TMyCallBack_::TMyCallBack_(ui::TUniProgressBar& bar) : FBar(bar) { FBar.Position = 0; }

void TMyCallBack_::Execute(const nlohmann::json& value) {
    // dump() would put quotes around a JSON string and no prefix would match, so strings are taken
    // raw and only other values are dumped.
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    const size_t colon = text.find(':');
    const std::string first = text.substr(0, colon);
    // Without a colon, first is the whole text and second stays empty.
    const std::string second = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if (first == "Reset") {
        const std::optional<int64_t> max = ReadInteger(second);
        // Thrown before the bar is touched, so a bad maximum leaves position and range as they
        // were.
        if (!max) throw std::invalid_argument("'" + second + "' is not a valid integer value");
        FBar.Position = 0;
        FBar.Max = int(*max);
    } else if (first == "Update") {
        // An unreadable step counts as 0, so a bad Update does not stop the work, whereas a bad
        // Reset does.
        FBar.Position = FBar.Position + int(ReadInteger(second).value_or(0));
    } else {
        // A bare JSON number such as 5 dumps as "5" and moves the bar by five.
        FBar.Position = FBar.Position + int(ReadInteger(value.dump()).value_or(0));
    }
}

}  // namespace tallyra
