#pragma once
// The document print: one stored document (a voucher, an invoice, a customer's card, a
// day of vouchers) turned into a PDF in the user's browser, at once and without a dialog.
// Every document print of the system is a description of this one model, run by
// RunDocumentPrint; a print's unit holds its description, its SQL and its registration,
// and its layout lives in resources/Reports/src/ with both languages.
//
//     // reports/Rep422_SalesInvoice.cpp
//     TDocumentPrint Rep422Print(int32_t storeId, int32_t transId) {
//         return {.ScreenKey = "Rep422_SalesInvoice",
//                 .Right = TPrintRight::Shown,
//                 .Keys = {storeId, transId},
//                 .DataSets = {{"db1", HeaderSql(), {storeId, transId}},   // the header first
//                              {"db2", LinesSql(), {storeId, transId}}},
//                 .Layout = "422"};
//     }
//     bool PrintRep422(int32_t storeId, int32_t transId) {
//         return RunDocumentPrint(Rep422Print(storeId, transId));
//     }
//
// A run, in order:
//  1. The right on the screen key, before anything is read. Silent: HasPermission(key,
//     "Open"), a refusal returns false and shows nothing. Shown: CheckOpenPermission, a
//     refusal says "You do not have permission to do this task" and ends the action with
//     the silent abort. Caller: none here, the screen that runs the print guards it.
//  2. A key of 0 or less names no document: "No records." and false. A list that prints
//     a whole table has no keys.
//  3. The datasets, each SQL with its values bound, all in one read unit: every dataset
//     sees the same committed state, so the lines printed are those of the header printed
//     even while another session rewrites the document. The unit lasts until the pages are
//     laid out, and the rows stream from it into the report a batch at a time, so no print
//     holds its rows, whatever their number (report::QuerySource); a dataset with a Shape,
//     and one the print's Compose reads as rows, is read whole. A dataset's Shape, if any,
//     then makes the rows that print from those read, and the print's Compose, if any,
//     the sources and variables no SQL gives as rows. A query the database refuses
//     shows its message, a line break and the SQL, and the print ends there. A header
//     (the first dataset) without a row: "No records." (or the print's own NotFound) and
//     no PDF, never an empty document that looks real (a criteria report or a day's cash
//     book, EmptyPrints, prints its empty pages).
//  4. The layout, fixed (Layout) or chosen from what was read (ChooseLayout; an empty
//     name ends the print, the chooser having said why), loaded for the session's
//     language with the firm variables by the loader of the print's family (Loader;
//     "Can't load report file." when there is none).
//  5. The print's own variables: typed values, printed as given ("O'Hara" prints as
//     typed; nothing is quoted or evaluated).
//  6. Lay the pages out straight into a PDF in the session's cache, a page at a time, and
//     show it in the report window (a spreadsheet is made from the whole prepared report).
//
// Writing a print:
//  - SQL in the dialect both engines share (no brackets, no TOP), "?" for every value.
//    Lines are read by their own query bound to the header's store, type and number,
//    never all lines of a type left for the layout to filter.
//  - Names in the session's language come from joins in the SQL (IsArabicSession()
//    chooses the column), never from a look-up per row.
//  - The layout reads the datasets under their names ("dbx", "db", "db1", "db2") and the
//    columns the SQL selects. A dataset that no band prints reads as its first row, so a
//    page header or a summary shows the header's fields while a band prints the lines.
//  - Keys are 32-bit: voucher and document numbers go past 32767.
//
// Testing a print (reports/PrintTestSupport.h): run it in a test session and read back
// the PDF's text; prepare it to compare its page model with a golden file; and hold its
// layout, in both languages, against its datasets and variables (the layout contract),
// so a misspelt field fails instead of printing empty.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"
#include "platform/report/DataSource.h"
#include "platform/report/QuerySource.h"
#include "platform/report/Report.h"
#include "platform/report/Value.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

enum class TPrintRight {
    Silent,  // a refused right ends the print quietly
    Shown,   // a refused right is told, and the action ends
    Caller   // the screen that runs the print has tested its own right
};

// The loader of a print's family: LoadReportFile (the English file with "e" or "_e", the
// firm variables), LoadReportFileEx in the session's language (the English file with "_e"
// or "e", the firm variables), LoadBilingualReportFile (the English file with "_e" only,
// the settings' firm, phone and footer variables) or LoadReportFilePaged (as LoadReportFile,
// the first page sized to the paper: a receipt roll), each falling back to the Arabic file.
enum class TLayoutLoader { Report, ReportEx, Bilingual, Paged };

// One dataset of a print: the name the layout reads it by, its SQL and the values bound
// to its "?" marks in order.
struct TPrintDataSet {
    std::string Name{};
    std::string Sql{};
    db::Params Params{};
    // Rows the SQL cannot give as they print (a tree in its order with each row's depth),
    // made from the rows read, within the read unit. None: the rows as read.
    std::function<db::RecordSet(db::RecordSet)> Shape{};
};

using TPrintVariables = std::vector<std::pair<std::string, report::Value>>;

// What a print read: each dataset's rows under its name, the header first, each as the
// data source the report prints; and what the print composed from them (TDocumentPrint::
// Compose): sources whose rows it answers itself, and variables. A dataset may stream from
// the print's read unit (AddStream) instead of being held: its rows are then gone after the
// print unless KeepRows was set before it (a test reads them back).
class TPrintData {
public:
    void Add(std::string name, db::RecordSet rows);
    // A dataset that streams from the database while the report prints it.
    void AddStream(std::string name, std::unique_ptr<report::QuerySource> source);
    // A source the print answers itself (a statement's lines), with the fields it answers.
    void AddSource(std::string name, std::vector<std::string> fields, std::unique_ptr<report::DataSource> source);
    // The rows of a dataset read as rows (name found without regard to case); a streamed
    // dataset is read whole the first time, while its read unit is open. Throws
    // std::out_of_range for a name the print does not read, a composed source, or a streamed
    // dataset whose stream has ended without keeping its rows.
    const db::RecordSet& Rows(std::string_view name) const;
    report::DataSource& Source(std::string_view name) const;
    // Whether the named source answers the field (without regard to case).
    bool HasField(std::string_view name, std::string_view field) const;
    const db::RecordSet& Header() const { return Rows(sets_.front().name); }
    // Whether the header has no row (a streamed header is not read for it).
    bool HeaderEmpty() const;
    // A field of the header's first row; Empty when there is no row or no such field.
    Variant HeaderField(std::string_view field) const;
    size_t Count() const { return sets_.size(); }
    const std::string& Name(size_t index) const { return sets_[index].name; }
    // Variables composed with the data, set after the print's own.
    TPrintVariables Variables;
    // Streamed datasets keep a copy of their rows (a test's hook; set before the print).
    bool KeepRows = false;
    // Ends the streams before their read unit ends; what they kept stays readable.
    void EndStreams() noexcept;

private:
    struct TSet {
        std::string name;
        std::unique_ptr<report::DataSource> source;
        const db::RecordSet* rows = nullptr;  // the source's rows when it was read as rows
        std::vector<std::string> fields;      // the fields of a composed source
        report::QuerySource* stream = nullptr;  // the source, when it streams
    };
    const TSet& Find(std::string_view name) const;
    std::vector<TSet> sets_;
};

struct TDocumentPrint {
    // The report's screen key: its open right, and its title in the catalogue.
    std::string ScreenKey{};
    TPrintRight Right = TPrintRight::Silent;
    // The document's keys as given by the caller; one of 0 or less names no document.
    std::vector<int64_t> Keys{};
    // Opened in order in one read unit; the first is the header.
    std::vector<TPrintDataSet> DataSets{};
    // Data the SQL cannot give as rows, made within the read unit after the datasets from
    // what they read and from further reads on the same snapshot (a statement's lines with
    // the running balance after its opening balance): it adds its sources and variables
    // to the data. None: the datasets alone.
    std::function<void(TPrintData&)> Compose{};
    // The layout's name ("422": "Reports/422.fr3", in English "422e.fr3"), or a chooser
    // that names it from what was read and returns "" after telling the user why not.
    std::string Layout{};
    std::function<std::string(const TPrintData&)> ChooseLayout{};
    // The printer index handed to the loader (-1 the default; a session setting such as
    // ReceiptPrinter for roll-paper prints). The browser prints, so it changes nothing.
    int PrinterIndex = -1;
    TLayoutLoader Loader = TLayoutLoader::Report;
    // The Paged loader's paper in tenths of a millimetre (a receipt 80 mm wide is 800); 0
    // keeps the layout's.
    int PaperWidth = 0, PaperHeight = 0;
    // What a key that names no document, or a header without a row, says.
    TBiText NotFound{"لا توجد سجلات.", "No records."};
    // The print's own variables, from what was read.
    std::function<TPrintVariables(const TPrintData&)> Variables{};
    // A report over what the user asked for (a criteria report) or over a day whose own
    // figures stand without rows (a cash book) prints its pages when nothing matched,
    // titles and zero totals saying so; a document without a row is no document and gives
    // "No records." instead.
    bool EmptyPrints = false;
    // The prepared report goes to the user as a spreadsheet download instead of a PDF.
    bool Spreadsheet = false;
};

// The whole print; true when a PDF was shown (or the spreadsheet sent). A refused Shown right ends with the silent
// abort, as every refusal of a screen does.
bool RunDocumentPrint(const TDocumentPrint& print);
// The same, handing back what was read (a criteria form keeps its last result).
bool RunDocumentPrint(const TDocumentPrint& print, TPrintData& data);

// Steps 1 to 5 and the preparing, without the PDF: rep holds the prepared pages and data
// what was read (its streamed datasets ended). False when the print ended (the user has
// been told why, unless the refusal was silent). For tests, and for prints that do more
// with the report (a receipt the till prints itself).
bool PrepareDocumentPrint(const TDocumentPrint& print, report::Report& rep, TPrintData& data);

// Step 3 alone: the datasets read as rows in one read unit, or nullopt after the
// database's message.
std::optional<TPrintData> ReadPrintData(const TDocumentPrint& print);

// The layout's name of the print from what was read; "" when the chooser refused.
std::string PrintLayoutName(const TDocumentPrint& print, const TPrintData& data);
// Loads the named layout with the print's loader; false after its message.
bool LoadPrintLayout(const TDocumentPrint& print, report::Report& rep, const std::string& layout);

// Helpers of the voucher prints (receipts, payment vouchers, adjustments).

// One money voucher by type and number ("?" for both, in that order): every column of
// Vouchers with its customer's and vendor's names (Cust_name, Cust_nameE, Vendor_name,
// Vendor_nameE), the card type's names (CardTypeA, CardTypeE), the user's User_name, and
// in the session's language PartyName (the vendor of a vendor voucher, Vendor_id 1 or
// more; else the customer when Cust_id is 0 or more, the cash customer included) and
// CardType.
std::string VoucherPrintSql();

// "Audit_1" to "Audit_5": one of the settings' five signature captions (Audit_1 for
// receipts, Audit_2 for payment vouchers), each possibly empty; a layout hides the
// caption of an empty one.
void AddAuditVariables(TPrintVariables& variables, const std::array<std::string, 5>& captions);
// A money voucher's print variables: "Audit_1".."Audit_5" from the captions, and "_Words"
// from the voucher's amount column (Credits or Debits): its whole units in words.
std::function<TPrintVariables(const TPrintData&)> VoucherPrintVariables(std::array<std::string, 5> captions,
                                                                        std::string amountColumn);
// "_Words": "ONLY" ("فقط" in Arabic), a blank and the whole amount in words in the
// session's language: its riyals and its halalas, each with its name (the riyal of
// InitReyalCurrency). The money vouchers' receipts and payments name whole units only.
report::Value AmountInWords(Currency amount);

}  // namespace tallyra
