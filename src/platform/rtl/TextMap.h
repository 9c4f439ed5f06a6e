#pragma once
// A map keyed by texts that is looked up by a string_view as it is, without a string made
// for each lookup.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tallyra {

struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

template <class V>
using TTextMap = std::unordered_map<std::string, V, TTextHash, std::equal_to<>>;

}  // namespace tallyra
