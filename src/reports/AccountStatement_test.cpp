// The account statements of a vendor (423) and a customer (430), on both engines: a table
// of movements and the lines and balances each gives, for both statements (a customer's
// account mirrors a vendor's: its invoices debit it, its receipts credit it); one
// period's closing is the next one's opening; the refusals, which print nothing; the PDF
// in both languages; and two sessions building statements of different parties at once.
#include <gtest/gtest.h>

#include <thread>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/Rep423_VendorsTrans.h"
#include "reports/Rep430_CustomerTrans.h"

using namespace tallyra;
using tallyra::testing::InsertVoucher;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;
using tallyra::testing::TScreenSession;
using tallyra::testing::TVoucherRow;

namespace {

using Rows = std::vector<std::string>;

// Each test seeds its movements through TAccount, fills in and confirms a form through Build, then
// compares the result as short strings. TAccount and Balance both mirror the sides, so one
// expected text serves vendor and customer alike.
class StatementTest : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped()) return;
        tallyra::testing::SeedPrintParties(Db());
        // Store 3 is left out of the user's stores below, which makes it the store whose documents
        // must not count.
        Db().Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (3, 'مخزن مكة', 'Makkah store')");
        // The rows may already be there from the base fixture, hence the conflict clause.
        Db().Execute("Insert Into Stores_user (User_id, Store_id) Values (2, 1), (2, 2) On Conflict Do Nothing");
        Db().Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (6, 'V6', 'الأمل', "
            "'Al Amal')");
        // Customer 6 is the second party of the test with two sessions.
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active) Values (6, 'C6', 'سالم', "
            "'Salem', 1)");
    }

    // The account a case is written for: a vendor is owed on the credit side and its
    // invoices are type 5, a customer owes on the debit side and its invoices are type 7.
    struct TAccount {
        StatementTest& test;
        bool customer;
        // Party 5 is the one behind the codes V5 and C5.
        int32_t party = 5;

        // The defaults describe a document that counts: an invoice, completed, not deleted, in
        // store 1. A case names only what it changes.
        void Document(int id, int32_t date, const char* net, bool isReturn = false, int postponed = 0, int deleted = 0,
                      int store = 1) const {
            // Gives 5 and 6 for a vendor, 7 and 8 for a customer, the same pairs the two statement
            // kinds look for.
            const int type = (customer ? 7 : 5) + (isReturn ? 1 : 0);
            test.Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, " +
                                  std::string(customer ? "Cust_id" : "Vendor_id") +
                                  ", Net_cost, Postponed, Deleted, Pay_Method_no, User_id) Values (?, ?, ?, ?, ?, ?, "
                                  "?, ?, 0, 2)",
                              {store, type, id, date, party, Money(net), postponed, deleted});
        }
        // A voucher adding to what the party is owed (or owes), and one settling it.
        void Voucher(int id, int32_t date, const char* owed, const char* settled, int type = -1, int deleted = 0,
                     int settles = 0) const {
            // The amounts are given by meaning and put on sides by party: what is owed goes to a
            // customer's debits or a vendor's credits, and what settles goes to the other side.
            TVoucherRow v;
            // Zero means the voucher settles no invoice, so an invoice that a voucher settles
            // needs a number other than 0.
            if (settles) {
                v.sourceId = settles;
                v.sourceType = customer ? 7 : 5;
            }
            // Type 0 is a real voucher type, the customer's default here, so "not given" has to be
            // a negative number.
            v.type = type >= 0 ? type : customer ? 0 : 6;
            v.id = id;
            v.date = date;
            (customer ? v.custId : v.vendorId) = party;
            (customer ? v.debits : v.credits) = Money(owed);
            (customer ? v.credits : v.debits) = Money(settled);
            v.payMode = 0;
            v.deleted = deleted;
            InsertVoucher(test.Db(), v);
        }
    };

    // The cases share one database and one party. Movements left from an earlier case would fall
    // into the next one's opening or lines.
    void ClearMovements() {
        Db().Execute("Delete From Trans_a");
        Db().Execute("Delete From Vouchers");
    }

    // The cast gives both branches one type; the two form classes are different types and could
    // not meet in the conditional otherwise.
    TAccountStatement& OpenStatement(bool customer) {
        return customer ? static_cast<TAccountStatement&>(Open<TRep430>()) : Open<TRep423>();
    }

    TPrintRun Build(TAccountStatement& f, const std::string& code, const std::string& from, const std::string& to) {
        Ui().SetText(f.Party.Code, code);
        // The change event is what looks the code up and fills in the party's number and name. The
        // dates have no such step here and are read on confirm.
        Ui().Change(f.Party.Code);
        Ui().SetText(f.Dates.DateRange_a, from);
        Ui().SetText(f.Dates.DateRange_b, to);
        return Confirm(f);
    }

    // The opening and each line of the last build as "number:owed/settled", the balance
    // after it on the side the party is owed (vendor: credit) and the side settled.
    static std::string Balance(bool customer, Currency debits, Currency credits) {
        // A customer at debits 0, credits 200 and a vendor at debits 200, credits 0 both come out
        // as 0/200: settled 200 beyond what was owed.
        return (customer ? debits : credits).ToString() + "/" + (customer ? credits : debits).ToString();
    }
    static std::string Opening(const TAccountStatement& f, bool customer) {
        Currency sides[2];
        // The comparison picks the slot: StartCredits goes to 1 and any other name to 0. The
        // result therefore holds as long as the variables of the last data are just the two
        // opening amounts.
        for (const auto& [name, value] : f.LastData().Variables) sides[name == "StartCredits"] = value.AsMoney();
        return Balance(customer, sides[0], sides[1]);
    }
    static Rows Lines(const TAccountStatement& f, bool customer) {
        Rows lines;
        report::DataSource& db1 = f.LastData().Source("db1");
        // Reads through the data source, as the layout does, and by the names CurD and CurC, so
        // the field lookup is tested along with the sums.
        for (db1.First(); !db1.Eof(); db1.Next())
            lines.push_back(db1.Field("Trans_id").ToText() + ":" +
                            Balance(customer, db1.Field("CurD").AsMoney(), db1.Field("CurC").AsMoney()));
        return lines;
    }
};

// Indexed by the customer flag: false gives the vendor's code, true the customer's.
constexpr const char* kCodes[2] = {"V5", "C5"};

}  // namespace

// Each case runs for both kinds against the same expected text. The opening and the lines are
// checked apart, so a movement counted on the wrong side of the first day shows up in one of them.
TEST_P(StatementTest, MovementsGiveTheirLinesAndRunningBalances) {
    using A = const TAccount&;
    const struct {
        const char* name;
        std::function<void(A)> seed;
        const char *from, *to;
        std::string opening;
        Rows lines;
    } cases[] = {
        {"opening 500, an invoice of 200, then a payment of 900",
         [](A a) {
             // February lies before the period, so this invoice appears in the opening of 500 and
             // not as a line. The balance then goes to 700, and the payment of 900 carries it over
             // to the other side as 200.
             a.Document(1, 20240210, "500");
             a.Document(2, 20240305, "200");
             a.Voucher(3, 20240306, "0", "900");
         },
         "01-03-2024",
         "31-03-2024",
         "500/0",
         {"2:700/0", "3:0/200"}},
        {"a movement brings the balance exactly to zero",
         [](A a) {
             // From 300, the return of 100 leaves 200 and the payment of 200 leaves nothing. Zero
             // must show on both sides.
             a.Document(1, 20240210, "300");
             a.Document(2, 20240302, "100", true);
             a.Voucher(3, 20240304, "0", "200");
         },
         "01-03-2024",
         "31-03-2024",
         "300/0",
         {"2:200/0", "3:0/0"}},
        {"no movement in the range keeps the opening",
         [](A a) { a.Document(1, 20240210, "250"); },
         "01-03-2024",
         "31-03-2024",
         "250/0",
         {}},
        {"postponed and deleted documents and deleted vouchers count nowhere",
         [](A a) {
             // Number 1 would spoil the opening if it counted, and 2 to 4 would spoil the lines.
             // Number 5 shows that the statement still lists what does count.
             a.Document(1, 20240210, "100", false, 1);
             a.Document(2, 20240303, "40", false, 1);
             a.Document(3, 20240303, "60", false, 0, 1);
             a.Voucher(4, 20240303, "0", "70", -1, 1);
             a.Document(5, 20240304, "10");
         },
         "01-03-2024",
         "31-03-2024",
         "0/0",
         {"5:10/0"}},
        {"lines of one date keep their collected order: documents, then vouchers",
         [](A a) {
             // Voucher 23 is collected after both documents but is a day older, so it comes first;
             // voucher 24 shares their date and stays behind them. The balance runs 5, 15, 35, 34.
             a.Document(21, 20240302, "10");
             a.Document(22, 20240302, "20");
             a.Voucher(23, 20240301, "5", "0");
             a.Voucher(24, 20240302, "0", "1");
         },
         "01-03-2024",
         "31-03-2024",
         "0/0",
         {"23:5/0", "21:15/0", "22:35/0", "24:34/0"}},
        {"a voucher of any type that carries the party",
         [](A a) {
             // Types 3 and 8 are not the default of either party, so a query tied to the usual
             // type would miss them. The balance passes from 30 settled to 15 owed.
             a.Voucher(1, 20240305, "0", "30", 3);
             a.Voucher(2, 20240306, "45", "0", 8);
         },
         "01-03-2024",
         "31-03-2024",
         "0/0",
         {"1:0/30", "2:15/0"}},
        {"one date is a one-day statement",
         [](A a) {
             // The day before goes into the opening as 7, the day itself makes 7 + 11 = 18, and
             // the day after appears nowhere.
             a.Document(1, 20240304, "7");
             a.Document(2, 20240305, "11");
             a.Voucher(3, 20240306, "13", "0");
         },
         "05-03-2024",
         "",
         "7/0",
         {"2:18/0"}},
        {"documents of stores that are not the user's count nowhere",
         [](A a) {
             // One document of store 3 lies before the period and one inside it, so both the
             // opening and the lines must leave it out. Store 2 belongs to the user and stays.
             a.Document(1, 20240210, "80", false, 0, 0, 3);
             a.Document(2, 20240305, "90", false, 0, 0, 3);
             a.Document(3, 20240305, "9", false, 0, 0, 2);
         },
         "01-03-2024",
         "31-03-2024",
         "0/0",
         {"3:9/0"}},
        {"vouchers settling another store's invoices leave with them; the rest stay",
         [](A a) {
             // Store 3's invoices and the vouchers settling them must go together, before the
             // period and within it. If voucher 2 stayed without its invoice, the opening would be
             // 0/1000. Voucher 6 settles an invoice of store 2 and stays, and voucher 7 settles
             // none and stays.
             a.Document(1, 20240210, "1000", false, 0, 0, 3);
             a.Voucher(2, 20240220, "0", "1000", -1, 0, 1);
             a.Document(3, 20240305, "1000", false, 0, 0, 3);
             a.Voucher(4, 20240306, "0", "1000", -1, 0, 3);
             a.Document(5, 20240305, "60", false, 0, 0, 2);
             a.Voucher(6, 20240307, "0", "60", -1, 0, 5);
             a.Voucher(7, 20240308, "0", "15");
         },
         "01-03-2024",
         "31-03-2024",
         "0/0",
         {"5:60/0", "6:0/0", "7:0/15"}},
    };
    for (bool customer : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(customer ? "customer: " : "vendor: ") + c.name);
            ClearMovements();
            c.seed(TAccount{*this, customer});
            auto& f = OpenStatement(customer);
            const TPrintRun run = Build(f, kCodes[customer], c.from, c.to);
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_EQ(Opening(f, customer), c.opening);
            EXPECT_EQ(Lines(f, customer), c.lines);
            Ui().CloseForm(f);
        }
    }
}

// The opening comes from the cash ledger and the closing from the lines, two separate calculations
// that have to agree to the last decimal.
TEST_P(StatementTest, OnePeriodClosesAtTheNextOnesOpening) {
    for (bool customer : {false, true}) {
        SCOPED_TRACE(customer ? "customer" : "vendor");
        ClearMovements();
        const TAccount a{*this, customer};
        // Older than both periods, so it reaches the February statement only through the opening.
        a.Document(1, 20240105, "1000");
        a.Document(2, 20240210, "250.5");
        a.Voucher(3, 20240215, "0", "1400");
        // Dated on the last day of February, it must be a line of the first period and part of the
        // opening of the second. Voucher 6, on the first day of March, must be a line there and
        // not part of the opening.
        a.Document(4, 20240229, "30", true);
        a.Document(5, 20240229, "55", false, 1);  // postponed: in neither period
        a.Voucher(6, 20240301, "12.25", "0");
        a.Document(7, 20240302, "400");
        auto& f = OpenStatement(customer);
        ASSERT_TRUE(Build(f, kCodes[customer], "01-02-2024", "29-02-2024").printed);
        const Rows first = Lines(f, customer);
        // Invoice 1 is in the opening and invoice 5 is postponed, which leaves numbers 2, 3 and 4.
        // The assertion also guards the call to back() below.
        ASSERT_EQ(first.size(), 3u);
        EXPECT_EQ(first.back(), "4:0/179.5");  // 1000 + 250.5 - 1400 - 30
        // The same form is confirmed again, so the party and first day noted by the first run have
        // to be replaced.
        ASSERT_TRUE(Build(f, kCodes[customer], "01-03-2024", "31-03-2024").printed);
        // The opening has no document number, so the last line's number is put in front to compare
        // the two texts whole.
        EXPECT_EQ("4:" + Opening(f, customer), first.back());
        // The opening of 179.5 settled less 12.25 leaves 167.25, and the invoice of 400 turns that
        // into 232.75 owed.
        EXPECT_EQ(Lines(f, customer), (Rows{"6:0/167.25", "7:232.75/0"}));
        Ui().CloseForm(f);
    }
}

// Each case has one thing wrong and the rest valid, so the message can come from that one alone.
// The text "1-3-2024 5" is exactly ten characters long, which fits the edit's limit and leaves the
// refusal to the date check.
TEST_P(StatementTest, RefusalsPrintNothing) {
    const struct {
        bool customer;
        const char *code, *from, *to;
        const char* message;
    } cases[] = {
        {false, "V9", "01-03-2024", "31-03-2024", "Incorrect vendor number."},
        // Customer 0, the cash customer, exists: an empty number is still no customer.
        {true, "", "01-03-2024", "31-03-2024", "Incorrect customer number."},
        {true, "C5", "", "", "No date(s) entered."},
        {false, "V5", "1-3-2024 5", "31-03-2024",
         "Incorrect date range. You can only enter one date or two dates separated by blank space."},
        {true, "C5", "31-02-2024", "", "Incorrect date: 31-02-2024. Type it as dd-mm-yyyy."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto& f = OpenStatement(c.customer);
        const TPrintRun run = Build(f, c.code, c.from, c.to);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, c.message);
        // No rows were gathered either: the refusal came before any query's result was stored.
        EXPECT_EQ(f.LastData().Count(), 0u);
        Ui().CloseForm(f);
    }
}

TEST_P(StatementTest, ThePartyIsTypedOrPickedAndTheDatesReadInTheSessionsOrder) {
    const TAccount a{*this, true};
    a.Document(1, 20240305, "200");
    Language(true);
    auto& f = Open<TRep430>();
    // The code typed, in any letter case, finds the customer; typed over, it finds none.
    Ui().SetText(f.Party.Code, "c5");
    Ui().Change(f.Party.Code);
    EXPECT_EQ(f.Party.F.Text(), "5");
    EXPECT_EQ(f.Party.Name.Text(), "عمر الحربي");
    // A part of a code is no match. The number found before must be cleared with it, or a confirm
    // would print the previous customer under a code that is not theirs.
    Ui().SetText(f.Party.Code, "C");
    Ui().Change(f.Party.Code);
    EXPECT_EQ(f.Party.F.Text(), "");
    Ui().Click(f.Party.B);
    ChooseInPicker("FormSelectCust", "Cust_id", 5);
    // The picker fills in the code too, so a picked party looks the same as a typed one.
    EXPECT_EQ(f.Party.Code.Text(), "C5");
    // A date with its four-digit year first is read so in any session.
    const TPrintRun run = Build(f, "C5", "2024-03-01", "2024-03-31");
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_EQ(Lines(f, true), (Rows{"1:200/0"}));
}

// The customer's statement stays closed when the right named Rep429_SalesOffers is denied. The
// vendor's statement opens in the same session, which shows that the refusal is not a general one.
TEST_P(StatementTest, TheCustomersStatementOpensOnTheSalesOffersRight) {
    Session().LoginStaff({{"Rep429_SalesOffers", false}, {"Rep423_VendorsTrans", true}});
    Ui().Run([] { PrintRep430(); });
    Ui().Run([] { PrintRep423(); });
    EXPECT_EQ(Shown("Rep430"), nullptr);
    EXPECT_NE(Shown("Rep423"), nullptr);
}

TEST_P(StatementTest, PrintsInBothLanguages) {
    const TAccount a{*this, true};
    a.Document(1, 20240210, "500");
    a.Document(2, 20240305, "1250.75");
    a.Voucher(3, 20240306, "0", "2000");
    // The movements give 500 + 1250.75 = 1750.75, and 1750.75 - 2000 leaves 249.25 on the credit
    // side. All these amounts are looked for in the printed text.
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // Set before the form opens, so its messages, names and dates all follow the language of
        // the round.
        Language(arabic);
        auto& f = Open<TRep430>();
        const TPrintRun run =
            Build(f, "C5", arabic ? "2024-03-01" : "01-03-2024", arabic ? "2024-03-31" : "31-03-2024");
        ASSERT_TRUE(run.printed) << run.message;
        // Names in logical order; amounts, balances and dates left to right in both.
        for (const char* text :
             {arabic ? "كشف حساب عميل" : "Customer transactions", arabic ? "عمر الحربي" : "Omar O'Hara",
              arabic ? "الرصيد الختامي" : "Opening balance", arabic ? "بيع" : "Sales",
              arabic ? "سند قبض لعميل" : "Customer Collecting slip", "500.00", "1,250.75", "1,750.75", "2,000.00",
              "249.25", arabic ? "2024/03/05" : "05/03/2024"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        // An empty text means no faults were found; printing the result on a mismatch names them.
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
    // The vendor's statement reads its layout's names too.
    const TAccount v{*this, false};
    v.Document(4, 20240305, "80");
    auto& f = Open<TRep423>();
    // Built once, then checked for each language.
    ASSERT_TRUE(Build(f, "V5", "01-03-2024", "31-03-2024").printed);
    for (bool arabic : {true, false}) EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
}

// Guards against lines, names or balances passing from one session to another while both build at
// the same moment.
TEST_P(StatementTest, TwoSessionsBuildingStatementsAtOnceEachPrintTheirOwnParty) {
    for (int party : {5, 6}) {
        const TAccount a{*this, true, party};
        // The numbers and amounts of the two parties differ, so the closings do too: 500 + 50 - 5
        // = 545 and 600 + 60 - 6 = 654.
        a.Document(party * 10, 20240210, party == 5 ? "500" : "600");
        a.Document(party * 10 + 1, 20240305, party == 5 ? "50" : "60");
        a.Voucher(party * 10 + 2, 20240306, "0", party == 5 ? "5" : "6");
    }
    TScreenSession other(Session(), false);
    tallyra::testing::InstallShippedLayouts(other);
    other.LoginStaff({}, 2, "ali", 1);
    TRep430* forms[2] = {&Open<TRep430>(), nullptr};
    // The form is made inside the other session's own Run, so it belongs to that session and not
    // to the test's.
    other.Ui().Run([&] {
        forms[1] = &other.Module().Form<TRep430>();
        forms[1]->Show();
    });
    ASSERT_NE(forms[1], nullptr);
    TScreenSession* sessions[2] = {&Session(), &other};
    const char* codes[2] = {"C5", "C6"};
    const char* own[2][2] = {{"Omar O'Hara", "545.00"}, {"Salem", "654.00"}};
    // The criteria are entered before the threads start, which leaves the confirm and the print as
    // the part that overlaps.
    for (int s = 0; s < 2; ++s) {
        sessions[s]->Ui().SetText(forms[s]->Party.Code, codes[s]);
        sessions[s]->Ui().Change(forms[s]->Party.Code);
        sessions[s]->Ui().SetText(forms[s]->Dates.DateRange_a, "01-03-2024");
        sessions[s]->Ui().SetText(forms[s]->Dates.DateRange_b, "31-03-2024");
    }
    // One list for each thread. Neither writes to the other's, so no lock is needed, and the
    // expectations are left to the main thread.
    std::vector<std::string> faults[2];
    std::thread threads[2];
    // The index is captured by value because the loop moves on while the threads run. The rest is
    // captured by reference and outlives them, since they are joined before the test ends.
    for (int s = 0; s < 2; ++s)
        threads[s] = std::thread([&, s] {
            // Repeated so that the two builds have many chances to overlap.
            for (int i = 0; i < 12; ++i) {
                std::filesystem::path pdf;
                sessions[s]->Ui().Click(forms[s]->btnOk);
                // Asked for inside the session's Run, so that the file is the one this session
                // printed last.
                sessions[s]->Ui().Run([&] { pdf = DataFrTools().LastFile(); });
                const std::string text = tallyra::testing::PdfText(pdf);
                for (const char* mine : own[s])
                    if (text.find(mine) == std::string::npos) faults[s].push_back(std::string("no ") + mine);
                // Finding the other party's name or closing is the actual leak; the loop above
                // only shows that the session's own data arrived.
                for (const char* theirs : own[1 - s])
                    if (text.find(theirs) != std::string::npos) faults[s].push_back(std::string("has ") + theirs);
                for (ui::TUniForm* shown : sessions[s]->Module().ShownForms())
                    if (shown->Name() == "FormUrlView") sessions[s]->Ui().CloseForm(*shown);
                while (!sessions[s]->Ui().Dialogs().empty()) sessions[s]->Ui().Answer(ui::mrOk);
            }
        });
    // The fault lists may be read only after both threads have ended.
    for (std::thread& t : threads) t.join();
    // The message is evaluated only when the expectation fails, that is when the list has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(faults[0].empty()) << faults[0].front();
    EXPECT_TRUE(faults[1].empty()) << faults[1].front();
}

// Tests written with TEST_P need their suite instantiated with parameters before they can run.
TALLYRA_DB_ENGINES(StatementTest);
