/*
 * Tests the scaled picture cache on photos generated in a temporary folder. The first test shows
 * pictures in the controls of several sessions through the process-wide cache, then replaces the
 * file and asks for a missing one. The second works on caches of its own, to check the byte limit,
 * remembered failures and simultaneous requests.
 */
#include "common/ScaledPictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

struct TCardForm : TUniForm {
    explicit TCardForm(TUniSession& s) : TUniForm(s, "CardForm") {
        photo.SetBounds(10, 10, 150, 140);
        photo.Fit = pfStretch;
    }
    TUniImage photo{*this, "photo"};
};

// Two channels carry the column and row modulo 256, so column 256 starts again at 0 and the
// picture is not one flat colour.
image::Bitmap Photo(int w, int h) {
    image::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.pixel(x, y)[0] = uint8_t(x), b.pixel(x, y)[1] = uint8_t(y);
    return b;
}

image::Bitmap DecodeShown(const std::string& bytes) {
    return image::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

TEST(ScaledPictures, SessionsShareOneSmallCopyOfEachPhoto) {
    tallyra::testing::TempDir dir;
    const std::filesystem::path file = dir.path() / "big.jpg";
    image::SaveFile(Photo(2400, 1800), file.string(), image::Format::Jpeg);
    const std::uintmax_t stored = std::filesystem::file_size(file);

    std::vector<std::unique_ptr<TUiTester>> sessions;
    std::vector<TCardForm*> cards;
    for (int i = 0; i < 3; ++i) {
        sessions.push_back(std::make_unique<TUiTester>(PlainSession(TSessionStart{"1.2.3.4", dir.path() / "cache"})));
        TCardForm& card = sessions.back()->Open<TCardForm>();
        sessions.back()->Run([&] { EXPECT_TRUE(ShowScaledPicture(card.photo, file)); });
        cards.push_back(&card);
    }
    // One copy, scaled to twice the card's box, whatever the number of sessions.
    EXPECT_EQ(cards[0]->photo.SharedPicture().get(), cards[1]->photo.SharedPicture().get());
    EXPECT_EQ(cards[0]->photo.SharedPicture().get(), cards[2]->photo.SharedPicture().get());
    EXPECT_EQ(cards[0]->photo.MimeType(), "image/jpeg");
    const image::Bitmap shown = DecodeShown(cards[0]->photo.PictureBytes());
    // The card's photo is 150 by 140 and stretched, so the doubled box of 300 by 280 is filled
    // exactly.
    EXPECT_EQ(shown.width, 300);
    EXPECT_EQ(shown.height, 280);
    EXPECT_LT(cards[0]->photo.PictureBytes().size(), stored / 10);

    // A photo replaced on disk is read again; a missing one clears the control.
    std::filesystem::remove(file);
    // PNG bytes under a .jpg name still show, because the decoder is given only the bytes. The
    // path, and so the key, is unchanged; the new size or time is what makes Claim replace the
    // entry.
    image::SaveFile(Photo(100, 50), file.string(), image::Format::Png);
    sessions[0]->Run([&] { EXPECT_TRUE(ShowScaledPicture(cards[0]->photo, file)); });
    EXPECT_EQ(DecodeShown(cards[0]->photo.PictureBytes()).width, 100) << "a small photo is never enlarged";
    std::string why;
    sessions[1]->Run([&] { EXPECT_FALSE(ShowScaledPicture(cards[1]->photo, dir.path() / "gone.jpg", &why)); });
    EXPECT_TRUE(cards[1]->photo.PictureBytes().empty());
    EXPECT_FALSE(why.empty());
}

TEST(ScaledPictures, TheCacheIsBoundedAndDamagedPhotosAreRemembered) {
    tallyra::testing::TempDir dir;
    TScaledPictures cache(16 * 1024);
    for (int i = 0; i < 40; ++i) {
        const std::filesystem::path file = dir.path() / ("p" + std::to_string(i) + ".png");
        // Widths run from 64 to 103, and each file has its own path, so every pass adds a separate
        // entry.
        image::SaveFile(Photo(64 + i, 64), file.string(), image::Format::Png);
        ASSERT_NE(cache.Get(file, 200, 200, image::Fit::KeepAspect), nullptr);
    }
    EXPECT_LE(cache.CachedBytes(), 16u * 1024);
    // Fewer than 40 entries means that some were evicted to keep within the limit.
    EXPECT_LT(cache.Count(), 40u);

    // A file that is no picture: refused, and remembered as such while it is unchanged.
    TScaledPictures fresh;
    const std::filesystem::path bad = dir.path() / "bad.jpg";
    std::ofstream(bad, std::ios::binary) << "\xff\xd8\xff not really a photo";
    std::string first, second;
    EXPECT_EQ(fresh.Get(bad, 100, 100, image::Fit::Stretch, &first), nullptr);
    // A count of 1 shows that the failure was listed; one treated as transient would have been
    // dropped, leaving 0.
    EXPECT_EQ(fresh.Count(), 1u);
    EXPECT_EQ(fresh.Get(bad, 100, 100, image::Fit::Stretch, &second), nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(fresh.Count(), 1u);

    // Sessions asking for one photo at once get the one picture.
    const std::filesystem::path file = dir.path() / "shared.jpg";
    image::SaveFile(Photo(800, 600), file.string(), image::Format::Jpeg);
    std::vector<std::shared_ptr<const TScaledPicture>> got(16);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so got needs no lock. Even if the picture exceeds this
    // cache's 16 KiB, it stays as the newest entry, and a thread that starts late still finds it.
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = cache.Get(file, 300, 280, image::Fit::Stretch); });
    for (auto& t : threads) t.join();
    for (const auto& p : got) EXPECT_EQ(p.get(), got[0].get());
    // Needed besides the comparison above, which would also pass if every request had returned
    // null.
    ASSERT_NE(got[0], nullptr);
}
