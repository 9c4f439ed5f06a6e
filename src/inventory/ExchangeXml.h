#pragma once
// The machinery every family of the exchange texts shares (Export_Import_Vouchers.h):
//  - TXmlWriter writes a text element by element, values only in attributes, without a
//    document in memory (a catalogue of 300,000 items is a text of some hundred megabytes);
//  - the value encodings: integers as digits, money as a plain decimal with ".", dates as
//    yyyymmdd, flags "-1"/"0", a null key "Null", any other null as the empty text;
//  - TXmlReading loads a text and reads typed attributes, each refusal naming the element
//    and the attribute in both languages (money also with "," as the decimal mark);
//  - RunImport runs a reader as one unit of work on its connection: any refusal or
//    database error rolls the whole text back, leaves the message in ErrorMsg and one line
//    in the application log.
// Values read from a text are always bound into the statements, never written into them.
#include <cstdint>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lib/BiTextError.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

class Tx11AdoConnection;

namespace exchange {

// A refusal of the text itself (malformed, wrong root, a bad value, an unknown item).
class TExchangeError : public TBiTextError {
public:
    using TBiTextError::TBiTextError;
};

class TXmlWriter {
public:
    // Opens an element as a child of the open one (or as the root).
    void Begin(std::string_view name);
    // An attribute of the element just opened, before any child of it.
    void Attr(std::string_view name, std::string_view value);
    void End();
    bool Empty() const { return out_.empty(); }
    // The text, with every open element closed.
    std::string Take();

private:
    struct TOpen {
        std::string name;
        bool hasChildren = false;
    };
    std::string out_;
    std::vector<TOpen> open_;
};

// A column's value as the texts carry it: integers as digits, money as the shortest plain
// decimal ("12.5"), text as it is, null as "".
std::string ValueText(const Variant& v);
// A flag: "-1" for any non-zero value, else "0".
std::string FlagText(const Variant& v);
// A key that may be null: "Null" for null, else ValueText.
std::string KeyText(const Variant& v);

// Where the reader is, for the messages: "Transfer 2 / R 3".
std::string Where(const pugi::xml_node& node);

// A loaded text. Throws TExchangeError when the text is no well-formed XML.
class TXmlReading {
public:
    explicit TXmlReading(const std::string& text);
    pugi::xml_node Root() const { return doc_.document_element(); }
    // Throws unless the root is named so.
    pugi::xml_node RootNamed(std::string_view name) const;

private:
    pugi::xml_document doc_;
};

// Typed attributes; each throws TExchangeError naming the element and the attribute.
std::string Text(const pugi::xml_node& n, const char* attr);
int64_t Int(const pugi::xml_node& n, const char* attr);
// An integer or "Null" (also the empty text) for a null.
Variant IntOrNull(const pugi::xml_node& n, const char* attr);
Currency Money(const pugi::xml_node& n, const char* attr);
// "-1", "1" or any other non-zero integer: 1; "0": 0.
int Flag(const pugi::xml_node& n, const char* attr);
// A caller's argument given as text that must be a whole number.
int64_t IntArgument(const char* name, std::string_view text);
// A text that must not be empty (a key).
std::string Key(const pugi::xml_node& n, const char* attr);

// Refusal texts.
[[noreturn]] void Refuse(const TBiText& text);
TBiText WrongRootText(std::string_view expected, std::string_view found);
TBiText NoNodesText();
TBiText ServerOnlyText();

// The statement a reader runs, kept for the log line of a failure.
struct TStatement {
    std::string sql;
    db::Params params;
    std::string Text() const;  // the SQL with its values, for the log only
};

// Reads the text and runs a reader's body on it as one unit of work on conn. The body runs
// statements through run (which records the last one), and sets `at` to the element it is
// applying (named in a database refusal). The reading is held here, not by the body, so
// that `at` still points into it when a failure that unwound the body is worded.
// A text that is no XML, a refusal, a database error or any other exception rolls
// everything back: errorMsg := the bilingual text, one log line logName + "(" + statement +
// ") Error :" + message, result false.
struct TImportRun {
    Tx11AdoConnection& conn;
    TStatement last;
    pugi::xml_node at;
    int64_t Exec(std::string sql, db::Params params = {});
    db::RecordSet Query(std::string sql, db::Params params = {});
};
bool RunImport(Tx11AdoConnection& conn, std::string& errorMsg, std::string_view logName, const std::string& xml,
               const std::function<void(TImportRun&, const TXmlReading&)>& body);

// Runs an export's body; an exception leaves its message in errorMsg and the text built so
// far is returned.
std::string RunExport(std::string& errorMsg, TXmlWriter& w, const std::function<void()>& body);

// Whether a change-log statement has one of the shapes the log triggers write, on one of
// the tables: "Insert Into T (cols) Values (values)", "Update T Set c = v, ... where (k =
// v) and ...", "Delete from T where (k = v) and ...", values being quoted texts, numbers or
// Null. Nothing else passes: no second statement, comment, call or sub-query.
bool IsReplayStatement(std::string_view sql, const std::vector<std::string_view>& tables);

// Writes the text beside the program as "tallyra-web.XML", atomically (a temporary file
// renamed over it), so that a reader never sees half of it. Failures go to the log.
void KeepCopyBesideProgram(const std::string& text);

}  // namespace exchange
}  // namespace tallyra
