/*
 * Runs IniFile on real files in temporary folders and checks the exact bytes after writes, the
 * order of keys, writers on several threads and the count of parses. The cache test first lets the
 * files settle, then changes each in a different way and expects both an existing reader and a new
 * one to see the change.
 */
#include "platform/rtl/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "testing/SettledFiles.h"
#include "testing/TempDir.h"

using tallyra::IniFile;

TEST(IniFile, ReadsWithoutRegardToCaseAndKeepsOtherLines) {
    tallyra::testing::TempDir dir;
    {
        std::ofstream out(dir / "a.ini");
        out << "; comment\r\n[Port]\r\nHTTP = 9090\r\n\r\n[Lang]\r\nRTL_1.2.3.4_0_0_0=1\r\n";
    }
    IniFile ini(dir / "a.ini");
    EXPECT_EQ(ini.Read("port", "http", "8077"), "9090");
    EXPECT_TRUE(ini.ReadBool("LANG", "rtl_1.2.3.4_0_0_0", false));
    EXPECT_EQ(ini.Read("Port", "Missing", "x"), "x");
    ini.Write("PORT", "Http", "8080");
    ini.Write("Lang", "RTL_5.6.7.8_0_0_0", "0");
    ini.Write("New", "Key", "v");
    std::ifstream in(dir / "a.ini");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The rewritten key takes the writer's spelling, the comment and blank lines stay, a new key
    // joins its section's end, and a new section follows a blank line.
    EXPECT_EQ(all, "; comment\r\n[Port]\r\nHttp=8080\r\n\r\n[Lang]\r\nRTL_1.2.3.4_0_0_0=1\r\nRTL_5.6.7.8_0_0_0=0\r\n\r\n[New]\r\nKey=v\r\n");
    EXPECT_EQ(ini.Keys("lang").size(), 2u);
    ini.EraseSection("lang");
    EXPECT_FALSE(ini.HasSection("Lang"));
    EXPECT_EQ(ini.Read("New", "Key"), "v");
}

TEST(IniFile, ConcurrentWritersLoseNothing) {
    tallyra::testing::TempDir dir;
    IniFile ini(dir / "c.ini");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) ini.Write("S", "k" + std::to_string(t) + "_" + std::to_string(k), "1");
        });
    for (auto& th : threads) th.join();
    // 8 threads write 20 keys each. Were load and save not one step under the lock, a thread could
    // save a list lacking another's key, and the count would fall short.
    EXPECT_EQ(ini.Keys("s").size(), 160u);
}

TEST(IniFile, UnwritableFolderThrows) {
    // No folder can be created under /proc, so the write fails while making the parent folder;
    // reading the same path just gives the default.
    IniFile ini("/proc/nonexistent/x.ini");
    EXPECT_THROW(ini.Write("A", "B", "C"), std::exception);
    EXPECT_EQ(ini.Read("A", "B", "d"), "d");
}

TEST(IniFile, WriteNewestKeepsTheMostRecentKeys) {
    tallyra::testing::TempDir dir;
    IniFile ini(dir / "n.ini");
    ini.Write("Port", "HTTP", "8077");
    for (const char* k : {"a", "b", "c", "d"}) ini.WriteNewest("Lang", k, "1", 3);
    EXPECT_EQ(ini.Keys("Lang"), (std::vector<std::string>{"b", "c", "d"}));
    // Writing a kept key again makes it the newest: the next new one drops c, not b.
    ini.WriteNewest("Lang", "B", "0", 3);
    // Rewriting B left the order c, d, B, so c is now the oldest and makes room for e.
    ini.WriteNewest("Lang", "e", "1", 3);
    EXPECT_EQ(ini.Keys("Lang"), (std::vector<std::string>{"d", "B", "e"}));
    EXPECT_EQ(ini.Read("Lang", "b", ""), "0");
    EXPECT_EQ(ini.Read("Port", "HTTP", ""), "8077") << "other sections stay";
}

TEST(IniFile, AnUnchangedFileIsParsedOnceAndEveryChangeIsSeen) {
    namespace fs = std::filesystem;
    tallyra::testing::TempDir dir;
    const std::string before = "[S]\r\nK=old\r\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        const char* seen;
    };
    const std::vector<Case> cases{
        {"written by this process", [](const fs::path& p) { IniFile(p).Write("S", "K", "new"); }, "new"},
        {"rewritten in place by another program, same size and modification time",
         [](const fs::path& p) {
             // "old" and "new" have the same length and the file is rewritten in place, so with
             // the modification time put back only the change time gives the rewrite away.
             const auto modified = fs::last_write_time(p);
             std::ofstream(p, std::ios::binary | std::ios::trunc) << "[S]\r\nK=new\r\n";
             fs::last_write_time(p, modified);
         },
         "new"},
        {"replaced by another program",
         [](const fs::path& p) {
             // The rename brings in a different inode and also a different size.
             std::ofstream(p.string() + ".next", std::ios::binary) << "[S]\r\nK=newer\r\n";
             fs::rename(p.string() + ".next", p);
         },
         "newer"},
        {"removed", [](const fs::path& p) { fs::remove(p); }, "gone"},
    };
    std::vector<fs::path> files;
    for (size_t i = 0; i < cases.size(); ++i) {
        files.push_back(dir / ("f" + std::to_string(i) + ".ini"));
        std::ofstream(files.back(), std::ios::binary) << before;
    }
    // Files younger than kSettleTime are parsed at each read, so without this wait the count of
    // one parse below would not hold. All files are made first, so one wait serves them all.
    tallyra::testing::WaitUntilSettled(dir.path());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const IniFile ini(files[i]);
        // The counter belongs to the whole process and other tests raise it too, so only the
        // difference is compared.
        const size_t parsed = IniFile::FilesParsed();
        EXPECT_EQ(ini.Read("S", "K"), "old");
        // Another session's reader of the same file.
        EXPECT_EQ(IniFile(files[i]).Read("s", "k"), "old");
        EXPECT_TRUE(IniFile(files[i]).HasKey("S", "K"));
        EXPECT_EQ(IniFile::FilesParsed() - parsed, 1u);
        cases[i].change(files[i]);
        EXPECT_EQ(ini.Read("S", "K", "gone"), cases[i].seen);
        EXPECT_EQ(IniFile(files[i]).Read("S", "K", "gone"), cases[i].seen);
    }
}
