#include "platform/db/RecordSet.h"

#include "platform/rtl/Text.h"

namespace tallyra::db {

RecordSet::RecordSet(std::vector<FieldDef> fields) : fields_(std::move(fields)) {
    byName_.reserve(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) byName_.emplace(LowerAscii(fields_[i].name), int(i));
}

RecordSet::RecordSet(std::vector<FieldDef> fields, std::vector<Variant> values) : RecordSet(std::move(fields)) {
    values_ = std::move(values);
}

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
