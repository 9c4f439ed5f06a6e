#pragma once
// The cards the master-data editors print: one row of a master table, read with its key
// bound, as the dataset "dbx" of a layout, shown as a PDF. The vendor card (418) and the
// bank card (458) are described by their right, query and layout:
//
//     bool PrintRep458(int32_t bankId) {
//         return PrintMasterCard({"Rep458_BankDetails", "Select * From Banks Where Bank_id = ?", "458"}, bankId);
//     }
#include <cstdint>

namespace tallyra {

struct TMasterCardPrint {
    const char* ScreenKey;  // its "open" right; a refusal shows the message and aborts
    const char* Sql;        // the one row, its key bound to the one "?"
    const char* Layout;     // the layout's number; the session's language picks the file
};

// Shows the card of that key. A key matching no row shows "No records." and no PDF.
// False when nothing was shown (no row, no layout, a report that does not prepare; the
// user has been told why).
bool PrintMasterCard(const TMasterCardPrint& card, int32_t key);

}  // namespace tallyra
