/*
 * Checks TList_Image and TImgCtrl by running them on real picture files and looking at what they
 * leave behind. The fixture gives a test a program folder, a log kept inside it and a session with
 * its cache folder below it. A test writes its pictures, makes the calls through t.Run, then reads
 * the control, the returned path, the settings or the log. Image results are decoded again, so the
 * sizes compared are those of the picture itself.
 */
#include "common/ListImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "common/AppLog.h"
#include "lib/TextUtils.h"
#include "platform/ui/UiTester.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

struct TItemForm : TUniForm {
    explicit TItemForm(TUniSession& s) : TUniForm(s, "ItemForm") {}
    TUniImage img{*this, "img"};
};

image::Bitmap Sample() {
    image::Bitmap b(40, 30);
    // The largest values are 39 * 6 = 234 and 29 * 8 = 232, so neither product wraps in a uint8_t.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) b.pixel(x, y)[0] = uint8_t(x * 6), b.pixel(x, y)[2] = uint8_t(y * 8);
    return b;
}

class Pictures : public ::testing::Test {
protected:
    // Reads the whole log afresh on each call; a log file that does not exist yet gives an empty
    // text.
    std::string LogText() {
        std::ifstream in(AppLogFile());
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Stays first: the log scope, the items path and the session below are all built from this
    // folder, and members are initialised in the order of their declaration.
    tallyra::testing::ProgramFolderScope program;
    TAppLogFolderScope log{program.path()};
    std::filesystem::path items = program / "files" / "items";
    TUiTester t{PlainSession(TSessionStart{"1.2.3.4", program / "cache"})};
};

}  // namespace

TEST_F(Pictures, StoredPicturesOfEveryFormatAreShown) {
    std::filesystem::create_directories(items);
    auto& f = t.Open<TItemForm>();
    f.img.SetBounds(0, 0, 10, 8);
    TList_Image list;
    // Every format goes to the browser as a JPEG scaled to the control (at twice its size);
    // a picture with transparency as a PNG.
    image::Bitmap clear = Sample();
    // A single transparent pixel is enough to turn the output from JPEG into PNG.
    clear.pixel(0, 0)[3] = 0;
    struct Case {
        const char* name;
        image::Format format;
        image::Bitmap picture;
        const char* mime;
    };
    // The first element names Case because the list's type is deduced from it; the others can then
    // be plain braces.
    for (Case c : {Case{"a.png", image::Format::Png, Sample(), "image/jpeg"},
                   {"b.jpg", image::Format::Jpeg, Sample(), "image/jpeg"},
                   {"c.gif", image::Format::Gif, Sample(), "image/jpeg"},
                   {"d.bmp", image::Format::Bmp, Sample(), "image/jpeg"},
                   {"e.tif", image::Format::Tiff, Sample(), "image/jpeg"},
                   {"f.png", image::Format::Png, clear, "image/png"}}) {
        image::SaveFile(c.picture, (items / c.name).string(), c.format);
        t.Run([&] { list.LoadImagesNonTable(f.img, c.name, items); });
        EXPECT_EQ(f.img.MimeType(), c.mime) << c.name;
        const std::string& shown = f.img.PictureBytes();
        const image::Bitmap back =
            image::Decode(std::span(reinterpret_cast<const uint8_t*>(shown.data()), shown.size()));
        // Twice the 10 x 8 control is 20 x 16. A 40 x 30 picture fits with the factor min(20 / 40,
        // 16 / 30) = 0.5, which gives 20 x 15 and keeps its shape.
        EXPECT_EQ(back.width, 20) << c.name;
        EXPECT_EQ(back.height, 15) << c.name;
    }
    // Has to stand before the refused names below, which do write such lines.
    EXPECT_EQ(LogText().find("LoadImages:"), std::string::npos);

    // "0" and "" read nothing; a missing file, a name leading out of the folder and a file
    // that is no picture leave the control empty with one log line each.
    std::ofstream(items / "notes.png") << "not a picture";
    // This file exists one level above items, so its refusal cannot be put down to a missing file.
    std::ofstream(program / "files" / "secret.png") << "x";
    struct Refused {
        const char* name;
        bool logged;
    };
    for (Refused r : {Refused{"0", false},
                      {"", false},
                      {"missing.png", true},
                      {"../secret.png", true},
                      {"/etc/passwd", true},
                      {"notes.png", true}}) {
        // Fills the control first, so that an empty control afterwards shows the refused name
        // cleared it.
        t.Run([&] { list.LoadImagesNonTable(f.img, "a.png", items); });
        ASSERT_FALSE(f.img.PictureBytes().empty());
        // The log keeps growing through the loop; its size here marks where this case's own lines
        // begin.
        const size_t before = LogText().size();
        t.Run([&] { list.LoadImagesNonTable(f.img, r.name, items); });
        EXPECT_TRUE(f.img.PictureBytes().empty()) << r.name;
        const std::string added = LogText().substr(before);
        EXPECT_EQ(added.find("LoadImages:") != std::string::npos, r.logged) << r.name << ": " << added;
    }
}

TEST_F(Pictures, CameraPicturesAreScaledToTheConfiguredSize) {
    std::filesystem::create_directories(items);
    const std::string photo = (items / "camera.jpg").string();
    image::SaveFile(Sample(), photo, image::Format::Jpeg);
    TList_Image list;
    // Starts as "x" so that the check for "" proves the call cleared it.
    std::string stored = "x", file;
    t.Run([&] { file = list.Upload_Non_Table_Image(nullptr, nullptr, stored, true, "Photo", "Camera", photo); });
    EXPECT_EQ(stored, "");
    EXPECT_EQ(ReadIni("GenSetting", "ImageWidth", 0), "800");
    EXPECT_EQ(ReadIni("GenSetting", "ImageHeight", 0), "600");
    image::Bitmap rendered = image::LoadFile(file);
    // 40 x 30 and 800 x 600 are both 4:3, so the small picture is enlarged 20 times without a
    // change of shape.
    EXPECT_EQ(rendered.width, 800);
    EXPECT_EQ(rendered.height, 600);
    EXPECT_EQ(std::filesystem::path(file).parent_path(), t.Session().CacheFolder());

    // Another size is kept; another source, or no resize, keeps the file itself.
    WriteIni("GenSetting", "ImageWidth", 320);
    WriteIni("GenSetting", "ImageHeight", 240);
    t.Run([&] { file = list.Upload_Image(nullptr, nullptr, true, "", "", "", "Camera", photo, nullptr, ""); });
    EXPECT_EQ(image::LoadFile(file).width, 320);
    t.Run([&] { file = list.Upload_Non_Table_Image(nullptr, nullptr, stored, true, "Photo", "File", photo); });
    EXPECT_EQ(file, photo);

    // Renders at the same time get files of their own; a 1-bit render is one.
    std::vector<std::string> paths(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&, i] { TImgCtrl(program / "cache").RenderToTempBitmap(photo, 50 + i, paths[i], i == 0, 96, 60); });
    // The paths may be read once all threads have ended, not before.
    for (auto& th : threads) th.join();
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(paths[i].empty());
        // The heights 50 to 53 tell the renders apart, so a file overwritten by another thread
        // would show here.
        EXPECT_EQ(image::LoadFile(paths[i]).height, 50 + i);
        for (int j = 0; j < i; ++j) EXPECT_NE(paths[i], paths[j]);
    }
    std::vector<std::uint8_t> mono = image::ReadFileBytes(paths[0]);
    // A BMP file holds its bits per pixel at offset 28, and paths[0] is the render that asked for
    // 1 bit.
    EXPECT_EQ(mono[28], 1);
    std::string none = "x";
    EXPECT_FALSE(
        TImgCtrl(program / "cache").RenderToTempBitmap((items / "missing.jpg").string(), 10, none, false, 96, 10));
    EXPECT_EQ(none, "");
}

TEST_F(Pictures, TheListFindsTheLastCopyThatStillExists) {
    std::ofstream(program / "one.png") << "1";
    std::ofstream(program / "two.png") << "2";
    TList_Image list;
    list.AddImg_Imglist(Variant(5), "items/5", "Photo", 0, (program / "one.png").string());
    list.AddImg_Imglist(Variant(6), "items/5", "Photo", 0, (program / "gone.png").string());
    list.AddImg_Imglist(Variant(5), "items/5", "Photo", 0, (program / "two.png").string());
    list.AddImg_Imglist(Variant(5), "items/5", "Photo", 0, (program / "gone.png").string());
    int index = 0;
    std::string local;
    // Entry 3 is the newest with key 5 but its file does not exist, so the search goes back to
    // entry 2. Entry 0 would match as well, but it is older.
    EXPECT_TRUE(list.FindInList("items/5", Variant(5), index, local));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(local, (program / "two.png").string());
    EXPECT_EQ(list.ListImg[3].CheckPath, "");         // its file is gone: it matches no more
    EXPECT_EQ(list.ListImg[1].CheckPath, "items/5");  // another key: untouched
    EXPECT_FALSE(list.FindInList("items/9", Variant(5), index, local));
    // The index still held 2 from the search before, so a failed search resets it.
    EXPECT_EQ(index, -1);
}
