#pragma once
// A report: a layout, the caller's typed variables and data sources, and the pages it
// prepares. One report object belongs to one print of one session.
//
//     Report rep;
//     rep.LoadFromFile(folder / "443.fr3");          // shared parsed layout (cache)
//     rep.SetVariable("FirmName", Value::Text(firm));
//     RecordSetSource rows(conn.Query(sql, params));
//     rep.SetDataSource("db1", &rows);
//     if (rep.PrepareReport()) WritePdf(rep.Prepared(), file);
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/DataSource.h"
#include "platform/report/Layout.h"
#include "platform/report/PageModel.h"
#include "platform/report/Value.h"

namespace tallyra::report {

class Report {
public:
    // Empties the report: no layout, no variable, no source, one copy.
    void Clear();
    // Loads through the layout cache. Throws LayoutError or std::runtime_error.
    void LoadFromFile(const std::filesystem::path& file);
    void SetLayout(LayoutPtr layout);
    bool HasLayout() const { return layout_ != nullptr; }
    const Layout& GetLayout() const;
    // The print's own copy of the layout, for changes that concern this print only (a
    // receipt's paper size); the shared layout stays as it was.
    Layout& EditLayout();
    const std::filesystem::path& FileName() const { return file_; }

    // Variables are set by name (found without regard to case) with typed values.
    void SetVariable(std::string_view name, Value value);
    const Value* Variable(std::string_view name) const;
    void ClearVariables() { variables_.clear(); }
    // Answers names that are neither variables nor fields; unanswered names are empty.
    using Resolver = std::function<std::optional<Value>(std::string_view name)>;
    void SetResolver(Resolver resolver) { resolver_ = std::move(resolver); }

    // Sources are named as the layout's data bands name them; not owned.
    void SetDataSource(std::string_view name, DataSource* source);
    DataSource* FindDataSource(std::string_view name) const;

    // Pictures named by the layout are read from this folder only.
    void SetPicturesFolder(std::filesystem::path folder) { picturesFolder_ = std::move(folder); }
    const std::filesystem::path& PicturesFolder() const { return picturesFolder_; }

    // Copies: a whole number from 1 to 1000.
    bool SetCopies(int copies);
    int Copies() const { return copies_; }

    // Fills the pages; false with LastError() when it cannot (no layout, a source the
    // layout names is missing).
    bool PrepareReport();
    // The same, handing each page to Sink as soon as it is laid out and keeping none
    // (Prepared() has the report's title and direction, no pages): a long report is written
    // page by page, holding one page whatever its length. A Sink that throws (a file that
    // cannot be written) ends it: false with the message.
    using PageSink = std::function<void(PageOut&& page)>;
    bool PrepareReport(const PageSink& sink);
    const PreparedReport& Prepared() const { return prepared_; }
    const std::string& LastError() const { return lastError_; }
    // What printed other than asked (barcode data its symbology refused, a missing
    // picture); the caller logs them.
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    friend class BandEngine;
    // Lays the report out Copies times into Sink.
    bool Lay(int copies, const PageSink& sink);
    std::filesystem::path file_;
    LayoutPtr layout_;
    std::optional<Layout> ownLayout_;
    std::map<std::string, Value, std::less<>> variables_;  // lower-case names
    std::map<std::string, DataSource*, std::less<>> sources_;
    Resolver resolver_;
    std::filesystem::path picturesFolder_;
    int copies_ = 1;
    PreparedReport prepared_;
    std::string lastError_;
    std::vector<std::string> warnings_;
};

}  // namespace tallyra::report
