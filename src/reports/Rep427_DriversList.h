#pragma once
// The drivers' list: every driver with the remarks and whether still active, printed at
// once without criteria.
#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "Rep427_DriversList"; the dataset "dbx": every Drivers column by number;
// layout "427".
TDocumentPrint Rep427Print();
bool PrintRep427();

}  // namespace tallyra
