#include "lib/SearchText.h"

#include <array>
#include <utility>

#include "lib/TextUtils.h"

namespace tallyra {

namespace {

// Each pair: a form as typed, and the form it is compared as. The order is the order of
// the nested replace() calls in SQL.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kArabicForms{{
    {"أ", "ا"},  // alef with hamza above
    {"إ", "ا"},  // alef with hamza below
    {"آ", "ا"},  // alef with madda
    {"ة", "ه"},  // ta marbuta
    {"ـ", ""},   // tatweel
}};

// Greater than every character, so that prefix + this bounds the range of the prefix.
constexpr std::string_view kAfterEveryCharacter = "\xF4\x8F\xBF\xBF";  // U+10FFFF

}  // namespace

std::string FoldSearchText(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const auto& [from, to] : kArabicForms) folded = ReplaceWithFlags(folded, from, to, rfReplaceAll);
    return folded;
}

std::string FoldSearchSql(std::string_view expression) {
    std::string sql = "lower(" + std::string(expression) + ")";
    for (const auto& [from, to] : kArabicForms)
        sql = "replace(" + sql + ", '" + std::string(from) + "', '" + std::string(to) + "')";
    return sql;
}

std::string SearchOrderExpression(db::EngineType engine, std::string_view column) {
    std::string key = FoldSearchSql(column);
    return engine == db::EngineType::Postgres ? "(" + key + " COLLATE \"C\")" : key;
}

std::string SearchPrefixCondition(db::EngineType engine, std::string_view column, std::string_view text,
                                  db::Params& values) {
    if (IsBlank(text)) return {};
    std::string key = SearchOrderExpression(engine, column);
    values.emplace_back(std::string(text));
    values.emplace_back(std::string(text) + std::string(kAfterEveryCharacter));
    return "(" + key + " >= " + FoldSearchSql("?") + " And " + key + " < " + FoldSearchSql("?") + ")";
}

std::string SearchPatternCondition(std::string_view column, std::string_view pattern, db::Params& values) {
    std::string like;
    for (char c : pattern) {
        if (c == '*') {
            like += '%';
            continue;
        }
        if (c == '\\' || c == '%' || c == '_') like += '\\';
        like += c;
    }
    values.emplace_back(std::move(like));
    return "(" + FoldSearchSql(column) + " Like " + FoldSearchSql("?") + " Escape '\\')";
}

std::string SameKeyCondition(std::string_view column, const Variant& value, db::Params& values) {
    values.push_back(value);
    return "lower(" + std::string(column) + ") = lower(?)";
}

}  // namespace tallyra
