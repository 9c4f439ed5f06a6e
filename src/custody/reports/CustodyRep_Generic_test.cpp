// The custody report catalogue: what a double click on each node runs, and the money
// transactions with the vouchers each set of criteria selects.
#include "custody/reports/CustodyRep_Generic.h"

#include <gtest/gtest.h>

#include "common/DataFrTools.h"
#include "common/DateTexts.h"
#include "custody/reports/AssetReportsTestSupport.h"
#include "custody/reports/Moneytransactions_CRI.h"
#include "shell/MainMenu.h"

using namespace tallyra;
using namespace tallyra::testing;
using Texts = std::vector<std::string>;

namespace {

// Adds five vouchers to the data of AssetPrintTest and helpers that work the catalogue as a user
// does. What a click did is found by comparing the last report file and the shown forms before and
// after it.
class CustodyCatalogue : public AssetPrintTest {
protected:
    void SetUp() override {
        AssetPrintTest::SetUp();
        // A skip in the base SetUp ends only that function, so this one must return by itself
        // before it touches the database.
        if (IsSkipped()) return;
        // The doubled quote is SQL's way to write one quote: the name stored is Mona O'Hara, which
        // a case below searches for.
        Db().Execute("Update Employees Set Name_e = 'Mona O''Hara' Where Emp_id = 8");
        // The dialog's default dates select today's vouchers, so the rows must be dated on the day
        // the test runs.
        const int32_t today = TodayIntDate();
        struct TVoucher {
            int type, id;
            int32_t date;
            int emp;
            const char* custody;
            int deleted;
        };
        // Each row is there for a case. Number 5 exists in types 1 and 0, so a number alone does
        // not single out a voucher; "Laptop 500" would match "50%" if the percent sign acted as a
        // wildcard; number 7 is dated 1 March 2024 and falls outside the default dates; number 8
        // is deleted and must not appear. Each has debits of 10.
        for (const TVoucher& v : {TVoucher{1, 5, today, 7, "Laptop 50%", 0},
                                  {1, 6, today, 8, "Laptop 500", 0},
                                  TVoucher{0, 5, today, 7, "Cash", 0},
                                  {1, 7, 20240301, 7, "Desk", 0},
                                  TVoucher{1, 8, today, 7, "Chair", 1}})
            Db().Execute(
                "Insert Into cVouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_dateH, Cust_id, Asset_name, "
                "Debits, Credits, Pay_method, User_id, Deleted, ExpenseType) Values (?, ?, ?, 0, ?, ?, 10, 0, 0, 2, ?, "
                "0)",
                {v.type, v.id, v.date, v.emp, v.custody, v.deleted});
    }
    TCustodyRepGenric& OpenCatalogue() {
        Ui().Run([] { CallMenuOpener("ShowCustodyReports"); });
        auto* form = dynamic_cast<TCustodyRepGenric*>(Shown("CustodyRepGenric"));
        // Thrown, not asserted: GoogleTest's ASSERT macros need a function returning void, and
        // this one must return a form.
        if (!form) throw std::runtime_error("the catalogue did not open");
        return *form;
    }
    ui::TUniForm* Shown(std::string_view name) {
        for (ui::TUniForm* f : Module().ShownForms())
            if (f->Name() == name) return f;
        return nullptr;
    }
    // Looks through the groups and their direct children for an exact text, which is as deep as
    // this tree goes; null when no node has it.
    static ui::TUniTreeNode* Node(const ui::TUniTreeView& tree, const std::string& text) {
        for (const auto& group : tree.Items()) {
            if (group->Text() == text) return group.get();
            for (const auto& leaf : group->Children())
                if (leaf->Text() == text) return leaf.get();
        }
        return nullptr;
    }
    // A double click on the node: "pdf" when a report was shown, the name of a form that
    // opened, the message shown, or "" for nothing.
    std::string DoubleClick(TCustodyRepGenric& f, const std::string& text) {
        ui::TUniTreeNode* node = Node(f.tv1, text);
        if (!node) return "no node " + text;
        std::filesystem::path before;
        // Taken before the click, since a report is recognised only by the last file having
        // changed.
        Ui().Run([&] { before = DataFrTools().LastFile(); });
        const auto formsBefore = Module().ShownForms();
        Ui().DblClickNode(f.tv1, *node);
        std::filesystem::path after;
        Ui().Run([&] { after = DataFrTools().LastFile(); });
        std::string result = after != before ? "pdf" : "";
        // "FormUrlView" is passed over, so that window does not replace the result "pdf".
        for (ui::TUniForm* shown : Module().ShownForms())
            if (std::find(formsBefore.begin(), formsBefore.end(), shown) == formsBefore.end() &&
                shown->Name() != "FormUrlView") {
                result = shown->Name();
                // A form opened by the click is closed again so that the next double click starts
                // from the same state. The money dialog stays open, because Money has yet to fill
                // it.
                if (shown != Shown("MoneytransactionsCRI")) Ui().CloseForm(*shown);
            }
        const std::string message = TakeMessage();
        // A message outranks a form or a report, so an unexpected one makes the comparison fail
        // and shows its text.
        return message.empty() ? result : message;
    }
    // The money-transactions dialog filled by Fill, OK pressed: the refusal, or the type
    // and number of every voucher the criteria select, in the report's order.
    using TFill = std::function<void(ui::TUiTester&, TMoneytransactionsCRI&)>;
    // Opens the dialog by double click, fills it, presses OK, and then reads the rows through the
    // criteria the catalogue has stored. The expected lists thus test the dialog's condition and
    // the statement together.
    Texts Money(TCustodyRepGenric& f, const TFill& fill) {
        if (DoubleClick(f, "Money transactions") != "MoneytransactionsCRI") return {"no dialog"};
        auto& dialog = *dynamic_cast<TMoneytransactionsCRI*>(Shown("MoneytransactionsCRI"));
        fill(Ui(), dialog);
        std::filesystem::path before, after;
        Ui().Run([&] { before = DataFrTools().LastFile(); });
        Ui().Click(dialog.btnOk);
        Ui().Run([&] { after = DataFrTools().LastFile(); });
        const std::string message = TakeMessage();
        // A dialog still shown after OK has refused its input. It is closed here, so the next case
        // gets a new one, and its message is the result.
        if (Shown("MoneytransactionsCRI")) {
            Ui().CloseForm(dialog);
            return {message};
        }
        EXPECT_NE(after, before) << "no report shown";
        CloseReportWindows();
        // The description is built again from the form's fields, the same ones btnPRintClick used,
        // so the rows can be compared as data and not as printed text.
        const TPrintData data =
            Read([&] { return MoneyTransactionsPrint(f.WhereText, f.OrderText, f.DateStartText, f.DateEndText); });
        Texts vouchers;
        const Texts types = Column(data, "db", "Name_e"), ids = Column(data, "db", "Voucher_id");
        // Three letters from the ninth character of the type's name tell the types apart: "Out"
        // for type 1 and "Col" for type 0. A name shorter than eight characters would make substr
        // throw.
        for (size_t i = 0; i < ids.size(); ++i) vouchers.push_back(types[i].substr(8, 3) + " " + ids[i]);
        return vouchers;
    }
};

// Empties the default dates, without which voucher 7 of March 2024 cannot be selected.
void NoDates(ui::TUiTester& ui, TMoneytransactionsCRI& d) {
    ui.SetText(d.FromDate, "");
    ui.SetText(d.ToDate, "");
}

// Finds the item that starts with the code and a colon; the colon keeps code "1" from matching an
// item "10:". With no match the combo is left as it was.
void Choose(ui::TUiTester& ui, ui::TUniComboBox& combo, const std::string& code) {
    const auto& items = combo.Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].rfind(code + ":", 0) == 0) ui.SetItemIndex(combo, int(i));
}

}  // namespace

TEST_P(CustodyCatalogue, EachNodeRunsItsReport) {
    TCustodyRepGenric& f = OpenCatalogue();
    EXPECT_EQ(f.CurrentReportKey, "Subject");
    ASSERT_EQ(f.tv1.Items().size(), 2u);
    // Ten of the table's eleven leaves belong to the first group; the money transactions are the
    // only one in the second.
    EXPECT_EQ(f.tv1.Items()[0]->Children().size(), 10u);
    struct Case {
        const char* node;
        const char* result;
    };
    // The group comes first on purpose of the key check: its entry has no report name, so this
    // click already turns "Subject" into the empty key.
    for (const Case& c : {Case{"Custody Reports", ""},
                          {"Custody Financials reports", ""},
                          {"Assets list", "pdf"},
                          {"Check out Report", "C_Rep414"},
                          {"Check in Report", "C_Rep415"},
                          {"Asset sell Report", "C_Rep416"},
                          {"Asset remove Report", "C_Rep417"},
                          {"Asset table report", "pdf"},
                          {"Makers list", "pdf"},
                          {"Dealers list", "pdf"},
                          {"Customers list", "pdf"},
                          {"Employees list", "pdf"}}) {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(DoubleClick(f, c.node), c.result);
        // An asset report spends the key.
        EXPECT_EQ(f.CurrentReportKey, "");
    }
    // The money transactions keep theirs (upper-cased) for the print after the dialog.
    EXPECT_EQ(DoubleClick(f, "Money transactions"), "MoneytransactionsCRI");
    EXPECT_EQ(f.CurrentReportKey, "CL_MONEY_TRANSACTIONS");
    EXPECT_EQ(f.FormCap.Caption(), "Money transactions");
}

TEST_P(CustodyCatalogue, MoneyTransactionsSelectByTheirCriteria) {
    TCustodyRepGenric& f = OpenCatalogue();
    using D = TMoneytransactionsCRI;
    using U = ui::TUiTester;
    struct Case {
        const char* name;
        TFill fill;
        Texts result;
    };
    // The cases share one catalogue but each opens its own dialog, so every fill starts from the
    // dialog's defaults.
    const Case cases[] = {
        // Today's live vouchers, by user, type name and number.
        {"defaults", [](U&, D&) {}, {"Col 5", "Out 5", "Out 6"}},
        {"a name with a quote", [](U& ui, D& d) { ui.SetText(d.CustomerName, "Mona O'Hara"); }, {"Out 6"}},
        {"custody text with a percent sign", [](U& ui, D& d) { ui.SetText(d.xCustody, "50%"); }, {"Out 5"}},
        {"employee number", [](U& ui, D& d) { ui.SetText(d.xCustID, "8"); }, {"Out 6"}},
        {"5 to 5 is voucher 5",
         [](U& ui, D& d) {
             NoDates(ui, d);
             // Type 1 leaves out "Col 5", which has the same number.
             Choose(ui, d.VoucherTypeID, "1");
             ui.SetText(d.FromVoucherID, "5");
             ui.SetText(d.ToVoucherID, "5");
         },
         {"Out 5"}},
        {"from 6 on",
         [](U& ui, D& d) {
             // Without dates voucher 7 comes in beside 6, while 8, also above 6, stays out because
             // it is deleted.
             NoDates(ui, d);
             Choose(ui, d.VoucherTypeID, "1");
             ui.SetText(d.FromVoucherID, "6");
         },
         {"Out 6", "Out 7"}},
        {"7 without a type", [](U& ui, D& d) { ui.SetText(d.FromVoucherID, "7"); }, {"Select voucher type."}},
        {"From above To",
         [](U& ui, D& d) {
             Choose(ui, d.VoucherTypeID, "1");
             ui.SetText(d.FromVoucherID, "8");
             ui.SetText(d.ToVoucherID, "6");
         },
         {"The first voucher number is above the last one."}},
        {"a range backwards",
         [](U& ui, D& d) {
             // 2 March against 1 March, day first.
             ui.SetText(d.FromDate, "02/03/2024");
             ui.SetText(d.ToDate, "01/03/2024");
         },
         {"The range starts after it ends."}},
        {"a date that is no day", [](U& ui, D& d) { ui.SetText(d.ToDate, "45/02/2024"); }, {"Invalid date."}},
        {"nothing chosen", NoDates, {"Col 5", "Out 5", "Out 6", "Out 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Money(f, c.fill), c.result);
    }
    // The catalogue still holds the criteria of the last accepted case, "nothing chosen"; the
    // layout is checked against that selection in both languages.
    for (bool arabic : {true, false})
        EXPECT_EQ(
            LayoutContractFaults([&] { return MoneyTransactionsPrint(f.WhereText, f.OrderText, "", ""); }, arabic), "");
}

TEST_P(CustodyCatalogue, TheMoneyTransactionsNeedTheCataloguesRight) {
    // The right is refused before the catalogue opens: the tree still shows, but its money leaf
    // gives neither dialog nor message.
    Session().LoginStaff({{"CustodyRep_Generic", false}});
    TCustodyRepGenric& f = OpenCatalogue();
    EXPECT_EQ(DoubleClick(f, "Money transactions"), "");
    // The asset reports test their own rights only.
    EXPECT_EQ(DoubleClick(f, "Makers list"), "pdf");
}

TEST_P(CustodyCatalogue, PrintsInBothLanguages) {
    for (bool arabic : {true, false}) {
        Language(arabic);
        const TPrintRun run = RunPrint([] {
            return RunDocumentPrint(
                MoneyTransactionsPrint({"V.Deleted = 0", {}}, "V.Voucher_id", "01-03-2024", "31-03-2024"));
        });
        ASSERT_TRUE(run.printed) << run.message;
        // The condition lets through the four vouchers not deleted, at 10 each, which makes the
        // 40.00 looked for. The dates are plain texts here and select nothing; they only have to
        // appear in the English heading.
        for (const char* text : {arabic ? "تقرير الحركات المالية" : "From 01-03-2024 to 31-03-2024", "Laptop 50%",
                                 arabic ? "سالم العتيبي" : "Salem Al Otaibi", "40.00"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
    }
}

// TEST_P only defines the tests; they need this instantiation to get parameters and run.
TALLYRA_DB_ENGINES(CustodyCatalogue);
