#include "platform/ui/Description.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace tallyra::ui {
namespace {

// A description's text is what the library dumps for the same properties as a tree: the
// browser reads the same bytes whichever way an answer was built.
TEST(Description, TextIsTheTreesDump) {
    struct Case {
        const char* name;
        std::function<void(TDescription&)> fill;
    };
    const Case cases[] = {
        {"nothing", [](TDescription&) {}},
        {"names sorted, the last value kept",
         [](TDescription& p) {
             p["y"] = 1;
             p["x"] = 2;
             p["caption"] = "a";
             p["x"] = 3;
             p["w"] = true;
         }},
        {"texts needing no escape",
         [](TDescription& p) {
             p["a"] = std::string("plain text / with: marks {} [] ~ \x7f");
             p["b"] = "أحمد، كمية ١٢";
             p["c"] = "€ 😀 \xef\xbf\xbf";
             p["d"] = "";
         }},
        {"texts escaped",
         [](TDescription& p) {
             p["a"] = "\"quoted\" \\ back";
             p["b"] = "tab\t line\n return\r bell\x07 \x1f";
         }},
        {"texts that are no UTF-8, each alone",
         [](TDescription& p) {
             p["a"] = "\xff\xfe broken";
             p["b"] = "overlong \xc0\xaf";
             p["c"] = "surrogate \xed\xa0\x80";
             p["d"] = "cut \xe2\x82";
             p["e"] = "past the last \xf4\x90\x80\x80";
             p["f"] = "lone \x80 follower";
         }},
        {"numbers",
         [](TDescription& p) {
             p["a"] = -42;
             p["b"] = std::numeric_limits<int64_t>::min();
             p["c"] = std::numeric_limits<uint64_t>::max();
             p["d"] = 0.1;
             p["e"] = 24.0;
             p["f"] = false;
         }},
        {"trees",
         [](TDescription& p) {
             p["items"] = std::vector<std::string>{"one", "اثنان", "\"three\""};
             p["mark"] = nlohmann::json{24.7, 46.6};
             p["texts"] = nlohmann::json{{"title", "Upload"}, {"cancel", "إلغاء"}};
         }},
    };
    for (const Case& c : cases) {
        TDescription p;
        c.fill(p);
        std::string text;
        p.WriteTo(text);
        EXPECT_EQ(text, p.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << c.name;
    }
}

}  // namespace
}  // namespace tallyra::ui
