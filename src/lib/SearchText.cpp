#include "lib/SearchText.h"

#include <array>
#include <utility>

#include "lib/TextUtils.h"
#include "platform/db/TextFold.h"

namespace tallyra {

namespace {

// Each pair: a form as typed, and the form it is compared as. The order is the order of
// the nested replace() calls in SQL.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kArabicForms{{
    {"أ", "ا"},  // alef with hamza above
    {"إ", "ا"},  // alef with hamza below
    {"آ", "ا"},  // alef with madda
    {"ة", "ه"},  // ta marbuta
    {"ـ", ""},   // tatweel
    {"ى", "ي"},  // alef maksura, written for a final yeh
}};

// Greater than every character, so that prefix + this bounds the range of the prefix.
constexpr std::string_view kAfterEveryCharacter = "\xF4\x8F\xBF\xBF";  // U+10FFFF

}  // namespace

std::string FoldSearchText(std::string_view text) {
    std::string folded = db::FoldCase(text);
    for (const auto& [from, to] : kArabicForms) folded = ReplaceWithFlags(folded, from, to, rfReplaceAll);
    return folded;
}

namespace {

// The folding as SQL. Matched against a folded text (foldedText given), a form whose
// folded letter the text does not hold takes part in no match, so its replace() is left
// out and a long list is folded with fewer passes; forms that are dropped (tatweel) stay.
std::string FoldSql(std::string_view expression, const std::string* foldedText) {
    std::string sql = "lower(" + std::string(expression) + ")";
    for (const auto& [from, to] : kArabicForms)
        if (!foldedText || to.empty() || foldedText->find(to) != std::string::npos)
            sql = "replace(" + sql + ", '" + std::string(from) + "', '" + std::string(to) + "')";
    return sql;
}

}  // namespace

std::string FoldSearchSql(std::string_view expression) { return FoldSql(expression, nullptr); }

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

namespace {

// Text with each of Special preceded by "\", the escape of SearchLikeCondition.
std::string EscapeLike(std::string_view text, std::string_view special) {
    std::string pattern;
    pattern.reserve(text.size());
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace

std::string LikeLiteral(std::string_view text) { return EscapeLike(text, "\\%_"); }

std::string WildcardLikePattern(std::string_view pattern) { return EscapeLike(pattern, "\\"); }

std::string StarPattern(std::string_view typed) {
    std::string pattern;
    size_t from = 0;
    for (size_t star = typed.find('*'); star != std::string_view::npos; star = typed.find('*', from)) {
        pattern += LikeLiteral(typed.substr(from, star - from)) + "%";
        from = star + 1;
    }
    return pattern + LikeLiteral(typed.substr(from));
}

std::string SearchLikeCondition(std::string_view column, std::string pattern, db::Params& values) {
    values.emplace_back(std::move(pattern));
    return FoldSearchSql(column) + " Like " + FoldSearchSql("?") + " Escape '\\'";
}

std::string SearchContainsCondition(db::EngineType, std::string_view column, std::string_view text,
                                    db::Params& values) {
    // The same text on both engines: neither can use an index for a match inside a name.
    if (IsBlank(text)) return {};
    values.emplace_back("%" + LikeLiteral(text) + "%");
    const std::string folded = FoldSearchText(text);
    return "(" + FoldSql(column, &folded) + " Like " + FoldSearchSql("?") + " Escape '\\')";
}

std::string SearchContainsAnyCondition(db::EngineType engine, const std::vector<std::string>& columns,
                                       std::string_view text, db::Params& values) {
    if (columns.size() == 1) return SearchContainsCondition(engine, columns.front(), text, values);
    const std::string tab = engine == db::EngineType::Postgres ? "chr(9)" : "char(9)";
    std::string joined;
    for (const std::string& c : columns)
        joined += (joined.empty() ? "" : " || " + tab + " || ") + "Coalesce(" + c + ", '')";
    return SearchContainsCondition(engine, joined, text, values);
}

bool FoldsAsSearchesDo(std::string_view definition) {
    for (const auto& [from, to] : kArabicForms)
        if (definition.find(from) == std::string_view::npos) return false;
    return true;
}

std::string SameKeyCondition(std::string_view column, const Variant& value, db::Params& values) {
    values.push_back(value);
    return "lower(" + std::string(column) + ") = lower(?)";
}

}  // namespace tallyra
