/*
 * Finds a report's layout file, loads it and fills in the firm's data for the print. The four
 * loaders share one path: a list of name endings goes to ChooseLayoutFile, its choice goes to
 * Load, and the variables are set once that has succeeded. They differ in the order of the endings
 * and in the variables they set. A failure is logged, shown to the user and answered with false,
 * leaving the report cleared. Folders and settings come from ReportContext(), except that the
 * bilingual loader takes its setup from the caller.
 */
#include "common/ReportLoading.h"

#include "common/AppLog.h"
#include "common/Messages.h"
#include "common/ReportSession.h"
#include "platform/report/LayoutFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"

namespace tallyra {

using report::Report;
using report::Value;

namespace {

constexpr const char* kExt = ".fr3";

// Learns the session's language by seeing which of two marker texts SessionBiText picks.
bool SessionArabic() { return SessionBiText("ar", "en") == "ar"; }

// A report name is a plain file name: no folder, no way out of "Reports/".
bool PlainName(std::string_view name) {
    // Two dots are refused anywhere, so "a..b" is no plain name either. The colon keeps out drive
    // prefixes, and a zero byte would end the path early in a system call.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::vector<std::filesystem::path> ReportFolders() {
    // The order matters: the session's own copy is looked for first, and ChooseLayoutFile builds
    // its last-resort path from the first folder.
    const TReportContext& c = ReportContext();
    return {c.filesFolder / "Reports", c.programFolder / "Reports"};
}

// The candidates' suffixes of a loader by its mode: Arabic has none.
std::vector<std::string> Suffixes(int languageMode, std::vector<std::string> english) {
    // Mode 1 is Arabic and 2 is not; any other value asks the session. The Arabic answer is one
    // empty ending rather than an empty list, so the bare name counts as a found candidate.
    const bool arabic = languageMode == 1 || (languageMode != 2 && SessionArabic());
    return arabic ? std::vector<std::string>{""} : english;
}

// The report's name as the user knows it: whatever folders a caller put before it are the
// server's business.
std::string_view ShownReportName(std::string_view name) {
    // Cuts after the last slash of either kind: "/etc/passwd" shows as "passwd", and a name
    // without a slash stays whole.
    const size_t folderEnd = name.find_last_of("/\\");
    return folderEnd == std::string_view::npos ? name : name.substr(folderEnd + 1);
}

// The log line names the file with its folder; the user reads which report failed.
bool Fail(Report& rep, std::string_view name, const std::string& logLine) {
    if (!logLine.empty()) WriteAppLog(logLine);
    ShowMsg(nullptr, SessionBiText("لم يمكن تحميل ملف التقرير.", "Can't load report file.") + "\r\n" +
                         std::string(ShownReportName(name)));
    // Clearing here means that after a false result the report holds no layout, neither the old
    // one nor part of the new.
    rep.Clear();
    return false;
}

// Loads the chosen file; false after the message when it cannot.
bool Load(Report& rep, std::string_view name, const TLayoutChoice& choice) {
    // ChooseLayoutFile returns a path even for a name that is not plain, so the name is tested
    // again before anything is opened.
    if (!PlainName(name)) return Fail(rep, name, "LoadReport(" + std::string(name) + "): not a plain file name");
    try {
        rep.Clear();
        rep.LoadFromFile(choice.file);
        // Pictures are looked for in the session's files folder even when the layout came from the
        // program folder.
        rep.SetPicturesFolder(ReportContext().filesFolder);
        return true;
    } catch (const report::LayoutError& e) {
        // The error's own text already names the file and line, so the path is added only in the
        // general handler below.
        return Fail(rep, name, std::string("LoadReport: ") + e.what());
    } catch (const std::exception& e) {
        return Fail(rep, name, std::string("LoadReport(") + choice.file.string() + "): " + e.what());
    }
}

void Set(Report& rep, std::initializer_list<const char*> names, const std::string& value) {
    for (const char* n : names) rep.SetVariable(n, Value::Text(value));
}

void SetFooters(Report& rep, const TFirmInfo& firm) {
    // Pointers let the loop number the separate fields: index 2 sets CRFooter3 from Footer3.
    const std::string* cr[] = {&firm.CRFooter.Footer1, &firm.CRFooter.Footer2, &firm.CRFooter.Footer3,
                               &firm.CRFooter.Footer4, &firm.CRFooter.Footer5};
    const std::string* deb[] = {&firm.DebFoorer.Footer1, &firm.DebFoorer.Footer2, &firm.DebFoorer.Footer3,
                                &firm.DebFoorer.Footer4, &firm.DebFoorer.Footer5};
    for (int i = 0; i < 5; ++i) {
        rep.SetVariable("CRFooter" + std::to_string(i + 1), Value::Text(*cr[i]));
        rep.SetVariable("DebFooter" + std::to_string(i + 1), Value::Text(*deb[i]));
    }
}

void SetExtra(Report& rep, const std::vector<std::string>& names, const std::vector<std::string>& values) {
    // Stops at the shorter list: two names with one value set the first name and leave the second
    // unset.
    for (size_t i = 0; i < values.size() && i < names.size(); ++i) rep.SetVariable(names[i], Value::Text(values[i]));
}

const TFirmInfo& Firm() {
    // Without a setup the callers get empty firm data, so they need no null check. It is static
    // because a reference to it is returned.
    static const TFirmInfo none;
    const TAppSetupDataRec* setup = ReportContext().setup;
    return setup ? setup->FirmInfo : none;
}

void SetFirmVariables(Report& rep) {
    const TFirmInfo& firm = Firm();
    Set(rep, {"FirmName", "FirmName_", "_FirmName"}, firm.FirmName);
    Set(rep, {"Address", "_Address", "Address_"}, firm.Address);
    Set(rep, {"Phone", "_Phone", "Phone_"}, FirmPhoneLine(firm.Phone, firm.Fax, SessionArabic()));
    Set(rep, {"AppName", "_AppName", "AppName_"}, "Tallyra system نظام ادارة المخازن");
    SetFooters(rep, firm);
}

}  // namespace

std::string FirmPhoneLine(std::string_view phone, std::string_view fax, bool arabic) {
    std::string line;
    // Blankness is judged on a trimmed copy, but the text is printed as it was given.
    if (!TrimCopy(phone).empty()) line = std::string(arabic ? "هاتف:" : "Phone:") + " " + std::string(phone);
    if (!TrimCopy(fax).empty()) {
        // The gap goes in only after a phone part: a fax alone gives "Fax: 555" with no leading
        // blanks.
        if (!line.empty()) line += "  ";
        line += std::string(arabic ? "فاكس:" : "Fax:") + " " + std::string(fax);
    }
    return line;
}

TLayoutChoice ChooseLayoutFile(std::string_view name, const std::vector<std::string>& suffixes) {
    const std::vector<std::filesystem::path> folders = ReportFolders();
    if (PlainName(name)) {
        // Endings are the outer loop, folders the inner one. The language therefore outranks the
        // folder: for "443" in English, the program's 443e.fr3 is chosen before the session's
        // plain 443.fr3.
        for (const std::string& suffix : suffixes)
            for (const auto& folder : folders) {
                const auto file = folder / (std::string(name) + suffix + kExt);
                if (std::filesystem::is_regular_file(file)) return {file, true};
            }
        // Falls back to the bare name with found left false, which is how a caller learns that the
        // wanted language was missing.
        for (const auto& folder : folders) {
            const auto file = folder / (std::string(name) + kExt);
            if (std::filesystem::is_regular_file(file)) return {file, false};
        }
    }
    // No file exists at this path, or the name is not plain. It is still returned so that the log
    // can say where a missing layout was expected.
    return {folders[0] / (std::string(name) + kExt), false};
}

bool LoadReportFile(Report& rep, std::string_view name, int printerIndex) {
    // Tries "e" before "_e", the reverse of LoadReportFileEx; with both files present the two
    // loaders load different ones.
    const TLayoutChoice choice = ChooseLayoutFile(name, Suffixes(0, {"e", "_e"}));
    if (!Load(rep, name, choice)) return false;
    SetFirmVariables(rep);
    return true;
}

bool LoadReportFileEx(Report& rep, std::string_view name, const std::vector<std::string>& extraNames,
                      const std::vector<std::string>& extraValues, int languageMode, bool& languageFileFound) {
    // Mode 2 tries "_e" alone. An English session without an explicit mode also accepts "e", so
    // with only 443e.fr3 beside 443.fr3 the two cases load different files.
    const TLayoutChoice choice = ChooseLayoutFile(
        name, languageMode == 2 ? std::vector<std::string>{"_e"} : Suffixes(languageMode, {"_e", "e"}));
    // The flag is only ever cleared, so the caller must set it to true first. It is cleared before
    // loading and so holds its answer even when the load fails.
    if (!choice.found) languageFileFound = false;
    if (!Load(rep, name, choice)) return false;
    SetFirmVariables(rep);
    // The caller's values come after the firm's, so they have the last word on a shared name.
    SetExtra(rep, extraNames, extraValues);
    return true;
}

bool LoadReportFilePaged(Report& rep, std::string_view name, int orientation, int paperWidth, int paperHeight,
                         int printerIndex, int languageMode) {
    const TLayoutChoice choice = ChooseLayoutFile(name, Suffixes(languageMode, {"e"}));
    if (!Load(rep, name, choice)) return false;
    report::Layout& layout = rep.EditLayout();
    if (!layout.pages.empty()) {
        report::PageSetup& page = layout.pages[0].setup;
        // Orientation is applied in any case: 0 turns a landscape layout to portrait. A width or
        // height of zero or less keeps the layout's own. Only the first page is changed.
        page.landscape = orientation == 1;
        // The callers give tenths of a millimetre.
        if (paperWidth > 0) page.widthMm = paperWidth / 10.0;
        if (paperHeight > 0) page.heightMm = paperHeight / 10.0;
    }
    const TFirmInfo& firm = Firm();
    // The texts follow the session's language, not languageMode: mode 1 in an English session
    // loads the Arabic file with the English program name.
    const bool arabic = SessionArabic();
    rep.SetVariable("_FirmName", Value::Text(firm.FirmName));
    rep.SetVariable("_Address", Value::Text(firm.Address));
    // Here "_Phone" and "_Fax" are the bare numbers; the labelled line goes to "Phone" below, and
    // only when it is not empty.
    rep.SetVariable("_Phone", Value::Text(firm.Phone));
    rep.SetVariable("_Fax", Value::Text(firm.Fax));
    Set(rep, {"_AppName", "AppName"}, arabic ? "نظام ادارة المستودعات" : "Tallyra  System");
    const std::string phone = FirmPhoneLine(firm.Phone, firm.Fax, arabic);
    if (!phone.empty()) rep.SetVariable("Phone", Value::Text(phone));
    return true;
}

bool LoadBilingualReportFile(const TAppSetupDataRec& setup, Report& rep, std::string_view name, int languageMode,
                             bool& languageFileFound, const std::vector<std::string>& extraNames,
                             const std::vector<std::string>& extraValues) {
    const TLayoutChoice choice = ChooseLayoutFile(name, Suffixes(languageMode, {"_e"}));
    if (!choice.found) languageFileFound = false;
    if (!Load(rep, name, choice)) return false;
    // Firm data comes from the setup passed in, not from the report context as in the other
    // loaders.
    const TFirmInfo& firm = setup.FirmInfo;
    Set(rep, {"FirmName", "FirmName_", "_FirmName", "FirmNamee", "FirmNamee_", "_FirmNamee"}, firm.FirmName);
    Set(rep, {"Address", "_Address", "Address_", "Addresse", "_Addresse", "Addresse_"}, firm.Address);
    Set(rep, {"Snapchat", "Instagram", "WhatsApp"}, "");
    // Both languages are filled at once for layouts that print them side by side. The label stays
    // even without a number: an empty phone and fax 555 give "Phone:   Fax: 555".
    std::string arabic = "هاتف: " + firm.Phone, english = "Phone: " + firm.Phone;
    if (!TrimCopy(firm.Fax).empty()) {
        const std::string gap = arabic.empty() ? "" : "  ";
        arabic += gap + "فاكس: " + firm.Fax;
        english += gap + "Fax: " + firm.Fax;
    }
    Set(rep, {"Phone", "_Phone", "Phone_"}, arabic);
    Set(rep, {"Phonee", "_Phonee", "Phonee_"}, english);
    Set(rep, {"AppName", "_AppName", "AppName_"}, Folders().programName);
    SetFooters(rep, firm);
    TranslateReportMemos(rep);
    SetExtra(rep, extraNames, extraValues);
    return true;
}

bool SaveSessionLayout(const Report& rep) {
    const std::filesystem::path folder = ReportContext().filesFolder / "Reports";
    // Keeps the file name and drops its folder, so a layout loaded from the program folder is
    // written to the session's, where the next load finds it first.
    const std::filesystem::path file = folder / rep.FileName().filename();
    try {
        // Thrown into the handler below, so that this case is logged in the same way as a failed
        // write.
        if (!rep.HasLayout() || rep.FileName().empty()) throw std::runtime_error("no layout loaded from a file");
        std::filesystem::create_directories(folder);
        report::SaveLayoutFile(rep.GetLayout(), file);
        return true;
    } catch (const std::exception& e) {
        WriteAppLog("SaveReport(" + file.string() + "): " + e.what());
        return false;
    }
}

bool SetReportCopies(Report& rep, int copies) {
    // SetCopies itself decides on the range; a refused number leaves the earlier one in place.
    if (rep.SetCopies(copies)) return true;
    ShowMsg(nullptr, SessionBiText("عدد النسخ يجب أن يكون عددا صحيحا من 1 إلى 1000",
                                   "The number of copies must be a whole number from 1 to 1000"));
    return false;
}

std::string ApplyReportPlaceholders(std::string_view text) {
    const TAppSetupDataRec* setup = ReportContext().setup;
    std::string out(text);
    auto replace = [&out](std::string_view from, std::string_view to) {
        // The search goes on behind the inserted text, so a replacement is not scanned again.
        for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
            out.replace(at, from.size(), to);
    };
    // Without a setup the 12-hour setting counts as off.
    replace("@8", setup && setup->TimeAM_PM ? "1" : "0");
    replace("@9", "0");
    replace("@0", "0");
    return out;
}

void TranslateReportMemos(Report&) {}

void LoadReportLogo() {}

}  // namespace tallyra
