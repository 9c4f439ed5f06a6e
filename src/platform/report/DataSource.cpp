/*
 * Reads a field of the current row; past the end or unknown, it is empty.
 */
#include "platform/report/DataSource.h"

namespace tallyra::report {

Value RecordSetSource::Field(std::string_view name) const {
    if (Eof()) return Value();
    const int index = rows_.FieldIndex(name);
    return index < 0 ? Value() : Value::FromVariant(rows_.Value(row_, index));
}

}  // namespace tallyra::report
