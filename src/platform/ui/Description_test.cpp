/*
 * Holds the JSON text a TDescription writes, and the differences found between two such texts,
 * against nlohmann::json trees as the reference. The first test fills one description again and
 * again and compares WriteTo with the dump of ToJson. The second writes pairs of texts, records
 * where their members lie, and asks for the difference both with and without those records.
 * Differences are parsed before they are compared, so their spelling and member order are not
 * tested, whereas the first test compares exact bytes.
 */
#include "platform/ui/Description.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <limits>

#include "platform/ui/SessionCore.h"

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
             // The slots are filled as y, x, caption, w, and the second "x" overwrites the first
             // in place, so the text must be sorted by name and hold 3 for it.
             p["y"] = 1;
             p["x"] = 2;
             p["caption"] = "a";
             p["x"] = 3;
             p["w"] = true;
         }},
        {"the same names set in another order",
         [](TDescription& p) {
             // The kept name orders are matched position by position, so the same four names in a
             // new sequence must not be given the order worked out for the case before.
             p["caption"] = "b";
             p["w"] = false;
             p["y"] = 4;
             p["x"] = 5;
         }},
        {"some of them",
         [](TDescription& p) {
             p["x"] = 6;
             p["caption"] = "c";
         }},
        {"texts needing no escape",
         [](TDescription& p) {
             // The byte 0x7f is below 0x80 and no control character to the library's dump, so it
             // has to come through unescaped.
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
             // One bad sequence sends the whole text through the library, so each kind has a
             // property of its own; in a shared text the first would hide the rest. They fail for
             // different reasons: a byte that can never lead, a second byte out of range, or a
             // follower that is absent.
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
             // This and the largest uint64_t below take 20 characters each, the longest the
             // integer writer has to fit in its buffer.
             p["b"] = std::numeric_limits<int64_t>::min();
             p["c"] = std::numeric_limits<uint64_t>::max();
             p["d"] = 0.1;
             // A whole double must keep its fraction, "24.0"; written as an integer it would
             // differ from the tree's dump.
             p["e"] = 24.0;
             p["f"] = false;
         }},
        {"trees",
         [](TDescription& p) {
             // A list of texts has no kind of its own in the description and is turned into a json
             // value on assignment.
             p["items"] = std::vector<std::string>{"one", "اثنان", "\"three\""};
             p["mark"] = nlohmann::json{24.7, 46.6};
             p["texts"] = nlohmann::json{{"title", "Upload"}, {"cancel", "إلغاء"}};
         }},
    };
    // One description for all, twice over, as a session describes one control after another.
    TDescription p;
    // In the second round the slots still hold values of other kinds from the cases before, and
    // name orders may already be kept, so leftovers that leak into an answer show up here.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            p.Clear();
            c.fill(p);
            std::string text;
            p.WriteTo(text);
            // The replace handler is needed for the broken texts: the default one throws on
            // invalid UTF-8.
            EXPECT_EQ(text, p.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
                << c.name << ", round " << round;
        }
}

// What a control's answer says changed, read from the two texts the session kept, is what
// comparing their whole trees member by member finds: the same members, the same values.
// The same when the members are read from where the writer recorded them.
TEST(Description, DiffOfTextsIsTheDiffOfTrees) {
    using nlohmann::json;
    std::map<std::string, TMemberSpans> spansOf;
    // The text is the key to its spans but is known only once written, so the spans go first into
    // the entry under the empty text and are copied from there.
    const auto written = [&](const std::function<void(TDescription&)>& fill) {
        TDescription p;
        fill(p);
        std::string text;
        p.WriteTo(text, &spansOf[""]);
        spansOf[text] = spansOf[""];
        return text;
    };
    // The reference: new or changed members carry their new value and vanished ones null. Values
    // are compared, not their spelling, so 24 and 24.0 count as equal. An empty text stands for an
    // object without members.
    const auto treeDiff = [](const std::string& before, const std::string& after) {
        const json was = before.empty() ? json::object() : json::parse(before);
        const json is = after.empty() ? json::object() : json::parse(after);
        json changed = json::object();
        for (const auto& [key, value] : is.items())
            if (!was.contains(key) || was.at(key) != value) changed[key] = value;
        for (const auto& [key, value] : was.items())
            if (!is.contains(key)) changed[key] = nullptr;
        return changed;
    };
    const auto grid = [](int rows, const char* caption) {
        return [rows, caption](TDescription& p) {
            p["caption"] = caption;
            // The quotes, comma and brace inside this title would mislead a reader that looks for
            // the end of a member without minding strings.
            p["cols"] = json::array({json{{"f", "Item_id"}, {"t", "رقم"}}, json{{"f", "Qty"}, {"t", "a \"b\" , }"}}});
            p["dv"] = rows;
            p["rc"] = rows * 2;
            p["w"] = 400;
        };
    };
    struct Case {
        const char* name;
        std::string before, after;
        // Null means that nothing is spelled out by hand and treeDiff supplies the answer.
        json expected;
    };
    const Case cases[] = {
        {"nothing sent before", "", written(grid(1, "x")), nullptr},
        {"one member changed among nested ones", written(grid(1, "x")), written(grid(2, "x")),
         json{{"dv", 2}, {"rc", 4}}},
        {"nothing changed", written(grid(3, "س")), written(grid(3, "س")), json::object()},
        {"a member gone, one come, the first and the last", written([](TDescription& p) {
             p["a"] = 1;
             p["m"] = "same";
             p["z"] = true;
         }),
         written([](TDescription& p) {
             p["b"] = json::array({1, 2});
             p["m"] = "same";
         }),
         json{{"a", nullptr}, {"b", {1, 2}}, {"z", nullptr}}},
        {"the same number written otherwise", written([](TDescription& p) { p["a"] = 24; }),
         written([](TDescription& p) { p["a"] = 24.0; }), json::object()},
        {"escaped texts", written([](TDescription& p) { p["t"] = "tab\t \"q\" \\"; }),
         written([](TDescription& p) { p["t"] = "tab\t \"q\" \\ more"; }), json{{"t", "tab\t \"q\" \\ more"}}},
        {"a quote after an escaped backslash, and a member after it",
         written([](TDescription& p) {
             // The value ends in a backslash, so its JSON text ends in two backslashes and the
             // closing quote. Taking that quote for an escaped one would swallow the member "z".
             p["t"] = "x\\\"y\\";
             p["z"] = 1;
         }),
         written([](TDescription& p) {
             p["t"] = "x\\\"y\\!";
             p["z"] = 2;
         }),
         json{{"t", "x\\\"y\\!"}, {"z", 2}}},
        {"texts not as the writer leaves them are read as trees", R"({"b": 1,"a":[1, 2]})",
         R"({"a":[1,2],"c":{"x" : 3}})", nullptr},
        {"an escaped name", R"({"a\u0062":1})", R"({"ab":2})", nullptr},
        {"to nothing", written(grid(1, "x")), "", nullptr},
    };
    for (const Case& c : cases) {
        const json expected = c.expected.is_null() ? treeDiff(c.before, c.after) : c.expected;
        EXPECT_EQ(json::parse(detail::DescriptionDiffText(c.before, c.after)), expected) << c.name;
        // Checks the reference itself against the answers written by hand.
        EXPECT_EQ(expected, treeDiff(c.before, c.after)) << c.name;
        const auto spans = [&](const std::string& text) {
            auto it = spansOf.find(text);
            // Texts typed into the cases as raw literals were never recorded and get no spans.
            return it == spansOf.end() ? nullptr : &it->second;
        };
        std::string fromSpans;
        detail::AppendDescriptionDiff(c.before, spans(c.before), c.after, spans(c.after), fromSpans);
        EXPECT_EQ(json::parse(fromSpans), expected) << c.name << ", from the recorded spans";
    }
    // Spans that do not fit a text (another text's) are not trusted: the text is read.
    const std::string one = written(grid(1, "x")), other = written([](TDescription& p) { p["zz"] = "a long text"; });
    std::string mixed;
    // The grid's spans run past the end of the short text, and the short text's single span, 6 to
    // 19, starts inside the grid's first name.
    detail::AppendDescriptionDiff(one, &spansOf[other], other, &spansOf[one], mixed);
    EXPECT_EQ(json::parse(mixed), treeDiff(one, other));
}

}  // namespace
}  // namespace tallyra::ui
