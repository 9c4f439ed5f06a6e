// The store card's permission key. The store screen prints nothing, but the key is granted
// and refused in the rights manager like every other report's, so it is registered all the
// same.
#include "common/Registries.h"

namespace tallyra {
namespace {

const TRegistrar registration([] { RegisterScreen("Rep448_StoreDetails", "Store details", "بيانات مستودع"); });

}  // namespace
}  // namespace tallyra
