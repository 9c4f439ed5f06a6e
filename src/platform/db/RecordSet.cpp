/*
 * Holds a result's values in one flat vector, finds columns by name, and recycles value buffers
 * through one spare per thread. The destructor offers its buffer as the spare, and Reserve takes
 * it up for a set that has none.
 */
#include "platform/db/RecordSet.h"

#include "platform/rtl/Text.h"

namespace tallyra::db {

RecordSet::RecordSet(std::vector<FieldDef> fields) : fields_(std::move(fields)), width_(fields_.size()) {
    byName_.reserve(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) byName_.emplace(LowerAscii(fields_[i].name), int(i));
}

RecordSet::RecordSet(std::vector<FieldDef> fields, std::vector<Variant> values) : RecordSet(std::move(fields)) {
    values_ = std::move(values);
}

namespace {
// The most values a kept buffer holds (about 4 MB).
constexpr size_t kKeepAtMost = 100000;
thread_local std::vector<Variant> t_spare;
}  // namespace

RecordSet::~RecordSet() { KeepSpareValues(std::move(values_)); }

// The buffer may still hold an earlier result's values, so its size can exceed zero; SpareValues
// clears them.
std::vector<Variant> RecordSet::SpareFilledValues(size_t minCapacity) {
    std::vector<Variant> values = std::move(t_spare);
    t_spare = {};
    values.reserve(minCapacity);
    return values;
}

std::vector<Variant> RecordSet::SpareValues(size_t minCapacity) {
    std::vector<Variant> values = SpareFilledValues(minCapacity);
    values.clear();
    return values;
}

void RecordSet::KeepSpareValues(std::vector<Variant>&& values) {
    // Only a larger buffer replaces the spare: against a spare of 500, one of 400 is refused and
    // one of 800 kept.
    if (values.capacity() == 0 || values.capacity() > kKeepAtMost || values.capacity() <= t_spare.capacity()) return;
    t_spare = std::move(values);
}

void RecordSet::Reserve(size_t rows) {
    // Ten rows of three fields ask for room for 30 values.
    if (values_.capacity() == 0) values_ = SpareValues(rows * fields_.size());
    values_.reserve(rows * fields_.size());
}

// Lowercases the name as the constructor did its keys; -1 means no such field.
int RecordSet::FieldIndex(std::string_view name) const {
    auto it = byName_.find(LowerAscii(name));
    return it == byName_.end() ? -1 : it->second;
}

const Variant& RecordSet::Value(size_t row, std::string_view field) const {
    int index = FieldIndex(field);
    if (index < 0) throw DbError("Field '" + std::string(field) + "' not found");
    return Value(row, index);
}

}  // namespace tallyra::db
