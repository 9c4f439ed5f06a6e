/*
 * Turns declared column types into field types and text sizes by looking for known words in them,
 * and picks the exception for an engine failure. TextSizeFromDeclared relies on
 * FieldTypeFromDeclared to rule out types that are not text.
 */
#include "platform/db/Types.h"

#include "platform/rtl/Text.h"

namespace tallyra::db {

FieldType FieldTypeFromDeclared(std::string_view declaredType) {
    const std::string t = UpperAscii(TrimCopy(declaredType));
    auto has = [&](std::string_view part) { return t.find(part) != std::string::npos; };
    if (t.empty()) return FieldType::Text;
    // The first match wins, so the order matters: TINYINT and BIGINT contain INT and must be
    // tested before it. BIT and INT8 are compared whole, so "BIT VARYING" ends as Text.
    if (has("MONEY") || has("NUMERIC") || has("DECIMAL") || has("CURRENCY")) return FieldType::Money;
    if (t == "BIT" || has("TINYINT") || has("BOOL") || has("FLAG")) return FieldType::Flag;
    if (has("FLOA") || has("REAL") || has("DOUB")) return FieldType::Float;
    if (has("BIGINT") || t == "INT8") return FieldType::Int64;
    // INTERVAL and POINT contain the letters INT but are no integers; they fall through to Text.
    if (has("INT") && !has("INTERVAL") && !has("POINT")) return FieldType::Integer;
    if (has("BLOB") || has("BYTEA") || has("IMAGE") || has("BINARY")) return FieldType::Blob;
    return FieldType::Text;
}

int TextSizeFromDeclared(std::string_view declaredType) {
    if (FieldTypeFromDeclared(declaredType) != FieldType::Text) return 0;
    const std::string t = UpperAscii(declaredType);
    if (t.find("CHAR") == std::string::npos) return 0;
    size_t open = t.find('(');
    if (open == std::string::npos) return 0;
    int n = 0;
    // Stops at the first character that is no digit: "VARCHAR(40)" gives 4, then 4 * 10 + 0 = 40,
    // and "VARCHAR(MAX)" gives 0.
    for (size_t i = open + 1; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) n = n * 10 + (t[i] - '0');
    return n;
}

const char* FieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::Integer:
            return "integer";
        case FieldType::Int64:
            return "int64";
        case FieldType::Float:
            return "float";
        case FieldType::Money:
            return "money";
        case FieldType::Text:
            return "text";
        case FieldType::Flag:
            return "flag";
        case FieldType::Blob:
            return "blob";
    }
    // Reached only by a value outside the enum.
    return "text";
}

void ThrowEngineFailure(const std::string& message, const std::string& sqlState, const std::function<void()>& whyNot) {
    // Without a whyNot there is no refusal to explain, so even this state is thrown as a plain
    // EngineError.
    if (whyNot && sqlState == kNoRowChangedState) throw NoRowChanged(message, whyNot);
    throw EngineError(message, sqlState);
}

}  // namespace tallyra::db
