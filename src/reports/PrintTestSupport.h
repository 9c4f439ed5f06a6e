#pragma once
// Testing a document print (see DocumentPrint.h): a screen-test session with the layouts
// the program ships, a staff user logged in, and the documents seeded as rows (or saved
// through their screens). Derive the test from PrintTest; each body runs on both engines:
//
//     class SalesInvoicePrint : public tallyra::testing::PrintTest {};
//     TEST_P(SalesInvoicePrint, PrintsItsOwnLines) {
//         Db().Execute("Insert Into Trans_a ...");
//         const TPrintRun run = RunPrint([] { return PrintRep422(1, 9); });
//         ASSERT_TRUE(run.printed) << run.message;
//         EXPECT_NE(run.text.find("1,250.75"), std::string::npos) << run.text;
//         for (bool arabic : {true, false})   // every field and name the layout reads exists
//             EXPECT_EQ(LayoutContractFaults([] { return Rep422Print(1, 9); }, arabic), "");
//     }
//     TALLYRA_DB_ENGINES(SalesInvoicePrint);
//
// RunPrint runs the routine as a click's handler does: a refusal's message and the silent
// abort end it, and the message comes back in run.message (every box answered); ClickPrint
// clicks a screen's print button instead. The PDF
// comes back as its file and its text (pdftotext without bidi marks: Arabic in logical
// order, numbers and dates as written). PreparePrint gives the page model instead, for a
// golden file. The print's description is made inside the session's event, so its SQL
// and names follow the session's language. TALLYRA_KEEP_PDFS=folder copies every PDF a
// print test shows into that folder, to look at the layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/DataFrTools.h"
#include "common/ReportLoading.h"
#include "platform/db/Transaction.h"
#include "platform/report/LayoutReferences.h"
#include "platform/report/PageModel.h"
#include "platform/rtl/Text.h"
#include "reports/DocumentPrint.h"
#include "testing/PdfText.h"
#include "testing/ScreenFixture.h"
#include "testing/ShippedResources.h"

namespace tallyra::testing {

struct TPrintRun {
    bool printed = false;
    std::string message;        // the last message shown, "" for none
    std::filesystem::path pdf;  // the PDF shown
    std::string text;           // its text, pages separated by form feeds
    std::vector<std::string> pages;
};

// The text of the PDF a screen's action (a click) showed in the session; "" when it showed
// none.
inline std::string ShownPdfText(ui::TUiTester& ui, const std::function<void()>& action) {
    std::filesystem::path before, after;
    ui.Run([&] { before = DataFrTools().LastFile(); });
    action();
    ui.Run([&] { after = DataFrTools().LastFile(); });
    return after != before ? PdfText(after) : std::string();
}

// The layouts the program ships (resources/Reports) as the session's program folder's
// "Reports/", where the loaders find them after the session's own files folder.
inline void InstallShippedLayouts(TScreenSession& session) {
    const std::filesystem::path folder = session.ProgramFolder() / "Reports";
    if (!std::filesystem::exists(folder))
        std::filesystem::create_directory_symlink(tallyra::testing::ShippedResources() / "Reports", folder);
}

inline TPrintRun ClickPrintIn(TScreenSession& session, ui::TUniControl& button);

// The layout contract in one language: what the print's layout reads and neither its
// datasets nor its variables (with the loader's firm variables) answer, one fault a
// line; "" when everything it reads exists. The document must exist, so that the
// print gets as far as its layout.
inline std::string LayoutContractFaultsIn(TScreenSession& session, const std::function<TDocumentPrint()>& make,
                                          bool arabic) {
    ui::TUiTester& ui = session.Ui();
    bool was = false;
    ui.Run([&] {
        was = session.Module().RTL();
        session.Module().SetRTL(arabic);
    });
    std::string faults;
    ui.Run([&] {
        const TDocumentPrint print = make();
        std::optional<TPrintData> data = ReadPrintData(print);
        if (!data || (data->Header().Empty() && !print.EmptyPrints)) {
            faults = "the document was not read";
            return;
        }
        report::Report rep;
        const std::string layout = PrintLayoutName(print, *data);
        if (layout.empty() || !LoadPrintLayout(print, rep, layout)) {
            faults = "the layout \"" + layout + "\" was not loaded";
            return;
        }
        if (print.Variables)
            for (auto& [name, value] : print.Variables(*data)) rep.SetVariable(name, value);
        for (const auto& [name, value] : data->Variables) rep.SetVariable(name, value);
        std::set<std::string> sources;
        for (size_t i = 0; i < data->Count(); ++i) sources.insert(LowerAscii(data->Name(i)));
        const std::string where = layout + (arabic ? " (Arabic)" : " (English)") + ", ";
        using K = report::LayoutReference::Kind;
        for (const report::LayoutReference& r : report::LayoutReferences(rep.GetLayout())) {
            std::string fault;
            if (r.kind == K::Name && !rep.Variable(r.name)) fault = "no variable " + r.name;
            if (r.kind == K::Band && !rep.GetLayout().FindBand(r.name)) fault = "no band " + r.name;
            if ((r.kind == K::Source || r.kind == K::Field) && !sources.count(LowerAscii(r.source)))
                fault = "no dataset " + r.source;
            else if (r.kind == K::Field && !data->HasField(r.source, r.name))
                fault = "no field " + r.source + "." + r.name;
            if (!fault.empty()) faults += where + r.where + ": " + fault + "\n";
        }
    });
    while (!ui.Dialogs().empty()) ui.Answer(ui.Dialogs().back().Buttons.front());
    ui.Run([&] { session.Module().SetRTL(was); });
    return faults;
}

class PrintTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) return;
        InstallShippedLayouts(Session());
        LoginStaff();
    }
    db::Connection& Db() { return Conn().Db(); }

    // The session in Arabic (right to left) or English from here on.
    void Language(bool arabic) {
        Ui().Run([&] { Module().SetRTL(arabic); });
    }

    // Answers every open box; the text of the last one.
    std::string TakeMessage() {
        const auto dialogs = Ui().Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!Ui().Dialogs().empty()) Ui().Answer(Ui().Dialogs().back().Buttons.front());
        return text;
    }

    TPrintRun RunPrint(const std::function<bool()>& print) {
        TPrintRun run;
        std::filesystem::path before;
        Ui().Run([&] {
            before = DataFrTools().LastFile();
            run.printed = print();
            run.pdf = DataFrTools().LastFile();
        });
        run.message = TakeMessage();
        if (run.printed && run.pdf != before)
            ReadBack(run);
        else
            run.pdf.clear();
        return run;
    }

    // A screen's print button clicked as the user clicks it; printed when a PDF was shown.
    TPrintRun ClickPrint(ui::TUniControl& button) { return ClickPrintIn(Session(), button); }

    // The print run while another session (Writer, on the same database) commits Write in
    // one unit of its own between the print's first dataset read and the next: what the
    // print read. The report window it shows is closed again.
    TPrintData PrintWithAWriteBetweenReads(TDocumentPrint print, TScreenSession& writer,
                                           const std::function<void(db::Connection&)>& write) {
        print.DataSets.at(0).Shape = [&](db::RecordSet rows) {
            std::thread([&] {
                db::Connection& db = writer.Conn().Db();
                db::TransactionGuard unit(db);
                write(db);
                unit.Commit();
            }).join();
            return rows;
        };
        TPrintData data;
        data.KeepRows = true;
        bool printed = false;
        Ui().Run([&] { printed = RunDocumentPrint(print, data); });
        EXPECT_TRUE(printed) << TakeMessage();
        CloseReportWindows();
        return data;
    }
    void CloseReportWindows() {
        for (ui::TUniForm* shown : Module().ShownForms())
            if (shown->Name() == "FormUrlView") Ui().CloseForm(*shown);
    }

public:
    // The text and pages of the run's PDF, kept in TALLYRA_KEEP_PDFS when it is set.
    static void ReadBack(TPrintRun& run) {
        run.text = PdfText(run.pdf);
        run.pages = PdfPages(run.pdf);
        if (const char* keep = std::getenv("TALLYRA_KEEP_PDFS")) {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(test->test_suite_name()) + "." + test->name();
            for (char& c : name)
                if (c == '/') c = '_';
            std::filesystem::create_directories(keep);
            std::filesystem::copy_file(run.pdf,
                                       std::filesystem::path(keep) / (name + "-" + run.pdf.filename().string()),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

protected:
    // The prepared pages of a print, without a PDF; nullopt when the print ended.
    std::optional<report::PreparedReport> PreparePrint(const std::function<TDocumentPrint()>& make) {
        std::optional<report::PreparedReport> out;
        Ui().Run([&] {
            report::Report rep;
            TPrintData data;
            if (PrepareDocumentPrint(make(), rep, data)) out = rep.Prepared();
        });
        TakeMessage();
        return out;
    }

    // The layout contract in one language: what the print's layout reads and neither its
    // datasets nor its variables (with the loader's firm variables) answer, one fault a
    // line; "" when everything it reads exists. The document must exist, so that the
    // print gets as far as its layout.
    std::string LayoutContractFaults(const std::function<TDocumentPrint()>& make, bool arabic) {
        return LayoutContractFaultsIn(Session(), make, arabic);
    }
};

// A screen's print button clicked in any screen-test session (one that has the shipped
// layouts): every box answered afterwards, the last one's text in message; printed when a
// PDF was shown.
inline TPrintRun ClickPrintIn(TScreenSession& session, ui::TUniControl& button) {
    TPrintRun run;
    std::filesystem::path before;
    session.Ui().Run([&] { before = DataFrTools().LastFile(); });
    session.Ui().Click(button);
    session.Ui().Run([&] { run.pdf = DataFrTools().LastFile(); });
    const auto dialogs = session.Ui().Dialogs();
    run.message = dialogs.empty() ? "" : dialogs.back().Text;
    while (!session.Ui().Dialogs().empty()) session.Ui().Answer(session.Ui().Dialogs().back().Buttons.front());
    run.printed = run.pdf != before;
    if (run.printed)
        PrintTest::ReadBack(run);
    else
        run.pdf.clear();
    return run;
}

}  // namespace tallyra::testing
