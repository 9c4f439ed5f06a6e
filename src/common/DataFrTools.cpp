/*
 * Writes reports as PDF or Excel files into the session's cache folder and shows or sends them.
 * MyFrxShow and MyFrxShowExcel need a report that is already prepared, while MyFrxShowStreamed
 * prepares it itself and writes the pages as they are laid out. lastFile_ carries the path from an
 * export to ShowLastFile, which opens the viewer window. ShowServerFileInFrame shows an existing
 * server file through a copy in the same cache folder.
 */
#include "common/DataFrTools.h"

#include "common/FormSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "common/ReportSession.h"
#include "platform/report/Writers.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Random.h"

namespace tallyra {

std::string TDataFrTools::ExportName(TDateTime now, std::string_view extension) {
    // 14:05:09 and 7 milliseconds with ".pdf" gives R-140509.007.pdf. A time that cannot be
    // decoded counts as zero and gives R-000000.000.pdf.
    const auto t = DecodeTime(now).value_or(TTimeParts{});
    char buf[32];
    std::snprintf(buf, sizeof buf, "R-%02d%02d%02d.%03d", t.hour, t.minute, t.second, t.msec);
    return buf + std::string(extension);
}

std::filesystem::path TDataFrTools::NewExportFile(std::string_view extension) {
    // The file name holds only the time of day, so a random folder for each export keeps equal
    // names apart. It also lets a failed export be removed with its whole folder.
    const std::filesystem::path folder = session_.CacheFolder() / RandomHex(8, false);
    std::filesystem::create_directories(folder);
    return folder / ExportName(Now(), extension);
}

void TDataFrTools::LogWarnings(const report::Report& rep) {
    for (const std::string& w : rep.Warnings()) WriteAppLog("Report " + rep.FileName().filename().string() + ": " + w);
}

std::filesystem::path TDataFrTools::ExportPdf(const report::Report& rep) {
    if (rep.Prepared().pages.empty()) throw std::runtime_error("The report has not been prepared");
    lastFile_ = NewExportFile(".pdf");
    report::WritePdf(rep.Prepared(), lastFile_);
    LogWarnings(rep);
    return lastFile_;
}

void TDataFrTools::ShowLastFile() {
    TFormUrlView& view = session_.CreateForm<TFormUrlView>();
    view.UniURLFrame1.ShowFile(lastFile_);
    ShowAboveModal(view);
}

void TDataFrTools::MyFrxShow(const report::Report& rep) {
    ExportPdf(rep);
    ShowLastFile();
}

bool TDataFrTools::MyFrxShowStreamed(report::Report& rep) {
    // Held in a local until the report is complete, so that after a failure lastFile_ still names
    // the previous export.
    const std::filesystem::path file = NewExportFile(".pdf");
    bool laid = false;
    try {
        // The writer lives inside the try block, so it is destroyed before either cleanup below
        // removes the folder with its file.
        report::PdfPages pdf(file, rep.GetLayout().title);
        laid = rep.PrepareReport([&pdf](report::PageOut&& page) { pdf.Add(page); });
        if (laid) pdf.Finish();
    } catch (...) {
        std::error_code ignored;
        // The form with an error_code does not throw on failure, so the exception being handled is
        // the one passed on.
        std::filesystem::remove_all(file.parent_path(), ignored);
        throw;
    }
    if (!laid) {
        std::error_code ignored;
        std::filesystem::remove_all(file.parent_path(), ignored);
        return false;
    }
    lastFile_ = file;
    LogWarnings(rep);
    ShowLastFile();
    return true;
}

void TDataFrTools::MyFrxShowExcel(const report::Report& rep) {
    if (rep.Prepared().pages.empty()) throw std::runtime_error("The report has not been prepared");
    lastFile_ = NewExportFile(".xlsx");
    report::WriteXlsx(rep.Prepared(), lastFile_);
    LogWarnings(rep);
    session_.SendFile(lastFile_, lastFile_.filename().string());
}

TDataFrTools& DataFrTools() {
    TDataFrTools* tools = ReportContext().tools;
    if (!tools) throw std::logic_error("The session has no report tools");
    return *tools;
}

TFormUrlView::TFormUrlView(ui::TUniSession& session) : TUrlFrameForm(session, "FormUrlView") {
    Setup.Caption(*this, "تقرير", "Report").Caption(btnClose, "X", "X");
    InitUniForm(*this, Setup, ui::bsSizeable);
    Position = ui::poScreenCenter;
    SetClientSize(1086, 558);
    KeyPreview = true;
    pnlTop.Align = ui::alTop;
    pnlTop.Height = 36;
    btnClose.SetBounds(4, 4, 80, 28);
    btnClose.Hint = "خروج [ESC]";
    btnClose.OnClick = [this] { Close(); };
    UniURLFrame1.Align = ui::alClient;
    OnKeyDown = [this](ui::TKeyEvent& key) {
        if (key.Key == "Escape" && !key.Shift && !key.Ctrl && !key.Alt) {
            key.Handled = true;
            Close();
        }
    };
    OnShow = [this] { UniFormShow(); };
}

void TFormUrlView::UniFormShow() {
    const TReportContext* context = nullptr;
    // Without a report context the login check is skipped and the window stays open; only a
    // context that reports no login closes it.
    try {
        context = &ReportContext();
    } catch (const std::logic_error&) {
    }
    if (context && context->loggedIn && !context->loggedIn()) {
        Close();
        return;
    }
    // A window no larger than the page.
    if (ui::TUniForm* main = Session().MainForm()) {
        // The position must change along with the size, since a centred window would not stay at
        // Top 0. With a main form 1000 wide, the window shrinks to 1000 and starts at Left 0.
        if (main->Height() < Height()) {
            Height = main->Height();
            Top = 0;
            Position = ui::poDesigned;
        }
        if (main->Width() < Width()) {
            Width = main->Width();
            Left = 0;
            Position = ui::poDesigned;
        }
    }
}

TFastReportShow::TFastReportShow(ui::TUniSession& session) : TUrlFrameForm(session, "FastReportShow") {
    Setup.Caption(btnClose, "اغلاق", "Close");
    InitUniForm(*this, Setup, ui::bsNone);
    SetClientSize(900, 600);
    btnClose.Align = ui::alBottom;
    btnClose.Height = 32;
    btnClose.OnClick = [this] { Close(); };
    UniURLFrame1.Align = ui::alClient;
}

TFastReportShow& FastReportShowForm() {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) throw std::logic_error("The viewer is a session's form");
    return session->Form<TFastReportShow>();
}

bool ShowServerFileInFrame(TUrlFrameForm& form, const std::filesystem::path& folder, std::string_view fileName,
                           std::string_view extension) {
    const std::filesystem::path base = folder.empty() ? Folders().filesFolder : folder;
    const std::filesystem::path name(fileName);
    // Only a bare file name is accepted. "." and ".." equal their own filename() and so are
    // excluded by name, and the backslash is tested separately because on POSIX systems it is an
    // ordinary character in a path. When plain is false, the check below stops before it looks at
    // the disk.
    bool plain = !fileName.empty() && name == name.filename() && name != "." && name != ".." &&
                 fileName.find('\\') == std::string_view::npos;
    const std::filesystem::path source = base / name;
    if (!plain || !std::filesystem::is_regular_file(source)) {
        WriteAppLog("ShowServerFileInFrame(" + std::string(fileName) + "): no such file in " + base.string());
        ShowMsg(nullptr, SessionBiText("الملف غير موجود", "File not found") + "\r\n" + std::string(fileName));
        return false;
    }
    // The copy gets a random name, so files shown one after another do not collide, and its
    // extension comes from the caller, not from fileName.
    const std::filesystem::path target = form.Session().CacheFolder() / (RandomHex(16, false) + std::string(extension));
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return form.UniURLFrame1.ShowFile(target);
}

}  // namespace tallyra
