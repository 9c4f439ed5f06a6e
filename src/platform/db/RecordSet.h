#pragma once
// The rows of one query, fully read: fields with their exact types, values as Variant.
// Fields are found by name without regard to case (PostgreSQL gives unquoted names in
// lower case, SQLite as written).
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/Types.h"
#include "platform/rtl/Variant.h"

namespace tallyra::db {

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
    std::string declaredType;  // SQLite: the column's declared type when it comes from a table
    // The table column the field reads, as the engine names it; "" for expressions.
    std::string baseTable;
    std::string baseColumn;
    int size = 0;  // the most characters a text column takes (VARCHAR(n)), 0 for no limit
};

class RecordSet {
public:
    RecordSet() = default;
    explicit RecordSet(std::vector<FieldDef> fields);
    // Fields and their values row by row, field by field (values.size() a multiple of the
    // field count).
    RecordSet(std::vector<FieldDef> fields, std::vector<Variant> values);
    RecordSet(RecordSet&&) = default;
    RecordSet& operator=(RecordSet&&) = default;
    // Keeps its emptied buffer for the thread's next query (see SpareValues).
    ~RecordSet();

    int FieldCount() const { return int(fields_.size()); }
    const FieldDef& Field(int index) const { return fields_[size_t(index)]; }
    const std::vector<FieldDef>& Fields() const { return fields_; }
    // Index of the field with that name (case-insensitive), -1 when there is none.
    int FieldIndex(std::string_view name) const;

    size_t RowCount() const { return width_ == 0 ? 0 : values_.size() / width_; }
    bool Empty() const { return RowCount() == 0; }
    const Variant& Value(size_t row, int field) const { return values_[row * width_ + size_t(field)]; }
    // Value by field name; throws DbError when there is no such field.
    const Variant& Value(size_t row, std::string_view field) const;

    // Filling, for the backends: values are appended row by row, field by field.
    void Reserve(size_t rows);
    void Append(Variant value) { values_.push_back(std::move(value)); }
    // Appends a value made in place from what a Variant is made of (a number, a text ...).
    template <class T>
    void Emplace(T&& value) {
        values_.emplace_back(std::forward<T>(value));
    }
    // Moves the rows out (the dataset keeps its own row buffers).
    std::vector<Variant> TakeValues() { return std::move(values_); }

    // Reading thousands of rows fills a buffer of megabytes; the last one a record set of
    // this thread emptied is kept and handed to the next query, so the heap neither gives
    // it back nor faults it in again for every report. Empty, with at least minCapacity
    // room when one is kept.
    static std::vector<Variant> SpareValues(size_t minCapacity);
    // The kept buffer with the values it last held still in it, for a backend that writes
    // over them (ValueWriter); at least minCapacity room.
    static std::vector<Variant> SpareFilledValues(size_t minCapacity);
    // Gives a buffer that is done with back for the next query. Its values stay until the
    // next query writes over them, so a text there reuses the heap block of the text before
    // it instead of freeing one and allocating another.
    static void KeepSpareValues(std::vector<Variant>&& values);

private:
    std::vector<FieldDef> fields_;
    size_t width_ = 0;  // fields_.size(), kept for reading values by row and field
    std::unordered_map<std::string, int> byName_;  // lower-case name -> first index
    std::vector<Variant> values_;
};

// Writes a query's values one after the other over the values a kept buffer still holds
// (RecordSet::SpareFilledValues), appending past its end; Finish drops what is left over.
class ValueWriter {
public:
    explicit ValueWriter(std::vector<Variant> values)
        : values_(std::move(values)), next_(values_.data()), end_(values_.data() + values_.size()) {}
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;

    // Inline in the backends' loops: a call per value costs as much as the write. The place
    // to write is a pointer, so no value's write makes the next place be worked out again.
    template <class T>
    [[gnu::always_inline]] void Put(T&& value) {
        if (next_ != end_) (next_++)->Assign(std::forward<T>(value));
        else Append(Variant(std::forward<T>(value)));
    }
    [[gnu::always_inline]] void PutText(std::string_view text) {
        if (next_ != end_) (next_++)->AssignText(text);
        else Append(Variant(text));
    }
    size_t Count() const { return size_t(next_ - values_.data()); }
    std::vector<Variant> Finish() {
        values_.erase(values_.begin() + std::ptrdiff_t(Count()), values_.end());
        return std::move(values_);
    }

private:
    // Past the kept values' end: the buffer grows.
    void Append(Variant value) {
        values_.push_back(std::move(value));
        next_ = end_ = values_.data() + values_.size();
    }

    std::vector<Variant> values_;
    Variant* next_;
    Variant* end_;
};

}  // namespace tallyra::db
