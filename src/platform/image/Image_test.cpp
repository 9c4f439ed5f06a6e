#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/TempDir.h"

using namespace image;
using tallyra::testing::TempDir;

namespace {

// A picture with four coloured quadrants and a half-transparent corner pixel.
Bitmap Quadrants(int w = 16, int h = 12) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            bool right = x >= w / 2, bottom = y >= h / 2;
            p[0] = right ? 255 : 0;
            p[1] = bottom ? 255 : 0;
            p[2] = right && bottom ? 0 : 200;
            p[3] = 255;
        }
    return b;
}

int MaxDifference(const Bitmap& a, const Bitmap& b, bool alpha = true) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        if (alpha || i % 4 != 3) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return worst;
}

}  // namespace

TEST(Image, FormatsAreKnownByTheirBytesNotTheirNames) {
    Bitmap q = Quadrants();
    EXPECT_EQ(DetectFormat(Encode(q, Format::Png)), Format::Png);
    EXPECT_EQ(DetectFormat(Encode(q, Format::Jpeg)), Format::Jpeg);
    const std::uint8_t junk[] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(DetectFormat(junk), Format::Unknown);
    EXPECT_THROW(Decode(junk), ImageError);
    EXPECT_EQ(FormatFromFileName("Photo.JPG"), Format::Jpeg);
    EXPECT_EQ(FormatFromFileName("scan.tiff"), Format::Tiff);
    EXPECT_EQ(FormatFromFileName("noext"), Format::Unknown);
}

TEST(Image, PngAndJpegRoundTrip) {
    Bitmap q = Quadrants();
    q.pixel(0, 0)[3] = 128;
    EXPECT_EQ(MaxDifference(Decode(Encode(q, Format::Png)), q), 0);
    // JPEG is lossy and opaque: the colours come back close, on quadrant centres.
    Bitmap j = Decode(Encode(q, Format::Jpeg, {.jpegQuality = 95}));
    ASSERT_EQ(j.width, 16);
    ASSERT_EQ(j.height, 12);
    for (auto [x, y] : {std::pair{3, 3}, {12, 3}, {3, 9}, {12, 9}})
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(j.pixel(x, y)[c], q.pixel(x, y)[c], 12) << x << "," << y;
    EXPECT_EQ(j.pixel(5, 5)[3], 255);
}

TEST(Image, LosslessFormatsRoundTripInColourAndInOneBit) {
    // GIF's colour reduction works on five bits per channel, so it may move a colour by 7.
    struct Case {
        Format format;
        bool keepsAlpha;
        int tolerance;
    };
    Bitmap q = Quadrants();
    Bitmap mono = ToMonochrome(q);
    for (Case c :
         {Case{Format::Png, true, 0}, {Format::Gif, false, 7}, {Format::Bmp, false, 0}, {Format::Tiff, true, 0}}) {
        SCOPED_TRACE(int(c.format));
        std::vector<std::uint8_t> bytes = Encode(q, c.format);
        EXPECT_EQ(DetectFormat(bytes), c.format);
        EXPECT_LE(MaxDifference(Decode(bytes), q, c.keepsAlpha), c.tolerance);
        std::vector<std::uint8_t> oneBit = Encode(q, c.format, {.monochrome = true});
        EXPECT_EQ(MaxDifference(Decode(oneBit), mono), 0);
    }
    // A 1-bit bitmap really is one bit per pixel: 16 pixels fit a 4-byte row.
    std::vector<std::uint8_t> bmp = Encode(q, Format::Bmp, {.monochrome = true});
    EXPECT_EQ(bmp[28], 1);
    EXPECT_EQ(bmp.size(), 14u + 40 + 8 + 4 * 12);
}

TEST(Image, DamagedFilesThrowInsteadOfCrashing) {
    for (Format f : {Format::Png, Format::Jpeg, Format::Gif, Format::Bmp, Format::Tiff}) {
        std::vector<std::uint8_t> bytes = Encode(Quadrants(), f);
        bytes.resize(bytes.size() / 2);
        EXPECT_THROW(Decode(bytes), ImageError) << int(f);
    }
}

TEST(Image, ScaleStretchesToTheExactSize) {
    Bitmap q = Quadrants(16, 12);
    EXPECT_EQ(MaxDifference(Scale(q, 16, 12), q), 0);
    Bitmap big = Scale(q, 160, 120);
    EXPECT_EQ(big.width, 160);
    EXPECT_EQ(big.height, 120);
    EXPECT_EQ(big.pixel(10, 10)[2], 200);  // top-left quadrant stays there
    EXPECT_EQ(big.pixel(150, 110)[0], 255);
    Bitmap small = Scale(q, 2, 2);
    EXPECT_EQ(small.pixel(1, 1)[0], 255);
    EXPECT_EQ(small.pixel(0, 0)[0], 0);
}

TEST(Image, MonochromeIsBlackOrWhite) {
    Bitmap m = ToMonochrome(Quadrants());
    for (std::size_t i = 0; i < m.rgba.size(); ++i) EXPECT_TRUE(m.rgba[i] == 0 || m.rgba[i] == 255);
    EXPECT_EQ(m.pixel(15, 11)[0], 255);  // yellow is light
    EXPECT_EQ(m.pixel(0, 0)[0], 0);      // dark blue is dark
}

TEST(Image, FilesAreSavedWholeAndReadBack) {
    TempDir dir;
    std::string path = (dir.path() / "pic.png").string();
    SaveFile(Quadrants(), path, Format::Png);
    EXPECT_EQ(MaxDifference(LoadFile(path), Quadrants()), 0);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_THROW(LoadFile((dir.path() / "missing.png").string()), ImageError);
}

TEST(Image, OversizedHeadersAreRefusedBeforeAllocating) {
    EXPECT_THROW(Bitmap(200000, 200000), ImageError);
    EXPECT_THROW(Bitmap(0, 5), ImageError);
}
