/*
 * Turns a TDocumentPrint description into a shown print or a spreadsheet. RunDocumentPrint and
 * PrepareDocumentPrint share one private path: the right, the keys, the datasets, the layout, the
 * variables, then a callback that lays the pages out. TPrintData owns the datasets, either as rows
 * in memory or as streams that read from the database while the pages are made, so that path keeps
 * one read transaction open from the first query until the streams are closed. ReadPrintData runs
 * the same queries without a report and hands back rows. The end of the file builds the SQL and
 * variables that voucher prints use.
 */
#include "reports/DocumentPrint.h"

#include <stdexcept>

#include "common/AmountsInWords.h"
#include "common/AppLog.h"
#include "common/DataFrTools.h"
#include "common/Messages.h"
#include "common/ReportLoading.h"
#include "common/UserRights.h"
#include "platform/db/RowBatches.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

void ShowNotFound(const TDocumentPrint& print) {
    ShowMsg(nullptr, SessionBiText(print.NotFound.arabic, print.NotFound.english));
}

// Caller skips the check here, so whoever starts such a print must have settled the right already.
// Silent leaves the switch for the plain HasPermission test at the end.
bool Allowed(const TDocumentPrint& print) {
    switch (print.Right) {
        case TPrintRight::Shown:
            return CheckOpenPermission(print.ScreenKey);
        case TPrintRight::Caller:
            return true;
        case TPrintRight::Silent:
            break;
    }
    return HasPermission(print.ScreenKey, "Open");
}

}  // namespace

// The row pointer is taken before the source is moved into the set. It stays valid when sets_
// grows, because the source lives on the heap and only its owning pointer moves.
void TPrintData::Add(std::string name, db::RecordSet rows) {
    auto source = std::make_unique<report::RecordSetSource>(std::move(rows));
    const db::RecordSet* read = &source->Rows();
    sets_.push_back({std::move(name), std::move(source), read, {}});
}

// KeepRows is read at this moment, so it has to be set before the datasets are opened; changing it
// later does not affect a stream already added.
void TPrintData::AddStream(std::string name, std::unique_ptr<report::QuerySource> source) {
    if (KeepRows) source->KeepRows();
    report::QuerySource* stream = source.get();
    sets_.push_back({std::move(name), std::move(source), nullptr, {}, stream});
}

void TPrintData::AddSource(std::string name, std::vector<std::string> fields,
                           std::unique_ptr<report::DataSource> source) {
    sets_.push_back({std::move(name), std::move(source), nullptr, std::move(fields)});
}

const TPrintData::TSet& TPrintData::Find(std::string_view name) const {
    for (const TSet& set : sets_)
        if (SameText(set.name, name)) return set;
    throw std::out_of_range("The print reads no dataset \"" + std::string(name) + "\"");
}

// Rows in memory come first, then rows the stream has kept, then whatever ReadAll gives on a
// stream that has not ended. A stream that ended without keeping its rows throws, as does a set
// added by AddSource, which has neither rows nor a stream.
const db::RecordSet& TPrintData::Rows(std::string_view name) const {
    const TSet& set = Find(name);
    if (set.rows) return *set.rows;
    if (set.stream) {
        if (const db::RecordSet* held = set.stream->HeldRows()) return *held;
        if (!set.stream->Ended()) return set.stream->ReadAll();
    }
    throw std::out_of_range("The print's \"" + std::string(name) + "\" is not read as rows");
}

// A successful print comes here twice, once before the commit and once from TStreamsEnd, so
// closing a stream again must stay harmless. A failure is logged per set and the loop goes on to
// the next stream.
void TPrintData::EndStreams() noexcept {
    for (TSet& set : sets_) {
        if (!set.stream) continue;
        try {
            set.stream->Close();
        } catch (const std::exception& e) {
            // The rows to keep could not all be read; the print itself is over.
            WriteAppLog("OpenQuery(" + set.name + "):" + e.what());
        }
    }
}

// The header is the first dataset added, so the order of print.DataSets matters. At least one set
// must exist, since front() on an empty vector is undefined.
bool TPrintData::HeaderEmpty() const {
    const TSet& set = sets_.front();
    return set.stream ? set.stream->Empty() : Header().Empty();
}

report::DataSource& TPrintData::Source(std::string_view name) const { return *Find(name).source; }

// Sets from AddSource can't be asked for their columns, so they answer from the field names given
// when they were added.
bool TPrintData::HasField(std::string_view name, std::string_view field) const {
    const TSet& set = Find(name);
    if (set.rows) return set.rows->FieldIndex(field) >= 0;
    if (set.stream) return set.stream->FirstRow().FieldIndex(field) >= 0;
    for (const std::string& f : set.fields)
        if (SameText(f, field)) return true;
    return false;
}

// Gives an empty Variant when the header has no row or lacks the field, so callers need not test
// for either first.
Variant TPrintData::HeaderField(std::string_view field) const {
    const TSet& set = sets_.front();
    const db::RecordSet& rows = set.stream ? set.stream->FirstRow() : Header();
    const int index = rows.FieldIndex(field);
    return rows.Empty() || index < 0 ? Variant() : rows.Value(0, index);
}

namespace {

// The datasets into Data, in the caller's read unit: streamed, or (Streams off, a
// Shape) read as rows; then the print's Compose. False after the database's message.
bool OpenPrintData(const TDocumentPrint& print, db::Connection& conn, TPrintData& data, bool streams) {
    // Names the dataset being read for the failure message. It is cleared before Compose, so an
    // error there is reported as "OpenQuery()" with no SQL instead of blaming the last query.
    const TPrintDataSet* current = nullptr;
    try {
        for (const TPrintDataSet& set : print.DataSets) {
            current = &set;
            // A Shape works on the complete record set, so such a dataset is read whole even when
            // the others stream.
            if (streams && !set.Shape) {
                data.AddStream(set.Name, std::make_unique<report::QuerySource>(
                                             std::make_unique<db::RowBatches>(conn, set.Sql, set.Params)));
                continue;
            }
            db::RecordSet rows = conn.Query(set.Sql, set.Params);
            data.Add(set.Name, set.Shape ? set.Shape(std::move(rows)) : std::move(rows));
        }
        current = nullptr;
        if (print.Compose) print.Compose(data);
    } catch (const SilentAbort&) {
        // An abort goes on to the caller without a failure box.
        throw;
    } catch (const std::exception& e) {
        ShowFailure(nullptr, "OpenQuery(" + (current ? current->Sql : std::string()) + ")", e);
        return false;
    }
    return true;
}

// The streams end before their read unit does, however the print ends.
struct TStreamsEnd {
    TPrintData& data;
    ~TStreamsEnd() { data.EndStreams(); }
};

}  // namespace

// Streams are off because the read unit ends before the data is returned, and a stream could not
// go on reading after it. Neither the right, the keys nor an empty header is checked here.
std::optional<TPrintData> ReadPrintData(const TDocumentPrint& print) {
    TPrintData data;
    db::Connection& conn = UniMainModule().Conn.Db();
    db::TransactionGuard unit(conn, db::TxMode::Read);
    if (!OpenPrintData(print, conn, data, false)) return std::nullopt;
    unit.Commit();
    return data;
}

// ChooseLayout, when set, wins over the fixed Layout. An empty name ends the print in RunPrint
// without a message from there.
std::string PrintLayoutName(const TDocumentPrint& print, const TPrintData& data) {
    return print.ChooseLayout ? print.ChooseLayout(data) : print.Layout;
}

bool LoadPrintLayout(const TDocumentPrint& print, report::Report& rep, const std::string& layout) {
    if (print.Loader == TLayoutLoader::Report) return LoadReportFile(rep, layout, print.PrinterIndex);
    if (print.Loader == TLayoutLoader::Paged)
        return LoadReportFilePaged(rep, layout, 0, print.PaperWidth, print.PaperHeight, print.PrinterIndex, 0);
    bool languageFileFound = true;
    if (print.Loader == TLayoutLoader::ReportEx) return LoadReportFileEx(rep, layout, {}, {}, -1, languageFileFound);
    // The remaining loader kind picks the layout by session language, 1 for Arabic and 2
    // otherwise.
    return LoadBilingualReportFile(UniMainModule().SetupData, rep, layout, IsArabicSession() ? 1 : 2, languageFileFound,
                                   {}, {});
}

namespace {

// Steps 1 to 5 and Lay (which lays the pages out), in one read unit from which the datasets
// stream into the report while it is laid out.
bool RunPrint(const TDocumentPrint& print, report::Report& rep, TPrintData& data,
              const std::function<bool(report::Report&)>& lay) {
    if (!Allowed(print)) return false;
    // One key of zero or less is enough to refuse: keys 12 and 0 show the not-found message before
    // any query runs. A print without keys passes.
    for (int64_t key : print.Keys)
        if (key <= 0) {
            ShowNotFound(print);
            return false;
        }
    db::Connection& conn = UniMainModule().Conn.Db();
    db::TransactionGuard unit(conn, db::TxMode::Read);
    // Declared after unit and therefore destroyed before it, which closes the streams while the
    // transaction is still open on every early return or exception.
    TStreamsEnd streamsEnd{data};
    if (!OpenPrintData(print, conn, data, true)) return false;
    // The count is tested first because HeaderEmpty needs a first set. EmptyPrints excuses an
    // empty header, not a print with no datasets.
    if (data.Count() == 0 || (data.HeaderEmpty() && !print.EmptyPrints)) {
        ShowNotFound(print);
        return false;
    }
    const std::string layout = PrintLayoutName(print, data);
    if (layout.empty() || !LoadPrintLayout(print, rep, layout)) return false;
    if (print.Variables)
        for (auto& [name, value] : print.Variables(data)) rep.SetVariable(name, std::move(value));
    // Set after the description's own variables, so for a name in both, the value from data is the
    // last one given.
    for (const auto& [name, value] : data.Variables) rep.SetVariable(name, value);
    for (size_t i = 0; i < data.Count(); ++i) rep.SetDataSource(data.Name(i), &data.Source(data.Name(i)));
    bool laid = false;
    // The sources are detached on an exception too, since rep belongs to the caller and may
    // outlive data.
    try {
        laid = lay(rep);
    } catch (...) {
        for (size_t i = 0; i < data.Count(); ++i) rep.SetDataSource(data.Name(i), nullptr);
        throw;
    }
    // The pages are made; the report keeps no pointer into the caller's data.
    for (size_t i = 0; i < data.Count(); ++i) rep.SetDataSource(data.Name(i), nullptr);
    if (!laid) {
        WriteAppLog("Print " + layout + ": " + rep.LastError());
        ShowMsg(nullptr, rep.LastError());
        return false;
    }
    // Closing a stream may still read rows that are to be kept, so it has to come before the
    // commit.
    data.EndStreams();
    unit.Commit();
    return true;
}

}  // namespace

bool PrepareDocumentPrint(const TDocumentPrint& print, report::Report& rep, TPrintData& data) {
    return RunPrint(print, rep, data, [](report::Report& r) { return r.PrepareReport(); });
}

bool RunDocumentPrint(const TDocumentPrint& print) {
    TPrintData data;
    return RunDocumentPrint(print, data);
}

// Showing or exporting happens inside the callback, while the sources are attached and the read
// unit is open. A false result makes RunPrint log and show the report's last error.
bool RunDocumentPrint(const TDocumentPrint& print, TPrintData& data) {
    report::Report rep;
    return RunPrint(print, rep, data, [&print](report::Report& r) {
        if (!print.Spreadsheet) return DataFrTools().MyFrxShowStreamed(r);
        if (!r.PrepareReport()) return false;
        DataFrTools().MyFrxShowExcel(r);
        return true;
    });
}

// The parameters are Trans_type, then Trans_id. PartyName prefers a vendor of 1 or more, then a
// customer of 0 or more: Vendor_id 3 with Cust_id 0 gives the vendor, Vendor_id 0 with Cust_id 0
// gives customer 0. The language is fixed when the text is built.
std::string VoucherPrintSql() {
    const bool arabic = IsArabicSession();
    return std::string(
               "Select Vouchers.*, Customers.Cust_name, Customers.Cust_nameE, Vendors.Vendor_name, "
               "Vendors.Vendor_nameE, LCCard.Name_a As CardTypeA, LCCard.Name_e As CardTypeE, secUsers.User_name, "
               "Case When Vouchers.Vendor_id >= 1 Then ") +
           (arabic ? "Vendors.Vendor_name When Vouchers.Cust_id >= 0 Then Customers.Cust_name Else Vendors.Vendor_name"
                   : "Vendors.Vendor_nameE When Vouchers.Cust_id >= 0 Then Customers.Cust_nameE Else "
                     "Vendors.Vendor_nameE") +
           " End As PartyName, " + (arabic ? "LCCard.Name_a" : "LCCard.Name_e") +
           " As CardType "
           "From Vouchers "
           "Left Join Customers On Customers.Cust_id = Vouchers.Cust_id "
           "Left Join Vendors On Vendors.Vendor_id = Vouchers.Vendor_id "
           "Left Join secUsers On secUsers.User_id = Vouchers.User_id "
           "Left Join LCCard On LCCard.Item_id = Vouchers.Card_type "
           "Where Vouchers.Trans_type = ? And Vouchers.Trans_id = ?";
}

// Numbers start at 1, so captions[0] becomes Audit_1 and captions[4] Audit_5.
void AddAuditVariables(TPrintVariables& variables, const std::array<std::string, 5>& captions) {
    for (size_t i = 0; i < captions.size(); ++i)
        variables.emplace_back("Audit_" + std::to_string(i + 1), report::Value::Text(captions[i]));
}

namespace {

report::Value OnlyWords(const std::string& words) {
    return report::Value::Text(SessionBiText("فقط", "ONLY") + " " + TrimCopy(words));
}

}  // namespace

std::function<TPrintVariables(const TPrintData&)> VoucherPrintVariables(std::array<std::string, 5> captions,
                                                                        std::string amountColumn) {
    // The captions and column name are moved into the lambda, because it runs after this function
    // has returned.
    return [captions = std::move(captions), amountColumn = std::move(amountColumn)](const TPrintData& data) {
        TPrintVariables variables;
        AddAuditVariables(variables, captions);
        // A money voucher names its whole amount, halalas too, as the custody slips do.
        variables.emplace_back("_Words", AmountInWords(data.HeaderField(amountColumn).AsCurrency()));
        return variables;
    };
}

report::Value AmountInWords(Currency amount) {
    TCurrency riyal;
    InitReyalCurrency(riyal);
    return OnlyWords(AmountToWordsWithCurrency(Variant(amount), IsArabicSession(), riyal));
}

}  // namespace tallyra
