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

// "(fold(column) Like fold(?) Escape '\')": the rows whose folded column matches a typed
// pattern in which "*" stands for any run of characters and every other character ("%",
// "_" and the quote included) for itself. The pattern is appended to Values.
std::string SearchPatternCondition(std::string_view column, std::string_view pattern, db::Params& values);

// "lower(column) = lower(?)" with the value appended: equality without regard to case.
std::string SameKeyCondition(std::string_view column, const Variant& value, db::Params& values);

}  // namespace tallyra
