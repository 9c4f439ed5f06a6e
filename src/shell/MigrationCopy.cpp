/*
 * Fills a target database's tables from a source database and checks each one by reading it back.
 * CopyAll pairs the tables by name and hands each pair to CopyTable, which matches columns and
 * then makes two passes. The first streams source rows through ConvertForColumn, lets TNameTwins
 * alter clashing names, and feeds each final value to a Checksum and its row to the writer. The
 * second converts and hashes what the target returns. The converters signal refusal by an empty
 * optional plus a reason, which the first pass turns into a TMigrationError.
 */
#include "shell/MigrationCopy.h"

#include <sodium.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "lib/TextUtils.h"
#include "platform/db/RowReader.h"
#include "platform/db/TableWriter.h"
#include "platform/db/TextFold.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"

namespace tallyra {
namespace {

using schema::SqlTypeKind;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is the two bytes C3 A9
// and counts as 1. Column widths are compared with this count, not with bytes.
size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Decides three things at once: which columns have their length enforced, which refuse a binary
// source column, and which get byte-order collation when the target is read back.
bool IsTextKind(SqlTypeKind k) {
    return k == SqlTypeKind::VarChar || k == SqlTypeKind::NVarChar || k == SqlTypeKind::Char ||
           k == SqlTypeKind::Text;
}
// TinyInt counts as a flag here, so a stored 5 becomes true and the number itself is not kept.
bool IsFlagKind(SqlTypeKind k) { return k == SqlTypeKind::Bit || k == SqlTypeKind::TinyInt; }

// A whole number written as text, blanks around it allowed.
std::optional<int64_t> ParseWhole(std::string_view text) {
    const std::string t = TrimCopy(text);
    // Without this test an empty text would pass as 0, because strtoll then stops at the
    // terminator with errno still clear.
    if (t.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // errno catches a number beyond 64 bits; a character left at end catches "12x" and also "1.0",
    // which is refused as a text although the float 1.0 is accepted by WholeOf.
    if (errno || *end) return std::nullopt;
    return int64_t(v);
}

std::optional<double> ParseReal(std::string_view text) {
    const std::string t = TrimCopy(text);
    if (t.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod reads "inf" and "nan" as valid numbers, so finiteness needs its own test.
    if (errno || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Gives the whole number a value stands for, without rounding: 3.0 yields 3, 3.5 is refused.
// reason is written on refusal and left alone on success, so callers may read it only after an
// empty result.
std::optional<int64_t> WholeOf(const Variant& v, std::string& reason) {
    switch (v.kind()) {
        case Variant::Kind::Bool:
            return v.AsBool() ? 1 : 0;
        case Variant::Kind::Int:
        case Variant::Kind::Int64:
            return v.AsInt64();
        case Variant::Kind::Float: {
            const double d = v.AsFloat();
            // The bound lies just below 2^63 (about 9.223e18), so the cast to int64_t cannot
            // overflow; such a cast would be undefined behaviour.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return int64_t(d);
            reason = "is not a whole number";
            return std::nullopt;
        }
        case Variant::Kind::Money: {
            const Currency c = v.AsCurrency();
            // Raw() counts units of 1/Scale, so a remainder means a fractional part, and the
            // amount is refused rather than truncated.
            if (c.Raw() % Currency::Scale == 0) return c.Trunc();
            reason = "is not a whole number";
            return std::nullopt;
        }
        case Variant::Kind::Text:
            if (auto w = ParseWhole(v.AsText())) return w;
            reason = "is not a whole number";
            return std::nullopt;
        default:
            reason = "is not a number";
            return std::nullopt;
    }
}

// Both limits are inclusive. With the 16-bit limits 32767 passes and 32768 is refused. The result
// is a 64-bit Variant whatever the column's width, so the checksum sees one form for all integer
// columns.
std::optional<Variant> ToInteger(const Variant& v, int64_t low, int64_t high, int bits, std::string& reason) {
    const auto w = WholeOf(v, reason);
    if (!w) return std::nullopt;
    if (*w < low || *w > high) {
        reason = "does not fit a " + std::to_string(bits) + "-bit column";
        return std::nullopt;
    }
    return Variant(*w);
}

std::optional<Variant> ToMoney(const Variant& v, std::string& reason) {
    // Set in advance as the answer for unreadable text and unsuitable kinds; the range failures
    // overwrite it. It stays set after a success too, so it means something only with an empty
    // result.
    reason = "is not an amount of money";
    switch (v.kind()) {
        case Variant::Kind::Bool:
            return Variant(Currency(v.AsBool() ? 1 : 0));
        case Variant::Kind::Int:
        case Variant::Kind::Int64:
            try {
                return Variant(Currency::FromInt64(v.AsInt64()));
            } catch (const std::exception&) {
                reason = "is outside the range of money";
                return std::nullopt;
            }
        case Variant::Kind::Float: {
            const double d = v.AsFloat();
            // NaN compares false with any bound, so isfinite has to be tested as well before
            // FromDouble is reached.
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e14) {
                reason = "is outside the range of money";
                return std::nullopt;
            }
            return Variant(Currency::FromDouble(d));
        }
        case Variant::Kind::Money:
            return v;
        case Variant::Kind::Text:
            if (auto c = Currency::Parse(TrimCopy(v.AsText()))) return Variant(*c);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<Variant> ToFloat(const Variant& v, std::string& reason) {
    switch (v.kind()) {
        case Variant::Kind::Bool:
        case Variant::Kind::Int:
        case Variant::Kind::Int64:
        case Variant::Kind::Float:
        case Variant::Kind::Money:
            return Variant(v.AsFloat());
        case Variant::Kind::Text:
            if (auto d = ParseReal(v.AsText())) return Variant(*d);
            // Text that does not parse shares the refusal below with the kinds that are not
            // numeric at all.
            [[fallthrough]];
        default:
            reason = "is not a number";
            return std::nullopt;
    }
}

// A length of 0 means no limit. Too long a text is refused, not cut: with length 3, "café" fails
// while "caf" passes.
std::optional<Variant> ToText(const Variant& v, int length, std::string& reason) {
    std::string text;
    switch (v.kind()) {
        case Variant::Kind::Text:
            text = v.AsText();
            break;
        case Variant::Kind::Bytes:
            reason = "is binary data, not a text";
            return std::nullopt;
        case Variant::Kind::Bool:
            text = v.AsBool() ? "1" : "0";
            break;
        default:
            text = v.AsString();
    }
    if (length > 0 && CodePoints(text) > size_t(length)) {
        reason = "is longer than the column's " + std::to_string(length) + " characters";
        return std::nullopt;
    }
    return std::optional<Variant>(std::in_place, std::move(text));
}

// A value as the messages show it.
std::string Shown(const Variant& v) {
    if (v.IsNull()) return "NULL";
    // Binary values appear by size alone, which keeps messages short and readable.
    if (v.kind() == Variant::Kind::Bytes) return "<" + std::to_string(v.AsBlob()->size()) + " bytes>";
    return "'" + v.AsString() + "'";
}

// BLAKE2b over a table's canonical values: a kind tag, the length and the bytes of each
// value, so that no two different rows can run together into the same input.
class Checksum {
public:
    // No key is used, and the longest digest the library offers is asked for; Hex must ask for the
    // same size.
    Checksum() { crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX); }
    // The tag keeps values of different kinds apart, so the integer 1, the text "1" and true all
    // hash differently. Int and Int64 share a tag because their width carries no meaning, and
    // Empty counts as Null.
    void Add(const Variant& v) {
        switch (v.kind()) {
            case Variant::Kind::Empty:
            case Variant::Kind::Null:
                Put('N', "");
                return;
            case Variant::Kind::Bool:
                Put('B', v.AsBool() ? "1" : "0");
                return;
            case Variant::Kind::Int:
            case Variant::Kind::Int64:
                Put('I', std::to_string(v.AsInt64()));
                return;
            case Variant::Kind::Float:
                Put('F', FloatToText(v.AsFloat()));
                return;
            case Variant::Kind::Money:
                Put('M', std::to_string(v.AsCurrency().Raw()));
                return;
            case Variant::Kind::Text:
                Put('T', v.AsText());
                return;
            case Variant::Kind::Bytes: {
                const Blob& b = *v.AsBlob();
                Put('X', std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
                return;
            }
        }
    }
    // Finalizes the state, so it is called once, after the last Add. The 64 bytes become 128
    // hexadecimal digits, with one more place for the terminator.
    std::string Hex() {
        unsigned char out[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&state_, out, sizeof out);
        char hex[2 * sizeof out + 1];
        sodium_bin2hex(hex, sizeof hex, out, sizeof out);
        return hex;
    }

private:
    void Put(char tag, std::string_view bytes) {
        const uint64_t n = bytes.size();
        unsigned char head[9] = {static_cast<unsigned char>(tag)};
        // The length goes in lowest byte first, by shifts, so the digest does not depend on the
        // machine's byte order. The text "ab" is fed as 'T', 2, seven zero bytes, 'a', 'b'.
        for (int i = 0; i < 8; ++i) head[1 + i] = static_cast<unsigned char>(n >> (8 * i));
        crypto_generichash_update(&state_, head, sizeof head);
        crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    crypto_generichash_state state_;
};

// "ORDER BY a, b" in byte order of texts on both engines, NULLs first, so the old and the
// new table are walked in the same order.
std::string OrderBy(const std::vector<std::string>& names, const std::vector<bool>& isText, db::EngineType engine) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        out += out.empty() ? " ORDER BY " : ", ";
        out += names[i];
        if (isText[i] && engine == db::EngineType::Postgres) out += " COLLATE \"C\"";
        out += " NULLS FIRST";
    }
    return out;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The text cut to at most n characters.
std::string FirstCodePoints(const std::string& text, size_t n) {
    size_t at = 0;
    for (size_t count = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (count++ == n) break;
    }
    return text.substr(0, at);
}

}  // namespace

// Claims the folded form of whatever ends up stored, suffixed names included. If "X" came twice
// and "X (2)" was handed out, a later row really named "X (2)" becomes "X (2) (2)". The search
// restarts at 2 for each clash and passes over suffixes already taken.
std::optional<std::string> TNameTwins::TellApart(const std::string& text) {
    if (taken_.insert(db::FoldCase(text)).second) return std::nullopt;
    for (int n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        std::string base = text;
        // The suffix is plain ASCII, so its size is also its character count. At width 10 a second
        // "CAFE CREME" is cut to 6 characters and becomes "CAFE C (2)", again 10. The inner test
        // keeps the unsigned subtraction from wrapping around.
        if (width_ > 0 && CodePoints(text) + suffix.size() > size_t(width_))
            base = FirstCodePoints(text, size_t(width_) > suffix.size() ? size_t(width_) - suffix.size() : 0);
        std::string candidate = base + suffix;
        if (taken_.insert(db::FoldCase(candidate)).second) return candidate;
    }
}

// Used on both passes, so a value must convert to the same result when it comes back from the
// target: true that returns as the integer 1 becomes true again and hashes alike.
std::optional<Variant> ConvertForColumn(const Variant& stored, const schema::Column& column, std::string& reason) {
    // NULL passes for every column kind; whether the column accepts it is left to the target
    // database.
    if (stored.IsNothing()) return Variant::Null();
    const SqlTypeKind kind = column.type.kind;
    if (IsFlagKind(kind)) {
        const auto w = WholeOf(stored, reason);
        if (!w) return std::nullopt;
        return Variant(*w != 0);
    }
    switch (kind) {
        case SqlTypeKind::SmallInt:
            return ToInteger(stored, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), 16,
                             reason);
        case SqlTypeKind::Integer:
        case SqlTypeKind::Identity:
            return ToInteger(stored, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 32,
                             reason);
        case SqlTypeKind::Money:
            return ToMoney(stored, reason);
        case SqlTypeKind::Float:
            return ToFloat(stored, reason);
        default:
            // Kinds without a case of their own are also carried as text, but with no length
            // limit.
            return ToText(stored, IsTextKind(kind) ? column.type.length : 0, reason);
    }
}

// Both connections are held by reference and must outlive the copier. The source's table names are
// read once, here, so later changes to that list go unnoticed.
TMigrationCopier::TMigrationCopier(db::Connection& source, db::Connection& target, LogLine log)
    : source_(source), target_(target), log_(std::move(log)), sourceTables_(source.TableNames()) {}

std::string TMigrationCopier::SourceTable(std::string_view name) const {
    for (const std::string& t : sourceTables_)
        if (SameText(t, name)) return t;
    // The match above returns the source's own spelling, which goes into the SELECT; an empty
    // string tells CopyAll to leave the table alone.
    return {};
}

// Stops at the first failure and undoes nothing itself: rows already written stay in the caller's
// unit of work, and the results gathered so far are lost with the exception.
std::vector<TTableCopyResult> TMigrationCopier::CopyAll() {
    std::vector<TTableCopyResult> results;
    for (const schema::TableDef& table : schema::Tables()) {
        if (!schema::CreatedOn(table, target_.Engine())) continue;
        const std::string old = SourceTable(table.name);
        // A table the old database lacks keeps its seed rows.
        if (old.empty()) continue;
        try {
            results.push_back(CopyTable(table, old));
        } catch (const db::DbError& e) {
            // What the new database refused (a NULL in a key, a duplicate key) names its table.
            throw TMigrationError(table.name, "Table " + table.name + ": " + e.what());
        }
    }
    return results;
}

TTableCopyResult TMigrationCopier::CopyTable(const schema::TableDef& table, const std::string& sourceTable) {
    TTableCopyResult result;
    result.table = table.name;
    // The columns both tables have, by name; the old table's own are reported.
    std::vector<const schema::Column*> columns;
    // These lists and columns grow together, so index i means the same column in all of them, in
    // the SELECT lists and in each row.
    std::vector<std::string> sourceNames, targetNames;
    std::vector<bool> sourceText;
    for (const db::ColumnInfo& c : source_.Columns(sourceTable)) {
        const schema::Column* target = table.FindColumn(c.name);
        if (!target) {
            result.sourceOnly.push_back(c.name);
            continue;
        }
        // Judged by the declared type, before a row is read. A single binary value inside a column
        // declared otherwise is not left out: ToText refuses it and the copy fails.
        if (c.type == db::FieldType::Blob && IsTextKind(target->type.kind)) {
            result.binaryLeftOut.push_back(c.name);
            continue;
        }
        columns.push_back(target);
        sourceNames.push_back(c.name);
        targetNames.push_back(target->name);
        sourceText.push_back(c.type == db::FieldType::Text);
    }
    if (!result.sourceOnly.empty())
        log_("Table " + table.name + ": columns not copied, the new table has none of that name: " +
             Joined(result.sourceOnly));
    if (!result.binaryLeftOut.empty())
        log_("Table " + table.name + ": columns left out, they hold binary data where the new table keeps text: " +
             Joined(result.binaryLeftOut));
    // The columns of the new table's keys on lower(): their twins are told apart.
    std::vector<std::optional<TNameTwins>> twins(columns.size());
    // Keys over several columns are passed over, since one repeated name does not break them. The
    // folded names of a matching column stay in memory until the table is done.
    for (const schema::Index& index : table.indexes) {
        if (!index.unique() || index.key != schema::IndexKey::Lower || index.columns.size() != 1) continue;
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameText(columns[i]->name, index.columns.front())) twins[i].emplace(columns[i]->type.length);
    }
    log_("Start Filling table " + table.name);
    // Rows already present could collide with copied keys and would upset the count and checksum.
    // The delete happens even when no column is shared.
    target_.Execute("DELETE FROM " + table.name);
    // An empty column list would make no valid SELECT, so the table ends here with 0 rows and an
    // empty checksum.
    if (columns.empty()) {
        log_("Filling table " + table.name + " Completed: 0 rows");
        return result;
    }

    // Key order: the new table's key where the old table has all of its columns, else
    // every copied column.
    std::vector<size_t> order;
    // Indexes are gathered in the key's column order, which may differ from the order of
    // selection. If the key is (A, B) and only A was copied, one index is found for two columns
    // and the list is cleared, because A alone would leave ties in no fixed order.
    if (table.primaryKey) {
        for (const std::string& key : table.primaryKey->columns) {
            for (size_t i = 0; i < columns.size(); ++i)
                if (SameText(columns[i]->name, key)) order.push_back(i);
        }
        if (order.size() != table.primaryKey->columns.size()) order.clear();
    }
    // Sorting by all copied columns makes tied rows identical, so their order among themselves
    // cannot change the checksum.
    if (order.empty())
        for (size_t i = 0; i < columns.size(); ++i) order.push_back(i);
    std::vector<std::string> sourceOrder, targetOrder;
    std::vector<bool> sourceOrderText, targetOrderText;
    // Each side is sorted under its own names and its own column types, as a column may be
    // declared differently in the two databases.
    for (size_t i : order) {
        sourceOrder.push_back(sourceNames[i]);
        sourceOrderText.push_back(sourceText[i]);
        targetOrder.push_back(targetNames[i]);
        targetOrderText.push_back(IsTextKind(columns[i]->type.kind));
    }
    // Shows the source's values as read, before conversion or renaming, under the target's column
    // names, so the row can be found in the old database: "A=NULL, B=<3 bytes>".
    auto keyText = [&](const std::vector<Variant>& row) {
        std::string k;
        for (size_t i : order) k += (k.empty() ? "" : ", ") + targetNames[i] + "=" + Shown(row[i]);
        return k;
    };

    Checksum copied;
    std::vector<Variant> out(columns.size());
    {
        // The enclosing block ends the reader and writer before the sequence is set and the table
        // is read back.
        db::RowReader rows(source_, "SELECT " + Joined(sourceNames) + " FROM " + sourceTable +
                                        OrderBy(sourceOrder, sourceOrderText, source_.Engine()));
        db::TableWriter writer(target_, table.name, targetNames);
        std::string reason;
        while (rows.Next()) {
            for (size_t i = 0; i < columns.size(); ++i) {
                std::optional<Variant> v = ConvertForColumn(rows.Value(int(i)), *columns[i], reason);
                if (!v) {
                    throw TMigrationError(table.name, "Table " + table.name + ", row (" + keyText(rows.Row()) +
                                                          "), column " + targetNames[i] + ": the value " +
                                                          Shown(rows.Value(int(i))) + " " + reason);
                }
                // A NULL claims no name, since a unique index lets NULLs repeat. Rows arrive in
                // source order, so the first of a set of twins in that order keeps its name.
                if (twins[i] && v->IsText()) {
                    const std::string text(v->AsText());
                    if (std::optional<std::string> apart = twins[i]->TellApart(text)) {
                        result.renamed.push_back({targetNames[i], keyText(rows.Row()), text, *apart});
                        log_("Table " + table.name + ", row (" + result.renamed.back().key + "), column " +
                             targetNames[i] + ": \"" + text + "\" is told apart from its twin as \"" + *apart + "\"");
                        *v = Variant(*apart);
                    }
                }
                out[i] = std::move(*v);
                // Hashed after conversion and renaming, since that is the form the read-back will
                // find.
                copied.Add(out[i]);
            }
            writer.Add(out);
            ++result.rows;
        }
        // Must follow the last row and precede the read-back, which expects the whole table to be
        // there.
        writer.Finish();
    }
    result.checksum = copied.Hex();
    // The server numbers identity columns from a sequence that copied rows did not move.
    if (target_.Engine() == db::EngineType::Postgres) {
        for (const schema::Column* c : columns) {
            if (c->type.kind != SqlTypeKind::Identity) continue;
            // The false makes setval's number the next one handed out: a highest id of 41 gives
            // 42, an empty table gives 1. Names are lowered because Postgres folds unquoted
            // identifiers, while pg_get_serial_sequence takes its column argument literally.
            target_.Query("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(" + c->name + "), 0) + 1, false) FROM " +
                              table.name,
                          {LowerAscii(table.name), LowerAscii(c->name)});
        }
    }

    log_("Verifying table " + table.name);
    // Read back what the new table holds, in the same order.
    Checksum stored;
    int64_t count = 0;
    {
        db::RowReader rows(target_, "SELECT " + Joined(targetNames) + " FROM " + table.name +
                                        OrderBy(targetOrder, targetOrderText, target_.Engine()));
        std::string reason;
        while (rows.Next()) {
            ++count;
            for (size_t i = 0; i < columns.size(); ++i) {
                std::optional<Variant> v = ConvertForColumn(rows.Value(int(i)), *columns[i], reason);
                // A value that no longer converts is hashed as it stands instead of raising an
                // error here; the comparison below gives the verdict.
                stored.Add(v ? *v : rows.Value(int(i)));
            }
        }
    }
    // The digest is compared only when the counts agree, so a message with two equal counts means
    // that the contents or their order differ.
    if (count != result.rows || stored.Hex() != result.checksum) {
        throw TMigrationError(table.name, "Table " + table.name + " differs after copying: " +
                                              std::to_string(result.rows) + " rows copied, " + std::to_string(count) +
                                              " found");
    }
    log_("Filling table " + table.name + " Completed: " + std::to_string(result.rows) + " rows, BLAKE2b " +
         result.checksum);
    return result;
}

}  // namespace tallyra
