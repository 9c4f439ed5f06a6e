#pragma once
// The money-ledger and stock engines as document and voucher screens call them: values
// straight from the screen's fields (with the value before the current edit where the
// engine wants old and new), the session's language added. Customer balances as an
// amount or a text, and the progress object the stocktaking screen hands the engine.
//
//     if (!PostCustLedgerFromFields(cash, db1Cust_id, db1Trans_date, true, -oldNet, 0))
//         ShowErrorAbort(cash.ErrorMessage());
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;
class TField;
class TTStock;
struct TAppSetupDataRec;

namespace ui {
class TUniProgressBar;
}

bool PostVendorLedgerFromFields(TCashLedger& cash, const TField& vendorField, const TField& dateField,
                                bool useOldValues, Currency debits, Currency credits);
bool PostCustLedgerFromFields(TCashLedger& cash, const TField& custField, const TField& dateField, bool useOldValues,
                              Currency debits, Currency credits);
bool PostCashLedgerFromField(TCashLedger& cash, const TField& dateField, bool useOldValues, Currency debits,
                             Currency credits);
// The integer date field of a deposit or draw voucher.
bool PostCashLedgerFromVoucherField(TCashLedger& cash, const TField& dateField, bool useOldValues, Currency debits,
                                    Currency credits);
Currency CashBalanceAtFieldDate(TCashLedger& cash, const TField& dateField);
// Shows the engine's refusal itself.
bool DeleteVoucherFromFields(TCashLedger& cash, const TField& typeField, const TField& numberField);
Currency CustomerCreditAvailable(TCashLedger& cash, const TField& custField);
// The refusal stays in the engine's ErrorMessage for the caller.
bool DeleteTransactionFromFields(TTStock& stock, const TField& storeField, const TField& typeField,
                                 const TField& numberField);
bool DeleteTransferFromFields(TTStock& stock, const TField& storeField, const TField& targetStoreField,
                              const TField& typeField, const TField& numberField);
bool IsPOSStationSet(const TAppSetupDataRec& setup);

// The closing balance of the month (both given), the current balance (both 0); one of
// them alone shows "[CustBalance]" and the reason and gives 0.
Currency GetCustomerBalance(TCashLedger& cash, int16_t year, int16_t month, Currency custId);
// "150.5 Creditor", "20 Debitor" (Arabic words in an Arabic session); empty at 0.
void CustomerBalanceText(TCashLedger& cash, int16_t year, int16_t month, std::string& text, Currency custId);

// Drives a progress bar from "Reset:<max>", "Update:<step>" or a bare step.
class TMyCallBack_ {
public:
    explicit TMyCallBack_(ui::TUniProgressBar& bar);
    void Execute(const nlohmann::json& value);
    ui::TUniProgressBar& FBar;
};

}  // namespace tallyra
