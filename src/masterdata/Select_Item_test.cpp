// The item picker: the filter masks on six items of every kind, and the search folding of
// case, hamza forms, ta marbuta and digits, with quotes and "%" searched as typed.
#include <gtest/gtest.h>

#include <algorithm>

#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/Pickers.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

using Codes = std::vector<std::string>;

class SelectItem : public tallyra::testing::MasterDataTest {
protected:
    TUniFormSelectItem& Show(uint8_t mask, TSelectItemCallback onClose = {}) {
        Ui().Run([&] { ShowSelectItem(std::move(onClose), mask); });
        return dynamic_cast<TUniFormSelectItem&>(*ShownForm(Module(), "FormSelectItem"));
    }
    static std::vector<std::string> Listed(TUniFormSelectItem& picker) {
        std::vector<std::string> codes;
        for (int r = 0; r < picker.List.RecordCount(); ++r)
            codes.push_back(picker.List.ValueOf(r, "Item_id").AsString());
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    std::vector<std::string> Typed(TUniFormSelectItem& picker, const std::string& text) {
        Ui().SetText(picker.xName, text);
        Ui().Change(picker.xName);
        return Listed(picker);
    }
};

}  // namespace

TEST_P(SelectItem, MasksFilterKitsAndTradeFlags) {
    struct Case {
        uint8_t mask;
        Codes listed;
    };
    for (const Case& c : {Case{0, {"A1", "A2", "A3", "A4", "A5", "A6"}}, Case{1, {"A1", "A2", "A4", "A6"}},
                          Case{2, {"A3", "A5"}}, Case{3, {"A1", "A2", "A4", "A6"}}, Case{5, {"A1", "A2", "A6"}},
                          Case{8, {"A1", "A3", "A4", "A6"}}, Case{10, {"A3"}}}) {
        SCOPED_TRACE(int(c.mask));
        TUniFormSelectItem& picker = Show(c.mask);
        EXPECT_EQ(picker.List.RecordCount(), 0);  // the list starts empty
        Ui().Click(picker.mID);
        EXPECT_EQ(Listed(picker), c.listed);
        // Typing lists the names starting with it that pass the same filters.
        Codes startingWithA;
        for (const std::string& code : c.listed)
            if (code <= "A3") startingWithA.push_back(code);
        EXPECT_EQ(Typed(picker, "a"), startingWithA);
        Ui().Key(picker, "Escape");
    }
}

TEST_P(SelectItem, TypingSearchesTheLanguagesNameFoldedAndClearingEmpties) {
    std::string chosen;
    TUniFormSelectItem& picker =
        Show(1, [&](TUniFormSelectItem& p, TModalResult r) { chosen = r == mrOk ? p.SelectedItemId : "-"; });
    struct Case {
        const char* typed;
        Codes listed;
    };
    for (const Case& c :
         {Case{"ap", {"A1", "A2"}}, Case{"AP", {"A1", "A2"}}, Case{"pepsi 3", {"A6"}}, Case{"Pepsi 2", {}},
          Case{"b", {"A4"}}, Case{"'", {}}, Case{"%", {}}, Case{"a%", {}}, Case{"", {}}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Typed(picker, c.typed), c.listed);
    }
    EXPECT_TRUE(Ui().Dialogs().empty());
    Typed(picker, "pep");
    Ui().Key(picker, "Enter");
    // The picker is closed and freed by then: only what it handed to its caller is read.
    EXPECT_EQ(chosen, "A6");
}

TEST_P(SelectItem, ArabicSearchFoldsHamzaAndTaMarbuta) {
    tallyra::testing::TScreenSession arabic(GetParam(), true);
    tallyra::testing::SeedMasterData(arabic.Conn().Db());
    arabic.LoginStaff();
    arabic.Ui().Run([&] { ShowSelectItem({}, 0); });
    auto& picker = dynamic_cast<TUniFormSelectItem&>(*ShownForm(arabic.Module(), "FormSelectItem"));
    struct Case {
        const char* typed;
        Codes listed;
    };
    // أرز, إبريق, آلة all begin with an alef form; علبة ends in ta marbuta.
    for (const Case& c :
         {Case{"ا", {"A1", "A2", "A3"}}, Case{"ارز", {"A1"}}, Case{"أبريق", {"A2"}}, Case{"الة", {"A3"}},
          Case{"علبه", {"A5"}}, Case{"عـلبة", {"A5"}}, Case{"بيبسي 330", {"A6"}}, Case{"بيبسي 250", {}}}) {
        SCOPED_TRACE(c.typed);
        arabic.Ui().SetText(picker.xName, c.typed);
        arabic.Ui().Change(picker.xName);
        Codes codes;
        for (int r = 0; r < picker.List.RecordCount(); ++r)
            codes.push_back(picker.List.ValueOf(r, "Item_id").AsString());
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(codes, c.listed);
    }
}

TEST_P(SelectItem, FilteredListOpensAtOnceWithTheConditionAlone) {
    Conn().Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A3', '111'), ('A5', '111x')");
    std::string chosen;
    Ui().Run([&] {
        ShowSelectItemFiltered(
            [&](TUniFormSelectItem& p, TModalResult r) { chosen = r == mrOk ? p.SelectedItemId : "-"; },
            "Item_id In (Select Item_ID From Items_Barcode Where BarCode Like ?)", {"111%"});
    });
    auto& picker = dynamic_cast<TUniFormSelectItem&>(*ShownForm(Module(), "FormSelectItem"));
    EXPECT_FALSE(picker.xName.Visible());
    EXPECT_EQ(Listed(picker), (Codes{"A3", "A5"}));  // kits too: the filters are not used
    Ui().DblClickRow(picker.G, 1);
    EXPECT_EQ(chosen, "A5");

    // A condition that cannot run shows nothing and reaches no caller.
    chosen.clear();
    Ui().Run([&] { ShowSelectItemFiltered([&](auto&, TModalResult) { chosen = "called"; }, "No_such_column = 1"); });
    EXPECT_EQ(ShownForm(Module(), "FormSelectItem"), nullptr);
    EXPECT_TRUE(Ui().Dialogs().empty());
    EXPECT_EQ(chosen, "");
}

TALLYRA_DB_ENGINES(SelectItem);
