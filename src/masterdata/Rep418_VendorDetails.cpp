/*
 * Registers the vendor card's screen name during static initialisation and prints the card through
 * PrintMasterCard, which gets the same name, a one-row query and the layout number.
 */
#include "masterdata/Rep418_VendorDetails.h"

#include "common/Registries.h"
#include "masterdata/MasterCardPrint.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep418_VendorDetails", "Vendor details", "بيانات مورد"); });

}  // namespace

bool PrintRep418(int32_t vendorId) {
    return PrintMasterCard({"Rep418_VendorDetails", "Select * From Vendors Where Vendor_id = ?", "418"}, vendorId);
}

}  // namespace tallyra
