// The sales representatives' list, printed from the representatives' screen: the deal
// type named in the session's language, a representative without one still listed, and
// the Arabic PDF read back with names as typed and amounts left to right. (pdftotext
// spells the lam-alef ligature out of order, so the Arabic words read back avoid it.)
#include "reports/Rep405_CommList.h"

#include <gtest/gtest.h>

#include "masterdata/Comm_Edit.h"
#include "platform/rtl/Text.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CommListPrint : public PrintTest {};

TEST_P(CommListPrint, PrintedFromTheScreenInBothLanguages) {
    Db().Execute(
        "Insert Into Commissary (Comm_id, Comm_name, Amount, Rate, Deal_type, Is_active, Collect) Values "
        "(1, 'خالد العمر', 12500.5, 2.5, 1, 1, 0), (2, 'Sami O''Neil', 0, 0, Null, 0, 1)");
    struct TCase {
        bool arabic;
        const char *title, *dealType, *name;
    };
    for (const TCase& c : {TCase{true, "مندوبين المبيعات", "الدخل الفعلي", "خالد العمر"},
                           TCase{false, "Commissary list", "Revenue", "Sami O'Neil"}}) {
        SCOPED_TRACE(c.title);
        Language(c.arabic);
        TCommEdit* f = nullptr;
        Ui().Run([&] { f = &OpenCommEdit(); });
        ASSERT_NE(f, nullptr);
        const TPrintRun run = ClickPrint(f->btnPrint);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(run.message, "");
        for (const char* shown : {c.title, c.dealType, c.name, "Sami O'Neil", "خالد العمر", "12,500.50", "2.50"})
            EXPECT_NE(run.text.find(shown), std::string::npos) << shown << "\n" << run.text;
        for (char16_t ch : Utf8ToUtf16(run.text))
            ASSERT_FALSE(ch >= 0xFB50 && ch <= 0xFEFF) << "presentation form " << int(ch);
        Ui().Run([&] { f->Close(); });
    }
}

TALLYRA_DB_ENGINES(CommListPrint);

}  // namespace
