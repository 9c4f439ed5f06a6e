#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/image/ImageCodecs.h"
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

namespace {

// A GIF of a canvas and frames laid on it. Every frame's data is that of one pixel of colour
// 0: enough for 1x1 frames; a larger frame must be refused by its descriptor alone.
struct GifFrame {
    int left, top, width, height;
};
std::vector<std::uint8_t> GifOf(int canvasWidth, int canvasHeight, std::initializer_list<GifFrame> frames) {
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) { b.push_back(std::uint8_t(v & 0xFF)), b.push_back(std::uint8_t(v >> 8)); };
    put16(canvasWidth), put16(canvasHeight);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});  // two colours: black, white
    for (const GifFrame& f : frames) {
        b.push_back(0x2C);
        put16(f.left), put16(f.top), put16(f.width), put16(f.height);
        b.push_back(0);
        // Minimum code size 2; codes clear (4), 0, end (5) in three bits each.
        b.insert(b.end(), {2, 2, 0x44, 0x01, 0});
    }
    b.push_back(0x3B);
    return b;
}

}  // namespace

TEST(Image, EveryGifFrameIsCheckedBeforeItIsDecoded) {
    // A well-formed two-frame picture shows its first frame.
    Bitmap ok = Decode(GifOf(2, 2, {{0, 0, 1, 1}, {1, 1, 1, 1}}));
    EXPECT_EQ(ok.width, 2);
    EXPECT_EQ(ok.pixel(0, 0)[3], 255);
    EXPECT_EQ(ok.pixel(1, 1)[3], 0) << "only the first frame is shown";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> gif;
    } cases[] = {
        {"a 1x1 canvas with one frame of 20,000 by 20,000", GifOf(1, 1, {{0, 0, 20000, 20000}})},
        {"an oversized second frame", GifOf(1, 1, {{0, 0, 1, 1}, {0, 0, 60000, 60000}})},
        {"a frame placed far outside the canvas", GifOf(1, 1, {{65000, 65000, 1, 1}})},
    };
    for (const Case& c : cases) EXPECT_THROW(Decode(c.gif), ImageError) << c.what;
}

TEST(Image, DecodesRunWithinTheProcessBudgetOrAreRefused) {
    const DecodeLimits saved = GetDecodeLimits();
    SetDecodeLimits({.atOnce = 1, .pixels = 1000, .wait = std::chrono::milliseconds(50)});
    const std::vector<std::uint8_t> png = Encode(Quadrants(), Format::Png);  // 192 pixels
    {
        // Another decoder holds the only turn: this one is refused after the wait.
        detail::DecodeTurn other(10);
        EXPECT_THROW(Decode(png), ImageError);
    }
    {
        // Two may not hold more pixels than the budget together.
        SetDecodeLimits({.atOnce = 2, .pixels = 1000, .wait = std::chrono::milliseconds(50)});
        detail::DecodeTurn other(900);
        EXPECT_THROW(Decode(png), ImageError);
    }
    EXPECT_EQ(Decode(png).width, 16) << "the turn is free again";
    EXPECT_THROW(Decode(Encode(Quadrants(40, 40), Format::Png)), ImageError) << "beyond the whole budget";
    SetDecodeLimits(saved);
}

TEST(Image, PicturesShrinkToFitTheirBoxByAveraging) {
    // Fine stripes one pixel wide: averaging gives grey; sampling would give black or white.
    Bitmap stripes(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) std::fill_n(stripes.pixel(x, y), 3, std::uint8_t(x % 2 ? 255 : 0));
    struct Case {
        int boxW, boxH;
        Fit fit;
        int w, h;
    } cases[] = {
        {16, 16, Fit::KeepAspect, 16, 12},   {16, 16, Fit::Stretch, 16, 16},
        {100, 100, Fit::KeepAspect, 64, 48}, {100, 10, Fit::Stretch, 64, 10},  // never enlarged
        {32, 40, Fit::KeepAspect, 32, 24},
    };
    for (const Case& c : cases) {
        Bitmap out = ShrinkToFit(stripes, c.boxW, c.boxH, c.fit);
        EXPECT_EQ(out.width, c.w) << c.boxW << "x" << c.boxH;
        EXPECT_EQ(out.height, c.h) << c.boxW << "x" << c.boxH;
        if (out.width < 64) {
            EXPECT_NEAR(out.pixel(out.width / 2, out.height / 2)[0], 128, 8);
        }
    }
    // A large JPEG is read at a fraction of its size and still fills its box.
    const std::vector<std::uint8_t> jpeg = Encode(Quadrants(1600, 1200), Format::Jpeg);
    Bitmap small = DecodeToFit(jpeg, 150, 140, Fit::Stretch);
    EXPECT_EQ(small.width, 150);
    EXPECT_EQ(small.height, 140);
    EXPECT_FALSE(HasTransparency(small));
    Bitmap kept = DecodeToFit(jpeg, 150, 140, Fit::KeepAspect);
    EXPECT_EQ(kept.width, 150);
    EXPECT_EQ(kept.height, 113);
    EXPECT_LT(MaxDifference(kept, ShrinkToFit(Quadrants(1600, 1200), 150, 140, Fit::KeepAspect), false), 40);
}
