#pragma once
// A control's properties as the browser is sent them, gathered flat and written straight as
// JSON text:
//     p["caption"] = Caption();   if (ReadOnly) p["ro"] = true;   p["items"] = Items();
// Writing a property twice keeps the last value. The text is what nlohmann::json would dump
// for the same object (members in the order of their names, no blanks, invalid UTF-8
// replaced), without building a tree per control: a first page describes hundreds of
// controls, and every node of a tree was one more allocation for each visitor.
//
// Property names are the controls' own literals: a description keeps them as views.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace tallyra::ui {

class TDescription {
public:
    using Value = std::variant<bool, int64_t, uint64_t, double, std::string, nlohmann::json>;

    class Slot {
    public:
        Slot& operator=(bool v) { return Set(v); }
        template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
        Slot& operator=(I v) {
            if constexpr (std::is_signed_v<I>)
                return Set(int64_t(v));
            else
                return Set(uint64_t(v));
        }
        Slot& operator=(double v) { return Set(v); }
        Slot& operator=(const char* v) { return Set(std::string(v)); }
        Slot& operator=(std::string v) { return Set(std::move(v)); }
        Slot& operator=(nlohmann::json v) { return Set(std::move(v)); }
        // Anything else nlohmann::json can hold (lists of texts, numbers).
        template <class T,
                  std::enable_if_t<!std::is_arithmetic_v<std::decay_t<T>> && !std::is_convertible_v<T, std::string> &&
                                       !std::is_same_v<std::decay_t<T>, nlohmann::json>,
                                   int> = 0>
        Slot& operator=(const T& v) {
            return Set(nlohmann::json(v));
        }

    private:
        friend class TDescription;
        Slot(TDescription& d, std::string_view key) : d_(d), key_(key) {}
        Slot& Set(Value v) {
            d_.Put(key_, std::move(v));
            return *this;
        }
        TDescription& d_;
        std::string_view key_;
    };

    Slot operator[](std::string_view key) { return Slot(*this, key); }
    bool Contains(std::string_view key) const;
    bool Empty() const { return entries_.empty(); }
    // Forgets the properties and keeps the room they took, for the next control.
    void Clear() { entries_.clear(); }

    // Appends the object's JSON text to out.
    void WriteTo(std::string& out);
    // The same object as a tree, for the answers that are still built as one.
    nlohmann::json ToJson() const;

private:
    struct Entry {
        std::string_view key;
        Value value;
    };
    void Put(std::string_view key, Value v);
    std::vector<Entry> entries_;
};

namespace detail {
// Appends a text as nlohmann::json dumps a string (quoted, escaped, invalid UTF-8 replaced).
void AppendJsonString(std::string& out, std::string_view text);
}  // namespace detail

}  // namespace tallyra::ui
