#include "platform/ui/Description.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tallyra::ui {

using nlohmann::json;

namespace {

std::string Dumped(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

// The length of the well-formed UTF-8 sequence at p (n bytes remain), or 0. Only what
// nlohmann::json passes through unchanged counts: no control character, quote or backslash.
inline size_t PlainSequence(const unsigned char* p, size_t n) {
    const unsigned b0 = p[0];
    if (b0 < 0x80) return b0 >= 0x20 && b0 != '"' && b0 != '\\' ? 1 : 0;
    const auto follows = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) return follows(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF)
        return follows(1, b0 == 0xE0 ? 0xA0 : 0x80, b0 == 0xED ? 0x9F : 0xBF) && follows(2) ? 3 : 0;
    if (b0 >= 0xF0 && b0 <= 0xF4)
        return follows(1, b0 == 0xF0 ? 0x90 : 0x80, b0 == 0xF4 ? 0x8F : 0xBF) && follows(2) && follows(3) ? 4 : 0;
    return 0;
}

template <class N>
void AppendNumber(std::string& out, N n) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

namespace detail {

void AppendJsonString(std::string& out, std::string_view text) {
    // Most texts need no escaping and are copied as they are; the rest go the library's way.
    // Every text of every control of an answer passes here, so the bytes are walked in place.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = p[i];
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        const size_t sequence = PlainSequence(p + i, n - i);
        if (sequence == 0) {
            out += Dumped(json(std::string(text)));
            return;
        }
        i += sequence;
    }
    const size_t at = out.size();
    out.resize(at + n + 2);
    char* to = out.data() + at;
    to[0] = '"';
    std::memcpy(to + 1, text.data(), n);
    to[n + 1] = '"';
}

}  // namespace detail

TDescription::Value& TDescription::At(std::string_view key) {
    // Every property set looks through the ones set before it; a name is mostly the same
    // literal, so its address and first letter tell before its bytes are compared.
    const auto same = [&](std::string_view name) {
        return name.size() == key.size() &&
               (name.data() == key.data() || (!name.empty() && name[0] == key[0] && name == key));
    };
    for (size_t i = 0; i < size_; ++i)
        if (same(entries_[i].key)) return entries_[i].value;
    if (size_ == entries_.size()) entries_.emplace_back();
    Entry& e = entries_[size_++];
    e.key = key;
    return e.value;
}

void TDescription::PutText(std::string_view key, std::string_view text) {
    Value& v = At(key);
    if (auto* kept = std::get_if<std::string>(&v))
        kept->assign(text);  // into the room an earlier control's text left
    else
        v.emplace<std::string>(text);
}

std::string& TDescription::WrittenText(std::string_view key) {
    Value& v = At(key);
    if (auto* kept = std::get_if<TWritten>(&v)) {
        kept->text.clear();
        return kept->text;
    }
    return v.emplace<TWritten>().text;
}

const TDescription::TNameOrder& TDescription::NameOrder() {
    size_t hash = size_;
    for (size_t i = 0; i < size_; ++i)
        hash = hash * 31 + reinterpret_cast<uintptr_t>(entries_[i].key.data()) + entries_[i].key.size();
    TNameOrder& kept = orders_[(hash ^ (hash >> 17)) % orders_.size()];
    bool same = kept.names.size() == size_;
    for (size_t i = 0; same && i < size_; ++i)
        same = kept.names[i].data() == entries_[i].key.data() && kept.names[i].size() == entries_[i].key.size();
    if (same) return kept;
    kept.names.clear();
    kept.names.reserve(size_);
    for (size_t i = 0; i < size_; ++i) kept.names.push_back(entries_[i].key);
    kept.order.resize(size_);
    for (size_t i = 0; i < size_; ++i) kept.order[i] = uint8_t(i);
    std::sort(kept.order.begin(), kept.order.end(),
              [&](uint8_t a, uint8_t b) { return kept.names[a] < kept.names[b]; });
    kept.prefixes.resize(size_);
    for (size_t k = 0; k < size_; ++k) {
        std::string& prefix = kept.prefixes[k];
        prefix.assign(k == 0 ? "{" : ",");
        detail::AppendJsonString(prefix, kept.names[kept.order[k]]);
        prefix += ':';
    }
    return kept;
}

void TDescription::WriteTo(std::string& out, TMemberSpans* spans) {
    // A tree's object keeps its members sorted by name, and so is it dumped. The entries stay
    // where they are: their order is sorted, not their values.
    if (size_ > 255) throw std::length_error("a control describes more than 255 properties");
    if (spans) spans->clear();
    if (size_ == 0) {
        out += "{}";
        return;
    }
    const size_t start = out.size();
    const TNameOrder& names = NameOrder();
    for (size_t k = 0; k < size_; ++k) {
        const Entry& e = entries_[names.order[k]];
        // The prefix is the mark, the quoted name (names are plain literals) and the colon.
        const size_t nameAt = out.size() + 2 - start;
        out += names.prefixes[k];
        const size_t valueAt = out.size() - start;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>)
                    out += v ? "true" : "false";
                else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>)
                    AppendNumber(out, v);
                else if constexpr (std::is_same_v<T, std::string>)
                    detail::AppendJsonString(out, v);
                else if constexpr (std::is_same_v<T, json>)
                    out += Dumped(v);
                else if constexpr (std::is_same_v<T, TWritten>)
                    out += v.text;
                else
                    out += Dumped(json(v));
            },
            e.value);
        if (spans) spans->push_back({uint32_t(nameAt), uint32_t(valueAt), uint32_t(out.size() - start)});
    }
    out += '}';
}

json TDescription::ToJson() const {
    json p = json::object();
    for (size_t i = 0; i < size_; ++i) {
        const Entry& e = entries_[i];
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, TWritten>)
                    p[std::string(e.key)] = json::parse(v.text);
                else
                    p[std::string(e.key)] = v;
            },
            e.value);
    }
    return p;
}

}  // namespace tallyra::ui
