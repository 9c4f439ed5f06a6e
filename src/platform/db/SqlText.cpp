/*
 * Reads and builds SQL text for both engines. SplitStatements, CountPlaceholders,
 * NumberPlaceholders and FirstWord share one scanner, ScanCode, and differ only in what their
 * callbacks do with the positions it reports. SqlLiteral writes a value into the SQL itself, while
 * ParamText gives the text that travels beside it; JsonRows wraps ParamText's output in JSON
 * strings. The functions keep no state between calls.
 */
#include "platform/db/SqlText.h"

#include <cctype>
#include <cmath>

#include "platform/rtl/Text.h"

namespace tallyra::db {
namespace {

// Bytes from 0x80 up count as name characters, so a multi-byte UTF-8 letter does not end a name.
// The cast matters: isalnum is undefined for a negative char.
bool IsIdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_' || (unsigned char)c >= 0x80; }

// Walks a SQL text and reports every character that stands outside quotes and comments.
// onCode(i) is called for each such character; returning false stops the walk.
template <class OnCode>
void ScanCode(std::string_view s, OnCode onCode) {
    // Each pass either jumps over one whole quote or comment or reports a single character. An
    // unclosed quote or comment runs to the end of the text, where the outer loop stops.
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        char c = s[i];
        if (c == '\'') {
            // E'...' strings take backslash escapes on PostgreSQL.
            bool escapes = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && (i < 2 || !IsIdentChar(s[i - 2]));
            // The E must stand alone: in type'a' the e is the tail of a longer word, so
            // backslashes stay ordinary there.
            ++i;
            while (i < n) {
                // The backslash and the character after it go together, so the \' in E'a\';b' does
                // not close the string.
                if (escapes && s[i] == '\\' && i + 1 < n) {
                    i += 2;
                    continue;
                }
                if (s[i] == '\'') {
                    // A doubled quote is one quote inside the string, so 'it''s; fine' is passed
                    // over as a single literal.
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == '"') {
            // A doubled "" is stepped over as a pair; the first single one closes the name.
            ++i;
            while (i < n && !(s[i] == '"' && !(i + 1 < n && s[i + 1] == '"'))) i += (s[i] == '"') ? 2 : 1;
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') {
                    --depth;
                    i += 2;
                } else
                    ++i;
            }
        } else if (c == '$' && (i == 0 || !IsIdentChar(s[i - 1])) && i + 1 < n &&
                   (s[i + 1] == '$' || std::isalpha((unsigned char)s[i + 1]) || s[i + 1] == '_')) {
            // A dollar quote $tag$ ... $tag$ (a "$1" placeholder starts with a digit).
            size_t j = i + 1;
            while (j < n && s[j] != '$' && IsIdentChar(s[j])) ++j;
            if (j < n && s[j] == '$') {
                // The tag keeps both dollar signs, so $body$ is closed only by $body$ and an inner
                // $$ is plain content.
                std::string_view tag = s.substr(i, j - i + 1);
                // Searching from j + 1 keeps the opening tag from matching itself. In "select
                // $$?$$, ?" the tag starts at 7, its match is at 10 and the walk resumes at 12, so
                // only the last ? is reported.
                size_t end = s.find(tag, j + 1);
                i = end == std::string_view::npos ? n : end + tag.size();
            } else {
                // With no second dollar sign this is no quote, and the $ is reported like other
                // code.
                if (!onCode(i)) return;
                ++i;
            }
        } else {
            if (!onCode(i)) return;
            ++i;
        }
    }
}

// True when the text holds something besides blanks and comments.
bool HasCode(std::string_view s) {
    bool found = false;
    // The walk ends at the first character above a blank, as one is enough for the answer.
    ScanCode(s, [&](size_t i) {
        if ((unsigned char)s[i] > ' ') found = true;
        return !found;
    });
    // Quoted text alone is code as well.
    if (!found) {
        for (char c : s)
            if (c == '\'' || c == '"') return true;
    }
    return found;
}

const char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string QuoteText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        // Thrown before anything is returned, so no caller gets a partly quoted text.
        if (c == '\0') throw DbError("A text value may not contain a NUL character");
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string SqlLiteral(EngineType engine, const Variant& value) {
    switch (value.kind()) {
        case Variant::Kind::Empty:
        case Variant::Kind::Null:
            return "NULL";
        case Variant::Kind::Bool:
            return std::string(value.AsBool() ? SqlTrue : SqlFalse);
        case Variant::Kind::Int:
        case Variant::Kind::Int64:
        case Variant::Kind::Money:
            return value.AsString();
        case Variant::Kind::Float: {
            double d = value.AsFloat();
            // Infinity and NaN have no plain numeric literal, so they turn into NULL here, whereas
            // ParamText keeps them by name.
            return std::isfinite(d) ? FloatToText(d) : std::string("NULL");
        }
        case Variant::Kind::Text:
            return QuoteText(value.AsString());
        case Variant::Kind::Bytes: {
            const Blob& b = *value.AsBlob();
            // The bytes 01 AB become '\x01AB'::bytea for PostgreSQL and X'01AB' for SQLite; the
            // cast makes the PostgreSQL literal a bytea and not a text.
            std::string out = engine == EngineType::Postgres ? "'\\x" : "X'";
            for (uint8_t byte : b) {
                // High half first: 0xAB gives A from byte >> 4 and B from byte & 15.
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            }
            out += engine == EngineType::Postgres ? "'::bytea" : "'";
            return out;
        }
    }
    return "NULL";
}

std::string ParamText(const Variant& value) {
    switch (value.kind()) {
        case Variant::Kind::Bool:
            return value.AsBool() ? "1" : "0";
        case Variant::Kind::Float: {
            double d = value.AsFloat();
            if (std::isnan(d)) return "NaN";
            if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
            return FloatToText(d);
        }
        case Variant::Kind::Bytes: {
            const Blob& b = *value.AsBlob();
            // There are no quotes or cast here, unlike SqlLiteral, because this text is a value
            // and not part of a statement.
            std::string out = "\\x";
            out.reserve(2 + b.size() * 2);
            for (uint8_t byte : b) {
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            }
            return out;
        }
        default:
            return value.AsString();
    }
}

namespace {

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

std::string JsonRows(const std::vector<std::string>& columns, const std::vector<std::vector<Variant>>& rows) {
    std::string out = "[";
    for (const std::vector<Variant>& row : rows) {
        // More than the opening bracket means a row is already written, so a comma is due. With no
        // rows the result is [].
        if (out.size() > 1) out += ',';
        out += '{';
        // The shorter of the two lists sets the limit: a column without a value is left out of the
        // object, and a value without a column is dropped.
        for (size_t c = 0; c < columns.size() && c < row.size(); ++c) {
            if (c > 0) out += ',';
            AppendJsonString(out, columns[c]);
            out += ':';
            if (row[c].IsNothing()) {
                out += "null";
            } else {
                if (row[c].IsText() && row[c].AsText().find('\0') != std::string_view::npos)
                    throw DbError("A text value may not contain a NUL character");
                AppendJsonString(out, ParamText(row[c]));
            }
        }
        out += '}';
    }
    out += ']';
    return out;
}

std::vector<std::string> SplitStatements(std::string_view batch) {
    std::vector<std::string> out;
    size_t start = 0;
    // Takes the piece from start up to but not including end. Pieces of blanks or comments alone
    // are dropped; a comment beside real code stays in its statement.
    auto take = [&](size_t end) {
        std::string_view piece = batch.substr(start, end - start);
        if (HasCode(piece)) out.push_back(TrimCopy(piece));
    };
    ScanCode(batch, [&](size_t i) {
        if (batch[i] == ';') {
            take(i);
            start = i + 1;
        }
        // The walk must go on to the end, as further separators may follow.
        return true;
    });
    // The last statement needs no closing ";", so whatever follows the final separator is taken
    // too.
    if (start < batch.size()) take(batch.size());
    return out;
}

int CountPlaceholders(std::string_view sql) {
    int count = 0;
    ScanCode(sql, [&](size_t i) {
        if (sql[i] == '?') ++count;
        return true;
    });
    return count;
}

std::string NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    // The index just past the last "?" replaced; everything before it is already in out. In
    // "update t set a = ?, ..." the first ? is at 17, so 17 characters are copied, $1 is added and
    // copied becomes 18.
    size_t copied = 0;
    int number = 0;
    ScanCode(sql, [&](size_t i) {
        if (sql[i] == '?') {
            out.append(sql.substr(copied, i - copied));
            out += '$';
            out += std::to_string(++number);
            copied = i + 1;
        }
        return true;
    });
    // Brings over the tail, or the whole text when it has no placeholder. A "?" at the very end
    // leaves copied equal to the size, which substr accepts as an empty piece.
    out.append(sql.substr(copied));
    return out;
}

// Characters that cannot be in a name are skipped until the word begins, so "(select 1)" also
// gives SELECT; the first such character after it ends the walk.
std::string FirstWord(std::string_view sql) {
    std::string first;
    ScanCode(sql, [&](size_t i) {
        char c = sql[i];
        if (IsIdentChar(c)) {
            first += char(std::toupper((unsigned char)c));
            return true;
        }
        return first.empty();
    });
    return first;
}

bool IsSchemaChange(std::string_view sql) {
    // Only the leading word counts, so "select 'create'" is no schema change.
    const std::string first = FirstWord(sql);
    return first == "CREATE" || first == "ALTER" || first == "DROP";
}

}  // namespace tallyra::db
