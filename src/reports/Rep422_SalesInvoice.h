#pragma once
// The sales invoice (credit or cash, type 7) of a store: the header with its customer,
// area, representative, driver and totals, and its lines with item and unit names and
// Gross = (Price - Disc_a - Disc_a_2) * Qty.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep422_SalesInvoice", shown when refused; "db1" the header (with StoreName in the
// session's language; AreaName and Cust_nameE empty for customer 0, the cash customer),
// "db2" the lines; layout "422".
TDocumentPrint Rep422Print(int32_t storeId, int32_t transId);
bool PrintRep422(int32_t storeId, int32_t transId);

// The command "DesignRep422": no report designer runs in a browser, and the user is told so.
void DesignRep422();

}  // namespace tallyra
