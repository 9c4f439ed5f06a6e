#pragma once
// Testing a criteria report (see CriteriaReportForm.h): open the member's form in a test
// session with the shipped layouts and a staff user, fill its criteria as the user does,
// press OK, and read what its query returned. Each body runs on both engines:
//
//     class Rep402Test : public tallyra::testing::CriteriaReportTest {};
//     TEST_P(Rep402Test, StoresAndRanges) {
//         auto& f = Open<TRep402>();
//         Ui().SetText(f.Store.F1, "1,3-5");
//         const TPrintRun run = Confirm(f);
//         ASSERT_TRUE(run.printed) << run.message;
//         EXPECT_EQ(Column(f, "Trans_id"), (std::vector<std::string>{"7", "9"}));
//     }
//     TALLYRA_DB_ENGINES(Rep402Test);
//
// Rows are checked, not SQL texts: a condition may be written in many ways, the rows it
// selects may not. A picker is answered with Pick (Enter on its current row, after the
// test moved it there) and the calendar with PickDate.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/AppSettings.h"
#include "common/DataFrTools.h"
#include "common/ListPicker.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "engine/Stock.h"
#include "masterdata/Select_Group.h"
#include "masterdata/Select_Item.h"
#include "platform/report/PageModel.h"
#include "platform/report/ReportTestSupport.h"
#include "reports/CriteriaReportForm.h"
#include "reports/PrintTestSupport.h"
#include "reports/RepGenric.h"

namespace tallyra::testing {

class CriteriaReportTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        // The stock engine the main form's connection set-up gives every session.
        if (!Module().Stock) Module().Stock = TTStock::CreateUser(Conn());
    }

    // The session's form of a screen, shown; a criteria report's keeps the rows its prints
    // stream, for Column and LastData.
    template <class F>
    F& Open() {
        F& form = PrintTest::Open<F>();
        if constexpr (std::is_base_of_v<TCriteriaReportForm, F>) form.KeepRows = true;
        return form;
    }

    // OK as the user presses it: the last message shown ("" for none; every box is
    // answered), and the PDF when one was shown.
    TPrintRun Confirm(TCriteriaReportForm& form) {
        form.KeepRows = true;
        std::filesystem::path before, after;
        Ui().Run([&] { before = DataFrTools().LastFile(); });
        Ui().Click(form.btnOk);
        Ui().Run([&] { after = DataFrTools().LastFile(); });
        TPrintRun run;
        run.message = TakeMessage();
        run.printed = !after.empty() && after != before;
        if (run.printed) {
            run.pdf = after;
            ReadBack(run);
        }
        // The report window over the form is closed again, as the user does.
        CloseReportWindows();
        return run;
    }

    // Stores 1 to Count ("Main", "Jeddah", "Makkah", "Dammam", "Abha"), and the stores
    // the test's staff user (2, "ali") works in.
    void SeedStores(int count, std::initializer_list<int> users) {
        static const char* const names[][2] = {
            {"الرئيسي", "Main"}, {"جدة", "Jeddah"}, {"مكة", "Makkah"}, {"الدمام", "Dammam"}, {"أبها", "Abha"}};
        for (int i = 0; i < count; ++i)
            Db().Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (?, ?, ?)",
                         {i + 1, names[i][0], names[i][1]});
        for (int store : users)
            Db().Execute("Insert Into Stores_user (User_id, Store_id) Values (2, ?) On Conflict Do Nothing", {store});
    }

    // An installation's setting (Fixed scope: PurchaseAffectCashBox 186, CashCustomer 156)
    // saved as the settings screen saves it; the reports read these as saved.
    void SaveInstallationSetting(int settingId, const char* name, const Variant& value) {
        Ui().Run([&] { WriteSettingRow(Module().Conn, settingId, name, value, -1); });
    }
    void SavePurchaseAffectCashBox(bool on) { SaveInstallationSetting(186, "PurchaseAffectCashBox", Variant(on)); }

    // The cash customer 0 ("C0"), and customers 5 ("C5", Omar O'Hara) and 7 ("C7", Sara).
    void SeedCustomers() {
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) Values (0, 'C0', 'عميل نقدي', 'Cash'), "
            "(5, 'C5', 'عمر الحربي', 'Omar O''Hara'), (7, 'C7', 'سارة', 'Sara')");
    }

    // One column of the rows the last confirm read (its report's dataset), as texts in
    // their order.
    static std::vector<std::string> Column(const TCriteriaReportForm& form, std::string_view field) {
        std::vector<std::string> values;
        if (form.LastData().Count() == 0) return values;
        const db::RecordSet& rows = form.LastData().Rows(form.LastData().Name(0));
        const int index = rows.FieldIndex(field);
        for (size_t r = 0; r < rows.RowCount(); ++r)
            values.push_back(index < 0 ? "?" : rows.Value(r, index).AsString());
        return values;
    }
    // The same without order.
    static std::vector<std::string> Sorted(std::vector<std::string> values) {
        std::sort(values.begin(), values.end());
        return values;
    }

    // A table of criteria and the rows they select: each case opens a fresh form, sets
    // its criteria, presses OK and compares one column of what was read.
    template <class F>
    struct TRowsCase {
        const char* name;
        std::function<void(F&)> set;
        std::vector<std::string> rows;
    };
    template <class F>
    void ExpectRows(const std::vector<TRowsCase<F>>& cases, std::string_view column) {
        for (const TRowsCase<F>& c : cases) {
            SCOPED_TRACE(c.name);
            F& f = Open<F>();
            c.set(f);
            const TPrintRun run = Confirm(f);
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_EQ(Column(f, column), c.rows);
            Ui().CloseForm(f);
        }
    }

    // A table of criteria the form refuses: each case's message, and nothing read or shown.
    template <class F>
    struct TRefusalCase {
        const char* name;
        std::function<void(F&)> set;
        const char* refusal;
    };
    template <class F>
    void ExpectRefusals(const std::vector<TRefusalCase<F>>& cases) {
        for (const TRefusalCase<F>& c : cases) {
            SCOPED_TRACE(c.name);
            F& f = Open<F>();
            c.set(f);
            const TPrintRun run = Confirm(f);
            EXPECT_EQ(run.message, c.refusal);
            EXPECT_FALSE(run.printed);
            EXPECT_EQ(f.LastData().Count(), 0u);
            Ui().CloseForm(f);
        }
    }

    // The form's print in both languages: the texts each language's PDF shows, the layout
    // contract, and the page model against Layout's goldens (Layout + ".golden.txt" in
    // Arabic, Layout + "e.golden.txt" in English).
    template <class F>
    void ExpectPrints(const std::string& layout, const std::function<void(F&)>& set,
                      const std::function<std::vector<std::string>(bool arabic)>& texts) {
        for (bool arabic : {false, true}) {
            SCOPED_TRACE(arabic ? "Arabic" : "English");
            Language(arabic);
            F& f = Open<F>();
            set(f);
            const TPrintRun run = Confirm(f);
            ASSERT_TRUE(run.printed) << run.message;
            for (const std::string& text : texts(arabic))
                EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
            EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
            ExpectPageModel([&f] { return f.LastPrint(); }, layout + (arabic ? "" : "e") + ".golden.txt");
            Ui().CloseForm(f);
        }
    }

    // The page model of a print in the session's language against the golden file of that
    // name in the reports' test data. One model serves both engines: the SQLite run
    // compares it (and rewrites it with TALLYRA_UPDATE_GOLDEN=1).
    void ExpectPageModel(const std::function<TDocumentPrint()>& make, const std::string& golden) {
        const auto pages = PreparePrint(make);
        ASSERT_TRUE(pages) << golden;
        if (GetParam() == EngineParam::Sqlite)
            report::testing::ExpectGolden(report::testing::TestData(golden), report::PageModelText(*pages));
    }

    // The shown form of that name (message boxes excluded); null when none.
    ui::TUniForm* Shown(std::string_view name) {
        for (ui::TUniForm* f : Module().ShownForms())
            if (f->Name() == name) return f;
        return nullptr;
    }

    // Answers the list picker of that name (shown by the test's click or key) with the row
    // whose KeyField holds Value, as Enter does.
    void ChooseInPicker(const char* pickerName, const char* keyField, const Variant& value) {
        auto* picker = dynamic_cast<TListPickerForm*>(Shown(pickerName));
        ASSERT_NE(picker, nullptr) << pickerName;
        int row = -1;
        Ui().Run([&] { row = picker->List.Locate(keyField, value); });
        ASSERT_GE(row, 0) << value.AsString();
        Ui().Key(*picker, "Enter");
    }

    // Clicks the catalogue's leaf of that key, found by its caption in the language given.
    void ClickLeaf(TRepGenric& catalogue, std::string_view key, bool arabic) {
        std::string caption;
        for (const TCatalogueLeaf& l : CatalogueLeaves())
            if (std::string_view(l.Key) == key) caption = CatalogueCaption(arabic ? l.CaptionA : l.CaptionE);
        ClickLeafCaption(catalogue, caption);
    }
    // Clicks the catalogue's leaf that shows this caption.
    void ClickLeafCaption(TRepGenric& catalogue, std::string_view caption) {
        ui::TUniTreeNode* leaf = nullptr;
        for (const auto& group : catalogue.tv1.Items())
            for (const auto& node : group->Children())
                if (node->Text() == caption) leaf = node.get();
        ASSERT_NE(leaf, nullptr) << caption;
        Ui().ClickNode(catalogue.tv1, *leaf);
    }

    // A catalogue leaf that opens a criteria form of its own, what the form needs before it
    // prints, and a text of the title its PDF shows.
    struct TLeafPrintCase {
        const char *leaf, *form, *title;
        std::function<void(TCriteriaReportForm&)> set{};
    };
    // Each leaf clicked in the catalogue, in the session's language, opens its form not
    // modal, in the language's direction, and the form prints its title once set.
    void ExpectLeavesPrint(TRepGenric& catalogue, bool arabic, const std::vector<TLeafPrintCase>& cases) {
        for (const TLeafPrintCase& c : cases) {
            SCOPED_TRACE(std::string(c.leaf) + (arabic ? " Arabic" : " English"));
            ClickLeaf(catalogue, c.leaf, arabic);
            auto* f = dynamic_cast<TCriteriaReportForm*>(Shown(c.form));
            ASSERT_NE(f, nullptr);
            EXPECT_FALSE(f->IsModal());
            EXPECT_EQ(f->RTL(), arabic);
            if (c.set) c.set(*f);
            const TPrintRun run = Confirm(*f);
            Ui().CloseForm(*f);
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_NE(run.text.find(c.title), std::string::npos) << run.text;
        }
    }

    // Chooses an item in the item picker the block's button opens, its whole list shown.
    void PickItem(TItemCriterion& items, const char* itemId) {
        Ui().Click(items.B);
        auto* picker = dynamic_cast<TUniFormSelectItem*>(Shown("FormSelectItem"));
        ASSERT_NE(picker, nullptr);
        Ui().Click(picker->mID);
        ChooseInPicker("FormSelectItem", "Item_id", itemId);
    }

    // Chooses a group in the group picker the block's button opens.
    void PickGroup(TListCriterion& groups, int groupId) {
        Ui().Click(groups.B);
        auto* picker = dynamic_cast<TUniFormSelectGroup*>(Shown("FormSelectGroup"));
        ASSERT_NE(picker, nullptr);
        ui::TUniTreeNode* node = FindTreeNodeByKey(groupId, picker->tv);
        ASSERT_NE(node, nullptr);
        Ui().SelectNode(picker->tv, *node);
        Ui().Click(picker->btnOk);
    }

    // Answers the calendar opened by a date button: the date typed into its boxes, in the
    // Hijri calendar when asked, then OK.
    void PickDate(ui::TUniButton& button, int year, int month, int day, bool hijri = false) {
        Ui().Click(button);
        auto* calendar = dynamic_cast<TTUniFormCalendar*>(Shown("TUniFormCalendar"));
        ASSERT_NE(calendar, nullptr);
        if (hijri) {
            Ui().SetItemIndex(calendar->G, 1);
            Ui().Change(calendar->G);
        }
        Ui().SetText(calendar->edtDay, (day < 10 ? "0" : "") + std::to_string(day));
        Ui().SetText(calendar->edtMonth, (month < 10 ? "0" : "") + std::to_string(month));
        Ui().SetText(calendar->edtYear, std::to_string(year));
        Ui().Click(calendar->btnOk);
    }
};

}  // namespace tallyra::testing
