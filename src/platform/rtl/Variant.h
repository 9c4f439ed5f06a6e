#pragma once
// A loosely typed value, for the places where a value of any column type travels: a
// lookup's result, a setting, an ini value, each cell of a record set. Empty (never
// assigned) and Null (the database's NULL) are distinct, as callers test them apart.
//
// A value takes 24 bytes: its kind, and a number, or a text of up to 22 bytes held in the
// value itself, or the address of a longer text's or a blob's own block. Record sets hold
// tens of thousands of values, so a small value keeps a whole table read within the
// processor's caches, and most names and codes need no block of their own.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"

namespace tallyra {

struct NullValue {
    bool operator==(const NullValue&) const = default;
};
struct EmptyValue {
    bool operator==(const EmptyValue&) const = default;
};
using Blob = std::vector<uint8_t>;

class alignas(8) Variant {
public:
    enum class Kind : uint8_t { Empty, Null, Bool, Int, Int64, Float, Money, Text, Bytes };

    Variant() = default;
    Variant(NullValue) : kind_(Kind::Null) {}
    Variant(bool b) { SetPayload(Kind::Bool, b); }
    Variant(int i) { SetPayload(Kind::Int, int32_t(i)); }
    Variant(int64_t i) { SetPayload(Kind::Int64, i); }
    Variant(long long i) { SetPayload(Kind::Int64, int64_t(i)); }
    Variant(double d) { SetPayload(Kind::Float, d); }
    Variant(Currency c) { SetPayload(Kind::Money, c.Raw()); }
    Variant(std::string_view s) { SetText(s); }
    Variant(const std::string& s) { SetText(s); }
    Variant(const char* s) { SetText(s); }
    Variant(Blob b) { SetBlob(std::move(b)); }

    Variant(const Variant& other) { CopyFrom(other); }
    Variant(Variant&& other) noexcept { TakeFrom(other); }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    ~Variant() { Reset(); }

    static Variant Null() { return Variant(NullValue{}); }

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsNull() const { return kind_ == Kind::Null; }
    // Empty or Null: no value at all.
    bool IsNothing() const { return IsEmpty() || IsNull(); }
    bool IsNumeric() const;
    bool IsText() const { return kind_ == Kind::Text; }

    // Conversions never throw: a value that does not convert gives the neutral value
    // (0, 0.0, "", false). A text converts when it holds a number in invariant form.
    bool AsBool() const;
    // The kinds a column of that type holds are read inline: reports and pickers read
    // thousands of values through these.
    int32_t AsInt() const {
        if (kind_ == Kind::Int) return Payload<int32_t>();
        return ConvertToInt();
    }
    int64_t AsInt64() const {
        if (kind_ == Kind::Int64) return Payload<int64_t>();
        if (kind_ == Kind::Int) return Payload<int32_t>();
        return ConvertToInt64();
    }
    double AsFloat() const {
        if (kind_ == Kind::Float) return Payload<double>();
        if (kind_ == Kind::Money) return Currency::FromRaw(Payload<int64_t>()).ToDouble();
        return ConvertToFloat();
    }
    Currency AsCurrency() const {
        if (kind_ == Kind::Money) return Currency::FromRaw(Payload<int64_t>());
        return ConvertToCurrency();
    }
    // Integers in decimal, floats in the shortest round-trip form with a "." decimal,
    // money as Currency::ToString, booleans "True"/"False", Empty and Null as "".
    std::string AsString() const;
    // The held blob; nullptr when the value is not a blob.
    const Blob* AsBlob() const { return kind_ == Kind::Bytes ? Payload<Blob*>() : nullptr; }
    // The held text without a copy, valid while the value is neither changed nor gone;
    // "" when the value is not a text (IsText tells an empty text apart).
    std::string_view AsText() const {
        if (kind_ != Kind::Text) return {};
        if (shortSize_ != kInBlock) return {room_, shortSize_};
        const LongText t = Payload<LongText>();
        return {t.data, t.size};
    }
    // Bytes the value holds outside itself (a long text's or a blob's block).
    size_t HeldBytes() const;

    // Makes the value that value in its place: a buffer of values written over again and
    // again (a record set's) writes each straight into its place, without a value between.
    void Assign(NullValue) {
        Reset();
        kind_ = Kind::Null;
    }
    void Assign(bool b) {
        Reset();
        SetPayload(Kind::Bool, b);
    }
    void Assign(int32_t i) {
        Reset();
        SetPayload(Kind::Int, i);
    }
    void Assign(int64_t i) {
        Reset();
        SetPayload(Kind::Int64, i);
    }
    void Assign(double d) {
        Reset();
        SetPayload(Kind::Float, d);
    }
    void Assign(Currency c) {
        Reset();
        SetPayload(Kind::Money, c.Raw());
    }
    void Assign(Blob b) {
        Reset();
        SetBlob(std::move(b));
    }
    void Assign(Variant&& v) { *this = std::move(v); }
    // Makes the value that text. A long text goes into the block of the long text the value
    // held before when it fits: a buffer of values read again and again keeps its texts'
    // blocks. A block far larger than the text is given back, so a buffer never holds much
    // more than its texts. The text may be (part of) the value's own.
    void AssignText(std::string_view text) {
        if (HoldsBlock()) return AssignTextOverBlock(text);
        SetText(text);
    }

    bool operator==(const Variant& other) const;

private:
    // The most bytes of a text kept in the value itself.
    static constexpr size_t kShortText = 22;
    // shortSize_ of a long text or a blob, which lie in a block of their own.
    static constexpr uint8_t kInBlock = 0xFF;
    // Where in room_ a number or a block's address lies: 8 bytes into the value, aligned.
    static constexpr size_t kPayloadAt = 6;
    struct LongText {
        char* data;
        uint32_t size;
        uint32_t capacity;
    };

    template <class T>
    T Payload() const {
        static_assert(sizeof(T) <= kShortText - kPayloadAt);
        T t;
        std::memcpy(&t, room_ + kPayloadAt, sizeof t);
        return t;
    }
    template <class T>
    void SetPayload(Kind kind, T t) {
        static_assert(sizeof(T) <= kShortText - kPayloadAt);
        kind_ = kind;
        std::memcpy(room_ + kPayloadAt, &t, sizeof t);
    }
    bool HoldsBlock() const { return shortSize_ == kInBlock; }
    // Gives back a block the value holds; the value is then Empty. Inline, as a record set's
    // every value passes here.
    [[gnu::always_inline]] void Reset() {
        if (HoldsBlock()) FreeBlock();
        kind_ = Kind::Empty;
        shortSize_ = 0;
    }
    void FreeBlock();
    // On a value that holds no block; the text may lie in the value's own room.
    void SetText(std::string_view text) {
        if (text.size() > kShortText) return SetLongText(text);
        kind_ = Kind::Text;
        shortSize_ = uint8_t(text.size());
        if (!text.empty()) std::memmove(room_, text.data(), text.size());
    }
    void SetLongText(std::string_view text);
    void AssignTextOverBlock(std::string_view text);
    void SetBlob(Blob blob);
    void CopyFrom(const Variant& other);
    void TakeFrom(Variant& other) {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Variant));
        other.kind_ = Kind::Empty;
        other.shortSize_ = 0;
    }
    // Calls f with the held value: bool, int32_t, int64_t, double, Currency,
    // std::string_view, const Blob&, NullValue or EmptyValue.
    template <class F>
    decltype(auto) Visit(F&& f) const;

    int32_t ConvertToInt() const;
    int64_t ConvertToInt64() const;
    double ConvertToFloat() const;
    Currency ConvertToCurrency() const;

    Kind kind_ = Kind::Empty;
    uint8_t shortSize_ = 0;  // a short text's length; kInBlock for a value in a block of its own
    char room_[kShortText];  // a short text, or at kPayloadAt a number or a block's address
};
static_assert(sizeof(Variant) == 24);

// Shortest text that reads back as the same double ("0.1", "12", "1e+20").
std::string FloatToText(double d);

}  // namespace tallyra
