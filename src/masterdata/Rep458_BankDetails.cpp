/*
 * Registers the bank card's screen name at program start and prints one bank through
 * PrintMasterCard under that same name, so the two strings must stay equal.
 */
#include "masterdata/Rep458_BankDetails.h"

#include "common/Registries.h"
#include "masterdata/MasterCardPrint.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep458_BankDetails", "Bank details", "بيانات بنك"); });

}  // namespace

bool PrintRep458(int32_t bankId) {
    return PrintMasterCard({"Rep458_BankDetails", "Select * From Banks Where Bank_id = ?", "458"}, bankId);
}

}  // namespace tallyra
