// The custody prints of one record and the lists of whole tables: what each reads, its
// layout in both languages, and its silent right.
#include "custody/reports/C_Rep_Cards.h"

#include <gtest/gtest.h>

#include "custody/reports/AssetReportsTestSupport.h"
#include "custody/reports/C_Rep_Lists.h"

using namespace tallyra;
using namespace tallyra::testing;
using Texts = std::vector<std::string>;

namespace {

class CustodyCards : public AssetPrintTest {};

// One print under test: its right's key, how to describe it, how to run it, and the values one
// field of one dataset must hold, in row order.
struct TPrintCase {
    const char* key;
    std::function<TDocumentPrint()> make;
    std::function<bool()> print;
    const char* set;
    const char* field;
    Texts values;
};

// Prints of one record are wrapped in lambdas that fix the record number, while the lists take no
// argument and are passed as they are. Both tests walk this table, so a print added here is
// checked for its data, its layouts and its refusal.
std::vector<TPrintCase> Cases() {
    return {
        {"C_Rep_402",
         [] { return C_Rep402Print(2); },
         [] { return PrintRepC_402(2); },
         "db",
         "Maker_name",
         {"مصنع النور"}},
        {"C_Rep_403", [] { return C_Rep403Print(1); }, [] { return PrintRepC_403(1); }, "db", "Contact_name", {"Omar"}},
        {"C_Rep_406", [] { return C_Rep406Print(1); }, [] { return PrintRepC_406(1); }, "db", "Emp_name", {"Mona"}},
        {"C_Rep_407", [] { return C_Rep407Print(1); }, [] { return PrintRepC_407(1); }, "db", "Asset_name", {"Server"}},
        {"C_Rep_409", C_Rep409Print, PrintRepC_409, "db1", "Name_e", {"Main building", "Manager's office"}},
        {"C_Rep_410", C_Rep410Print, PrintRepC_410, "db1", "Maker_name", {"Dell", "مصنع النور"}},
        {"C_Rep_411", C_Rep411Print, PrintRepC_411, "db1", "Dealer_name", {"Jarir", "مكتبة العبيكان"}},
        {"C_Rep_412", C_Rep412Print, PrintRepC_412, "db1", "Cust_nameE", {"Cash customer", "Omar Al Harbi"}},
        {"C_Rep_413", C_Rep413Print, PrintRepC_413, "db1", "Name_e", {"Salem Al Otaibi", "Mona"}},
    };
}

}  // namespace

// The data is compared in full, the layout is checked in Arabic and in English, and the PDF itself
// is produced once for each case.
TEST_P(CustodyCards, EachReadsItsRecordsAndPrintsInBothLanguages) {
    for (const TPrintCase& c : Cases()) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Column(Read(c.make), c.set, c.field), c.values);
        for (bool arabic : {true, false}) EXPECT_EQ(LayoutContractFaults(c.make, arabic), "");
        const TPrintRun run = RunPrint(c.print);
        ASSERT_TRUE(run.printed) << run.message;
        // Only the last expected value is searched for in the PDF, so a case must list at least
        // one: back() on an empty vector is undefined.
        EXPECT_NE(run.text.find(c.values.back()), std::string::npos) << run.text;
    }
    // The check-out voucher names the employee in the session's language.
    Language(true);
    // Check-out 2 belongs to employee 7, listed as Salem Al Otaibi in English; the Arabic name
    // shows that the query follows the language set just before.
    EXPECT_EQ(Column(Read([] { return C_Rep406Print(2); }), "db", "Emp_name"), Texts{"سالم العتيبي"});
    // The customers' list never reads the web login.
    const TPrintData customers = Read(C_Rep412Print);
    // A negative index means the dataset has no such field at all, which is stronger than finding
    // it empty.
    EXPECT_LT(customers.Rows("db1").FieldIndex("User_pass"), 0);
    EXPECT_LT(Read(C_Rep413Print).Rows("db1").FieldIndex("Password"), 0);
}

TEST_P(CustodyCards, RefusalsAreSilentAndMissingRecordsAreSaid) {
    // A removal or a check-out that does not exist.
    EXPECT_EQ(RunPrint([] { return PrintRepC_406(9); }).message, "No records.");
    // Number 0 gets no special treatment: it matches no removal and gives the same message as an
    // unknown number.
    EXPECT_EQ(RunPrint([] { return PrintRepC_407(0); }).message, "No records.");
    std::vector<TScreenRight> none;
    // The denied rights come from the same table as the prints, so none of them can be left
    // granted by oversight.
    for (const TPrintCase& c : Cases()) none.push_back({c.key, false});
    Session().LoginStaff(none);
    for (const TPrintCase& c : Cases()) {
        SCOPED_TRACE(c.key);
        const TPrintRun run = RunPrint(c.print);
        EXPECT_FALSE(run.printed);
        // The empty message separates a missing right from a missing record, which does speak.
        EXPECT_EQ(run.message, "");
    }
}

TALLYRA_DB_ENGINES(CustodyCards);
