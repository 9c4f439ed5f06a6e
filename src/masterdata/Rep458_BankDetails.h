#pragma once
// The bank card: one bank's row as the dataset "dbx" of layout "458".
#include <cstdint>

namespace tallyra {

// Needs the open right of "Rep458_BankDetails"; shows the card as a PDF. A bank that does
// not exist shows "No records.". False when nothing was shown.
bool PrintRep458(int32_t bankId);

}  // namespace tallyra
