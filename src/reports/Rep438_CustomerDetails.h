#pragma once
// The customer card: a customer's code, names, area, class, contacts and remarks, and
// whether the customer is still active.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep438_CustomerDetails", shown when refused; the dataset "db" (the customer's
// columns without the web-shop login, Area_name, ClassNameA, ClassNameE and ClassName in
// the session's language); layout "438".
TDocumentPrint Rep438Print(int32_t custId);
bool PrintRep438(int32_t custId);

}  // namespace tallyra
