// The HTTP port from the program ini: a whole number from 1 to 65535, written back as read;
// the default when the key is missing; anything else stops the start and leaves the file.
#include "shell/ServerModule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "testing/ProgramFolderScope.h"

namespace tallyra {
namespace {

std::string IniText() {
    std::ifstream in(Folders().iniFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReadHttpPort, RangeAndDefault) {
    struct Case {
        std::optional<std::string> stored;  // nothing: no key at all
        std::optional<int> port;            // nothing: the start stops
        std::string written;                // the key afterwards
    };
    for (const Case& c : {Case{std::nullopt, 8077, "8077"}, Case{"8080", 8080, "8080"}, Case{" 9001 ", 9001, "9001"},
                          Case{"1", 1, "1"}, Case{"65535", 65535, "65535"}, Case{"0", std::nullopt, "0"},
                          Case{"65536", std::nullopt, "65536"}, Case{"-1", std::nullopt, "-1"},
                          Case{"80x", std::nullopt, "80x"}, Case{"abc", std::nullopt, "abc"},
                          Case{"", std::nullopt, ""}, Case{"99999999999", std::nullopt, "99999999999"}}) {
        const std::string name = c.stored.value_or("(none)");
        tallyra::testing::ProgramFolderScope program;
        if (c.stored) IniFile(Folders().iniFile).Write("Port", "HTTP", *c.stored);
        if (c.port) {
            EXPECT_EQ(ReadHttpPort(), *c.port) << name;
        } else {
            try {
                ReadHttpPort();
                ADD_FAILURE() << name << " was taken";
            } catch (const StartupError& e) {
                EXPECT_NE(std::string(e.what()).find("\"HTTP\""), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(IniFile(Folders().iniFile).Read("Port", "HTTP", "(none)"), c.written) << name << "\n" << IniText();
    }
}

}  // namespace
}  // namespace tallyra
