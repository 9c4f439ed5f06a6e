#pragma once
#include <filesystem>

namespace tallyra::testing {

// Folders of the checkout the tests read: the program's shipped resources (layouts,
// pictures), the reports' golden files, the sample Access database setup unpacks. The
// checkout's own folder is named on one source's compile line only, so that checkouts in
// other folders share the compiler cache for every other source.
std::filesystem::path CheckoutFolder();
inline std::filesystem::path ShippedResources() { return CheckoutFolder() / "resources"; }
inline std::filesystem::path SampleAccessDatabase() {
    return CheckoutFolder() / "build-testdata/node-adodb/package/examples/node-adodb.mdb";
}

}  // namespace tallyra::testing
