#pragma once
// Handing prepared reports to the browser. The server has no user at its screen: a report
// becomes a file in the session's cache folder, shown in a report window (PDF) or sent
// as a download (spreadsheet).
//
// Files are stored under random folder names, so two exports within one millisecond never
// replace each other; the name the user sees and downloads stays "R-" + hhmmss.zzz.
// PDF/A and protection flags are not written, and printer settings change nothing: the
// browser prints.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/FormSetup.h"
#include "platform/report/Report.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Session.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TDataFrTools {
public:
    explicit TDataFrTools(ui::TUniSession& session) : session_(session) {}

    // Exports a prepared report to PDF and opens a report window on it. Throws
    // std::runtime_error when the file cannot be written.
    void MyFrxShow(const report::Report& rep);
    // Exports a prepared report to a PDF in the session's cache and returns its path (a
    // print the browser prints itself, a receipt). Throws as MyFrxShow does.
    std::filesystem::path ExportPdf(const report::Report& rep);
    // Lays the report out straight into a PDF in the session's cache, a page at a time (it
    // need not be prepared, and none of its pages is held), then opens a report window on
    // it. False with the report's LastError() when it could not be laid out: the file is
    // deleted and nothing is shown. Throws as MyFrxShow does.
    bool MyFrxShowStreamed(report::Report& rep);
    // Exports a prepared report to a spreadsheet and sends it as a download.
    void MyFrxShowExcel(const report::Report& rep);
    // The last file exported (for the tests and the log).
    const std::filesystem::path& LastFile() const { return lastFile_; }

    // "R-" + the time as hhmmss.zzz + extension.
    static std::string ExportName(TDateTime now, std::string_view extension);

private:
    std::filesystem::path NewExportFile(std::string_view extension);
    void ShowLastFile();
    void LogWarnings(const report::Report& rep);
    ui::TUniSession& session_;
    std::filesystem::path lastFile_;
};

// The calling session's tools.
TDataFrTools& DataFrTools();

// A form holding a document frame.
class TUrlFrameForm : public ui::TUniForm {
public:
    TUrlFrameForm(ui::TUniSession& session, std::string name) : ui::TUniForm(session, std::move(name)) {}
    ui::TUniPdfFrame UniURLFrame1{*this, "UniURLFrame1"};
};

// The report window.
class TFormUrlView : public TUrlFrameForm {
public:
    explicit TFormUrlView(ui::TUniSession& session);
    ui::TUniPanel pnlTop{*this, "pnlTop"};
    ui::TUniButton btnClose{pnlTop, "btnClose"};

private:
    void UniFormShow();
    TFormSetup Setup{*this};
};

// The small document viewer a screen copies a stored file into.
class TFastReportShow : public TUrlFrameForm {
public:
    explicit TFastReportShow(ui::TUniSession& session);
    ui::TUniButton btnClose{*this, "btnClose"};

private:
    TFormSetup Setup{*this};
};

// The calling session's viewer, made on first use.
TFastReportShow& FastReportShowForm();

// Copies Folder + FileName into the session's cache under a new name with Extension and
// points the form's frame at it; the form is not shown. An empty Folder is the server's
// files folder. A name that is no plain file name, or a missing file, gives a message and
// false, and the frame is left as it was.
bool ShowServerFileInFrame(TUrlFrameForm& form, const std::filesystem::path& folder, std::string_view fileName,
                           std::string_view extension);

}  // namespace tallyra
