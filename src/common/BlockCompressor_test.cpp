/*
 * Round-trips byte strings and files through TDGCompressor and checks the stored layout on the
 * way. Bytes makes repeatable input, Compress and Restore run the stream methods in memory, and
 * Blocks walks the stored headers so that a test can check block sizes without decompressing.
 * Several tests then change stored bytes, cut a file or leave out the cipher, to pin down which
 * damage throws, which is only reported, and what is on disk afterwards.
 */
#include "common/BlockCompressor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "testing/TempDir.h"

using namespace tallyra;

namespace {

// The fixed seed gives the same random content on each run. The plain pattern repeats every seven
// bytes and compresses well; the random one does not, which the check for a block that grows
// relies on.
std::string Bytes(size_t n, bool random) {
    std::string s(n, '\0');
    std::mt19937 gen(7);
    for (size_t i = 0; i < n; ++i) s[i] = random ? char(gen()) : char('a' + i % 7);
    return s;
}

// Steps from header to header by the stored size and stops when fewer than 8 bytes are left. The
// sizes are taken as they stand, so this is for intact compressor output.
std::vector<TDGBlockDesc> Blocks(const std::string& stored) {
    std::vector<TDGBlockDesc> out;
    for (size_t at = 0; at + 8 <= stored.size();) {
        auto i32 = [&](size_t p) {
            // Each char becomes uint8_t first, because a negative char would fill the higher bytes
            // with ones. The bytes 00 8C 00 00 give 0x8C00, which is 35840.
            return int32_t(uint32_t(uint8_t(stored[p])) | uint32_t(uint8_t(stored[p + 1])) << 8 |
                           uint32_t(uint8_t(stored[p + 2])) << 16 | uint32_t(uint8_t(stored[p + 3])) << 24);
        };
        out.push_back({i32(at), i32(at + 4)});
        at += 8 + size_t(out.back().Size);
    }
    return out;
}

std::string Compress(const std::string& plain, TDGCompressor& c) {
    std::istringstream in(plain);
    std::ostringstream out;
    c.CompressStream(in, out);
    return out.str();
}

std::string Restore(const std::string& stored, TDGCompressor& c) {
    std::istringstream in(stored);
    std::ostringstream out;
    c.DecompressStream(in, out);
    return out.str();
}

// XOR with the same byte undoes itself, so decrypting can reuse EncryptData, and the length does
// not change.
struct XorCipher : TDGCipherBase {
    std::vector<uint8_t> EncryptData(const uint8_t* d, size_t n) override {
        std::vector<uint8_t> v(d, d + n);
        for (auto& b : v) b ^= 0x5A;
        return v;
    }
    std::vector<uint8_t> DecryptData(const uint8_t* d, size_t n) override { return EncryptData(d, n); }
};

}  // namespace

TEST(BlockCompressor, BlocksOfTheStoredFormat) {
    struct Case { size_t size; bool random; std::vector<int32_t> initialSizes; };
    // The sizes sit around the block limit: empty input stores no block, 35841 leaves a second
    // block of one byte, and 100000 is 2 * 35840 + 28320.
    for (const Case& c : {Case{0, false, {}}, Case{35840, false, {35840}}, Case{35841, false, {35840, 1}},
                          Case{100000, true, {35840, 35840, 28320}}}) {
        const std::string plain = Bytes(c.size, c.random);
        TDGCompressor comp;
        int64_t lastProgress = -1;
        comp.FOnProgress = [&](int64_t p, int64_t max) { lastProgress = p; EXPECT_EQ(max, int64_t(c.size)); };
        const std::string stored = Compress(plain, comp);
        std::vector<int32_t> sizes;
        for (const TDGBlockDesc& b : Blocks(stored)) sizes.push_back(b.InitialSize);
        EXPECT_EQ(sizes, c.initialSizes) << c.size;
        if (c.size > 0) {
            EXPECT_EQ(lastProgress, int64_t(c.size));
        }
        if (c.random) {
            EXPECT_GT(Blocks(stored)[0].Size, 35840);  // incompressible data grows a little
        }

        TDGCompressor back;
        int64_t restoredProgress = 0;
        back.FOnProgress = [&](int64_t p, int64_t) { restoredProgress = p; };
        EXPECT_EQ(Restore(stored, back), plain) << c.size;
        // While restoring, progress counts stored bytes, headers included, not the restored ones.
        EXPECT_EQ(restoredProgress, int64_t(stored.size()));
    }
}

TEST(BlockCompressor, CipherBetweenCompressionAndStorage) {
    XorCipher cipher;
    TDGCompressor c;
    c.FCipher = &cipher;
    const std::string plain = Bytes(50000, false);
    const std::string stored = Compress(plain, c);
    // Without the cipher the altered bytes reach zlib as they are, which has to throw and not
    // return wrong text.
    TDGCompressor plainReader;
    EXPECT_THROW(Restore(stored, plainReader), std::runtime_error);
    EXPECT_EQ(Restore(stored, c), plain);
}

TEST(BlockCompressor, DocumentFilesAndDamage) {
    tallyra::testing::TempDir dir;
    const std::string plain = Bytes(80000, true);
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before it is compressed.
    std::ofstream(dir / "scan.pdf", std::ios::binary) << plain;
    ASSERT_TRUE(CompressDocumentFile(dir / "scan.pdf", dir / "stored"));
    ASSERT_TRUE(DecompressDocumentFile(dir / "stored", dir / "back.pdf"));
    std::ifstream back(dir / "back.pdf", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(back)), {}), plain);

    // Cut inside the second block: restoring fails, the first block was written.
    std::ifstream in(dir / "stored", std::ios::binary);
    std::string stored((std::istreambuf_iterator<char>(in)), {});
    // The second header starts after the first one's 8 bytes and its stored data. Keeping 20 bytes
    // more leaves that header whole, with only 12 bytes of its data.
    const size_t secondBlock = 8 + size_t(Blocks(stored)[0].Size);
    std::ofstream(dir / "cut", std::ios::binary) << stored.substr(0, secondBlock + 20);
    EXPECT_FALSE(DecompressDocumentFile(dir / "cut", dir / "partial"));
    EXPECT_EQ(std::filesystem::file_size(dir / "partial"), 35840u);

    // A header claiming more than the file holds is refused before anything is allocated.
    std::string lying = stored.substr(0, 8);
    // FF FF FF 7F is 2147483647, the largest positive size, so a check for negative sizes alone
    // would not refuse it.
    lying[4] = lying[5] = lying[6] = char(0xFF), lying[7] = 0x7F;
    std::ofstream(dir / "lying", std::ios::binary) << lying;
    EXPECT_FALSE(DecompressDocumentFile(dir / "lying", dir / "nothing"));
    EXPECT_FALSE(CompressDocumentFile(dir / "missing", dir / "x"));

    // A source that fails while it is read leaves no half stored file behind.
    std::filesystem::create_directory(dir / "folder");
    // The target exists beforehand, so its absence afterwards shows that it was removed and not
    // merely never created.
    std::ofstream(dir / "old", std::ios::binary) << "old";
    EXPECT_FALSE(CompressDocumentFile(dir / "folder", dir / "old"));
    EXPECT_FALSE(std::filesystem::exists(dir / "old"));
}

TEST(BlockCompressor, StoredSizesAreBoundedByWhatOneBlockCanBecome) {
    // A header claiming more than zlib can make of one block is damage, even when the file
    // is long enough to hold that much; a cipher is given room for its overhead.
    const std::string plain = Bytes(35840, true);
    TDGCompressor c;
    std::string stored = Compress(plain, c) + std::string(200000, 'x');
    const uint32_t claimed = 150000;
    // Writes the claimed size over bytes 4 to 7, low byte first: 150000 is 0x000249F0, stored as
    // F0 49 02 00.
    for (int i = 0; i < 4; ++i) stored[4 + i] = char((claimed >> (8 * i)) & 255);
    try {
        Restore(stored, c);
        ADD_FAILURE() << "restored a block of impossible size";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The stored document is damaged");
    }
    XorCipher cipher;
    c.FCipher = &cipher;
    EXPECT_EQ(Restore(Compress(plain, c), c), plain);
}

TEST(BlockCompressor, ALengthThatDiffersFromItsHeaderIsReportedAndKept) {
    TDGCompressor c;
    std::string stored = Compress("hello", c);
    // The size 5 is stored as 05 00 00 00, so changing the low byte is enough to claim 9.
    stored[0] = 9;  // the header claims 9 bytes
    int reported = 0;
    c.FOnDecompressFail = [&](const TDGBlockDesc& b, int64_t, int64_t out) {
        // The count proves that the handler ran; the expectations inside it would pass unnoticed
        // if it were never called.
        ++reported;
        EXPECT_EQ(b.InitialSize, 9);
        EXPECT_EQ(out, 5);
    };
    EXPECT_EQ(Restore(stored, c), "hello");
    EXPECT_EQ(reported, 1);
}
