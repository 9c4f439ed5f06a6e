#pragma once
// Reads of dataset fields and variants that must never stop the work: a null, a blank or
// a text that is no number gives one fixed fall-back (0, "0" or the empty text) instead
// of an exception. Numbers are read and written in the invariant form ("12.5"), never in
// a locale's, so every session reads the same value whatever its language.
//
// Also the few values that go into SQL text (flag literals, quoted amounts), unique file
// names for uploads and whole-file reads.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/BiTextError.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

// The field's integer (numbers rounded, a flag 0 or 1, a text only when it is a whole
// number); with useOldValue, the text of the value before the current edit read as a
// whole number. 0 for null and anything else.
int32_t FieldAsInt(const TField& field, bool useOldValue = false);
// The variant's text read as a whole number ("12", "-3", blanks around allowed); 0 for
// "12.5", "abc", Null.
int32_t VarAsInt(const Variant& v);
// FieldAsInt as decimal text: "0" for null.
std::string FieldIntText(const TField& field);
// The field's text without the blanks around it; empty for null.
std::string FieldTrimText(const TField& field);
// VarToSqlText of the variant ("TRUE"/"FALSE" for Booleans, the plain text otherwise).
std::string VarToSqlTextSafe(const Variant& v);
// The field's text as it is, "0" when it is blank.
std::string FieldTextOrZero(const TField& field);
std::string VarToSqlTextOrZero(const Variant& v);
// False for null.
bool FieldAsBool(const TField& field);
// The variant holds true: a true Boolean, a non-zero number, "True" or a non-zero number
// as text.
bool VarIsTrue(const Variant& v);
// The field's amount; with useOldValue, the text of the value before the edit read as a
// number and rounded to four decimals. 0 for null and anything that is no number.
Currency FieldAsCurr(const TField& field, bool useOldValue = false);
// The variant's text read as a number, rounded to four decimals ("12.34567" -> 12.3457).
Currency VarAsCurr(const Variant& v);
// The amounts as text in the invariant form ("12.5", "0").
std::string FieldCurrText(const TField& field);
std::string VarCurrText(const Variant& v);
// " '" + the amount's text + "' ", for the few statements that write an amount as a
// literal (an amount is never user text, so the quotes cannot be broken).
std::string CurrToSqlText(Currency amount);
// The flag literal of the field's Boolean: "1" or "0" on both engines.
std::string BoolFieldToSqlText(const TField& field);
// T read as a whole number and written back gives exactly T: "5" and "-3" are, "007",
// "+5", " 5" and "5.0" are not.
bool IsIntegerText(std::string_view text);

// 32 upper-case hexadecimal digits of 16 random bytes from the system's cryptographic
// source, then the suffix: the extension of an uploaded file (".jpg"). Only a dot and 1 to
// 16 letters or digits, or nothing, are taken as a suffix; anything else (a path, "..",
// blanks) is refused with TBiTextError, since the name becomes a file in a folder.
std::string MakeUniqueFileName(std::string_view suffix);
TBiText UnacceptableFileSuffixText();

// The whole file's bytes. Throws std::system_error when the file cannot be read.
Blob FileToMemoryStream(const std::filesystem::path& fileName);

}  // namespace tallyra
