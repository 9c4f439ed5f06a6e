#pragma once
// How names are searched: a typed text meets a stored name when both agree after folding
// letter case and the Arabic letter forms people type interchangeably (hamza forms of alef
// to bare alef, ta marbuta to ha, tatweel dropped). Digits, blanks and every other
// character are kept, so "Pepsi 330" never meets "Pepsi 250", and "%" or a quote is
// searched as typed.
//
// The same folding exists as a SQL expression, so a search runs in the database on an
// expression index ("Items" carries one per name column):
//
//     db::Params values;
//     std::string where = SearchPrefixCondition(engine, "Name_a", typed, values);
//     std::string order = SearchOrderExpression(engine, "Name_a");
//
// Text compared for equality or uniqueness (names, codes, barcodes) uses lower() alone:
// SameKeyCondition.
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

namespace tallyra {

// The folded text: ASCII letters in lower case, the Arabic forms unified. PostgreSQL's
// lower() also folds other scripts' capitals, which is why searches fold the typed text
// in SQL too rather than binding this text.
std::string FoldSearchText(std::string_view text);

// The folding as a SQL expression over a column or expression, the same text on both
// engines (lower and nested replace), so that it matches the expression indexes.
std::string FoldSearchSql(std::string_view expression);

// The expression a name search compares and sorts on: the folding, with the byte order
// collation on PostgreSQL so that a prefix is a range of its index.
std::string SearchOrderExpression(db::EngineType engine, std::string_view column);

// "(key >= fold(?) And key < fold(?))": the rows whose folded column starts with the
// folded text. The two values are appended to Values. A blank text gives "" and adds none.
std::string SearchPrefixCondition(db::EngineType engine, std::string_view column, std::string_view text,
                                  db::Params& values);

// The LIKE pattern of a typed search text: "*" stands for any run of characters and the
// text may go on; "%", "_" and the escape character "\" are searched as typed.
std::string PrefixLikePattern(std::string_view text);
// "fold(column) Like fold(?) Escape '\'" with the pattern of the text appended to values:
// the rows whose folded column matches the text as PrefixLikePattern reads it.
std::string SearchLikeCondition(std::string_view column, std::string_view text, db::Params& values);

// "lower(column) = lower(?)" with the value appended: equality without regard to case.
std::string SameKeyCondition(std::string_view column, const Variant& value, db::Params& values);

}  // namespace tallyra
