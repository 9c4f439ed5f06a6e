#pragma once
// The vendor card: one vendor's row as the dataset "dbx" of layout "418".
#include <cstdint>

namespace tallyra {

// Needs the open right of "Rep418_VendorDetails"; shows the card as a PDF. A vendor that
// does not exist shows "No records.". False when nothing was shown.
bool PrintRep418(int32_t vendorId);

}  // namespace tallyra
