#include "lib/DateTextFormat.h"

#include <gtest/gtest.h>

using namespace tallyra;

namespace {

// Each format shows the stored day in its order and reads back what it shows, yyyymmdd and
// a year typed first; what is no date is refused naming the format.
TEST(DateTextFormat, ShowsAndReadsTheSessionsFormat) {
    struct Case {
        TDateTextFormat format;
        const char* shown;           // 20270630 in this format
        std::vector<const char*> read;  // read as 20270630
    };
    const Case cases[] = {
        {{"dd/mm/yyyy", '-'}, "30-06-2027", {"30-06-2027", "30/06/2027", "30.6.2027", "20270630", "2027-06-30", "30/6/27"}},
        {{"mm/dd/yyyy", '/'}, "06/30/2027", {"06/30/2027", "6-30-2027", "20270630", "2027/06/30"}},
        {{"yyyy/mm/dd", '-'}, "2027-06-30", {"2027-06-30", "2027/6/30", "20270630"}},
        {{"yy/mm/dd", '.'}, "27.06.30", {"27.06.30", "2027.06.30", "20270630"}},
        {{"dd/mm/yy", '/'}, "30/06/27", {"30/06/27", "30/06/2027", "20270630"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.pattern);
        EXPECT_EQ(FormatDateText(20270630, c.format), c.shown);
        for (const char* typed : c.read) EXPECT_EQ(ParseDateText(typed, c.format), 20270630) << typed;
    }
    EXPECT_EQ(FormatDateText(0, {}), "");
    EXPECT_EQ(ParseDateText("1/3/1445", {}), 14450301);  // a Hijri day stays as typed
    EXPECT_THROW(ParseDateText("31/1/1445", {}), TBiTextError);

    const TDateTextFormat f{"dd/mm/yyyy", '-'};
    for (const char* bad : {"", "30/06", "31/06/2027", "30-13-2027", "30/06/2027/1", "3O/06/2027", "2027063", "29/02/2027",
                            "1/1/1800", "+1/06/2027", "20240231", "20261340", "20270600"}) {
        SCOPED_TRACE(bad);
        try {
            ParseDateText(bad, f);
            ADD_FAILURE() << "accepted";
        } catch (const TBiTextError& e) {
            EXPECT_EQ(e.Text(false), "Invalid date value. Type it as dd-mm-yyyy.");
            EXPECT_EQ(e.Text(true), "قيمة التاريخ غير صحيحة. اكتبه بالشكل dd-mm-yyyy.");
        }
    }
}

}  // namespace
