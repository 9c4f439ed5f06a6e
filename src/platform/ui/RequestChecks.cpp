// The shape of the browser's requests, checked before a session sees them: a field of the
// wrong type or a number out of range is a bad request, never an exception in a handler.
#include <charconv>
#include <limits>

#include "platform/ui/SessionHost.h"

namespace tallyra::ui::detail {

using nlohmann::json;

namespace {

constexpr int64_t kMaxSequence = (int64_t(1) << 53) - 1;  // what the browser counts exactly

bool IsInt32(const json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
    }
    return false;
}

// A widget id as an object key: digits only, no leading zero, within 32 bits.
bool IsIdKey(const std::string& key) {
    if (key.empty() || key.size() > 10 || (key[0] == '0' && key.size() > 1)) return false;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    return ec == std::errc() && end == key.data() + key.size() && v <= std::numeric_limits<int32_t>::max();
}

// A value the widgets read: texts, flags and 32-bit whole numbers, and (for trees) one
// level of id-keyed flags.
bool IsScalar(const json& v) { return v.is_string() || v.is_boolean() || IsInt32(v); }

bool IsWidgetValue(const json& value) {
    if (!value.is_object()) return false;
    for (auto& [key, v] : value.items()) {
        if (IsScalar(v)) continue;
        if (!v.is_object()) return false;
        for (auto& [id, flag] : v.items())
            if (!IsIdKey(id) || !flag.is_boolean()) return false;
    }
    return true;
}

}  // namespace

bool ValidSequence(const json& seq) {
    if (seq.is_number_unsigned()) return seq.get<uint64_t>() <= uint64_t(kMaxSequence);
    if (seq.is_number_integer()) return seq.get<int64_t>() >= 0 && seq.get<int64_t>() <= kMaxSequence;
    return false;
}

bool ParseSequence(std::string_view text, int64_t& seq) {
    if (text.empty() || text.size() > 16 || (text[0] == '0' && text.size() > 1)) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seq);
    return ec == std::errc() && seq <= kMaxSequence;
}

bool ValidEventRequest(const json& request) {
    if (!request.is_object() || !request.contains("seq") || !ValidSequence(request["seq"])) return false;
    if (auto values = request.find("values"); values != request.end()) {
        if (!values->is_object()) return false;
        for (auto& [key, value] : values->items())
            if (!IsIdKey(key) || !IsWidgetValue(value)) return false;
    }
    auto ev = request.find("ev");
    if (ev == request.end()) return true;
    if (!ev->is_object() || !ev->contains("id") || !IsInt32((*ev)["id"]) || !ev->contains("type") ||
        !(*ev)["type"].is_string())
        return false;
    for (auto& [key, v] : ev->items())
        if (!IsScalar(v)) return false;
    for (const char* flag : {"shift", "ctrl", "alt"})
        if (ev->contains(flag) && !(*ev)[flag].is_boolean()) return false;
    return true;
}

bool ValidRowsRequest(const json& request) {
    if (!request.is_object()) return false;
    for (const char* key : {"id", "start", "count"}) {
        auto it = request.find(key);
        if (it == request.end() || !IsInt32(*it)) return false;
    }
    return request["start"].get<int64_t>() >= 0 && request["count"].get<int64_t>() >= 0;
}

}  // namespace tallyra::ui::detail
