/*
 * Turns the TALLYRA_CHECKOUT macro into the path the header's helpers extend.
 */
#include "testing/ShippedResources.h"

namespace tallyra::testing {

std::filesystem::path CheckoutFolder() { return TALLYRA_CHECKOUT; }

}  // namespace tallyra::testing
