// The custody cash prints: each member's layout by pay method, its amounts in words, its
// footer lines and its refusals; every layout in both languages; the list and the cash
// book with their balances.
#include "custody/cash/CustodyVoucherPrints.h"

#include <gtest/gtest.h>

#include <map>

#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Compared as a whole with the message shown, so a change in the application's wording has to be
// made here too.
const char* const kNoRight = "You do not have permission to do this task";

// A voucher as the tests describe it. Cases name only the fields that matter to them, in the order
// declared here, which designated initializers require. The defaults give a live cash voucher of
// custodian 7, entered by user 2.
struct TSlip {
    int kind = 0;
    int id = 1;
    int date = 20240310;
    int cust = 7;
    Currency debits{}, credits{};
    // A Variant and not an int, so that a case can store a null pay method as well as a number.
    Variant pay = 0;
    int expense = 0;
    int user = 2;
    int deleted = 0;
};

// Each test starts with the custodian, the second user, the card and expense names and the footer
// lines that the vouchers refer to. The helpers then add vouchers and look at a print either
// before its PDF is made or through the PDF's text.
class CustodyPrints : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // inserts below would run in a test already marked as skipped.
        if (IsSkipped()) return;
        Db().Execute(
            "Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (7, 'E7', 'سالم العتيبي', "
            "'Salem Al Otaibi')");
        // A second user besides the default 2, so the tests can tell one user's vouchers and title
        // from everyone's.
        Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (3, 1, 'huda')");
        // Item 1 of list 10 is the card type that Add writes on each voucher, and item 3 of list
        // 11 is the expense type the cases use. Other numbers would find no name in the joins.
        Db().Execute(
            "Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (10, 1, 'فيزا', 'VISA'), "
            "(11, 3, 'ضيافة', 'Hospitality')");
        // Ten numbered lines, enough for the two blocks of five that the members print, 1 to 5 and
        // 6 to 10. The number in the text shows which line a block began with.
        Ui().Run([&] {
            for (size_t i = 0; i < 10; ++i) Module().SetupData.AdviseFooter[i] = "Line " + std::to_string(i + 1);
        });
    }
    // Writes the cheque, bank and card fields on every voucher whatever its pay method, so it is
    // the layout that decides which of them appear in a PDF. The values follow the question marks:
    // debits come before credits, and the expense type is last although the struct has it earlier.
    void Add(const TSlip& s) {
        Db().Execute(
            "Insert Into cVouchers (Voucher_type, Voucher_id, Asset_name, Voucher_date, Voucher_dateH, Voucher_time, "
            "Cust_id, Debits, Credits, Pay_method, Check_id, Check_date, Check_bank, Card_type, Remarks, User_id, "
            "Deleted, ExpenseType) Values (?, ?, 'Laptop', ?, 14450829, 1405, ?, ?, ?, ?, 'CHQ-55', 20240320, "
            "'Riyad Bank', 1, 'For the trip', ?, ?, ?)",
            {s.kind, s.id, s.date, s.cust, s.debits, s.credits, s.pay, s.user, s.deleted, s.expense});
    }

    // What a print prepares, without the PDF: its layout (or the message that ended it)
    // and its variables as texts.
    struct TChosen {
        std::string layout, message;
        std::map<std::string, std::string> variables;
    };
    // The description is made inside the session's run, because building its query already reads
    // the session's language. Variables are asked for only after the preparation succeeded, as
    // they read the voucher's fields; when it fails, the layout and the variables stay empty and
    // only the message is left.
    TChosen Choose(const std::function<TDocumentPrint()>& make) {
        TChosen chosen;
        Ui().Run([&] {
            const TDocumentPrint print = make();
            report::Report rep;
            TPrintData data;
            if (!PrepareDocumentPrint(print, rep, data)) return;
            chosen.layout = PrintLayoutName(print, data);
            for (const auto& [name, value] : print.Variables(data)) chosen.variables[name] = value.ToText();
        });
        chosen.message = TakeMessage();
        return chosen;
    }
};

// Goes through the table of members without making PDFs. Each case adds its own voucher, prepares
// the print and compares the layout, a piece of the words and the first footer line.
TEST_P(CustodyPrints, MembersChooseTheirLayoutsWordsAndFooterLines) {
    struct Case {
        int report;
        TSlip slip;
        const char* layout;  // "" when the print ends with the message
        const char* message;
        const char* words;  // a piece of "_Words" ("_DebitWords" for the adjustment)
        const char* audit1;
    };
    // The rows cover the edges of the choice: a null pay method takes the cash layout, 443 has no
    // layout for method 2, and 465 does not find a voucher without an expense type. The vouchers
    // with custodian 0 must still be found, which holds only while the employee is left joined.
    // Method 1 on 413 and method 2 on 417 show that a single layout ignores the pay method.
    const Case cases[] = {
        {402, {.kind = 0, .credits = 150}, "CL_402-1", "", "ONLY One Hundred And Fifty", "Line 1"},
        {402, {.kind = 0, .credits = 150, .pay = Variant::Null()}, "CL_402-1", "", "Fifty", "Line 1"},
        {402, {.kind = 0, .credits = 150, .pay = 1}, "CL_402-2", "", "Fifty", "Line 1"},
        {402, {.kind = 0, .credits = 150, .pay = 2}, "CL_402-3", "", "Fifty", "Line 1"},
        {410, {.kind = 1, .debits = 80, .pay = 2}, "CL_410-3", "", "Eighty", "Line 6"},
        {465, {.kind = 1, .debits = 80, .pay = 2, .expense = 3}, "CL_465-3", "", "Eighty", "Line 6"},
        {465, {.kind = 1, .debits = 80}, "", "Voucher not found.", "", ""},
        {406, {.kind = 2, .debits = 150}, "CL_406", "", "Fifty", ""},
        {411, {.kind = 3, .cust = 0, .credits = 500}, "CL_411", "", "Five Hundred", ""},
        {412, {.kind = 4, .cust = 0, .debits = 50, .expense = 3}, "CL_412", "", "Fifty", ""},
        {443, {.kind = 5, .credits = 20, .pay = 1}, "CL_443-2", "", "Twenty", "Line 1"},
        {443, {.kind = 5, .credits = 20, .pay = 2}, "", "Pay method 2 has no layout for this voucher.", "", ""},
        {444, {.kind = 6, .debits = 20, .pay = 2}, "CL_444-3", "", "Twenty", "Line 6"},
        {440, {.kind = 7, .cust = 0, .credits = 70}, "CL_440", "", "Seventy", ""},
        {441, {.kind = 8, .cust = 0, .debits = 60}, "CL_441", "", "Sixty", ""},
        {413, {.kind = 9, .cust = 0, .debits = 90, .pay = 1}, "CL_413", "", "Ninety", ""},
        {417, {.kind = 10, .cust = 0, .debits = 30, .pay = 2}, "CL_468", "", "Thirty", ""},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.report) + " " + c.layout + c.message);
        TSlip slip = c.slip;
        // A new number for each voucher, since several cases share a kind: four of them are of
        // kind 0, and each print must find its own.
        slip.id = ++id;
        Add(slip);
        const TChosen chosen = Choose([&] { return CustodyVoucherPrint(c.report, id); });
        // A print that ended has no variables to look at, so the case stops after its message and
        // its missing layout.
        if (!*c.layout) {
            EXPECT_EQ(chosen.message, c.message);
            EXPECT_TRUE(chosen.layout.empty());
            continue;
        }
        EXPECT_EQ(chosen.message, "");
        EXPECT_EQ(chosen.layout, c.layout);
        const auto words = chosen.variables.find(c.report == 406 ? "_DebitWords" : "_Words");
        // Leaves the test before the next line reads through an iterator that found nothing.
        ASSERT_NE(words, chosen.variables.end());
        EXPECT_NE(words->second.find(c.words), std::string::npos) << words->second;
        if (c.report == 406) {
            // The adjustment has a debit of 150 and a credit of 0, so its credit words must be
            // there but empty.
            EXPECT_EQ(chosen.variables.at("_CreditWords"), "");
        }
        // A member without footer lines may lack the variable altogether, and at() would throw
        // then, so a missing one is compared as an empty text.
        EXPECT_EQ(chosen.variables.count("Audit_1") ? chosen.variables.at("Audit_1") : "", c.audit1);
        if (*c.audit1) {  // five lines from the first
            const int first = std::stoi(std::string(c.audit1).substr(5));
            EXPECT_EQ(chosen.variables.at("Audit_5"), "Line " + std::to_string(first + 4));
        }
    }
}

// Each member's right: the silent members end without a word, the others say why.
TEST_P(CustodyPrints, RefusedRightsAndVouchersThatAreNotThere) {
    struct Member {
        int report;
        const char* key;
        bool shown;
    };
    const Member members[] = {{402, "Rep_402", false}, {410, "CL_Rep_410", false}, {465, "Rep_465", false},
                              {406, "Rep_406", true},  {411, "CL_Rep_411", false}, {412, "CLRep_412", false},
                              {443, "Rep_443", true},  {444, "Rep_444", true},     {440, "Rep_440", true},
                              {441, "Rep_441", true},  {413, "CLRep_413", false},  {417, "CL_Rep_417", false}};
    // The only voucher here is of kind 0. The other members would not find number 5, yet they are
    // expected to answer with the refusal or with silence and not with "Voucher not found.", which
    // shows that the right is checked before the voucher is looked for.
    Add({.kind = 0, .id = 5, .credits = 10});
    for (const Member& m : members) {
        SCOPED_TRACE(m.key);
        // Logs in anew for each member with rights to that one screen. The first flag is the one
        // turned off, and the others stay on to show that they do not make up for it.
        LoginStaff({{m.key, false, true, true, true}});
        TPrintRun run = RunPrint([&] { return RunDocumentPrint(CustodyVoucherPrint(m.report, 5)); });
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, m.shown ? kNoRight : "");
    }
    // The two prints outside the table differ in the same way: the list says why it refuses, the
    // cash book ends in silence.
    LoginStaff({{"Rep_432", false, true, true, true}, {"CL_Rep_407", false, true, true, true}});
    EXPECT_EQ(RunPrint([] { return PrintRepCL_432({}, 0); }).message, kNoRight);
    EXPECT_EQ(RunPrint([] { return PrintRepCL_407(20240310, 0); }).message, "");

    // A number with no voucher of the member's kind is not printed as an empty slip.
    LoginStaff();
    // Number 5 exists, but as a collecting voucher of kind 0, so the outlay print must not pick it
    // up; 0 and -1 belong to no voucher at all.
    for (int32_t number : {5, 0, -1}) {
        const TPrintRun run = RunPrint([&] { return PrintRepCL_410(number); });
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, "Voucher not found.") << number;
    }
    Language(true);
    EXPECT_EQ(RunPrint([] { return PrintRepCL_413(5); }).message, "السند غير موجود.");
    EXPECT_TRUE(RunPrint([] { return PrintRepCL_402(5, true); }).printed);  // designing prints: no designer here
}

// Every layout, Arabic and English: it reads only what its print gives, and its PDF shows
// the voucher.
TEST_P(CustodyPrints, EveryLayoutPrintsInBothLanguages) {
    struct Layout {
        int report;
        TSlip slip;
        const char* english;  // a text of its English PDF
    };
    // Each layout named in the table of members has a row here, so a new layout needs one too. The
    // cash slips are recognised by their titles, the cheque and card ones by the bank, cheque
    // number or card name that they alone should show. The row for 412 looks for the caption and
    // the expense name together, as the query joins them.
    const Layout layouts[] = {
        {402, {.kind = 0, .credits = 150}, "Custody Collecting Slip (Cash)"},
        {402, {.kind = 0, .credits = 150, .pay = 1}, "Riyad Bank"},
        {402, {.kind = 0, .credits = 150, .pay = 2}, "VISA"},
        {410, {.kind = 1, .debits = 80}, "Custody Outlay Slip (Cash)"},
        {410, {.kind = 1, .debits = 80, .pay = 1}, "CHQ-55"},
        {410, {.kind = 1, .debits = 80, .pay = 2}, "VISA"},
        {465, {.kind = 1, .debits = 80, .expense = 3}, "Hospitality"},
        {465, {.kind = 1, .debits = 80, .pay = 1, .expense = 3}, "Riyad Bank"},
        {465, {.kind = 1, .debits = 80, .pay = 2, .expense = 3}, "VISA"},
        {406, {.kind = 2, .debits = 150}, "Custody Adjustment"},
        {411, {.kind = 3, .cust = 0, .credits = 500}, "Custody Cash Deposit"},
        {412, {.kind = 4, .cust = 0, .debits = 40, .expense = 3}, ":Expence Type Hospitality"},
        {443, {.kind = 5, .credits = 20}, "Insurance Collecting Slip (Cash)"},
        {443, {.kind = 5, .credits = 20, .pay = 1}, "Riyad Bank"},
        {444, {.kind = 6, .debits = 20}, "Insurance Outlay Slip (Cash)"},
        {444, {.kind = 6, .debits = 20, .pay = 1}, "CHQ-55"},
        {444, {.kind = 6, .debits = 20, .pay = 2}, "VISA"},
        {440, {.kind = 7, .cust = 0, .credits = 70}, "Insurance Cash Deposit"},
        {441, {.kind = 8, .cust = 0, .debits = 60}, "Insurance Cash Draw"},
        {413, {.kind = 9, .cust = 0, .debits = 90, .pay = 1}, "Custody Cheque Draw"},
        {417, {.kind = 10, .cust = 0, .debits = 30, .pay = 2}, "Custody Credit Card Draw"},
    };
    int id = 0;
    // Keeps functions and not finished descriptions, since the query holds texts in the session's
    // language and has to be built again after the language changes.
    std::vector<std::pair<std::function<TDocumentPrint()>, const char*>> prints;
    for (const Layout& l : layouts) {
        TSlip slip = l.slip;
        slip.id = ++id;
        Add(slip);
        // The number is captured by value. A reference would make every stored print ask for the
        // last voucher added.
        prints.emplace_back([report = l.report, id] { return CustodyVoucherPrint(report, id); }, l.english);
    }
    // Blank criteria make the list show all the vouchers added above, of every kind.
    prints.emplace_back([] { return CustodyVouchersListPrint({}, 0); }, "Custody Vouchers List");
    prints.emplace_back([] { return CustodyCashBookPrint(20240310, 0); }, "Custody Cash Book");
    // English comes first and Arabic last, so the session is still in Arabic for the checks after
    // the loop.
    for (bool arabic : {false, true}) {
        Language(arabic);
        for (const auto& [make, english] : prints) {
            SCOPED_TRACE(english);
            // An empty text means no faults were found. The contract and the PDF are both tried in
            // each language, but the text searched for is English, so it is compared in that round
            // only.
            EXPECT_EQ(LayoutContractFaults(make, arabic), "");
            const TPrintRun run = RunPrint([&] { return RunDocumentPrint(make()); });
            ASSERT_TRUE(run.printed) << run.message;
            if (!arabic) {
                EXPECT_NE(run.text.find(english), std::string::npos) << run.text;
            }
        }
    }
    // The adjustment in Arabic: its debit in words, no words for its empty credit.
    const TPrintRun run = RunPrint([] { return PrintRepCL_406(10); });
    // Voucher 10 is the adjustment because it is the tenth row of the layouts above: three each
    // for 402, 410 and 465 come before it. A row added ahead of it changes the number to print.
    ASSERT_TRUE(run.printed) << run.message;
    // The words are for the debit of 150. The lines after it check the custodian's Arabic name,
    // the stored time 1405 as 14:05 and the date 20240310 with its day first.
    EXPECT_NE(run.text.find("فقط مائة وخمسون"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("سالم العتيبي"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("14:05"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("10/03/2024"), std::string::npos) << run.text;
}

// Follows one box over three days. Cash takes in 100 on the 9th, pays out 150 on the 10th and
// takes in 50 on the 11th, and user 3 collects 30 by card on the 10th. The deleted 999 must count
// nowhere.
TEST_P(CustodyPrints, TheCashBookSplitsItsBalancesBySign) {
    const int day = 20240310, next = 20240311;
    Add({.kind = 3, .id = 1, .date = 20240309, .cust = 0, .credits = 100});
    Add({.kind = 4, .id = 1, .date = day, .cust = 0, .debits = 150});
    Add({.kind = 0, .id = 1, .date = day, .credits = 30, .pay = 2, .user = 3});
    Add({.kind = 0, .id = 2, .date = day, .credits = 999, .deleted = 1});
    Add({.kind = 3, .id = 2, .date = next, .cust = 0, .credits = 50});
    struct Case {
        int day, user;
        std::map<std::string, std::string> expected;
    };
    // On the 10th cash goes from 100 to 100 - 150 = -50, shown as 50 on the debit side, and with
    // the card's 30 the total is -20. On the 11th cash is -50 + 50 = 0, and the total of 30 is the
    // card balance carried over from the day before. For user 3 alone the cash vouchers of user 2
    // drop out, and only the card's 30 is left.
    const Case cases[] = {
        // Cash below 0 after the day; cheques at 0; the card collect of user 3.
        {day,
         0,
         {{"UserName", "All users"},
          {"CashPrevD", "0"},
          {"CashPrevC", "100"},
          {"CashD", "150"},
          {"CashC", "0"},
          {"CashCurrC", "0"},
          {"CashCurrD", "50"},
          {"ChecksCurrC", "0"},
          {"ChecksCurrD", "0"},
          {"CardsC", "30"},
          {"CardsCurrC", "30"},
          {"CurrC", "0"},
          {"CurrD", "20"}}},
        // A balance below 0 before the day stays on the credit side; cash back at 0.
        {next, 0, {{"CashPrevC", "-50"}, {"CashC", "50"}, {"CashCurrC", "0"}, {"CashCurrD", "0"}, {"CurrC", "30"}}},
        // One user's vouchers only.
        {day, 3, {{"UserName", "huda"}, {"CashPrevC", "0"}, {"CashD", "0"}, {"CardsCurrC", "30"}, {"CurrC", "30"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + " user " + std::to_string(c.user));
        const TChosen chosen = Choose([&] { return CustodyCashBookPrint(c.day, c.user); });
        ASSERT_EQ(chosen.layout, "CL_407") << chosen.message;
        // Only the variables named in a case are compared, and at() throws when one is missing, so
        // a renamed variable fails the test and is not passed over.
        for (const auto& [name, value] : c.expected) EXPECT_EQ(chosen.variables.at(name), value) << name;
    }
    // The variables were checked without a PDF; this run checks the rows, which come from the
    // print's own query. That query has to leave out the deleted voucher by itself, apart from the
    // balances.
    TPrintRun run = RunPrint([&] { return PrintRepCL_407(day, 0); });
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("All users"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("Salem Al Otaibi"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("999"), std::string::npos) << run.text;  // the deleted voucher
    // A day without vouchers still prints its balances.
    run = RunPrint([] { return PrintRepCL_407(20240401, 0); });
    // The day lies after all the vouchers, so the balance is what they leave: cash 100 - 150 + 50
    // = 0 and cards 30, in total 30.
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("30.00"), std::string::npos) << run.text;
    Language(true);
    run = RunPrint([&] { return PrintRepCL_407(day, 0); });
    EXPECT_NE(run.text.find("جميع المستخدمين"), std::string::npos) << run.text;
}

TEST_P(CustodyPrints, TheListPrintsWhatItsCriteriaFindNewestFirst) {
    // Every amount is different, so its place in the PDF's text tells where its voucher was
    // printed. The two vouchers of the 5th share their date and time, so only the number puts 33
    // before 22.
    Add({.kind = 0, .id = 1, .date = 20240301, .credits = 11});
    Add({.kind = 1, .id = 1, .date = 20240305, .debits = 22});
    Add({.kind = 1, .id = 2, .date = 20240305, .debits = 33, .user = 3});
    Add({.kind = 2, .id = 1, .date = 20240307, .debits = 44, .deleted = 1});
    // The criteria's values are bound: a quote in a typed name is just a letter.
    const SqlCondition criteria{"(cVouchers.Deleted = 0) And (cVouchers.Asset_name Like ?) And (Employees.Name_e <> ?)",
                                {"%apt%", "O'Hara"}};
    // The title names user 3 although vouchers of user 2 are printed as well, because the user's
    // number does not filter the list.
    const TPrintRun run = RunPrint([&] { return PrintRepCL_432(criteria, 3); });
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("huda"), std::string::npos) << run.text;
    // The deleted adjustment is kept out by the first of the criteria; the list's own query would
    // have shown it.
    EXPECT_EQ(run.text.find("44.00"), std::string::npos) << run.text;
    // A text that is missing gives npos, the largest size_t. Checking the oldest is enough: if one
    // of the other two were missing, its position would not be below the next one and the
    // comparison would fail.
    const size_t newest = run.text.find("33.00"), older = run.text.find("22.00"), oldest = run.text.find("11.00");
    ASSERT_NE(oldest, std::string::npos) << run.text;
    EXPECT_LT(newest, older);
    EXPECT_LT(older, oldest);
    // A list that finds nothing ends with a message, where the cash book prints its empty day.
    EXPECT_EQ(RunPrint([] { return PrintRepCL_432({"cVouchers.Voucher_id > ?", {100}}, 0); }).message, "No records.");
}

// Runs the whole set once for each database engine. The tests take a parameter, so without this
// line there would be none to run them with.
TALLYRA_DB_ENGINES(CustodyPrints);

}  // namespace
