#pragma once
// How names are searched: a typed text meets a stored name when both agree after folding
// letter case and the Arabic letter forms people type interchangeably (hamza forms of alef
// to bare alef, ta marbuta to ha, alef maksura to yeh, tatweel dropped). Digits, blanks
// and every other character are kept, so "Pepsi 330" never meets "Pepsi 250", and "%" or
// a quote is searched as typed.
//
// The same folding exists as a SQL expression, so a search runs in the database on an
// expression index ("Items" carries one per name column):
//
//     db::Params values;
//     std::string where = SearchPrefixCondition(engine, "Name_a", typed, values);
//     std::string order = SearchOrderExpression(engine, "Name_a");
//
// A search that matches inside the text (the custody pickers: any part of a name, over
// one or several columns joined by Or) uses SearchContainsCondition; it cannot use an
// index, so it serves lists of thousands, not hundreds of thousands:
//
//     std::string where = SearchContainsCondition(engine, "Name_e", typed, values);
//
// A typed pattern whose only wildcard is "*" (a go-to or find prompt) becomes a bound
// LIKE pattern with StarPattern and SearchLikeCondition: "Ah*" finds names beginning with
// "ah", while "%" and "_" are searched as typed.
//
// Text compared for equality or uniqueness (names, codes, barcodes) uses lower() alone,
// which folds every script's capitals on both engines (platform/db/TextFold.h):
// SameKeyCondition.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra {

// The folded text: letters in lower case as lower() folds them on both engines
// (db::FoldCase), the Arabic forms unified; what the SQL folding gives for the same text.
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

// "(fold(column) Like fold(?) Escape '\')" with "%" + the text + "%" appended to Values:
// the rows whose folded column holds the folded text anywhere, "%", "_" and "\" searched
// as typed. A blank text gives "" and adds none.
std::string SearchContainsCondition(db::EngineType engine, std::string_view column, std::string_view text,
                                    db::Params& values);

// The same over several columns: a row matches when any of them holds the text. The
// columns are folded as one text, joined by a tab (which a search box does not hold), so a
// list is folded once per row rather than once per column.
std::string SearchContainsAnyCondition(db::EngineType engine, const std::vector<std::string>& columns,
                                       std::string_view text, db::Params& values);

// The text as a LIKE pattern that matches only itself: "\", "%" and "_" escaped with "\".
std::string LikeLiteral(std::string_view text);
// A typed pattern whose only wildcard is "*" (any run of characters, none included) as a
// LIKE pattern: every other character literal.
std::string StarPattern(std::string_view typed);
// A LIKE pattern whose "%" and "_" are wildcards as written (the list editors' go-to and
// the area find, where "*" has become "%"), with only "\" escaped.
std::string WildcardLikePattern(std::string_view pattern);
// "fold(column) Like fold(?) Escape '\'" with the pattern (from LikeLiteral, StarPattern
// or WildcardLikePattern) appended to Values.
std::string SearchLikeCondition(std::string_view column, std::string pattern, db::Params& values);

// Whether an index's stored definition folds every letter form the searches fold: an index
// made by an older release with fewer forms is no longer the searches' expression, and the
// database would stop using it.
bool FoldsAsSearchesDo(std::string_view definition);

// "lower(column) = lower(?)" with the value appended: equality without regard to case.
std::string SameKeyCondition(std::string_view column, const Variant& value, db::Params& values);

}  // namespace tallyra
