/*
 * Converts database field and variant values to integers, currency, booleans and SQL text, and
 * also checks integer text, builds random file names and loads files into memory. Integer
 * conversions fall back to 0 when text does not parse, whereas the file functions and the suffix
 * check report failure by throwing. The functions keep no state between calls, so they need no set
 * order.
 */
#include "common/FieldConversions.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/rtl/Random.h"
#include "platform/rtl/StreamBytes.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "platform/db/Types.h"
#include "platform/rtl/Text.h"

namespace tallyra {
namespace {

// A whole number typed as text; blanks around it are allowed, nothing else.
int32_t TextAsInt(std::string_view text) { return ReadInteger32(TrimCopy(text)).value_or(0); }

// Text is parsed here, so unreadable text becomes 0; other non-empty values use the variant's own
// integer conversion.
int32_t ValueAsInt(const Variant& v) {
    if (v.IsNothing()) return 0;
    if (v.IsText()) return TextAsInt(v.AsText());
    return v.AsInt();
}

}  // namespace

int32_t FieldAsInt(const TField& field, bool useOldValue) {
    if (useOldValue) return TextAsInt(field.OldValue().AsString());
    return ValueAsInt(field.Value());
}

// Goes through text even for numeric variants, so a value whose text is not a whole number yields
// 0.
int32_t VarAsInt(const Variant& v) { return TextAsInt(v.AsString()); }

std::string FieldIntText(const TField& field) { return std::to_string(FieldAsInt(field)); }

std::string FieldTrimText(const TField& field) { return TrimCopy(field.AsString()); }

std::string VarToSqlTextSafe(const Variant& v) { return VarToSqlText(v); }

std::string FieldTextOrZero(const TField& field) {
    std::string text = field.AsString();
    return IsBlank(text) ? std::string("0") : text;
}

// Tests the finished SQL text, not the variant, so "0" replaces only a blank result.
std::string VarToSqlTextOrZero(const Variant& v) {
    std::string text = VarToSqlText(v);
    return IsBlank(text) ? std::string("0") : text;
}

bool FieldAsBool(const TField& field) { return field.Value().AsBool(); }

bool VarIsTrue(const Variant& v) { return v.AsBool(); }

Currency FieldAsCurr(const TField& field, bool useOldValue) {
    if (useOldValue) return VarAsCurr(field.OldValue());
    return field.Value().AsCurrency();
}

Currency VarAsCurr(const Variant& v) { return Variant(v.AsString()).AsCurrency(); }

std::string FieldCurrText(const TField& field) { return FieldAsCurr(field).ToString(); }

std::string VarCurrText(const Variant& v) { return VarAsCurr(v).ToString(); }

std::string CurrToSqlText(Currency amount) { return " '" + amount.ToString() + "' "; }

std::string BoolFieldToSqlText(const TField& field) {
    return std::string(FieldAsBool(field) ? db::SqlTrue : db::SqlFalse);
}

// The round trip accepts only the canonical spelling: "7" passes, but "007" parses to 7, prints as
// "7" and fails.
bool IsIntegerText(std::string_view text) {
    std::optional<int32_t> value = ReadInteger32(text);
    return value && std::to_string(*value) == text;
}

TBiText UnacceptableFileSuffixText() { return {"امتداد الملف غير مقبول.", "The file extension is not acceptable."}; }

std::string MakeUniqueFileName(std::string_view suffix) {
    // Allows no suffix, or a dot plus 1 to 16 ASCII letters or digits. ".pdf" passes; ".tar.gz"
    // fails at its second dot, and path separators fail too.
    bool acceptable = suffix.empty() || (suffix.size() >= 2 && suffix.size() <= 17 && suffix[0] == '.');
    for (size_t i = 1; acceptable && i < suffix.size(); ++i) {
        const char c = suffix[i];
        acceptable = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    if (!acceptable) throw TBiTextError(UnacceptableFileSuffixText());

    std::string name = RandomHex(16);
    name += suffix;
    return name;
}

Blob FileToMemoryStream(const std::filesystem::path& fileName) {
    // Checked before opening because some platforms let a directory open as a stream and fail only
    // on reading.
    if (std::filesystem::is_directory(fileName))
        throw std::system_error(EISDIR, std::generic_category(), "Cannot read file " + fileName.string());
    std::ifstream in(fileName, std::ios::binary);
    // ENOENT stands in when errno is 0, so the exception never carries a success code.
    if (!in)
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(),
                                "Cannot open file " + fileName.string());
    Blob bytes = ReadStreamBytes(in, fileName);
    if (in.bad()) throw std::system_error(EIO, std::generic_category(), "Cannot read file " + fileName.string());
    return bytes;
}

}  // namespace tallyra
