#include "platform/db/Types.h"

#include "platform/rtl/Text.h"

namespace tallyra::db {

FieldType FieldTypeFromDeclared(std::string_view declaredType) {
    const std::string t = UpperAscii(TrimCopy(declaredType));
    auto has = [&](std::string_view part) { return t.find(part) != std::string::npos; };
    if (t.empty()) return FieldType::Text;
    if (has("MONEY") || has("NUMERIC") || has("DECIMAL") || has("CURRENCY")) return FieldType::Money;
    if (t == "BIT" || has("TINYINT") || has("BOOL") || has("FLAG")) return FieldType::Flag;
    if (has("FLOA") || has("REAL") || has("DOUB")) return FieldType::Float;
    if (has("BIGINT") || t == "INT8") return FieldType::Int64;
    if (has("INT") && !has("INTERVAL") && !has("POINT")) return FieldType::Integer;
    if (has("BLOB") || has("BYTEA") || has("IMAGE") || has("BINARY")) return FieldType::Blob;
    return FieldType::Text;
}

const char* FieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::Integer: return "integer";
        case FieldType::Int64: return "int64";
        case FieldType::Float: return "float";
        case FieldType::Money: return "money";
        case FieldType::Text: return "text";
        case FieldType::Flag: return "flag";
        case FieldType::Blob: return "blob";
    }
    return "text";
}

}  // namespace tallyra::db
