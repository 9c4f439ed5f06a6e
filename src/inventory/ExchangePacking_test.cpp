// Exchange files: texts come back unchanged (and any unzip tool reads them); archives of
// other shapes, damaged ones and ones that unpack past the limit are refused with a text.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "inventory/Export_Import_Vouchers.h"
#include "lib/BiTextError.h"
#include "testing/PdfText.h"
#include "testing/TempDir.h"

using namespace tallyra;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the importer opens it.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// What any unzip tool reads from the archive.
std::string Unzip(const std::filesystem::path& p) {
    return tallyra::testing::CommandOutput("unzip -p " + tallyra::testing::ShellQuoted(p));
}

// An archive of stored (unpacked) entries, as other tools write them.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto put = [](std::string& o, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) o += char((v >> (8 * i)) & 0xff);
    };
    std::string zip, central;
    for (const auto& [name, text] : entries) {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
        // Taken before the header is added, as the directory needs the entry's start: with a.xml
        // holding 4 bytes, the second entry starts at 30 + 5 + 4 = 39.
        const uint32_t at = uint32_t(zip.size());
        // Fills the entries and the directory in one pass but in two strings, because the
        // directory follows the last entry and its offset is known only then.
        for (std::string* o : {&zip, &central}) {
            const bool c = o == &central;
            put(*o, c ? 0x02014b50 : 0x04034b50, 4);
            if (c) put(*o, 20, 2);
            put(*o, 20, 2), put(*o, 0, 2), put(*o, 0, 2), put(*o, 0, 4), put(*o, crc, 4);
            put(*o, uint32_t(text.size()), 4), put(*o, uint32_t(text.size()), 4), put(*o, uint32_t(name.size()), 2);
            put(*o, 0, 2);
            if (c) put(*o, 0, 2), put(*o, 0, 2), put(*o, 0, 2), put(*o, 0, 4), put(*o, at, 4);
            *o += name;
            if (!c) *o += text;
        }
    }
    const uint32_t centralAt = uint32_t(zip.size());
    zip += central;
    put(zip, 0x06054b50, 4), put(zip, 0, 4), put(zip, uint32_t(entries.size()), 2);
    put(zip, uint32_t(entries.size()), 2), put(zip, uint32_t(central.size()), 4), put(zip, centralAt, 4),
        put(zip, 0, 2);
    return zip;
}

}  // namespace

TEST(ExchangePacking, TextsComeBackUnchanged) {
    tallyra::testing::TempDir dir;
    std::string large;
    for (int i = 0; i < 20000; ++i) large += "<R I=\"A" + std::to_string(i) + "\" a=\"صنف\"/>";
    for (const std::string& text : {std::string(), std::string("<ItemTransfer a=\"ع&amp;\"/>"), large}) {
        SCOPED_TRACE(text.size());
        TExpVoucher exp;
        ASSERT_TRUE(exp.ConvertXmlStrToCompressedFile(dir / "v.zip", text));
        EXPECT_EQ(TImportVoucher().CompressedFileToConvertXmlStr(dir / "v.zip"), text);
        // A foreign reader checks the headers as well; a mistake shared by Pack and Unpack would
        // pass the line above.
        EXPECT_EQ(Unzip(dir / "v.zip"), text);
    }
    WriteFile(dir / "stored.zip", StoredZip({{"a.xml", "<Stores/>"}}));
    EXPECT_EQ(TImportVoucher().CompressedFileToConvertXmlStr(dir / "stored.zip"), "<Stores/>");
    WriteFile(dir / "empty.zip", "");
    EXPECT_EQ(TImportVoucher().CompressedFileToConvertXmlStr(dir / "empty.zip"), "");
}

TEST(ExchangePacking, OtherFilesAreRefused) {
    tallyra::testing::TempDir dir;
    TExpVoucher exp;
    // A run of one letter packs very small, so this file passes the length check of ReadWholeFile
    // and is refused for the unpacked size in its directory.
    ASSERT_TRUE(exp.ConvertXmlStrToCompressedFile(dir / "big.zip", std::string(kExchangeUnpackedLimit + 1, 'a')));
    ASSERT_TRUE(exp.ConvertXmlStrToCompressedFile(dir / "small.zip", std::string(1000, 'b')));
    // The small archive claiming 10 bytes unpacked: the reader stops at what it declared.
    std::string lying = ReadFile(dir / "small.zip");
    // Pack writes no archive comment, so the directory's offset begins six bytes before the end.
    // Its two low bytes are enough, as 1000 equal letters pack far below 64 KB.
    const size_t central = size_t(uint8_t(lying[lying.size() - 6])) | size_t(uint8_t(lying[lying.size() - 5])) << 8;
    // Offset 24 of the directory record holds the unpacked size. 1000 is 0x03e8, so setting the
    // two low bytes to 10 and 0 turns it into 10.
    lying[central + 24] = 10;
    lying[central + 25] = 0;
    std::string cut = ReadFile(dir / "small.zip");
    // The end record still gives the directory's old offset c, but has itself moved from c + 58 to
    // c + 38. Unpack needs c + 46 to lie no further than that, so it refuses the directory.
    cut.erase(40, 20);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"two.zip", StoredZip({{"a.xml", "<a/>"}, {"b.xml", "<b/>"}}),
         "The file is no valid exchange file: it must hold exactly one entry and holds 2."},
        {"text.zip", "<ItemTransfer/> is no archive, whatever its name",
         "The file is no valid exchange file: it is no zip archive."},
        {"big.zip", ReadFile(dir / "big.zip"), "The file is no valid exchange file: its content is larger than 50 MB."},
        {"lying.zip", lying, "The file is no valid exchange file: its content is damaged."},
        {"cut.zip", cut, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / c.name, c.bytes);
        // A new importer for each case keeps an earlier ErrorMsg from satisfying the checks.
        TImportVoucher imp;
        EXPECT_THROW(imp.CompressedFileToConvertXmlStr(dir / c.name), TBiTextError);
        if (c.error) {
            EXPECT_EQ(imp.ErrorMsg, c.error);
        }
        EXPECT_FALSE(imp.ErrorMsg.empty());
    }
    TImportVoucher imp;
    EXPECT_THROW(imp.CompressedFileToConvertXmlStr(dir / "missing.zip"), TBiTextError);
    EXPECT_EQ(imp.ErrorMsg, "The file missing.zip cannot be read.");
    // Opening a file for writing creates no folders, so this fails at the open and comes back as
    // false, not as an exception.
    EXPECT_FALSE(exp.ConvertXmlStrToCompressedFile(dir / "no" / "such" / "v.zip", "<a/>"));
    EXPECT_EQ(exp.ErrorMsg, "The file v.zip cannot be written.");
}
