// The barcode label's design: millimetres become layout pixels and back; "Default" then
// "Preview" places the seven objects and stores the 30 settings; each language writes its
// own layout only; a layout without an object keeps the others moving; a bad field writes
// nothing; "A4" previews the sheet and leaves the one-label layout alone; a missing layout
// says so and nothing else; two users saving at once leave file and settings agreeing.
#include "inventory/Bar_code_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "inventory/BarcodeLabelTestSupport.h"
#include "testing/AppLogText.h"

using namespace tallyra;
using namespace tallyra::ui;
using report::Rect;

namespace {

class BarcodeOptionsTest : public tallyra::testing::BarcodeLabelTest {
protected:
    TBarcodeoptions& OpenOptions() { return Open<TBarcodeoptions>(); }
    static std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::vector<std::string> LabelSettings() {
        std::vector<std::string> values;
        for (int id = 217; id <= 246; ++id) values.push_back(Setting(id));
        return values;
    }
    Rect Bounds(const report::Layout& layout, const char* object) {
        const report::ReportObject* o = layout.FindObject(object);
        return o ? o->bounds : Rect{-1, -1, -1, -1};
    }
};

TEST(LabelPlaces, MillimetresBecomePixelsAndBack) {
    struct Case {
        int mm, px;
    };
    for (const Case c :
         {Case{0, 0}, Case{3, 11}, Case{6, 23}, Case{12, 45}, Case{23, 87}, Case{72, 272}, Case{1000, 3780}}) {
        EXPECT_EQ(LabelMmToPixels(c.mm), c.px) << c.mm;
        EXPECT_EQ(LabelPixelsToMm(c.px), c.mm) << c.px;
    }
}

TEST_P(BarcodeOptionsTest, DefaultThenPreviewPlacesTheObjectsAndStoresTheSettings) {
    // Opening shows a sample label at once; a new installation's settings take the shipped
    // layout's placement.
    TBarcodeoptions* opened = nullptr;
    const auto shown = ShownBy([&] { opened = &OpenOptions(); });
    TBarcodeoptions& f = *opened;
    ASSERT_EQ(shown.pdfs.size(), 1u) << shown.message;
    EXPECT_NE(shown.pdfs[0].find("Item Name"), std::string::npos) << shown.pdfs[0];
    EXPECT_EQ(f.txthzBarcode.Text(), "23");
    EXPECT_EQ(Setting(227), "23");
    EXPECT_FALSE(f.grpA4.Enabled());

    // A moved barcode, then "Default", then "Preview".
    Type(Ui(), f.txthzBarcode, "40");
    Type(Ui(), f.txtLabelWidth, "80.5");
    EXPECT_EQ(ShownBy([&] { Ui().Click(f.btnPreview); }).pdfs.size(), 1u);
    EXPECT_EQ(Bounds(SavedLayout("460e.fr3"), "bar1").left, 151);
    EXPECT_EQ(SavedLayout("460e.fr3").pages[0].setup.widthMm, 80.5);
    EXPECT_EQ(Setting(227), "40");
    Ui().Click(f.btnDefault);
    const auto preview = ShownBy([&] { Ui().Click(f.btnPreview); });
    ASSERT_EQ(preview.pdfs.size(), 1u);
    EXPECT_NE(preview.pdfs[0].find("100"), std::string::npos);

    const report::Layout layout = SavedLayout("460e.fr3");
    struct Place {
        const char* object;
        Rect pixels;
    };
    for (const Place& p :
         {Place{"Bar1", {87, 45, 272, 23}}, Place{"MName", {11, 11, 113, 113}}, Place{"MNameValue", {87, 11, 113, 113}},
          Place{"MSN", {11, 87, 113, 113}}, Place{"MPriceHeader", {11, 125, 113, 113}},
          Place{"MCurrency", {87, 125, 113, 113}}, Place{"MPriceValue", {125, 125, 113, 113}}})
        EXPECT_EQ(Bounds(layout, p.object), p.pixels) << p.object;
    EXPECT_EQ(layout.pages[0].setup.widthMm, 100);
    EXPECT_EQ(layout.pages[0].setup.heightMm, 45);
    const std::vector<std::string> defaults = {"100", "45", "3",  "3",  "30", "30", "23", "3",  "30", "30",
                                               "23",  "12", "72", "6",  "3",  "23", "30", "30", "3",  "33",
                                               "30",  "30", "23", "33", "30", "30", "33", "33", "30", "30"};
    EXPECT_EQ(LabelSettings(), defaults);
    EXPECT_EQ(Module().SetupData.BarcodeLabel.HzBarcode, "23");

    // The layout read back: 11 pixels give 3 millimetres.
    Type(Ui(), f.txthzItemNameHeader, "");
    Type(Ui(), f.txtLabelWidth, "");
    Ui().Run([&] { f.ReadLabelLayout(); });
    EXPECT_EQ(f.txthzItemNameHeader.Text(), "3");
    EXPECT_EQ(f.txtLabelWidth.Text(), "100");
    EXPECT_EQ(Setting(219), "3");
    // Cancel writes nothing.
    Type(Ui(), f.txthzBarcode, "50");
    Ui().Click(f.btnCancel);
    EXPECT_EQ(Setting(227), "23");
    EXPECT_EQ(Bounds(SavedLayout("460e.fr3"), "Bar1").left, 87);
}

// Each language reads and writes its own one-label layout; the other's file is never
// touched, and Arabic placements are measured from the label's left edge too.
TEST_P(BarcodeOptionsTest, EachLanguageWritesItsOwnLayoutOnly) {
    auto& english = OpenOptions();
    TakeMessage();
    Ui().Click(english.btnDefault);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_FALSE(std::filesystem::exists(SessionLayout("460.fr3")));
    const std::string englishFile = Bytes(SessionLayout("460e.fr3"));
    Ui().CloseForm(english);

    Ui().Run([&] { Module().SetRTL(true); });
    auto& arabic = OpenOptions();
    ASSERT_EQ(TakeMessage(), "");
    Type(Ui(), arabic.txtVerBarcode, "20");
    Ui().Click(arabic.BtnOk);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "Barcodeoptions"), nullptr);
    EXPECT_EQ(Bounds(SavedLayout("460.fr3"), "Bar1"), (Rect{87, 76, 272, 23}));
    EXPECT_EQ(SavedLayout("460.fr3").language, "ar");
    EXPECT_EQ(Bytes(SessionLayout("460e.fr3")), englishFile);
}

// An object the layout lacks is left alone; the others still move.
TEST_P(BarcodeOptionsTest, ALayoutWithoutAnObjectKeepsTheOthersMoving) {
    report::Layout layout = report::LoadLayoutFile(Session().ProgramFolder() / "Reports" / "460e.fr3");
    for (report::Band& band : layout.pages[0].bands)
        std::erase_if(band.objects, [](const report::ReportObject& o) { return o.name == "MCurrency"; });
    std::filesystem::create_directories(SessionLayout(""));
    report::SaveLayoutFile(layout, SessionLayout("460e.fr3"));

    auto& f = OpenOptions();
    ASSERT_EQ(TakeMessage(), "");
    Type(Ui(), f.txthzBarcode, "30");
    Type(Ui(), f.txthzcurrency, "50");
    Type(Ui(), f.txtHzItemPrice, "60");
    EXPECT_EQ(ShownBy([&] { Ui().Click(f.btnPreview); }).pdfs.size(), 1u);
    const report::Layout saved = SavedLayout("460e.fr3");
    EXPECT_EQ(saved.FindObject("MCurrency"), nullptr);
    EXPECT_EQ(Bounds(saved, "Bar1").left, 113);
    EXPECT_EQ(Bounds(saved, "MPriceValue").left, 227);
    EXPECT_EQ(Setting(239), "50");
}

// A field that is no number in its range is refused, naming it; neither the layout nor the
// settings change.
TEST_P(BarcodeOptionsTest, ABadFieldIsRefusedAndWritesNothing) {
    auto& f = OpenOptions();
    TakeMessage();
    const std::string file = Bytes(SessionLayout("460e.fr3"));
    const std::vector<std::string> settings = LabelSettings();
    struct Case {
        TUniEdit* edit;
        const char* text;
        const char* names;
    };
    for (const Case& c :
         {Case{&f.txthzBarcode, "abc", "Barcode - Left"}, Case{&f.txtVerItemNo, "-1", "Item no. - Top"},
          Case{&f.txtWidthCurrency, "1001", "Currency - Width"}, Case{&f.txtHightItemPrice, "2.5", "Price - Height"},
          Case{&f.txtLabelWidth, "0", "Label width"}, Case{&f.txtLabelHeight, "x", "Label height"},
          Case{&f.txtLabelWidth, "-3", "Label width"}}) {
        const std::string before = c.edit->Text();
        Type(Ui(), *c.edit, c.text);
        Ui().Click(f.BtnOk);
        const std::string message = TakeMessage();
        EXPECT_NE(message.find(c.names), std::string::npos) << c.text << ": " << message;
        EXPECT_NE(tallyra::testing::ShownForm(Module(), "Barcodeoptions"), nullptr);
        EXPECT_EQ(Bytes(SessionLayout("460e.fr3")), file) << c.text;
        EXPECT_EQ(LabelSettings(), settings) << c.text;
        Type(Ui(), *c.edit, before);
    }
}

// "A4" previews the sheet layout of the session's language and leaves the one-label
// layout alone; the sheet's settings are open only then.
TEST_P(BarcodeOptionsTest, A4PreviewsTheSheetOnly) {
    for (bool arabic : {false, true}) {
        Ui().Run([&] { Module().SetRTL(arabic); });
        auto& f = OpenOptions();
        ASSERT_EQ(TakeMessage(), "");
        const std::string label = Bytes(SessionLayout(arabic ? "460.fr3" : "460e.fr3"));
        Ui().SetItemIndex(f.cbLabelType, 1);
        Ui().Change(f.cbLabelType);
        EXPECT_TRUE(f.grpA4.Enabled());
        Type(Ui(), f.txthzBarcode, "60");
        const auto sheet = ShownBy([&] { Ui().Click(f.btnPreview); });
        ASSERT_EQ(sheet.pdfs.size(), 1u) << sheet.message;
        EXPECT_EQ(f.LabelReport().FileName().filename(), arabic ? "461.fr3" : "461_e.fr3");
        size_t labels = 0;
        for (size_t at = 0; (at = sheet.pdfs[0].find("Item Name", at)) != std::string::npos; ++at) ++labels;
        EXPECT_EQ(labels, 21u);
        EXPECT_NE(sheet.pdfs[0].find(arabic ? "ريال" : "SR"), std::string::npos);
        EXPECT_EQ(Bytes(SessionLayout(arabic ? "460.fr3" : "460e.fr3")), label);
        EXPECT_EQ(Setting(227), "23");
        Ui().SetItemIndex(f.cbLabelType, 0);
        Ui().Change(f.cbLabelType);
        EXPECT_FALSE(f.grpA4.Enabled());
        Ui().CloseForm(f);
    }
}

// Another user's settings saved meanwhile stay: only the label's rows are written.
TEST_P(BarcodeOptionsTest, OnlyTheLabelsSettingsAreWritten) {
    auto& f = OpenOptions();
    TakeMessage();
    Conn().Db().Execute("Update Settings Set Setting_value = '1' Where Setting_id = 178 And User_ID = -1");
    ASSERT_FALSE(Module().SetupData.Show_Del_Document);
    Ui().Click(f.BtnOk);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Setting(178), "1");
}

// Without the layout of the session's language: "Can't load report file." and nothing else.
class BarcodeOptionsWithoutLayoutTest : public tallyra::testing::StockVoucherTest {};

TEST_P(BarcodeOptionsWithoutLayoutTest, SaysItCannotLoadTheLayoutAndWritesNothing) {
    auto& f = Open<TBarcodeoptions>();
    EXPECT_NE(TakeMessage().find("Can't load report file."), std::string::npos);
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "FormUrlView"), nullptr);
    EXPECT_EQ(
        Conn().Db().Scalar("Select Setting_value From Settings Where Setting_id = 227 And User_ID = -1").AsString(),
        "0");
    Ui().Click(f.btnDefault);
    EXPECT_NE(TakeMessage().find("Can't load report file."), std::string::npos);
    EXPECT_EQ(
        Conn().Db().Scalar("Select Setting_value From Settings Where Setting_id = 227 And User_ID = -1").AsString(),
        "0");
    EXPECT_FALSE(std::filesystem::exists(Session().ProgramFolder() / "files" / "Reports" / "460e.fr3"));
}

// Two users saving placements at once: the last save wins in the file and in the settings
// alike, and a print meanwhile reads a whole layout.
class BarcodeOptionsRaceTest : public tallyra::testing::WithSecondUser<BarcodeOptionsTest> {
protected:
    void SetUp() override {
        WithSecondUser::SetUp();
        if (IsSkipped()) return;
        // One installation: the second session works in the first one's files folder.
        tallyra::testing::InstallShippedLayouts(Other());
        std::ofstream(Other().ProgramFolder() / "files" / "DatabasePath.ini")
            << "[path]\ncurrent=" << (Session().ProgramFolder() / "files").string() << "\n";
        Other().Ui().Run([&] { Other().Module().UniGUIMainModuleCreate(); });
        Other().Module().SetRTL(false);
    }
};

TEST_P(BarcodeOptionsRaceTest, TheLastSaveWinsInFileAndSettingsAlike) {
    auto& mine = OpenOptions();
    TakeMessage();
    TBarcodeoptions* theirs = nullptr;
    Other().Ui().Run([&] {
        theirs = &Other().Module().Form<TBarcodeoptions>();
        theirs->Show();
    });
    tallyra::testing::TakeLastMessage(Other());
    for (int round = 0; round < 4; ++round) {
        Type(Ui(), mine.txthzBarcode, "30");
        Type(Other().Ui(), theirs->txthzBarcode, "40");
        Race([&] { Ui().Run([&] { mine.ApplyLabelLayout(); }); },
             [&] { Other().Ui().Run([&] { theirs->ApplyLabelLayout(); }); });
        EXPECT_EQ(TakeMessage(), "") << tallyra::testing::AppLogText(Session());
        EXPECT_EQ(tallyra::testing::TakeLastMessage(Other()), "") << tallyra::testing::AppLogText(Other());
        const double left = Bounds(SavedLayout("460e.fr3"), "Bar1").left;
        ASSERT_TRUE(left == 113 || left == 151) << left;
        EXPECT_EQ(Setting(227), left == 113 ? "30" : "40") << round;
    }
}

}  // namespace

TALLYRA_DB_ENGINES(BarcodeOptionsTest);
TALLYRA_DB_ENGINES(BarcodeOptionsWithoutLayoutTest);
TALLYRA_DB_ENGINES(BarcodeOptionsRaceTest);
