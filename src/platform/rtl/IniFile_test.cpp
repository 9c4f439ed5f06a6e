#include "platform/rtl/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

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
    EXPECT_EQ(ini.Keys("s").size(), 160u);
}

TEST(IniFile, UnwritableFolderThrows) {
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
    ini.WriteNewest("Lang", "e", "1", 3);
    EXPECT_EQ(ini.Keys("Lang"), (std::vector<std::string>{"d", "B", "e"}));
    EXPECT_EQ(ini.Read("Lang", "b", ""), "0");
    EXPECT_EQ(ini.Read("Port", "HTTP", ""), "8077") << "other sections stay";
}
