/*
 * Checks the length and letter case of RandomHex and the results of SecretsEqual, including empty
 * texts and texts of unequal length.
 */
#include "platform/rtl/Random.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tallyra;

TEST(Random, HexAndSecretComparison) {
    EXPECT_TRUE(std::regex_match(RandomHex(16), std::regex("[0-9A-F]{32}")));
    EXPECT_TRUE(std::regex_match(RandomHex(8, false), std::regex("[0-9a-f]{16}")));
    // Two draws of 128 bits are as good as never equal.
    EXPECT_NE(RandomHex(16), RandomHex(16));
    struct Case { const char* a; const char* b; bool equal; };
    for (const Case& c : {Case{"", "", true}, Case{"key-123", "key-123", true}, Case{"key-123", "key-124", false},
                          Case{"key", "key-123", false}, Case{"key-123", "key", false}, Case{"", "x", false}})
        EXPECT_EQ(SecretsEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}
