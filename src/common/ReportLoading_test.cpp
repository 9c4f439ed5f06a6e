// Loading layouts for prints, the shipped user log layouts, and handing reports to the
// browser.
#include "common/ReportLoading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/AppLog.h"
#include "common/DataFrTools.h"
#include "common/ReportSession.h"
#include "platform/report/BilingualSource.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/PangoText.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/report/Writers.h"
#include "platform/ui/UiTester.h"
#include "testing/PdfText.h"
#include "testing/TempDir.h"
#include "testing/ShippedResources.h"

namespace tallyra {
namespace {

using report::Report;
using report::Value;
using namespace tallyra::ui;
namespace fs = std::filesystem;

// The layouts that ship with the program; the tests on them read from here, not from a temporary
// folder.
const fs::path kResources = tallyra::testing::ShippedResources();

// A session that differs from the base in its text direction alone, which is what the loaders see
// as its language.
struct TReportTestSession : TUniSession {
    TReportTestSession(TSessionStart s, bool arabic) : TUniSession(std::move(s)) { SetRTL(arabic); }
};

// The fixed 700 by 600 is relied on by the export test, which compares the viewer's size with it.
struct TWideMain : TUniForm {
    explicit TWideMain(TUniSession& s) : TUniForm(s, "Main") {
        Width = 700;
        Height = 600;
    }
};
struct TSessionWithMain : TReportTestSession {
    using TReportTestSession::TReportTestSession;
    // Gives the session a main window of known size; tests that open no viewer do without it.
    std::unique_ptr<TUniForm> CreateMainForm() override { return std::make_unique<TWideMain>(*this); }
};

// A session with a files folder and a program folder, each with its "Reports/".
class ReportSessionTest : public ::testing::Test {
protected:
    // The order of these members matters. They are destroyed from the bottom up, so the tools go
    // before the tester whose session they were built on, and the folder goes after everything
    // that has files in it.
    tallyra::testing::TempDir dir;
    TAppSetupDataRec setup;
    std::unique_ptr<TUiTester> t;
    std::unique_ptr<TDataFrTools> tools;
    TReportContext context;

    // May be called again within a test to begin a new session in the other language. Folders that
    // already exist are no error, and setup keeps its values.
    void Start(bool arabic, bool withMain = false) {
        fs::create_directories(dir / "files" / "Reports");
        fs::create_directories(dir / "program" / "Reports");
        TSessionStart start{"1.2.3.4", dir / "cache"};
        t = withMain ? std::make_unique<TUiTester>(std::make_unique<TSessionWithMain>(start, arabic))
                     : std::make_unique<TUiTester>(std::make_unique<TReportTestSession>(start, arabic));
        tools = std::make_unique<TDataFrTools>(t->Session());
        // The context holds pointers to the session, the setup and the tools. A test can therefore
        // change setup after Start and the next load sees it, but a new session needs a new
        // context.
        context = {&t->Session(), dir / "files", dir / "program", &setup, tools.get(), {}};
    }
    // Runs as part of a session event with the report context installed.
    void Run(const std::function<void()>& action) {
        // The scopes are opened inside the event, so the context and the log folder hold for the
        // action and end with it. Code that reads the report context has to go through here.
        t->Run([&] {
            TReportContextScope scope(context);
            TAppLogFolderScope log(dir / "files");
            action();
        });
    }
    // Writes a layout of one empty page. The title is its mark: by reading it back a test can tell
    // which file was loaded. The folder is "files" or "program", and Start must have created it.
    void Layout(const std::string& folder, const std::string& name, const std::string& title = "") {
        report::Layout l;
        l.title = title.empty() ? name : title;
        l.pages.emplace_back();
        report::SaveLayoutFile(l, dir / folder / "Reports" / name);
    }
};

// Each row lists the files that exist, then the title that must be loaded and the state of the
// flag afterwards. The rows pin down the order of endings and folders in the four loaders, so a
// change to either shows up here by name.
TEST_F(ReportSessionTest, LoadersChooseTheirFiles) {
    struct Case {
        const char* loader;
        bool arabicSession;
        int mode;
        std::vector<const char*> files;  // "f:" in the session's folder, "p:" in the program's
        const char* loaded;              // the layout's title; "" for none
        bool flagAfter;
    };
    // A program file gets a "p" before its title, so "p443.fr3" and "443.fr3" tell the two folders
    // apart. The paged loader knows just "e": given 443.fr3 and 443_e.fr3 it falls back to the
    // first. The last column is not compared for "File" and "Paged", which have no flag.
    const Case cases[] = {
        {"File", false, 0, {"f:443.fr3", "f:443e.fr3", "f:443_e.fr3"}, "443e.fr3", true},
        {"Ex", false, -1, {"f:443.fr3", "f:443e.fr3", "f:443_e.fr3"}, "443_e.fr3", true},
        {"Ex", false, -1, {"f:443.fr3", "f:443e.fr3"}, "443e.fr3", true},
        {"File", false, 0, {"f:443.fr3", "f:443_e.fr3"}, "443_e.fr3", true},
        {"File", false, 0, {"f:443.fr3"}, "443.fr3", true},
        {"Ex", false, -1, {"f:443.fr3"}, "443.fr3", false},
        {"Paged", false, -1, {"f:443.fr3", "f:443_e.fr3"}, "443.fr3", true},
        {"Paged", false, -1, {"f:443.fr3", "f:443e.fr3"}, "443e.fr3", true},
        {"Bilingual", false, -1, {"f:443.fr3", "f:443e.fr3"}, "443.fr3", false},
        {"Bilingual", true, 2, {"f:443.fr3", "f:443_e.fr3"}, "443_e.fr3", true},
        {"Ex", true, 2, {"f:443.fr3", "f:443e.fr3"}, "443.fr3", false},  // mode 2 tries "_e" only
        {"Ex", false, 1, {"f:443.fr3", "f:443_e.fr3"}, "443.fr3", true},
        {"File", true, 0, {"f:443.fr3", "f:443e.fr3"}, "443.fr3", true},
        // The session's own copy first, then the program's.
        {"File", true, 0, {"p:443.fr3"}, "p443.fr3", true},
        {"File", true, 0, {"p:443.fr3", "f:443.fr3"}, "443.fr3", true},
        {"File", false, 0, {"p:443e.fr3", "f:443.fr3"}, "p443e.fr3", true},
        // Nothing there: the message, and the flag cleared even for the Arabic file.
        {"Ex", true, 1, {}, "", false},
        {"Bilingual", false, -1, {"f:443e.fr3"}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loader) + " " + (c.arabicSession ? "ar " : "en ") + std::to_string(c.mode) + " " +
                     c.loaded);
        // The cases share one temporary folder. A file left by an earlier case would be a
        // candidate in the next, so the folder is emptied and Start builds it anew.
        fs::remove_all(dir.path());
        Start(c.arabicSession);
        for (const char* f : c.files) {
            // The first letter names the folder and the text from the third character on is the
            // file name: "p:443e.fr3" becomes 443e.fr3 in the program folder, titled "p443e.fr3".
            const std::string spec = f;
            const bool program = spec[0] == 'p';
            Layout(program ? "program" : "files", spec.substr(2), (program ? "p" : "") + spec.substr(2));
        }
        Report rep;
        // The flag starts as true because the loaders only clear it; starting from false would
        // prove nothing.
        bool ok = false, flag = true;
        Run([&] {
            const std::string loader = c.loader;
            if (loader == "File")
                ok = LoadReportFile(rep, "443", -1);
            else if (loader == "Ex")
                ok = LoadReportFileEx(rep, "443", {}, {}, c.mode, flag);
            else if (loader == "Paged")
                ok = LoadReportFilePaged(rep, "443", 0, 800, 2000, -1, c.mode);
            else
                ok = LoadBilingualReportFile(setup, rep, "443", c.mode, flag, {}, {});
        });
        // An empty title in the table means that the load must fail, so the first character
        // decides.
        EXPECT_EQ(ok, *c.loaded != 0);
        if (ok) {
            EXPECT_EQ(rep.GetLayout().title, c.loaded);
        } else {
            // The report's name in the session's language; its folder only in the log.
            ASSERT_EQ(t->Dialogs().size(), 1u);
            EXPECT_EQ(t->Dialogs()[0].Text,
                      std::string(c.arabicSession ? "لم يمكن تحميل ملف التقرير." : "Can't load report file.") + "\r\n443");
        }
        if (std::string(c.loader) == "Ex" || std::string(c.loader) == "Bilingual") {
            EXPECT_EQ(flag, c.flagAfter);
        }
    }
}

// One setup is carried through the loaders, then through saving, copies and placeholders. The
// steps build on each other: the same report is loaded three times, and its number of dialogs is
// counted at the end.
TEST_F(ReportSessionTest, FirmVariablesAreTypedTextsAsGiven) {
    Start(false);
    Layout("files", "10.fr3");
    Layout("files", "10e.fr3");
    setup.FirmInfo.FirmName = "O'Hara";
    // With no phone, the line must be the fax part alone, without the two blanks that would
    // otherwise separate them.
    setup.FirmInfo.Phone = "";
    setup.FirmInfo.Fax = "555";
    setup.FirmInfo.CRFooter.Footer3 = "c3";
    setup.FirmInfo.DebFoorer.Footer5 = "d5";
    Report rep;
    bool flag = true;
    // Two names with one value: the second must stay unset. A failed ASSERT inside the lambda
    // leaves just the lambda, so the checks after it would still run.
    Run([&] { ASSERT_TRUE(LoadReportFileEx(rep, "10", {"Extra", "Unset"}, {"x'y"}, -1, flag)); });
    // The variable was set as "_FirmName"; reading it in small letters shows that names ignore
    // case.
    EXPECT_EQ(*rep.Variable("_firmname"), Value::Text("O'Hara"));
    EXPECT_EQ(*rep.Variable("Phone_"), Value::Text("Fax: 555"));
    EXPECT_EQ(*rep.Variable("AppName"), Value::Text("Tallyra system نظام ادارة المخازن"));
    EXPECT_EQ(*rep.Variable("CRFooter3"), Value::Text("c3"));
    EXPECT_EQ(*rep.Variable("DebFooter5"), Value::Text("d5"));
    EXPECT_EQ(*rep.Variable("Extra"), Value::Text("x'y"));
    // Null tells an unset variable from one that was set to an empty text.
    EXPECT_EQ(rep.Variable("Unset"), nullptr);

    EXPECT_EQ(FirmPhoneLine("111", "222", true), "هاتف: 111  فاكس: 222");
    // A fax of one blank counts as none.
    EXPECT_EQ(FirmPhoneLine("111", " ", false), "Phone: 111");
    EXPECT_EQ(FirmPhoneLine("", "", false), "");

    // The receipt's paper comes in tenths of a millimetre.
    Run([&] { ASSERT_TRUE(LoadReportFilePaged(rep, "10", 1, 800, 4500, 3, 1)); });
    // Tenths of a millimetre become millimetres: 800 / 10 = 80 and 4500 / 10 = 450.
    const report::PageSetup& page = rep.GetLayout().pages[0].setup;
    EXPECT_EQ(page.widthMm, 80);
    EXPECT_EQ(page.heightMm, 450);
    EXPECT_TRUE(page.landscape);
    // The report edits a layout of its own. The cached one for the same file must keep its width
    // of 210, or the next print would inherit the receipt's paper.
    EXPECT_EQ(report::CachedLayout(dir / "files" / "Reports" / "10.fr3")->pages[0].setup.widthMm, 210);
    // Mode 1 chose the Arabic file, but the session is English, and the program's name follows the
    // session.
    EXPECT_EQ(*rep.Variable("AppName"), Value::Text("Tallyra  System"));
    EXPECT_EQ(*rep.Variable("_Fax"), Value::Text("555"));

    Run([&] { ASSERT_TRUE(LoadBilingualReportFile(setup, rep, "10", 2, flag, {}, {})); });
    // The label is kept for the empty phone: "Phone: " plus two blanks plus "Fax: 555" leaves
    // three blanks in the middle.
    EXPECT_EQ(*rep.Variable("Phonee"), Value::Text("Phone:   Fax: 555"));
    EXPECT_EQ(*rep.Variable("Phone"), Value::Text("هاتف:   فاكس: 555"));
    EXPECT_EQ(*rep.Variable("WhatsApp"), Value::Text(""));

    // A screen moves an object of the receipt and saves: the session's copy is written.
    Layout("program", "470.fr3");
    Report receipt;
    bool saved = false;
    Run([&] {
        // Only the program folder has 470.fr3, so the load falls through to the shipped copy;
        // saving must then create the session's file and leave that copy alone.
        ASSERT_TRUE(LoadReportFile(receipt, "470", -1));
        receipt.EditLayout().pages[0].setup.widthMm = 80;
        saved = SaveSessionLayout(receipt);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(report::LoadLayoutFile(dir / "files" / "Reports" / "470.fr3").pages[0].setup.widthMm, 80);
    // The shipped file still has the width it was written with.
    EXPECT_EQ(report::LoadLayoutFile(dir / "program" / "Reports" / "470.fr3").pages[0].setup.widthMm, 210);

    bool copies[3];
    Run([&] {
        // 1000 is the highest number allowed. The two refused calls must leave it standing, which
        // Copies() confirms below.
        copies[0] = SetReportCopies(rep, 1000);
        copies[1] = SetReportCopies(rep, 0);
        copies[2] = SetReportCopies(rep, -3);
    });
    EXPECT_TRUE(copies[0]);
    EXPECT_FALSE(copies[1] || copies[2]);
    EXPECT_EQ(rep.Copies(), 1000);
    // Exactly the two refusals: the count also proves that none of the loads above showed a
    // dialog.
    EXPECT_EQ(t->Dialogs().size(), 2u);

    std::string replaced[2];
    for (bool amPm : {false, true}) {
        setup.TimeAM_PM = amPm;
        // The bool serves as the index: 0 with the 12-hour setting off, 1 with it on. Just "@8"
        // depends on it, so "@9" and "@0" read the same in both results.
        Run([&] { replaced[amPm] = ApplyReportPlaceholders("f(@8,@9) g(@0)"); });
    }
    EXPECT_EQ(replaced[0], "f(0,0) g(0)");
    EXPECT_EQ(replaced[1], "f(1,0) g(0)");
}

TEST_F(ReportSessionTest, BadNamesAndBrokenLayoutsAreMissingWithAMessage) {
    Start(false);
    // The unknown band kind stands on the second line of the file, behind the line break, which is
    // why the log must say "bad.fr3:2".
    std::ofstream(dir / "files" / "Reports" / "bad.fr3")
        << "<report version=\"1\"><page>\n<band kind=\"x\"/></page></report>";
    std::ofstream(dir / "secret.fr3") << "<report version=\"1\"><page/></report>";
    // The box names the report without any folder; the server's folders stay in the log.
    struct Case {
        const char* name;
        const char* shown;
    };
    // The second text is what follows the last slash. For the empty name the message ends after
    // its line break.
    const Case cases[] = {{"bad", "bad"}, {"../secret", "secret"}, {"/etc/passwd", "passwd"}, {"", ""}, {"missing", "missing"}};
    for (const Case& c : cases) {
        Report rep;
        bool ok = true;
        Run([&] { ok = LoadReportFile(rep, c.name, -1); });
        EXPECT_FALSE(ok) << c.name;
        // A failed load leaves nothing to print.
        EXPECT_FALSE(rep.HasLayout());
    }
    // The dialogs are left unanswered, so they gather in the order of the cases and can be
    // compared by index. ASSERT stops the test before a short list would be read past its end.
    ASSERT_EQ(t->Dialogs().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(t->Dialogs()[i].Text, std::string("Can't load report file.\r\n") + cases[i].shown);
    // The log is a real file in the session's folder, read back after all the cases have run.
    std::ifstream log(dir / "files" / "Tallyra.LOG");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("bad.fr3:2"), std::string::npos) << text.str();  // file and line
    // The user sees "secret", while the log keeps the name as it was asked for.
    EXPECT_NE(text.str().find("../secret"), std::string::npos);
    // For a missing layout the log gives the full path in the session's folder, the last resort of
    // ChooseLayoutFile.
    EXPECT_NE(text.str().find((dir / "files" / "Reports" / "missing.fr3").string()), std::string::npos) << text.str();
}

// Makes rows with fixed contents, so that the printed pages can be compared with stored ones.
// Twenty rows share a month and the days run from 2 to 21: row 0 is 20240102, row 20 is 20240202
// and row 109 is 20240611. Up to 240 rows the month stays within the year. Beginning with row 4,
// one row in nine has a long Arabic remark that needs several lines, so rows of different heights
// meet the page breaks.
db::RecordSet UserLogRows(int count) {
    std::vector<std::vector<Variant>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({20240101 + (i / 20) * 100 + i % 20 + 1, 800 + i, 7,
                        i % 9 == 4 ? std::string("تعديل فاتورة المبيعات رقم ") + std::to_string(i) +
                                         " مع ملاحظة طويلة جدا تمتد على أكثر من سطر واحد في عمود البيان لتختبر نمو النص"
                                   : "Login " + std::to_string(i),
                        1, "Samir سمير"});
    return report::testing::Rows({{"Log_date", db::FieldType::Integer},
                                  {"Log_time", db::FieldType::Integer},
                                  {"User_id", db::FieldType::Integer},
                                  {"OP_Remarks", db::FieldType::Text},
                                  {"Sec_ID", db::FieldType::Integer},
                                  {"User_name", db::FieldType::Text}},
                                 rows);
}

// Builds both languages from the bilingual source again and compares them with the files that
// ship. Changing a source without its layouts, or a layout by hand, fails here.
TEST(ShippedLayouts, WrittenFromTheirBilingualSources) {
    for (const auto& entry : fs::directory_iterator(kResources / "Reports" / "src")) {
        const std::string source = report::testing::ReadFile(entry.path());
        // The source itself says what its two files are called, so a new report needs no change in
        // this test.
        const report::BilingualFiles files = report::BilingualFileNames(source);
        for (bool arabic : {true, false}) {
            const std::string expected =
                report::LayoutToXml(report::LayoutFromBilingual(source, arabic, entry.path().string()));
            report::testing::ExpectGolden(kResources / "Reports" / (arabic ? files.arabic : files.english), expected);
        }
    }
}

// Every caption of every shipped layout prints whole in its box, in both languages, in the
// layout's own font: measured as the PDF lays it out (two pixels of padding each side),
// it is no wider than the box, no word of it is broken, and its lines are no taller than
// the box. A layout added later is measured too.
TEST(ShippedLayouts, EveryCaptionFitsItsBoxInBothLanguages) {
    constexpr double kSlack = 0.5;  // pixels: rounding of the measure
    std::string faults;
    size_t captions = 0;
    for (const auto& entry : fs::directory_iterator(kResources / "Reports" / "src")) {
        const std::string source = report::testing::ReadFile(entry.path());
        for (bool arabic : {true, false}) {
            const report::Layout layout = report::LayoutFromBilingual(source, arabic, entry.path().string());
            for (const report::ReportPage& page : layout.pages)
                for (const report::Band& band : page.bands)
                    for (const report::ReportObject& o : band.objects) {
                        // Boxes that grow make their own room, and a text with a bracket holds an
                        // expression whose printed length is not known here. Only fixed captions
                        // can be judged.
                        if (o.kind != report::ObjectKind::Text || o.grow || o.text.empty() ||
                            o.text.find('[') != std::string::npos)
                            continue;
                        // Counted so that a wrong folder or an overly strict filter cannot let the
                        // test pass without measuring anything.
                        ++captions;
                        report::Box box;
                        box.text = o.text;
                        box.font = o.font;
                        box.rtl = o.rtl;
                        box.align = o.align;
                        box.wordWrap = o.wordWrap;
                        box.bounds = o.bounds;
                        // Measured with the box's own wrapping, so the height covers all the lines
                        // the caption breaks into.
                        const report::Rect whole = report::MeasureTextExtent(box);
                        // The 4 is the padding of both sides together. A box 100 wide takes a text
                        // of up to 96.5: 96.5 + 4 = 100 + 0.5.
                        bool fits = whole.height <= o.bounds.height + kSlack &&
                                    whole.width + 4 <= o.bounds.width + kSlack;
                        // A wrapping box breaks inside a word that is wider than its line.
                        report::Box word = box;
                        // With wrapping off, a word reports its full width, which a wrapped
                        // measure would hide by breaking it.
                        word.wordWrap = false;
                        std::istringstream words(o.text);
                        // Stops at the first word that does not fit; a caption that already failed
                        // as a whole skips the words.
                        for (std::string w; fits && words >> w;) {
                            word.text = w;
                            fits = report::MeasureTextExtent(word).width + 4 <= o.bounds.width + kSlack;
                        }
                        // Faults are gathered into one text, so a single run lists all the
                        // captions to correct. Sizes are rounded up with the padding included: a
                        // width of 95.2 gives int(100.19), shown as 100.
                        if (!fits)
                            faults += entry.path().filename().string() + (arabic ? " ar " : " en ") + o.name + " \"" +
                                      o.text + "\": " + std::to_string(int(whole.width + 4.99)) + "x" +
                                      std::to_string(int(whole.height + 0.99)) + " in " +
                                      std::to_string(int(o.bounds.width)) + "x" + std::to_string(int(o.bounds.height)) +
                                      "\n";
                    }
        }
    }
    EXPECT_GT(captions, 1000u);
    EXPECT_EQ(faults, "");
}

// Follows one report from the rows to the finished PDF in both languages. The page model is
// compared with a stored one, and the PDF is then searched for texts that prove it was laid out
// and written in the right language.
TEST_F(ReportSessionTest, UserLogPrintsInBothLanguages) {
    std::string models[2];
    for (bool arabic : {true, false}) {
        Start(arabic);
        const fs::path file = kResources / "Reports" / (arabic ? "UserLog.fr3" : "eUserLog.fr3");
        Report rep;
        rep.LoadFromFile(file);
        // 110 rows are enough to fill three pages, which the page count and the "of 3" footers
        // below both depend on.
        report::RecordSetSource rows(UserLogRows(110));
        rep.SetDataSource("frxDBDataset1", &rows);
        rep.SetVariable("FirmName", Value::Text("O'Hara Trading مؤسسة"));
        rep.SetVariable("AppName", Value::Text("Tallyra"));
        ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
        EXPECT_EQ(rep.Prepared().pages.size(), 3u);
        // Index 1 is the Arabic model and 0 the English one; the column check after the loop needs
        // both.
        models[arabic] = report::PageModelText(rep.Prepared());
        report::testing::ExpectGolden(report::testing::TestData(arabic ? "UserLog.golden.txt" : "eUserLog.golden.txt"),
                                      models[arabic]);
        // Showing the report writes a file, whose path LastFile() then gives.
        Run([&] { DataFrTools().MyFrxShow(rep); });
        const std::string text = tallyra::testing::PdfText(tools->LastFile());
        EXPECT_NE(text.find(arabic ? "اسم المستخدم" : "User Name"), std::string::npos) << text;
        size_t pages = 0;
        // Counts the footers by stepping one position past each hit. One per page is expected, so
        // the total must equal the number of pages.
        for (size_t at = 0; (at = text.find(arabic ? "من 3" : " of 3", at)) != std::string::npos; ++at) ++pages;
        EXPECT_EQ(pages, 3u) << text;
        // The date of the first row, 20240102, in the order that the language prints it.
        EXPECT_NE(text.find(arabic ? "2024/01/02" : "02/01/2024"), std::string::npos);
    }
    // Mirrored columns: the date column stands at the left in English, at the right in Arabic.
    const auto left = report::testing::BoxLeft;
    EXPECT_LT(left(models[0], "hDate"), left(models[0], "hRemark"));
    EXPECT_GT(left(models[1], "hDate"), left(models[1], "hRemark"));
}

// Covers the names of exported files, where they are put, and the window that shows them. It needs
// the main form, because the viewer takes its width from the window.
TEST_F(ReportSessionTest, ExportsGoToTheSessionsCacheUnderTheirOwnNames) {
    Start(false, true);
    // The name is the time of day down to the millisecond: 14:05:09 and 7 ms become 140509.007.
    EXPECT_EQ(TDataFrTools::ExportName(*EncodeTime(14, 5, 9, 7), ".pdf"), "R-140509.007.pdf");
    Report rep;
    rep.SetLayout(std::make_shared<const report::Layout>(report::ParseLayout(
        R"(<report version="1" language="en"><page><band kind="reportTitle" name="T" height="20">
           <text name="A" bounds="0 0 200 20">[N]</text></band></page></report>)")));
    rep.SetVariable("N", Value::Money(*Currency::Parse("1250.5")));
    ASSERT_TRUE(rep.PrepareReport());
    fs::path first, second;
    // Both exports run in one event and may fall within the same millisecond, where the time alone
    // would give them the same name.
    Run([&] {
        DataFrTools().MyFrxShow(rep);
        first = tools->LastFile();
        DataFrTools().MyFrxShow(rep);
        second = tools->LastFile();
    });
    EXPECT_NE(first, second);  // within one millisecond too
    for (const fs::path& f : {first, second}) {
        EXPECT_TRUE(fs::exists(f));
        // Two steps up, not one: an export stands in a folder of its own below the session's cache
        // folder.
        EXPECT_EQ(f.parent_path().parent_path(), t->Session().CacheFolder());
        EXPECT_EQ(f.filename().string().substr(0, 2), "R-");
    }
    std::vector<TFormUrlView*> views;
    // The session's list can hold other forms, such as the main one, so the viewers are picked out
    // by type.
    for (TUniForm* f : t->Session().ShownForms())
        if (auto* v = dynamic_cast<TFormUrlView*>(f)) views.push_back(v);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->UniURLFrame1.File(), first);
    EXPECT_EQ(views[0]->Width(), 700);  // the page is narrower than the window
    EXPECT_EQ(views[0]->Left(), 0);
    EXPECT_GT(views[0]->Height(), 558);  // the page is higher: the window keeps its height
    t->CloseForm(*views[1]);

    // An Excel export goes to the browser as a download. The count of one also shows that the two
    // PDFs before it were viewed, not downloaded.
    Run([&] { DataFrTools().MyFrxShowExcel(rep); });
    EXPECT_EQ(tools->LastFile().extension(), ".xlsx");
    EXPECT_EQ(t->Downloads().size(), 1u);
}

// A file is shown only when its name leads to an existing file inside the given folder; the other
// cases end with a dialog and an empty frame.
TEST_F(ReportSessionTest, ServerFilesShownInTheViewerStayInTheirFolder) {
    Start(true);
    fs::create_directories(dir / "docs");
    std::ofstream(dir / "docs" / "a.pdf") << "%PDF-1.4";
    // This file does exist one level above docs, so "../outside.pdf" has to be refused for its
    // name and not because nothing is there.
    std::ofstream(dir / "outside.pdf") << "%PDF-1.4";
    struct Case {
        const char* name;
        bool shown;
    } cases[] = {{"a.pdf", true}, {"missing.pdf", false}, {"../outside.pdf", false}, {"", false}};
    for (const Case& c : cases) {
        bool shown = false;
        fs::path file;
        Run([&] {
            TFastReportShow& viewer = FastReportShowForm();
            // Emptied first, so that a file from the case before cannot be taken for this one's
            // result.
            viewer.UniURLFrame1.Clear();
            shown = ShowServerFileInFrame(viewer, dir / "docs", c.name, ".pdf");
            file = viewer.UniURLFrame1.File();
        });
        EXPECT_EQ(shown, c.shown) << c.name;
        if (c.shown) {
            // The frame gets a file in the session's cache folder, not the one in docs, so the
            // browser is not pointed at the server's own folder.
            EXPECT_EQ(file.parent_path(), t->Session().CacheFolder());
            EXPECT_EQ(file.extension(), ".pdf");
        } else {
            EXPECT_TRUE(file.empty());
        }
    }
    // One dialog for each of the three refused names and none for the file that was shown.
    EXPECT_EQ(t->Dialogs().size(), 3u);
}

}  // namespace
}  // namespace tallyra
