/*
 * Drives a TLogWriter against a temporary folder and reads the files back to check two limits on
 * log growth: repeats held back within a minute, and rotation by size. Time comes from FakeClock,
 * so a test lets a minute pass by adding 61s to now, which the next Append sees.
 */
#include "platform/rtl/LogFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/TempDir.h"

using namespace tallyra;
using namespace std::chrono_literals;

namespace {

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct FakeClock {
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
    // The function returned holds this, so the FakeClock must stay in place while the writer uses
    // it; the tests declare it first.
    TLogWriter::Clock Fn() {
        return [this] { return now; };
    }
};

}  // namespace

TEST(LogFile, RepeatedLinesAreWrittenOnceAMinuteWithTheirCount) {
    tallyra::testing::TempDir dir;
    FakeClock clock;
    TLogWriter log({}, clock.Fn());
    const auto file = dir.path() / "Tallyra.LOG";
    // The first of the 1396 calls writes the line; the other 1395 are only counted, yet still
    // return true.
    for (int i = 0; i < 1396; ++i) ASSERT_TRUE(log.Append(file, "Photos folder: No such file", "\r\n"));
    log.Append(file, "another line", "\r\n");
    EXPECT_EQ(Read(file), "Photos folder: No such file\r\nanother line\r\n");
    clock.now += 61s;
    log.Append(file, "Photos folder: No such file", "\r\n");
    EXPECT_EQ(Read(file),
              "Photos folder: No such file\r\nanother line\r\nPhotos folder: No such file [repeated 1395 times]\r\n");
    // A line that stops coming still has its count written once its minute has passed.
    log.Append(file, "Photos folder: No such file", "\r\n");
    clock.now += 61s;
    log.Append(file, "third", "\r\n");
    EXPECT_NE(Read(file).find("Photos folder: No such file [repeated 1 times]\r\nthird\r\n"), std::string::npos);
    // A long line is cut.
    log.Append(file, std::string(200000, 'x'), "\r\n");
    EXPECT_LT(std::filesystem::file_size(file), 5000u);
}

TEST(LogFile, FilesAreRotatedBySizeAndFewAreKept) {
    tallyra::testing::TempDir dir;
    FakeClock clock;
    TLogWriter log({.maxBytes = 1000, .keptFiles = 2}, clock.Fn());
    const auto file = dir.path() / "TallyraWeb.LOG";
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(log.Append(file, "line " + std::to_string(i) + std::string(40, '.'), "\n"));
    // A line takes at most 49 bytes, so the allowance of 60 lets the file pass the limit by one
    // line.
    EXPECT_LE(std::filesystem::file_size(file), 1000u + 60);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "TallyraWeb.LOG.1"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "TallyraWeb.LOG.2"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "TallyraWeb.LOG.3"));
    EXPECT_NE(Read(file).find("line 199"), std::string::npos);
    EXPECT_EQ(Read(dir.path() / "TallyraWeb.LOG.2").find("line 0."), std::string::npos) << "the oldest are gone";
    // A folder that does not exist makes Append return false rather than throw.
    EXPECT_FALSE(log.Append(dir.path() / "missing" / "x.LOG", "text", "\n"));
}
