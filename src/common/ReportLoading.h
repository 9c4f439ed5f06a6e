#pragma once
// Loading a report's layout for a print: the Arabic or the English file by the session's
// language or an explicit mode, the fall-back to the Arabic file, the message for a layout
// that is missing or does not load, and the firm variables every layout may print.
//
// Layouts are read from the session's files folder + "Reports/" first, then from the
// program folder + "Reports/" (the layouts shipped with the program). Variables are typed
// texts printed as given: a firm called O'Hara prints as O'Hara. Printer indexes change
// nothing: the browser prints.
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/Report.h"

namespace tallyra {

struct TAppSetupDataRec;

// LanguageMode: 1 the Arabic layout, 2 the English one, anything else the session's
// language.
bool LoadReportFile(report::Report& rep, std::string_view name, int printerIndex = -1);
bool LoadReportFileEx(report::Report& rep, std::string_view name, const std::vector<std::string>& extraNames,
                      const std::vector<std::string>& extraValues, int languageMode, bool& languageFileFound);
// PaperWidth and PaperHeight in tenths of a millimetre (a receipt 80 mm wide is 800);
// Orientation 0 portrait, 1 landscape.
bool LoadReportFilePaged(report::Report& rep, std::string_view name, int orientation, int paperWidth, int paperHeight,
                         int printerIndex, int languageMode);
bool LoadBilingualReportFile(const TAppSetupDataRec& setup, report::Report& rep, std::string_view name,
                             int languageMode, bool& languageFileFound, const std::vector<std::string>& extraNames,
                             const std::vector<std::string>& extraValues);

// Writes the report's layout (with the print's own changes) as the session's copy:
// files folder + "Reports/" + the name of the file it was loaded from. The shipped copy in
// the program folder is never written. False, with a log line, when it cannot be written.
bool SaveSessionLayout(const report::Report& rep);

// Sets the number of copies of a print: a whole number from 1 to 1000; otherwise the print
// is refused with a message and false.
bool SetReportCopies(report::Report& rep, int copies);

// "@8": "1" with the 12-hour setting on, else "0"; "@9" and "@0": "0".
std::string ApplyReportPlaceholders(std::string_view text);
// Memo texts of the first page keep their designed texts: the translation of a text is
// the text itself.
void TranslateReportMemos(report::Report& rep);
// The custody reports' picture hook: pictures are named by their layouts, so nothing is
// done here.
void LoadReportLogo();

// The file a loader would load, by the choice of its table: the first candidate that
// exists in the session's or the program's "Reports/", else the Arabic name in the
// session's folder. found is false when no candidate exists. Names that are no plain
// file names have no file.
struct TLayoutChoice {
    std::filesystem::path file;
    bool found = false;
};
TLayoutChoice ChooseLayoutFile(std::string_view name, const std::vector<std::string>& suffixes);

// Telephone line of the firm data: "Phone: 111  Fax: 222" (Arabic labels in Arabic).
std::string FirmPhoneLine(std::string_view phone, std::string_view fax, bool arabic);

}  // namespace tallyra
