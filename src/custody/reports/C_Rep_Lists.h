#pragma once
// The custody lists printed at once, each over one whole table into the dataset "db1":
// locations, makers, dealers, customers and employees. Each tests its right silently.
#include "reports/DocumentPrint.h"

namespace tallyra {

// "C_Rep_409", layout "C_409": every location (L04) with its parent.
TDocumentPrint C_Rep409Print();
bool PrintRepC_409();
// "C_Rep_410", layout "C_410": every maker.
TDocumentPrint C_Rep410Print();
bool PrintRepC_410();
// "C_Rep_411", layout "C_411": every dealer.
TDocumentPrint C_Rep411Print();
bool PrintRepC_411();
// "C_Rep_412", layout "C_412": every customer's card columns (never the web login's name
// or password).
TDocumentPrint C_Rep412Print();
bool PrintRepC_412();
// "C_Rep_413", layout "C_413": every employee's columns but the attendance password.
TDocumentPrint C_Rep413Print();
bool PrintRepC_413();

}  // namespace tallyra
