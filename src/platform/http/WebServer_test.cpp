#include "platform/http/WebServer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/TempDir.h"

using tallyra::http::ResolveStaticPath;

TEST(ResolveStaticPath, KeepsToTheClientFolder) {
    tallyra::testing::TempDir dir;
    std::filesystem::create_directories(dir / "client/imgs");
    std::ofstream(dir / "client/app.js") << "x";
    std::ofstream(dir / "client/imgs/a.png") << "x";
    std::ofstream(dir / "secret.ini") << "x";
    auto root = dir / "client";
    EXPECT_EQ(ResolveStaticPath(root, "/app.js").filename(), "app.js");
    EXPECT_EQ(ResolveStaticPath(root, "/imgs/a.png").filename(), "a.png");
    for (const char* bad : {"/../secret.ini", "/imgs/../../secret.ini", "/", "/imgs", "/imgs/", "app.js",
                            "/.hidden", "/imgs\\..\\..\\secret.ini", "//etc/passwd", "/missing.js"})
        EXPECT_TRUE(ResolveStaticPath(root, bad).empty()) << bad;
}
