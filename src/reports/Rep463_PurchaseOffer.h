#pragma once
// A vendor's purchase offer: the header with its vendor and user, the discounts, extra and
// net cost and the validity, and its lines with item and unit names and Gross = Qty x (Cost
// - Disc_a).
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep463_PurchaseOffer", silent when refused; "db1" the offer (Vendor_name,
// Vendor_nameE, Vendor_Code, User_name), "db2" its lines (Gross, ItemNameA/E, UnitNameA,
// UnitnameE); layout "463".
TDocumentPrint Rep463Print(int32_t transId);
bool PrintRep463(int32_t transId);

}  // namespace tallyra
