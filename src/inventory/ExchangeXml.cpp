/*
 * Turns database values into attribute-only XML and reads such XML back as typed values, with one
 * wrapper around an import and one around an export. An export body drives the writer, and
 * RunExport takes the finished text from it. An import is parsed first, then its body walks the
 * nodes through the typed readers and sends SQL through TImportRun. A bad value throws from
 * Refuse, and RunImport turns that into a message, a log line and a false result. TImportRun
 * carries the last statement and the current element, so both must be up to date when something
 * fails.
 */
#include "inventory/ExchangeXml.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Random.h"

namespace tallyra::exchange {

namespace {

// Attribute values keep every character: markup and quotes as entities, and control
// characters (line breaks in remarks) as character references, which a reader's
// attribute normalisation would otherwise turn into blanks.
void AppendEscaped(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // The cast matters where char is signed: the bytes of Arabic UTF-8 text would be
                // negative there, pass the test and be written as broken references. A line feed
                // becomes "&#10;".
                if (static_cast<unsigned char>(c) < 32) {
                    out += "&#" + std::to_string(int(c)) + ";";
                } else {
                    out += c;
                }
        }
    }
}

std::string Quote(std::string_view v) { return "\"" + std::string(v) + "\""; }

[[noreturn]] void RefuseValue(const pugi::xml_node& n, const char* attr, std::string_view value, std::string_view whatA,
                              std::string_view whatE) {
    const std::string where = Where(n);
    Refuse({"العنصر " + where + ": السمة " + attr + " " + std::string(whatA) + " (" + Quote(value) + ").",
            "Element " + where + ": the attribute " + attr + " " + std::string(whatE) + " (" + Quote(value) + ")."});
}

// Succeeds only when the digits fill the whole text: "12a" stops before the end, a number beyond
// 64 bits sets ec, and a leading blank or "+" is not accepted by from_chars.
std::optional<int64_t> ParseInt(std::string_view t) {
    int64_t v = 0;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, v);
    if (t.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

TBiText DatabaseRefusal(const std::string& where, const db::DbError& e) {
    if (db::IsConcurrencyConflict(e)) return {db::ConcurrencyConflictText(true), db::ConcurrencyConflictText(false)};
    // The place is empty when the failure came before the body had set an element, and the message
    // then shows "?".
    const std::string w = where.empty() ? std::string("?") : where;
    if (db::IsUniqueViolation(e))
        return {"رفضت قاعدة البيانات العنصر " + w + ": اسم أو باركود أو مفتاح يحمله سجل آخر.",
                "The database refused element " + w + ": another row already holds that name, barcode or key."};
    return {"رفضت قاعدة البيانات العنصر " + w + "؛ التفاصيل في سجل البرنامج.",
            "The database refused element " + w + "; the details are in the program's log."};
}

}  // namespace

// A start tag stays unclosed until its first child arrives, so that Attr can still add to it.
// Begin A, Attr x=1, Begin R, End, End gives <A x="1"><R/></A>. Names are written as they are,
// without escaping, so they must be valid XML names.
void TXmlWriter::Begin(std::string_view name) {
    if (!open_.empty()) {
        // Only the first child closes the parent's start tag; a second ">" would land in the
        // content.
        if (!open_.back().hasChildren) out_ += '>';
        open_.back().hasChildren = true;
    }
    out_ += '<';
    out_ += name;
    open_.push_back({std::string(name), false});
}

void TXmlWriter::Attr(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    AppendEscaped(out_, value);
    out_ += '"';
}

void TXmlWriter::End() {
    if (open_.empty()) return;
    if (open_.back().hasChildren) {
        out_ += "</" + open_.back().name + ">";
    } else {
        out_ += "/>";
    }
    open_.pop_back();
}

std::string TXmlWriter::Take() {
    while (!open_.empty()) End();
    // The text is moved out rather than copied, so a writer serves for one text.
    return std::move(out_);
}

std::string ValueText(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Empty:
        case Variant::Kind::Null:
            return {};
        case Variant::Kind::Bool:
            return v.AsInt() ? "-1" : "0";
        case Variant::Kind::Float:
            // A float goes through Currency, so the text carries Currency's precision and not the
            // float's own digits.
            return v.AsCurrency().ToString();
        default:
            return v.AsString();
    }
}

std::string FlagText(const Variant& v) { return !v.IsNothing() && v.AsInt() != 0 ? "-1" : "0"; }

// IntOrNull reads this "Null" back as a null. TStatement::Text uses the same form for logged
// parameters.
std::string KeyText(const Variant& v) { return v.IsNothing() ? "Null" : ValueText(v); }

std::string Where(const pugi::xml_node& node) {
    std::string out;
    // Climbs towards the root and puts each level in front of the path. The loop ends at the
    // element whose parent is no element, so the root is left out; asked for the root itself, the
    // function answers its bare name.
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element && n.parent().type() == pugi::node_element;
         n = n.parent()) {
        // The position counts from 1 over all sibling elements, whatever their names: an R after
        // one A is "R 2".
        int index = 1;
        for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling())
            if (s.type() == pugi::node_element) ++index;
        out = std::string(n.name()) + " " + std::to_string(index) + (out.empty() ? "" : " / " + out);
    }
    return out.empty() ? std::string(node.name()) : out;
}

TXmlReading::TXmlReading(const std::string& text) {
    const pugi::xml_parse_result r =
        doc_.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        const std::string at = std::to_string(r.offset);
        Refuse({"النص ليس XML سليماً (عند الحرف " + at + "): " + r.description(),
                "The text is not well-formed XML (at character " + at + "): " + r.description()});
    }
    if (!doc_.document_element()) Refuse(NoNodesText());
}

pugi::xml_node TXmlReading::RootNamed(std::string_view name) const {
    pugi::xml_node root = Root();
    // The name is checked before the content, so an empty text of another kind is reported as the
    // wrong kind. The comparison is case-sensitive.
    if (name != root.name()) Refuse(WrongRootText(name, root.name()));
    // The default parse options drop comments and blank text, so a root holding only those counts
    // as having no record.
    if (!root.first_child()) Refuse(NoNodesText());
    return root;
}

// pugixml gives an empty value for an absent attribute, so the readers built on this treat a
// missing attribute and an empty one alike.
std::string Text(const pugi::xml_node& n, const char* attr) { return n.attribute(attr).value(); }

std::string Key(const pugi::xml_node& n, const char* attr) {
    std::string v = Text(n, attr);
    if (v.empty()) RefuseValue(n, attr, v, "فارغة", "is empty");
    return v;
}

int64_t Int(const pugi::xml_node& n, const char* attr) {
    const std::string v = Text(n, attr);
    const std::optional<int64_t> i = ParseInt(v);
    if (!i) RefuseValue(n, attr, v, "ليست عدداً صحيحاً", "is not a whole number");
    return *i;
}

int64_t IntArgument(const char* name, std::string_view text) {
    const std::optional<int64_t> i = ParseInt(text);
    if (!i)
        Refuse({std::string("المعامل ") + name + " ليس عدداً صحيحاً (" + Quote(text) + ").",
                std::string("The argument ") + name + " is not a whole number (" + Quote(text) + ")."});
    return *i;
}

Variant IntOrNull(const pugi::xml_node& n, const char* attr) {
    const std::string v = Text(n, attr);
    // Only this exact spelling is a null; "null" goes on to Int and is refused.
    if (v.empty() || v == "Null") return Variant::Null();
    return Variant(Int(n, attr));
}

Currency Money(const pugi::xml_node& n, const char* attr) {
    std::string v = Text(n, attr);
    // A peer whose decimal mark is "," writes "12,5".
    if (v.find(',') != std::string::npos && v.find('.') == std::string::npos) v[v.find(',')] = '.';
    const std::optional<Currency> c = Currency::Parse(v);
    // The attribute is read again so that the message quotes what the text holds, not the copy
    // with its comma replaced.
    if (!c) RefuseValue(n, attr, Text(n, attr), "ليست رقماً", "is not a number");
    return *c;
}

// Besides integers it takes True and False in two spellings each. An empty or missing flag is
// refused, not read as 0.
int Flag(const pugi::xml_node& n, const char* attr) {
    const std::string v = Text(n, attr);
    if (v == "True" || v == "true") return 1;
    if (v == "False" || v == "false") return 0;
    const std::optional<int64_t> i = ParseInt(v);
    if (!i) RefuseValue(n, attr, v, "ليست -1 ولا 0", "is neither -1 nor 0");
    return *i != 0 ? 1 : 0;
}

void Refuse(const TBiText& text) { throw TExchangeError(text); }

TBiText WrongRootText(std::string_view expected, std::string_view found) {
    return {"النص ليس من النوع المطلوب: العنصر الجذر " + Quote(found) + " بدلاً من " + Quote(expected) + ".",
            "The text is of another kind: its root element is " + Quote(found) + ", not " + Quote(expected) + "."};
}

TBiText NoNodesText() { return {"النص لا يحتوي على أي سجل.", "The text holds no record."}; }

TBiText ServerOnlyText() {
    return {"سجلات التغيير موجودة في قاعدة بيانات الخادم فقط.", "The change logs exist only on the database server."};
}

// Parameters follow the SQL in brackets, unquoted and in binding order, as in "Delete From T Where
// Id = ? [5]".
std::string TStatement::Text() const {
    std::string out = sql;
    if (params.empty()) return out;
    out += " [";
    for (size_t i = 0; i < params.size(); ++i) out += (i ? ", " : "") + KeyText(params[i]);
    return out + "]";
}

int64_t TImportRun::Exec(std::string sql, db::Params params) {
    // Recorded before it runs, so that a statement that throws is the one the log line shows.
    last = {std::move(sql), std::move(params)};
    return conn.Db().Execute(last.sql, last.params);
}

db::RecordSet TImportRun::Query(std::string sql, db::Params params) {
    last = {std::move(sql), std::move(params)};
    return conn.Db().Query(last.sql, last.params);
}

bool RunImport(Tx11AdoConnection& conn, std::string& errorMsg, std::string_view logName, const std::string& xml,
               const std::function<void(TImportRun&, const TXmlReading&)>& body) {
    errorMsg.clear();
    TImportRun run{conn, {}, {}};
    std::optional<TXmlReading> reading;  // outlives the body: run.at points into it
    std::string logged;
    try {
        // Parsing comes before the transaction, so a malformed text is refused without opening
        // one.
        const TXmlReading& doc = reading.emplace(xml);
        db::TransactionGuard unit(conn.Db());
        body(run, doc);
        // The commit stands inside the try, so its own failure is reported like any other. On an
        // exception the guard is destroyed during unwinding, before a handler below words the
        // message.
        unit.Commit();
        return true;
    } catch (const TBiTextError& e) {
        errorMsg = e.Text(IsArabicSession());
        logged = e.what();
    } catch (const db::DbError& e) {
        errorMsg = DatabaseRefusal(run.at ? Where(run.at) : std::string(), e).Text(IsArabicSession());
        logged = e.what();
    } catch (const std::exception& e) {
        // The user gets a general text here; the exception's own words go only to the log.
        errorMsg = FailureText().Text(IsArabicSession());
        logged = e.what();
    }
    // This is the last statement started, not necessarily the one at fault: a value refused after
    // a successful statement is logged beside that statement, and a text refused while parsing
    // leaves the brackets empty.
    WriteAppLogQuietly(std::string(logName) + "(" + run.last.Text() + ") Error :" + logged);
    return false;
}

// The body writes into w itself. errorMsg is set only on failure, so an earlier message stays
// unless the caller clears it. A bilingual refusal is not logged, other exceptions are.
std::string RunExport(std::string& errorMsg, TXmlWriter& w, const std::function<void()>& body) {
    try {
        body();
    } catch (const TBiTextError& e) {
        errorMsg = e.Text(IsArabicSession());
    } catch (const std::exception& e) {
        WriteAppLogQuietly(std::string("Exchange export Error :") + e.what());
        errorMsg = FailureText().Text(IsArabicSession());
    }
    // Take closes the elements an exception left open, so a partial text can look complete; only
    // errorMsg tells the difference.
    return w.Take();
}

void KeepCopyBesideProgram(const std::string& text) {
    const std::filesystem::path target = Folders().programFolder / "tallyra-web.XML";
    // The temporary file lies in the target's own folder so that the rename stays within one file
    // system, and the random suffix keeps simultaneous writers apart.
    const std::filesystem::path temp = target.parent_path() / (".tallyra-web.XML." + RandomHex(8, false));
    try {
        {
            // The inner block closes the stream before the rename, which Windows can refuse while
            // the file is open. Binary mode keeps line ends as they are.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(text.data(), std::streamsize(text.size()));
            // Flushing brings out a late write error, such as a full disk, before the check; the
            // destructor would swallow it and a truncated file would replace the good copy.
            out.flush();
            if (!out) throw std::runtime_error("cannot write " + temp.string());
        }
        std::filesystem::rename(temp, target);
    } catch (const std::exception& e) {
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing out of the handler before the
        // log line is written.
        std::filesystem::remove(temp, ignored);
        WriteAppLogQuietly(std::string("Exchange copy (tallyra-web.XML) Error :") + e.what());
    }
}

}  // namespace tallyra::exchange
