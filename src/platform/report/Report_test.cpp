// Layout files, the band engine's page model, and the PDF and spreadsheet output.
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <tuple>

#include "platform/image/Image.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/LayoutReferences.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/report/Writers.h"
#include "platform/rtl/Text.h"
#include "testing/PdfText.h"
#include "testing/TempDir.h"

namespace tallyra::report {
namespace {

using db::FieldType;
using testing::ExpectGolden;
using testing::Rows;
using testing::TestData;

// The rows are worked out from the row number alone, so the same count and seed give the same
// print. Quantities run from 1 to 5 and days from 1 to 28 July 2019.
db::RecordSet Orders(int count, int seed = 0) {
    std::vector<std::vector<Variant>> rows;
    const char* stores[] = {"الرئيسي", "الفرع"};
    for (int i = 0; i < count; ++i) {
        // Every seventh row from the fourth on is -150.00 and the others 1250.75; each step of the
        // seed adds 1.00, so prints with different seeds can be told apart.
        const int64_t cents = (i % 7 == 3 ? -15000 : 125075) + seed * 100;
        // i * 2 / count splits the rows into two halves: of 14 rows, 0 to 6 get the first store
        // and 7 to 13 the second. FromRaw takes ten-thousandths, hence cents * 100.
        rows.push_back({std::string(stores[i * 2 / count]), "صنف " + std::to_string(i + 1), (i % 5) + 1,
                        Currency::FromRaw(cents * 100), 20190701 + i % 28});
    }
    return Rows({{"Store", FieldType::Text},
                 {"Item", FieldType::Text},
                 {"Qty", FieldType::Integer},
                 {"Amount", FieldType::Money},
                 {"Day", FieldType::Integer}},
                rows);
}

// Item 2 has two notes, item 5 one with an empty text, and the other items have none, which covers
// several, blank and missing detail rows.
db::RecordSet Notes() {
    return Rows({{"Item", FieldType::Text}, {"Note", FieldType::Text}},
                {{"صنف 2", "ملاحظة أولى"}, {"صنف 2", "ملاحظة ثانية"}, {"صنف 5", ""}});
}

// The report keeps plain pointers to db1 and db2, so an OrdersPrint must stay where it was built:
// a copied or moved one would still point at the first one's sources.
struct OrdersPrint {
    Report rep;
    RecordSetSource db1, db2;
    explicit OrdersPrint(int count, int seed = 0) : db1(Orders(count, seed)), db2(Notes()) {
        rep.LoadFromFile(TestData("orders.fr3"));
        rep.SetVariable("FirmName", Value::Text("O'Hara & Co"));
        rep.SetDataSource("db1", &db1);
        // Written in capitals on purpose here, since source names are found without regard to
        // case.
        rep.SetDataSource("DB2", &db2);
    }
};

TEST(ReportEngine, MasterDetailGroupsAndTotalsAsGolden) {
    OrdersPrint p(14);
    ASSERT_TRUE(p.rep.PrepareReport()) << p.rep.LastError();
    const PreparedReport& out = p.rep.Prepared();
    // With a single page, neither the page count nor what is repeated on a new page would be put
    // to the test.
    ASSERT_GE(out.pages.size(), 2u);
    const std::string model = PageModelText(out);
    // Page N of M on every page, the firm's name as given, the store header repeated.
    EXPECT_NE(model.find("|صفحة 1 من " + std::to_string(out.pages.size()) + "|"), std::string::npos);
    EXPECT_NE(model.find("|O'Hara & Co|"), std::string::npos);
    EXPECT_NE(model.find("|ملاحظة ثانية|"), std::string::npos);
    // The checks above name what is missing when they fail; the golden file then compares every
    // box's place and text.
    ExpectGolden(TestData("orders.golden.txt"), model);
}

// Sums of money must come out in exact decimals, and this also fixes how a null counts in each
// function.
TEST(ReportEngine, TotalsAreExact) {
    Report rep;
    rep.SetLayout(std::make_shared<const Layout>(ParseLayout(R"(<report version="1" language="en">
      <page width="100" height="100" margins="0 0 0 0">
        <band kind="masterData" name="M" height="10" source="d">
          <text name="Running" bounds="0 0 90 10">[SUM(d.V)]</text>
        </band>
        <band kind="reportSummary" name="S" height="10">
          <text name="Sum" bounds="0 0 90 10">[SUM(d.V, M)] [COUNT(M)] [MIN(d.V)] [MAX(d.V)] [AVG(d.V)]</text>
        </band>
      </page></report>)")));
    // FromRaw takes ten-thousandths, so the rows are 0.1, 0.2, null and -0.05.
    RecordSetSource d(
        Rows({{"V", FieldType::Money}},
             {{Currency::FromRaw(1000)}, {Currency::FromRaw(2000)}, {Variant::Null()}, {Currency::FromRaw(-500)}}));
    rep.SetDataSource("d", &d);
    ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
    const auto& boxes = rep.Prepared().pages.at(0).boxes;
    // Four master rows and one summary, so boxes[1] is the second row and boxes[4] the summary.
    ASSERT_EQ(boxes.size(), 5u);
    // 0.1 + 0.2 in binary floating point would not be exactly 0.3.
    EXPECT_EQ(boxes[1].text, "0.3");  // a running total
    // The sum is 0.1 + 0.2 - 0.05 = 0.25. COUNT takes in the null row, giving 4, and the average
    // divides by that same 4: 0.25 / 4 = 0.0625. MIN and MAX pass over the null.
    EXPECT_EQ(boxes[4].text, "0.25 4 -0.05 0.2 0.0625");
}

// A group's footer, and its header repeated over it on a new page, name their own group:
// the data source has moved on to the next group's first row (or past the last row) when
// the group closes.
TEST(ReportEngine, GroupFootersAndRepeatedHeadersNameTheirOwnGroup) {
    Report rep;
    rep.LoadFromFile(TestData("group_footers.fr3"));
    // T is the outer group and P the inner one. "Cash" comes back under the second T, where its
    // total must start afresh: 7, not 107.
    RecordSetSource d(Rows({{"T", FieldType::Integer}, {"P", FieldType::Text}, {"V", FieldType::Integer}},
                           {{1, "Cash", 100}, {1, "Card", 50}, {2, "Cash", 7}}));
    rep.SetDataSource("d", &d);
    ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
    std::string pages;
    // A bar opens each page and a semicolon ends each text, so the one string shows where the
    // pages break as well as the order of the bands.
    for (const PageOut& page : rep.Prepared().pages) {
        pages += "|";
        for (const Box& b : page.boxes) pages += b.text + ";";
    }
    // Three bands a page: terminal 1's total goes to the second page under its own header.
    EXPECT_EQ(pages,
              "|T 1;P Cash;100;"
              "|T 1;Total Cash 100;P Card;"
              "|T 1;50;Total Card 50;"
              "|T 1;Cashier 1 150;T 2;"
              "|T 2;P Cash;7;"
              "|T 2;Total Cash 7;Cashier 2 7;");
}

TEST(ReportEngine, RollPaperGrowsAndCopiesRepeat) {
    OrdersPrint p(14);
    // The change goes into this print's own copy of the layout; the last check of the test makes
    // sure the cached one is untouched.
    Layout& own = p.rep.EditLayout();
    own.pages[0].setup.rollPaper = true;
    // Both values lie just outside the range of 1 to 1000 and are refused.
    ASSERT_FALSE(p.rep.SetCopies(0));
    ASSERT_FALSE(p.rep.SetCopies(1001));
    ASSERT_TRUE(p.rep.SetCopies(2));
    ASSERT_TRUE(p.rep.PrepareReport()) << p.rep.LastError();
    const PreparedReport& out = p.rep.Prepared();
    ASSERT_EQ(out.pages.size(), 2u);  // one grown page per copy
    // Equal pages mean that the second copy starts over: rows, totals and page numbers are those
    // of the first.
    EXPECT_EQ(out.pages[0], out.pages[1]);
    EXPECT_GT(out.pages[0].height, 120 * kPxPerMm);
    ExpectGolden(TestData("orders_roll.golden.txt"), PageModelText(out));
    // The shared layout kept its page.
    EXPECT_FALSE(CachedLayout(TestData("orders.fr3"))->pages[0].setup.rollPaper);
}

// The same report is prepared twice: first without the source its band names, which must fail,
// then with an empty one, so that the barcodes are reached.
TEST(ReportEngine, MissingSourceAndBarcodes) {
    Report rep;
    rep.SetLayout(std::make_shared<const Layout>(ParseLayout(R"(<report version="1" language="en">
      <page width="100" height="100">
        <band kind="reportTitle" name="T" height="60">
          <barcode name="Ean" bounds="0 0 150 50" symbology="ean13">[Code]</barcode>
          <barcode name="C128" bounds="160 0 150 50">[Code]</barcode>
          <barcode name="Qr" bounds="320 0 50 50" symbology="qr">[Code]</barcode>
        </band>
        <band kind="masterData" name="M" height="10" source="nowhere"/>
      </page></report>)")));
    EXPECT_FALSE(rep.PrepareReport());
    // The message has to name the missing source, so that the caller can tell which one was not
    // set.
    EXPECT_NE(rep.LastError().find("nowhere"), std::string::npos);
    // A source without rows is enough: the band has to find its source, not any data in it.
    CountedSource none(0, [](size_t, std::string_view) { return Value(); });
    rep.SetDataSource("nowhere", &none);
    // Set in lower case while the layout asks for [Code], so the lookup has to ignore case.
    rep.SetVariable("code", Value::Text("ABC-12"));
    ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
    const auto& boxes = rep.Prepared().pages.at(0).boxes;
    // Only the three title objects print, as the master band has no rows.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].kind, BoxKind::Text);  // EAN-13 refuses letters: printed as text
    EXPECT_EQ(boxes[0].text, "ABC-12");
    // The single warning is for the EAN-13 code; the other two symbologies take the letters and
    // the hyphen.
    ASSERT_EQ(rep.Warnings().size(), 1u);
    EXPECT_EQ(boxes[1].kind, BoxKind::Barcode);
    EXPECT_GT(boxes[1].bars.size(), 10u);
    EXPECT_EQ(boxes[2].kind, BoxKind::Barcode);
    // The bars must stay within the box's sides; 0.01 px allows for rounding.
    for (const Rect& r : boxes[1].bars) {
        EXPECT_GE(r.left, boxes[1].bounds.left - 0.01);
        EXPECT_LE(r.Right(), boxes[1].bounds.Right() + 0.01);
    }
}

// Covers rows that are computed rather than stored, a detail source that is opened anew for each
// master row, and names answered by a resolver.
TEST(ReportEngine, CountedRowsAndReopenedDetails) {
    Report rep;
    rep.SetLayout(std::make_shared<const Layout>(ParseLayout(R"(<report version="1" language="en">
      <page width="100" height="100">
        <band kind="masterData" name="M" height="10" source="m"><text name="A" bounds="0 0 90 10">[m.N][Asked]</text></band>
        <band kind="detailData" name="D" height="10" source="d" master="M"><text name="B" bounds="0 0 90 10">-[d.X]</text></band>
      </page></report>)")));
    // The field name is ignored: whatever is asked for, row 0 answers 1 and row 1 answers 2.
    CountedSource m(2, [](size_t row, std::string_view field) { return Value::Integer(int64_t(row) + 1); });
    std::vector<int> asked;
    // Called with the master standing on its current row. Master 1 gets the single row 10, master
    // 2 the rows 20 and 21.
    ReopenedSource d([&](const DataSource& master) {
        const int n = int(master.Field("N").AsInteger());
        asked.push_back(n);
        std::vector<std::vector<Variant>> rows;
        for (int i = 0; i < n; ++i) rows.push_back({n * 10 + i});
        return Rows({{"X", FieldType::Integer}}, rows);
    });
    rep.SetDataSource("m", &m);
    rep.SetDataSource("d", &d);
    // Names that are no variable go to the caller's resolver; what it does not answer is empty.
    rep.SetResolver([&](std::string_view name) -> std::optional<Value> {
        // This answers only after the detail has been opened exactly once. On the first master row
        // nothing has been opened yet, so the name stays empty; on the second it gives "?". The
        // name must therefore be looked up at each printing, and the master row printed before its
        // detail is opened.
        if (name == "Asked" && asked.size() == 1) return Value::Text("?");
        return std::nullopt;
    });
    ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
    std::string texts;
    for (const Box& b : rep.Prepared().pages.at(0).boxes) texts += b.text + " ";
    EXPECT_EQ(texts, "1 -10 2? -20 -21 ");
    // One opening for each master row, in order; a detail opened a second time would show up here
    // as an extra number.
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
}

// Labels run across the columns first and then start a new line, from the left in English and from
// the right in Arabic.
TEST(ReportEngine, LabelsFillColumnsThenLines) {
    for (const char* language : {"en", "ar"}) {
        Report rep;
        rep.SetLayout(std::make_shared<const Layout>(ParseLayout(std::string(R"(<report version="1" language=")") +
                                                                 language + R"(">
          <page width="100" height="100" margins="0 0 0 0">
            <band kind="masterData" name="M" height="30" source="m" columns="3" columnWidth="100">
              <text name="L" bounds=")" + (std::string(language) == "en" ? "0" : "210") +
                                                                 R"( 0 90 20">[m.N]</text>
            </band>
            <band kind="reportSummary" name="S" height="10"><text name="End" bounds="0 0 50 10">end</text></band>
          </page></report>)")));
        // Seven labels in three columns make two full lines and a third with one label. The
        // summary must clear that started line: 3 * 30 = 90.
        CountedSource m(7, [](size_t row, std::string_view) { return Value::Integer(int64_t(row) + 1); });
        rep.SetDataSource("m", &m);
        ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
        std::string places;
        for (const Box& b : rep.Prepared().pages.at(0).boxes)
            places += b.text + "@" + std::to_string(int(b.bounds.left)) + "," + std::to_string(int(b.bounds.top)) + " ";
        // In Arabic each next column is one column width of 100 further left: 210, 110, 10. The
        // summary stays at 0, as its band has no columns.
        EXPECT_EQ(places, std::string(language) == "en"
                              ? "1@0,0 2@100,0 3@200,0 4@0,30 5@100,30 6@200,30 7@0,60 end@0,90 "
                              : "1@210,0 2@110,0 3@10,0 4@210,30 5@110,30 6@10,30 7@210,60 end@0,90 ");
        // The columns and their width must survive being written as XML and parsed again.
        EXPECT_EQ(ParseLayout(LayoutToXml(rep.GetLayout())), rep.GetLayout());
    }
    // Columns without a column width are refused when the layout is parsed.
    EXPECT_THROW(
        ParseLayout(
            R"(<report version="1"><page><band kind="masterData" name="M" source="m" columns="2"/></page></report>)"),
        LayoutError);
}

// A tree's rows indent by their depth from the reading side; a deep row keeps a quarter
// of its width, and a value that is no number or not above 0 indents nothing.
TEST(ReportEngine, IndentMovesTheStartEdgeIn) {
    // Both languages use the same bounds, so that only the edge that moves differs.
    for (const char* language : {"en", "ar"}) {
        Report rep;
        rep.SetLayout(std::make_shared<const Layout>(
            ParseLayout(std::string(R"(<report version="1" language=")") + language + R"(">
          <page width="100" height="100" margins="0 0 0 0">
            <band kind="masterData" name="M" height="10" source="m">
              <text name="Name" bounds="100 0 200 10" indent="m.Level * 20">[m.Level]</text>
            </band>
          </page></report>)")));
        // Level 2 indents by 2 * 20 = 40 and leaves 160 of the 200. Level 500 would ask for 10000
        // and is held to 150, which leaves 50. The levels 0, -3, null and "x" indent nothing.
        RecordSetSource m(
            Rows({{"Level", FieldType::Integer}}, {{0}, {2}, {500}, {-3}, {Variant::Null()}, {std::string("x")}}));
        rep.SetDataSource("m", &m);
        ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
        std::string places;
        // Left edge and width are shown together: in English the left edge moves in, while in
        // Arabic it stays at 100 and the right edge moves in instead.
        for (const Box& b : rep.Prepared().pages.at(0).boxes)
            places += std::to_string(int(b.bounds.left)) + "+" + std::to_string(int(b.bounds.width)) + " ";
        EXPECT_EQ(places, std::string(language) == "en" ? "100+200 140+160 250+50 100+200 100+200 100+200 "
                                                        : "100+200 100+160 100+50 100+200 100+200 100+200 ")
            << language;
        // The indent expression must survive the way through XML as well.
        EXPECT_EQ(ParseLayout(LayoutToXml(rep.GetLayout())), rep.GetLayout());
    }
}

TEST(ReportLayoutFile, LoadSaveLoadAndMovingNamedObjects) {
    tallyra::testing::TempDir dir;
    const Layout original = LoadLayoutFile(TestData("orders.fr3"));
    SaveLayoutFile(original, dir / "copy.fr3");
    // Whole layouts are compared, so anything lost in saving makes them differ.
    EXPECT_EQ(LoadLayoutFile(dir / "copy.fr3"), original);
    // No temporary file stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // A screen moves objects by name, as the receipt and label options do, and saves.
    Layout edited = original;
    // Objects and bands are found without regard to case: the object asked for as QTY is looked up
    // as Qty further down.
    ReportObject* qty = edited.FindObject("QTY");
    ASSERT_NE(qty, nullptr);
    qty->bounds.left = 150;
    qty->bounds.width = 90;
    ASSERT_NE(edited.FindBand("masterdata1"), nullptr);
    // An unknown name gives null, so a caller must check before it moves anything.
    EXPECT_EQ(edited.FindObject("nothing"), nullptr);
    SaveLayoutFile(edited, dir / "copy.fr3");
    const LayoutPtr cached = CachedLayout(dir / "copy.fr3");
    // Only the left edge and the width were changed; the top of 0 and the height of 20 are still
    // the original's.
    EXPECT_EQ(cached->FindObject("Qty")->bounds, (Rect{150, 0, 90, 20}));
    EXPECT_EQ(*cached, edited);
}

// Two users saving one layout at once while a print reads it: the reader always finds one
// of the two layouts whole, and the last save stays.
TEST(ReportLayoutFile, SavesAtOnceNeverTearTheFile) {
    // Two writers save different layouts to one path while a reader keeps loading it. Any read
    // that is neither of the two layouts, or that fails, counts as torn.
    tallyra::testing::TempDir dir;
    const Layout original = LoadLayoutFile(TestData("orders.fr3"));
    Layout moved = original;
    moved.FindObject("QTY")->bounds.left = 150;
    moved.title = std::string(4000, 'x');  // the two files differ in length too
    const auto file = dir / "shared.fr3";
    // The file has to exist before the reader starts, or its first load would fail and count as
    // torn.
    SaveLayoutFile(original, file);
    std::atomic<bool> saving{true};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (saving) {
            try {
                const Layout read = LoadLayoutFile(file);
                if (!(read == original) && !(read == moved)) ++torn;
            } catch (const std::exception&) {
                // A half-written file would most likely not parse, and a missing one would not
                // open; both arrive here as exceptions.
                ++torn;
            }
        }
    });
    std::thread a([&] {
        for (int i = 0; i < 100; ++i) SaveLayoutFile(original, file);
    });
    std::thread b([&] {
        for (int i = 0; i < 100; ++i) SaveLayoutFile(moved, file);
    });
    // The writers are joined first and the flag cleared after, so the reader is at work for as
    // long as they save. Joining the reader before clearing it would wait for ever.
    a.join();
    b.join();
    saving = false;
    reader.join();
    EXPECT_EQ(torn, 0);
    // Which of the two threads saved last is not known, so one more save settles what the file
    // must hold.
    SaveLayoutFile(moved, file);
    EXPECT_EQ(LoadLayoutFile(file), moved);
    // After some two hundred saves the folder must still hold the layout file alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(ReportLayoutFile, FaultsNameFileLineAndObject) {
    // A line of 0 means that the line is not checked. An empty says is found in any message, so it
    // checks nothing either.
    struct Case {
        const char* xml;
        int line;
        const char* object;
        const char* says;
    };
    const Case cases[] = {
        {"<report version=\"1\">\n<page>\n<band kind=\"pageHeader\" height=\"5\">\n<text name=\"T1\" bounds=\"0 0 "
         "1\"/>",
         0, "", ""},  // not well formed: the parser's own position
        {"<report version=\"1\">\n<page>\n<band kind=\"pageHeader\" height=\"5\">\n<text name=\"T1\" bounds=\"0 0 1\"/>"
         "</band></page></report>",
         4, "T1", "4 numbers"},
        {"<report version=\"1\"><page>\n<band kind=\"x\" name=\"B\"/></page></report>", 2, "B", "unknown band"},
        {"<report version=\"1\"><page><band kind=\"pageHeader\">\n<text name=\"A\" bounds=\"0 0 1 1\">[1 +]</text>"
         "</band></page></report>",
         2, "A", "Expression"},
        {"<report version=\"1\"><page><band kind=\"pageHeader\">\n<text name=\"A\" bounds=\"0 0 1 1\" "
         "indent=\"(\"/></band></page></report>",
         2, "A", "Expression"},
        {"<report version=\"1\"><page><band kind=\"pageHeader\">\n<text name=\"A\" bounds=\"0 0 1 1\"/>\n"
         "<text name=\"a\" bounds=\"0 0 1 1\"/></band></page></report>",
         3, "a", "used twice"},
        {"<report version=\"1\"><page>\n<band kind=\"detailData\" name=\"D\" source=\"x\" "
         "master=\"M\"/></page></report>",
         2, "D", "master"},
        {"<report version=\"9\"><page/></report>", 1, "", "version"},
        {"<nothing/>", 1, "", "no report"},
    };
    for (const Case& c : cases) {
        try {
            // The file name is only passed along for the error to carry; the layout itself comes
            // from the string.
            ParseLayout(c.xml, "bad.fr3");
            // Reached only when the faulty layout was accepted.
            ADD_FAILURE() << c.xml;
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.File(), "bad.fr3");
            if (c.line) {
                EXPECT_EQ(e.Line(), c.line) << e.what();
            }
            EXPECT_EQ(e.Object(), c.object) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(CachedLayout("/nonexistent/x.fr3"), std::runtime_error);
}

// Names are gathered from text, conditions, indents, links and band sources alike, without any
// data at hand.
TEST(ReportLayoutFile, ReferencesNameEverythingALayoutReadsOfItsPrint) {
    const Layout layout = ParseLayout(R"(<report version="1"><page>
      <band kind="pageHeader" name="H" height="20" visible="ShowHead">
        <text name="Title" bounds="0 0 10 10">[FirmName] [IIF(db1.Cust_id > 0, db1.Cust_name, db1.Vendor_name)]</text>
      </band>
      <band kind="masterData" name="M" height="20" source="db1"/>
      <band kind="detailData" name="D" height="20" source="db2" master="M" links="Trans_id=Trans_ID">
        <text name="Qty" bounds="0 0 10 10" visible="db2.Qty &lt;&gt; 0" indent="db2.Depth">[db2."Qty"]</text>
        <picture name="Logo" bounds="0 0 10 10">'logo.png'</picture>
      </band>
      <band kind="pageFooter" name="F" height="20">
        <text name="Total" bounds="0 0 10 10">[SUM(db2.Gross, Lines)] [PAGE]</text>
      </band></page></report>)");
    using K = LayoutReference::Kind;
    // Qty of db2 is listed twice because both the object's condition and its text read it. The
    // link Trans_id=Trans_ID gives two fields, the left one of the detail's source and the right
    // one of the master's. PAGE and the quoted picture name are not references and do not appear.
    const std::vector<LayoutReference> expected{
        {K::Name, "", "ShowHead", "H"},
        {K::Name, "", "FirmName", "Title"},
        {K::Field, "db1", "Cust_id", "Title"},
        {K::Field, "db1", "Cust_name", "Title"},  // both branches, whatever the row
        {K::Field, "db1", "Vendor_name", "Title"},
        {K::Source, "db1", "", "M"},
        {K::Source, "db2", "", "D"},
        {K::Field, "db2", "Trans_id", "D"},
        {K::Field, "db1", "Trans_ID", "D"},
        {K::Field, "db2", "Qty", "Qty"},
        {K::Field, "db2", "Qty", "Qty"},
        {K::Field, "db2", "Depth", "Qty"},
        {K::Field, "db2", "Gross", "Total"},
        {K::Band, "", "Lines", "Total"},  // a band the layout lacks
    };
    std::vector<LayoutReference> got = LayoutReferences(layout);
    // Within one object the order follows the expression's nodes; compare as sets per object.
    auto key = [](const LayoutReference& r) { return std::tie(r.where, r.kind, r.source, r.name); };
    auto sorted = [&](std::vector<LayoutReference> v) {
        std::sort(v.begin(), v.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
        return v;
    };
    // Sorting drops no duplicates, so the number of times a name is read is compared too.
    EXPECT_EQ(sorted(got), sorted(expected));
}

// First, prints that share a layout must not mix their data; second, a layout loaded while it is
// being rewritten must be whole.
TEST(ReportConcurrency, ThreadsRenderAloneAndRewrittenLayoutsAreNeverTorn) {
    // Eight threads print the one shared layout with their own data.
    std::vector<std::string> alone(8), together(8);
    for (int t = 0; t < 8; ++t) {
        // Each thread number has its own row count and its own amounts, so a row or a total that
        // strayed in from another print would change the text. These first prints run one after
        // another and serve as the measure.
        OrdersPrint p(10 + t, t);
        ASSERT_TRUE(p.rep.PrepareReport());
        alone[size_t(t)] = PageModelText(p.rep.Prepared());
    }
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([t, &together] {
                // Repeating the prints gives the threads more chances to overlap; a later round
                // overwrites the text of the one before.
                for (int round = 0; round < 3; ++round) {
                    OrdersPrint p(10 + t, t);
                    // Each thread writes only its own element, so no lock is needed. A print that
                    // never succeeds leaves its element empty, and the comparison after the join
                    // then fails.
                    if (p.rep.PrepareReport()) together[size_t(t)] = PageModelText(p.rep.Prepared());
                }
            });
        for (auto& th : threads) th.join();
    }
    EXPECT_EQ(together, alone);

    // A layout rewritten while others load it is read whole: old or new.
    tallyra::testing::TempDir dir;
    Layout a = LoadLayoutFile(TestData("orders.fr3")), b = a;
    b.FindObject("Qty")->bounds.left = 10;
    b.title = std::string(5000, 'x');  // a different size, so the cache sees the change
    // Written once before the threads start, so that no reader finds the file missing.
    SaveLayoutFile(a, dir / "r.fr3");
    std::atomic<bool> stop = false;
    std::atomic<int> torn = 0, reads = 0;
    std::thread writer([&] {
        // The two layouts alternate, so each save changes the content of the file.
        for (int i = 0; i < 200; ++i) SaveLayoutFile(i % 2 ? a : b, dir / "r.fr3");
        stop = true;
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                try {
                    const LayoutPtr l = CachedLayout(dir / "r.fr3");
                    // Failures are counted, not asserted in the threads, and checked once they
                    // have all been joined.
                    if (!(*l == a) && !(*l == b)) ++torn;
                    ++reads;
                } catch (const std::exception&) {
                    ++torn;
                }
            }
        });
    // The writer sets the stop flag as its last act, so it is joined first and the readers then
    // run out by themselves.
    writer.join();
    for (auto& th : readers) th.join();
    EXPECT_EQ(torn, 0);
    // Without this the test would also pass if no reader had ever loaded the layout.
    EXPECT_GT(reads, 0);
}

using tallyra::testing::CommandOutput;

// The text is read back out of the finished PDF, so this covers shaping, the order of mixed
// directions and the formats together.
TEST(ReportOutput, PdfTextReadsBackInReadingOrder) {
    Report rep;
    rep.SetLayout(std::make_shared<const Layout>(ParseLayout(R"(<report version="1" language="ar">
      <page width="148" height="100">
        <band kind="reportTitle" name="T" height="120">
          <text name="Words" bounds="0 0 480 24" align="right">المخزن الرئيسي</text>
          <text name="Negative" bounds="0 30 480 24" align="right">الرصيد [Balance]</text>
          <text name="Amount" bounds="0 60 480 24" align="right" format="#,##0.00">[Amount]</text>
          <text name="Day" bounds="0 90 480 24" align="right">التاريخ [Day]</text>
        </band>
      </page></report>)")));
    // A negative number within right-to-left text: the minus sign must still stand before the
    // digits when the text is read back.
    rep.SetVariable("Balance", Value::Integer(-150));
    rep.SetVariable("Amount", Value::Money(*Currency::Parse("1250.75")));
    rep.SetVariable("Day", Value::Date(20190703));
    ASSERT_TRUE(rep.PrepareReport());
    tallyra::testing::TempDir dir;
    WritePdf(rep.Prepared(), dir / "r.pdf");
    const std::string text = tallyra::testing::PdfText(dir / "r.pdf");
    EXPECT_NE(text.find("المخزن الرئيسي"), std::string::npos) << text;
    EXPECT_NE(text.find("-150"), std::string::npos) << text;
    EXPECT_NE(text.find("1,250.75"), std::string::npos) << text;
    EXPECT_NE(text.find("2019/07/03"), std::string::npos) << text;
    // Shaped letters are extracted as the letters themselves, not their presentation forms.
    const std::u16string wide = Utf8ToUtf16(text);
    for (char16_t c : wide) EXPECT_FALSE((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) << int(c);
}

// A text longer than its box's one line (an amount in words) is set in smaller type until
// all its lines fit: every word of it is printed, and a short text keeps its size.
TEST(ReportOutput, ATextTooLongForItsBoxIsSetSmallerNeverCut) {
    // Far too long for one line of the 400 px box, so it has to wrap, and the box is only 22 px
    // high.
    const std::string words =
        "ONLY Ninety Nine Millions And Nine Hundreds And Ninety Nine Thousands And Nine Hundreds And Ninety Nine "
        "Reyal And Ninety Nine Halala";
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        Report rep;
        rep.SetLayout(std::make_shared<const Layout>(ParseLayout(std::string(R"(<report version="1" language=")") +
                                                                 language + R"(">
          <page width="148" height="100">
            <band kind="reportTitle" name="T" height="80">
              <text name="Words" bounds="0 0 400 22" borders="b">[Words]</text>
              <text name="Below" bounds="0 26 400 22">Paid in cash</text>
            </band>
          </page></report>)")));
        rep.SetVariable("Words", Value::Text(words));
        ASSERT_TRUE(rep.PrepareReport());
        const PreparedReport& prepared = rep.Prepared();
        tallyra::testing::TempDir dir;
        WritePdf(prepared, dir / "r.pdf");
        std::string text = tallyra::testing::PdfText(dir / "r.pdf");
        // The extracted text breaks where the print wrapped; with spaces in place of the breaks a
        // phrase can be found even across two lines.
        std::replace(text.begin(), text.end(), '\n', ' ');
        // The end of the sentence is looked for, since that is what a cut would lose.
        EXPECT_NE(text.find("Ninety Nine Reyal And Ninety Nine Halala"), std::string::npos) << text;
        EXPECT_NE(text.find("Paid in cash"), std::string::npos) << text;
        // The sizes are read from the prepared boxes, so the shrinking has to happen while the
        // pages are laid out, before any writer sees them.
        double wordsSize = 0, belowSize = 0;
        for (const Box& b : prepared.pages.at(0).boxes) {
            if (b.name == "Words") wordsSize = b.font.size;
            if (b.name == "Below") belowSize = b.font.size;
        }
        // The short text keeps its size and serves as the measure: the long one must be smaller,
        // yet still more than half of it, as it is to shrink only as far as it needs.
        EXPECT_LT(wordsSize, belowSize);
        EXPECT_GT(wordsSize, belowSize / 2);
    }
}

// Follows pictures from the layout into both the PDF and the spreadsheet: two that can be used,
// one whose name leads out of the folder and one that does not exist.
TEST(ReportOutput, PicturesFromTheirFolderOnly) {
    tallyra::testing::TempDir dir;
    image::Bitmap red(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) red.pixel(x, y)[1] = 0;
    image::SaveFile(red, (dir / "logo.png").string(), image::Format::Png);
    image::Bitmap blue(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) blue.pixel(x, y)[0] = 0;
    image::SaveFile(blue, (dir / "photo.jpg").string(), image::Format::Jpeg);
    std::filesystem::create_directories(dir / "pictures");
    // Moved, not copied, so the pictures folder holds the only copy of each file.
    std::filesystem::rename(dir / "logo.png", dir / "pictures" / "logo.png");
    std::filesystem::rename(dir / "photo.jpg", dir / "pictures" / "photo.jpg");
    Report rep;
    rep.SetLayout(std::make_shared<const Layout>(ParseLayout(R"(<report version="1" language="en">
      <page width="100" height="100">
        <band kind="reportTitle" name="T" height="60">
          <picture name="Logo" bounds="0 0 80 40">logo.png</picture>
          <picture name="Photo" bounds="100 0 80 40">[Photo]</picture>
          <picture name="Escape" bounds="200 0 80 40">../logo.png</picture>
          <picture name="Missing" bounds="300 0 80 40">none.png</picture>
        </band>
      </page></report>)")));
    rep.SetPicturesFolder(dir / "pictures");
    // One picture is named outright in the layout and the other through a variable, so both ways
    // of naming are tried.
    rep.SetVariable("Photo", Value::Text("photo.jpg"));
    ASSERT_TRUE(rep.PrepareReport());
    // The two refused pictures leave no box and one warning each, and the print as a whole still
    // succeeds.
    EXPECT_EQ(rep.Prepared().pages.at(0).boxes.size(), 2u);
    EXPECT_EQ(rep.Warnings().size(), 2u);
    WritePdf(rep.Prepared(), dir / "p.pdf");
    const std::string list = CommandOutput("pdfimages -list '" + (dir / "p.pdf").string() + "'");
    size_t images = 0;  // the listing's rows after its two heading lines
    for (size_t at = 0; (at = list.find('\n', at)) != std::string::npos; ++at) ++images;
    // The min keeps the unsigned count from wrapping round to a huge number when the command
    // printed fewer than two lines.
    images -= std::min<size_t>(images, 2);
    EXPECT_EQ(images, 2u) << list;
    WriteXlsx(rep.Prepared(), dir / "p.xlsx");
    const std::string files = CommandOutput("unzip -l '" + (dir / "p.xlsx").string() + "'");
    // The endings show that each picture keeps its own format: the PNG stays a PNG and the JPEG a
    // JPEG.
    EXPECT_NE(files.find("xl/media/image1.png"), std::string::npos) << files;
    EXPECT_NE(files.find("xl/media/image2.jpeg"), std::string::npos) << files;
}

// The spreadsheet is made from the same prepared pages as the PDF, so the boxes must still carry
// their values as numbers and not just as printed text.
TEST(ReportOutput, SpreadsheetKeepsNumbersAndDirection) {
    OrdersPrint p(14);
    ASSERT_TRUE(p.rep.PrepareReport());
    tallyra::testing::TempDir dir;
    WriteXlsx(p.rep.Prepared(), dir / "r.xlsx");
    // An xlsx file is a zip archive: numbers stand in the sheet itself, while the texts looked for
    // here are kept in the shared strings.
    const std::string sheet = CommandOutput("unzip -p '" + (dir / "r.xlsx").string() + "' xl/worksheets/sheet1.xml");
    const std::string strings = CommandOutput("unzip -p '" + (dir / "r.xlsx").string() + "' xl/sharedStrings.xml");
    EXPECT_NE(sheet.find("rightToLeft=\"1\""), std::string::npos);
    EXPECT_NE(sheet.find("<v>1250.75</v>"), std::string::npos);  // the amount is a number
    EXPECT_NE(sheet.find("<v>-150</v>"), std::string::npos);
    // The places where the print starts a new page become row breaks in the sheet.
    EXPECT_NE(sheet.find("<rowBreaks"), std::string::npos);
    EXPECT_NE(strings.find("المخزن: الرئيسي"), std::string::npos);
    EXPECT_NE(strings.find("صفحة 2 من"), std::string::npos);  // the page headers are kept
}

// A date column is a column of dates in the sheet, shown as the print shows it in each
// language; a date the sheet cannot hold (a Hijri year) and a time keep the print's text.
TEST(ReportOutput, SpreadsheetDatesAreDates) {
    struct Case { const char* language; const char* shown; const char* excelFormat; };
    // Each language has its own order of day, month and year, and the sheet's format must match
    // the printed one.
    for (const Case& c : {Case{"en", "15/03/2026", "dd/mm/yyyy"}, Case{"ar", "2026/03/15", "yyyy/mm/dd"}}) {
        SCOPED_TRACE(c.language);
        Report rep;
        rep.SetLayout(std::make_shared<const Layout>(ParseLayout(std::string(R"(<report version="1" language=")") +
                                                                 c.language + R"(">
          <page width="200" height="100">
            <band kind="masterData" name="M" height="10" source="d">
              <text name="Day" bounds="0 0 90 10" format="date">[d.Day]</text>
              <text name="Hijri" bounds="100 0 90 10" format="date">[d.Hijri]</text>
              <text name="At" bounds="200 0 90 10" format="time">[d.At]</text>
              <text name="Qty" bounds="300 0 90 10">[d.Qty]</text>
            </band>
          </page></report>)")));
        // All four values are plain integers, read by each object's format: 20260315 as year,
        // month and day, 1430 as 14:30, and 7 as a number because its object names no format.
        RecordSetSource d(Rows(
            {{"Day", FieldType::Integer}, {"Hijri", FieldType::Integer}, {"At", FieldType::Integer}, {"Qty", FieldType::Integer}},
            {{20260315, 14470915, 1430, 7}}));
        rep.SetDataSource("d", &d);
        ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
        EXPECT_EQ(rep.Prepared().pages.at(0).boxes.at(0).text, c.shown);  // the print, for comparison
        tallyra::testing::TempDir dir;
        WriteXlsx(rep.Prepared(), dir / "d.xlsx");
        const std::string book = (dir / "d.xlsx").string();
        const std::string sheet = CommandOutput("unzip -p '" + book + "' xl/worksheets/sheet1.xml");
        const std::string styles = CommandOutput("unzip -p '" + book + "' xl/styles.xml");
        const std::string strings = CommandOutput("unzip -p '" + book + "' xl/sharedStrings.xml");
        // Serial 46023 is 1 January 2026; 31 + 28 + 14 days later is 46096.
        EXPECT_NE(sheet.find("<v>46096</v>"), std::string::npos) << sheet;  // 15 March 2026 as a date serial
        // The integer the date came from must not land in the sheet as a number.
        EXPECT_EQ(sheet.find("20260315"), std::string::npos) << sheet;
        EXPECT_NE(styles.find(std::string("formatCode=\"") + c.excelFormat + "\""), std::string::npos) << styles;
        // The year 1447 lies before the spreadsheet's calendar, which begins in 1900, so this date
        // is looked for among the texts. Making one side a std::string compares the letters and
        // not the pointers.
        EXPECT_NE(strings.find(c.language == std::string("ar") ? "1447/09/15" : "15/09/1447"), std::string::npos);
        EXPECT_NE(strings.find("14:30"), std::string::npos) << strings;
        EXPECT_NE(sheet.find("<v>7</v>"), std::string::npos);  // numbers stay numbers
    }
}

}  // namespace
}  // namespace tallyra::report
