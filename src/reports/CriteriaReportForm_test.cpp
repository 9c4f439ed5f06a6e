// The criteria report frame on small members of the test's own, on both engines: the
// order of the checks before the builders, the list and group rules of the pickers, the
// calendar bounds with the Hijri swap, dates typed and shown in the session's date format
// (on the frame and on two reports), RestrictUser,
// the silent right, the keys, and a layout that does not load.
#include "reports/CriteriaReportForm.h"

#include <gtest/gtest.h>

#include "common/Messages.h"
#include "common/TreesAndLists.h"
#include "lib/IntDates.h"
#include "lib/DateTextFormat.h"
#include "masterdata/Pickers.h"
#include "platform/ui/MessageForm.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/Rep447_BonusItems.h"
#include "reports/Rep459_ExpiredItems.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::SeedGroupTree;
using tallyra::testing::SeedVendors;
using tallyra::testing::TPrintRun;

namespace {

// Documents of the user's stores by store, numbers, a period and one vendor; a group
// criterion that only collects numbers.
class TProbe : public TCriteriaReportForm {
public:
    explicit TProbe(TUniMainModule& module) : TCriteriaReportForm(module, "Probe", "Probe_Report", "تجربة", "Probe") {
        FinishCreate();
    }
    TStoreCriterion Store{*this, TStoreCriterion::TEntry::Ranges};
    TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)"};
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
    TPartyCriterion Vendor{*this, "4", "مورد محدد", "Specific vendor", VendorParty()};
    TGroupCriterion Group{*this, "5"};
    std::string layout = "402";

protected:
    void CheckCriteria() override {
        Store.Check(SessionBiText("رقم المستودع غير صحيح.", "Incorrect Store number."));
        Trans.Check(SessionBiText("أدخل الأرقام.", "Please enter transaction(s) number(s)."));
        Dates.Check();
        Vendor.Check(SessionBiText("رقم المورد غير صحيح.", "Incorrect vendor number."));
    }
    SqlCondition BuildCondition() override {
        SqlCondition where;
        AppendCriteria(Trans.Criteria("Trans_a.Trans_id"), where, true);
        AppendCriteria(Dates.Criteria("Trans_a.Trans_date"), where, true);
        AppendCriteria(Vendor.Criteria("Trans_a.Vendor_id"), where, true);
        AppendCriteria(RestrictUserCriteria("Trans_a.User_id"), where, true);
        AppendCriteria(Store.Criteria("Trans_a.Store_id"), where, true);
        return where;
    }
    TPrintDataSet ReportQuery(const SqlCondition& where) override {
        return WhereQuery(
            "Select Trans_a.*, Vendors.Vendor_Code From Trans_a "
            "Left Join Vendors On Vendors.Vendor_id = Trans_a.Vendor_id",
            where, " Order By Trans_a.Trans_id");
    }
    std::string LayoutName() override { return layout; }
};

// One store and a range of dates typed into the edits.
class TTypedProbe : public TCriteriaReportForm {
public:
    explicit TTypedProbe(TUniMainModule& module)
        : TCriteriaReportForm(module, "TypedProbe", "Probe_Report", "تجربة", "Probe") {
        FinishCreate();
    }
    TStoreCriterion Store{*this, TStoreCriterion::TEntry::One};
    TDateCriterion Dates{*this, "", "الفترة", "Date range", TDateCriterion::TEntry::Typed};

protected:
    void CheckCriteria() override {
        Store.Check("store");
        Dates.Check();
    }
    SqlCondition BuildCondition() override {
        SqlCondition where;
        AppendCriteria(Dates.Criteria("Trans_date"), where, true);
        AppendCriteria(Store.Criteria("Store_id"), where, true);
        return where;
    }
    TPrintDataSet ReportQuery(const SqlCondition& where) override {
        return WhereQuery("Select * From Trans_a", where, " Order By Trans_id");
    }
    std::string LayoutName() override { return "402"; }
};

// A member that checks nothing of its own: the frame still checks its ranges.
class TUncheckedProbe : public TCriteriaReportForm {
public:
    explicit TUncheckedProbe(TUniMainModule& module)
        : TCriteriaReportForm(module, "UncheckedProbe", "Probe_Report", "تجربة", "Probe") {
        FinishCreate();
    }
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
    TAmountRangeCriterion Amounts{*this, "F6", "F7", "حدود المبلغ", "Amount range"};

protected:
    SqlCondition BuildCondition() override {
        SqlCondition where;
        AppendCriteria(Dates.Criteria("Trans_date"), where, true);
        AppendCriteria(Amounts.Criteria("Net_cost"), where, true);
        return where;
    }
    TPrintDataSet ReportQuery(const SqlCondition& where) override {
        return WhereQuery("Select * From Trans_a", where, " Order By Trans_id");
    }
    std::string LayoutName() override { return "402"; }
};

class CriteriaFrame : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        // ali works in stores 1, 3 and 4, not in 2.
        SeedStores(4, {1, 3, 4});
        db::Connection& db = Db();
        SeedVendors(db, {5, 7});
        SeedGroupTree(db);
        struct Doc {
            int store, id, date, vendor, user;
        };
        for (Doc d : {Doc{1, 1, 20240301, 5, 2}, Doc{1, 2, 20240315, 7, 9}, Doc{1, 3, 20240410, 5, 2},
                      Doc{2, 4, 20240315, 5, 2}, Doc{3, 5, 20240320, 5, 2}, Doc{4, 6, 20240322, 7, 2}})
            db.Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, User_id, Net_cost) "
                "Values (?, 5, ?, ?, ?, ?, 10)",
                {d.store, d.id, d.date, d.vendor, d.user});
    }
    // Chooses the vendor in the vendor picker the button opens.
    void PickVendor(TPartyCriterion& vendor, int vendorId) {
        Ui().Click(vendor.B);
        ChooseInPicker("FormSelectVendor", "Vendor_id", vendorId);
    }
};

}  // namespace

TEST_P(CriteriaFrame, ChecksComeInTheMembersOrderThenTheBuildersAndARefusalOpensNothing) {
    auto& f = Open<TProbe>();
    EXPECT_EQ(f.Store.F1.Text(), "1");
    EXPECT_EQ(f.Store.StoreName.Text(), "Main");
    Ui().SetText(f.Store.F1, "");
    Ui().SetChecked(f.Trans.C, true);
    Ui().SetChecked(f.Dates.C, true);
    Ui().SetChecked(f.Vendor.C, true);
    // Each step mends the criterion the previous refusal named; the next one speaks.
    const struct {
        std::function<void()> mend;
        const char* refusal;
    } steps[] = {
        {[] {}, "Incorrect Store number."},
        {[&] { Ui().SetText(f.Store.F1, "1,2-3"); }, "Store 2 is not one of your stores."},
        {[&] { Ui().SetText(f.Store.F1, "1,3-4"); }, "Please enter transaction(s) number(s)."},
        {[&] { Ui().SetText(f.Trans.F, "5-"); }, "Choose both dates of the range."},
        {[&] {
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 1);
             PickDate(f.Dates.btnPickDate_b, 2024, 3, 31);
         },
         "Incorrect vendor number."},
        // The checks passed: the builders speak last.
        {[&] { PickVendor(f.Vendor, 5); }, "No numbers."},
        {[&] { Ui().SetText(f.Trans.F, "1,,5"); }, "An entry is empty: remove the extra comma or blank."},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.refusal);
        step.mend();
        const TPrintRun run = Confirm(f);
        EXPECT_EQ(run.message, step.refusal);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(f.LastData().Count(), 0u);
    }
    Ui().SetText(f.Trans.F, "1,4,5,6");
    const TPrintRun run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    // Store 2's document 4 is not the user's; the others of March by vendor 5.
    EXPECT_EQ(Column(f, "Trans_ID"), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(f.LastLayout(), "402");
}

// A range the wrong way round would select nothing and print an empty report as if there
// were nothing to report: the frame refuses it on every member, whether or not the member
// checks its criteria, and reads one the right way round.
TEST_P(CriteriaFrame, RangesThatStartAfterTheyEndAreRefusedOnEveryMember) {
    ExpectRefusals<TUncheckedProbe>({
        {"a period picked backwards",
         [&](auto& f) {
             Ui().SetChecked(f.Dates.C, true);
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 31);
             PickDate(f.Dates.btnPickDate_b, 2024, 3, 1);
         },
         "The range starts after it ends."},
        {"amounts backwards",
         [&](auto& f) {
             Ui().SetText(f.Amounts.From, "50");
             Ui().SetText(f.Amounts.To, "10");
         },
         "The range starts after it ends."},
    });
    auto& f = Open<TUncheckedProbe>();
    Ui().SetChecked(f.Dates.C, true);
    PickDate(f.Dates.btnPickDate_a, 2024, 3, 1);
    PickDate(f.Dates.btnPickDate_b, 2024, 3, 31);
    Ui().SetText(f.Amounts.To, "10");
    const TPrintRun run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_EQ(Sorted(Column(f, "Trans_ID")), (std::vector<std::string>{"1", "2", "4", "5", "6"}));
}

TEST_P(CriteriaFrame, PickersAppendByTheListRuleAndAGroupStandsForTheGroupsBelowIt) {
    EXPECT_EQ(AppendToList("", "9"), "9");
    EXPECT_EQ(AppendToList("3-", "9"), "3-9");
    EXPECT_EQ(AppendToList("3", "9"), "3,9");
    auto& f = Open<TProbe>();
    // Pickers open only while their switch is ticked.
    Ui().Click(f.Group.B);
    EXPECT_EQ(Shown("FormSelectGroup"), nullptr);
    Ui().SetChecked(f.Group.C, true);
    Ui().SetText(f.Group.F, "3-");
    Ui().Change(f.Group.F);
    PickGroup(f.Group, 9);
    EXPECT_EQ(f.Group.F.Text(), "3-9");
    EXPECT_NE(f.Group.Name.Text().find("Tools"), std::string::npos) << f.Group.Name.Text();
    PickGroup(f.Group, 1);
    EXPECT_EQ(f.Group.F.Text(), "3-9,2,4,5");
    // A typed group shows its name; a list shows none.
    Ui().SetText(f.Group.F, "4");
    Ui().Change(f.Group.F);
    EXPECT_EQ(f.Group.Name.Text(), "Cans");
    Ui().SetText(f.Group.F, "4,5");
    Ui().Change(f.Group.F);
    EXPECT_EQ(f.Group.Name.Text(), "");

    // One vendor: a pick replaces it; emptying or typing over its code forgets it.
    Ui().SetChecked(f.Vendor.C, true);
    PickVendor(f.Vendor, 5);
    PickVendor(f.Vendor, 7);
    EXPECT_EQ(f.Vendor.F.Text(), "7");
    EXPECT_EQ(f.Vendor.Code.Text(), "V7");
    EXPECT_EQ(f.Vendor.Name.Text(), "Al Amal");
    Ui().SetText(f.Vendor.Code, "V5");
    Ui().Change(f.Vendor.Code);
    EXPECT_EQ(f.Vendor.F.Text(), "");
    EXPECT_EQ(f.Vendor.Name.Text(), "");
    EXPECT_EQ(Confirm(f).message, "Incorrect vendor number.");
}

TEST_P(CriteriaFrame, CalendarBoundsAreKeptAsPickedAndComparedAsTheStoredDay) {
    auto& f = Open<TProbe>();
    Ui().SetText(f.Store.F1, "1,3-4");
    Ui().SetChecked(f.Dates.C, true);
    EXPECT_TRUE(f.Dates.DateRange_a.ReadOnly());
    // From 1 Ramadan 1445 picked in the Hijri calendar, to 20 March 2024.
    PickDate(f.Dates.btnPickDate_a, 1445, 9, 1, true);
    PickDate(f.Dates.btnPickDate_b, 2024, 3, 20);
    EXPECT_EQ(f.Dates.BoundA, 14450901);
    EXPECT_EQ(f.Dates.DateRange_a.Text(), "01-09-1445");
    EXPECT_EQ(f.Dates.DateRange_b.Text(), "20-03-2024");
    const int32_t from = SwapCalendarIntDate(14450901);
    ASSERT_TRUE(from > 20240301 && from < 20240315) << from;
    TPrintRun run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_EQ(Column(f, "Trans_ID"), (std::vector<std::string>{"2", "5"}));
    // A cleared bound is no bound.
    Ui().Click(f.Dates.btnClearDate_b);
    EXPECT_EQ(f.Dates.DateRange_b.Text(), "");
    EXPECT_EQ(Confirm(f).message, "Choose both dates of the range.");
    // Cancelling the calendar keeps the bound.
    Ui().Click(f.Dates.btnPickDate_a);
    Ui().Click(dynamic_cast<TTUniFormCalendar*>(Shown("TUniFormCalendar"))->btnCancel);
    EXPECT_EQ(f.Dates.BoundA, 14450901);
}

TEST_P(CriteriaFrame, TypedDatesAreReadInTheSessionsDateFormat) {
    const struct {
        bool arabic;
        const char *from, *to;
        const char* refusal;
        std::vector<std::string> rows;
    } cases[] = {
        {false, "15-03-2024", "", "", {"2"}},
        {false, "01/03/2024", "20.03.2024", "", {"1", "2"}},
        {true, "2024-03-01", "2024-03-31", "", {"1", "2"}},
        // An Arabic session reads its own date format too (dd-mm-yyyy by default).
        {true, "15-03-2024", "", "", {"2"}},
        {true, "20240301", "20240320", "", {"1", "2"}},
        {true, "20240231", "", "التاريخ غير صحيح: 20240231. اكتبه بالشكل dd-mm-yyyy.", {}},
        {false, "31-02-2024", "", "Incorrect date: 31-02-2024. Type it as dd-mm-yyyy.", {}},
        {false, "", "", "No date(s) entered.", {}},
        {false,
         "1-3-2024 2-3-2024",
         "3-3-2024",
         "Incorrect date range. You can only enter one date or two dates "
         "separated by blank space.",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        Language(c.arabic);
        auto& f = Open<TTypedProbe>();
        EXPECT_FALSE(f.Dates.DateRange_a.ReadOnly());
        Ui().SetText(f.Dates.DateRange_a, c.from);
        Ui().SetText(f.Dates.DateRange_b, c.to);
        const TPrintRun run = Confirm(f);
        EXPECT_EQ(run.message, c.refusal);
        EXPECT_EQ(Column(f, "Trans_ID"), c.rows);
        Ui().CloseForm(f);
    }
}

// Every report's date boxes read and show the session's date format (DateFormat and
// DateSeparator), in both languages: a range typed into the bonus items report and the one
// date of the expired items report.
TEST_P(CriteriaFrame, ReportDateBoxesShowAndReadTheSessionsDateFormat) {
    const struct {
        bool arabic;
        const char* pattern;
        char separator;
        const char* typed;
        int32_t read;  // 0: refused with Refusal
        const char* refusal;
    } cases[] = {
        {false, "dd/mm/yyyy", '-', "05-03-2024", 20240305, ""},
        {true, "dd/mm/yyyy", '-', "05-03-2024", 20240305, ""},
        {true, "dd/mm/yyyy", '.', "05.03.2024", 20240305, ""},
        {false, "mm/dd/yyyy", '/', "03/05/2024", 20240305, ""},
        {true, "yyyy/mm/dd", '/', "2024/03/05", 20240305, ""},
        {false, "dd/mm/yyyy", '-', "20240305", 20240305, ""},
        {true, "mm/dd/yyyy", '-', "20240305", 20240305, ""},
        {false, "dd/mm/yyyy", '-', "20240231", 0, "Incorrect date: 20240231. Type it as dd-mm-yyyy."},
        {true, "dd/mm/yyyy", '-', "20261340", 0, "التاريخ غير صحيح: 20261340. اكتبه بالشكل dd-mm-yyyy."},
        {true, "dd/mm/yyyy", '-', "31-02-2024", 0, "التاريخ غير صحيح: 31-02-2024. اكتبه بالشكل dd-mm-yyyy."},
        {false, "yyyy/mm/dd", '.', "5-3", 0, "Incorrect date: 5-3. Type it as yyyy.mm.dd."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arabic ? "Arabic " : "English ") + c.pattern + " " + c.separator + " " + c.typed);
        Language(c.arabic);
        Module().SetupData.DateFormat = c.pattern;
        Module().SetupData.DateSeparator = std::string(1, c.separator);
        const std::string shown = FormatDateText(20240305, TDateTextFormat{c.pattern, c.separator});

        auto& bonus = Open<TRep447>();
        PickDate(bonus.Dates.btnPickDate_a, 2024, 3, 5);
        EXPECT_EQ(bonus.Dates.DateRange_a.Text(), shown);
        Ui().SetText(bonus.Dates.DateRange_a, c.typed);
        if (c.read != 0) {
            TDateRange range;
            Ui().Run([&] { range = bonus.Dates.Range(); });
            EXPECT_EQ(range, (TDateRange{c.read, c.read}));
        } else {
            EXPECT_EQ(Confirm(bonus).message, c.refusal);
        }
        Ui().CloseForm(bonus);

        auto& expired = Open<TRep459>();
        PickDate(expired.DateTo.btnPick, 2024, 3, 5);
        EXPECT_EQ(expired.DateTo.Edit.Text(), shown);
        Ui().SetText(expired.DateTo.Edit, c.typed);
        if (c.read != 0) {
            int32_t date = 0;
            Ui().Run([&] { date = expired.DateTo.Date(); });
            EXPECT_EQ(date, c.read);
            EXPECT_TRUE(Ui().Dialogs().empty());
        } else {
            const TPrintRun run = Confirm(expired);
            EXPECT_EQ(run.message, c.refusal);
            EXPECT_FALSE(run.printed);
        }
        Ui().CloseForm(expired);
    }
    // A refused date keeps its order in the right-to-left box: it is drawn isolated.
    Language(true);
    Module().SetupData.DateFormat = "dd/mm/yyyy";
    Module().SetupData.DateSeparator = "-";
    auto& expired = Open<TRep459>();
    Ui().SetText(expired.DateTo.Edit, "01-13-2026");
    Ui().Click(expired.btnOk);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    auto* box = dynamic_cast<ui::detail::TMessageForm*>(Module().ShownForms().back());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ShownText(), "التاريخ غير صحيح: \u206601-13-2026\u2069. اكتبه بالشكل dd-mm-yyyy.");
}

TEST_P(CriteriaFrame, RestrictUserListsTheUsersOwnDocuments) {
    auto& f = Open<TProbe>();
    Ui().SetText(f.Store.F1, "1");
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_EQ(Column(f, "Trans_ID"), (std::vector<std::string>{"1", "2", "3"}));
    Module().SetupData.RestrictUser = true;
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_EQ(Column(f, "Trans_ID"), (std::vector<std::string>{"1", "3"}));
}

TEST_P(CriteriaFrame, EntryRightIsSilentAndCancelAndEscCloseTheForm) {
    Session().LoginStaff({{"Probe_Report", false, false, false, false}});
    Ui().Run([] { ShowCriteriaReport<TProbe>("Probe_Report", true); });
    EXPECT_EQ(Shown("Probe"), nullptr);
    EXPECT_TRUE(Ui().Dialogs().empty());

    Session().LoginStaff();
    for (const char* how : {"Cancel", "Escape"}) {
        SCOPED_TRACE(how);
        Ui().Run([] { ShowCriteriaReport<TProbe>("Probe_Report", true); });
        auto* f = dynamic_cast<TProbe*>(Shown("Probe"));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->IsModal());
        EXPECT_FALSE(f->CbDesign.Visible());  // no designer in a browser
        Ui().SetText(f->Store.F1, "3");
        if (std::string_view(how) == "Cancel")
            Ui().Click(f->btnCancel);
        else
            Ui().Key(*f, "Escape");
        EXPECT_EQ(Shown("Probe"), nullptr);
    }
    // Closing freed the form: the next one starts with the session's store.
    auto& again = Open<TProbe>();
    EXPECT_EQ(again.Store.F1.Text(), "1");
    Ui().CloseForm(again);
    // Without a staff login there is no form.
    Session().Logout();
    Ui().Run([] { ShowCriteriaReport<TProbe>("Probe_Report", false); });
    EXPECT_EQ(Shown("Probe"), nullptr);
}

TEST_P(CriteriaFrame, KeysAreFilteredOnTheServerAndTheSpaceBarOpensTheEditsPicker) {
    auto& f = Open<TProbe>();
    // Text sent past the browser's key filter is refused with a message: the edit keeps
    // its text.
    for (TUniEdit* edit : {&f.Store.F1, &f.Trans.F, &f.Group.F}) {
        Ui().SetText(*edit, "1,3-4");
        Ui().Click(f.pnlCriteria);
        Ui().SetText(*edit, "1;DROP");
        Ui().Click(f.pnlCriteria);
        ASSERT_EQ(Ui().Dialogs().size(), 1u) << edit->Name();
        EXPECT_EQ(Ui().Dialogs()[0].Text, "The text holds characters this box does not take.");
        Ui().Answer(mrOk);
        EXPECT_EQ(edit->Text(), "1,3-4") << edit->Name();
    }
    EXPECT_TRUE(f.Store.F1.SpaceIsKey());
    Ui().Key(f.Store.F1, "Space");
    EXPECT_NE(Shown("FormSelectStore"), nullptr);
    Ui().Key(*Shown("FormSelectStore"), "Escape");
    // Not while the switch is off.
    Ui().Key(f.Vendor.Code, "Space");
    EXPECT_EQ(Shown("FormSelectVendor"), nullptr);
    Ui().SetChecked(f.Vendor.C, true);
    Ui().Key(f.Vendor.Code, "Space");
    EXPECT_NE(Shown("FormSelectVendor"), nullptr);
}

TEST_P(CriteriaFrame, ALayoutThatDoesNotLoadEndsTheConfirm) {
    auto& f = Open<TProbe>();
    f.layout = "missing";
    const TPrintRun run = Confirm(f);
    EXPECT_FALSE(run.printed);
    EXPECT_EQ(run.message.rfind("Can't load report file.", 0), 0u) << run.message;
    // The rows were read; nothing was printed from them.
    EXPECT_EQ(Column(f, "Trans_ID"), (std::vector<std::string>{"1", "2", "3"}));
}

TALLYRA_DB_ENGINES(CriteriaFrame);
