#pragma once
// The price request of a store: the header with its store and user, its lines with item and
// unit names and the stock figures taken at entry, and the vendors it is sent to.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep462_Purchase_Price_Offer_Order", silent when refused; "db1" the request
// (StoreName in the session's language, User_name), "db2" its lines (ItemNameA/E,
// UnitNameA/E), "db3" its vendors (Vendor_name, Vendor_nameE, Vendor_Code); layout "462".
TDocumentPrint Rep462Print(int32_t storeId, int32_t transId);
bool PrintRep462(int32_t storeId, int32_t transId);

}  // namespace tallyra
