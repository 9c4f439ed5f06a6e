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
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/ui/MemberSpan.h"

namespace tallyra::ui {

class TDescription {
public:
    // A value already written as JSON text, in the writer's own form (a nested description's
    // WriteTo): copied into the answer as it is.
    struct TWritten {
        std::string text;
    };
    using Value = std::variant<bool, int64_t, uint64_t, double, std::string, nlohmann::json, TWritten>;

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
        Slot& operator=(const char* v) { return SetText(v); }
        Slot& operator=(const std::string& v) { return SetText(v); }
        Slot& operator=(nlohmann::json v) { return Set(std::move(v)); }
        // Anything else nlohmann::json can hold (lists of texts, numbers).
        template <class T,
                  std::enable_if_t<!std::is_arithmetic_v<std::decay_t<T>> && !std::is_convertible_v<T, std::string> &&
                                       !std::is_same_v<std::decay_t<T>, nlohmann::json> &&
                                       !std::is_same_v<std::decay_t<T>, TWritten>,
                                   int> = 0>
        Slot& operator=(const T& v) {
            return Set(nlohmann::json(v));
        }

    private:
        friend class TDescription;
        Slot(TDescription& d, std::string_view key) : d_(d), key_(key) {}
        Slot& Set(Value v) {
            d_.At(key_) = std::move(v);
            return *this;
        }
        Slot& SetText(std::string_view text) {
            d_.PutText(key_, text);
            return *this;
        }
        TDescription& d_;
        std::string_view key_;
    };

    Slot operator[](std::string_view key) { return Slot(*this, key); }
    // The property's room for JSON text the caller writes (a list of nested descriptions),
    // emptied; it keeps its room for the next control, as texts do.
    std::string& WrittenText(std::string_view key);
    // Forgets the properties and keeps the room they took, texts' included, for the next
    // control: a session describes hundreds of controls one after another.
    void Clear() { size_ = 0; }

    // Appends the object's JSON text to out; spans, when given, are set to where its
    // members lie in what was appended (read back without parsing the text).
    void WriteTo(std::string& out, TMemberSpans* spans = nullptr);
    // The same object as a tree, for the answers that are still built as one.
    nlohmann::json ToJson() const;

private:
    struct Entry {
        std::string_view key;
        Value value;
    };
    // The value of the property, a new one when it has none yet.
    Value& At(std::string_view key);
    void PutText(std::string_view key, std::string_view text);
    // The name orders of the last few sets of names, by the names' own texts (literals, so
    // the same text at the same place is the same name): controls of one kind set the same
    // properties in the same order, and a page of cards would sort each card's names again.
    // Each name is kept written too, with the mark before it ("{" or ","), name and colon.
    struct TNameOrder {
        std::vector<std::string_view> names;
        std::vector<uint8_t> order;
        std::vector<std::string> prefixes;
    };
    // The entries' positions in the order of their names, and the names as written.
    const TNameOrder& NameOrder();
    std::vector<Entry> entries_;  // the first size_ are this control's
    size_t size_ = 0;
    std::array<TNameOrder, 32> orders_;
};

namespace detail {
// Appends a text as nlohmann::json dumps a string (quoted, escaped, invalid UTF-8 replaced).
void AppendJsonString(std::string& out, std::string_view text);
}  // namespace detail

}  // namespace tallyra::ui
