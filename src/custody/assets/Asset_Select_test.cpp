// The asset picker: the callers' state filters and conditions, the search inside the
// description, and an empty list handing back no asset.
#include "custody/assets/Asset_Select.h"

#include <gtest/gtest.h>

#include "custody/assets/AssetTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TAssetSpec;

namespace {

class AssetSelectTest : public tallyra::testing::AssetTest {
protected:
    // Opens the picker as a caller does and returns the listed numbers.
    std::vector<std::string> Listed(int32_t state, std::string condition = {}, db::Params values = {}) {
        Ui().Run([&] {
            ShowAssetSelect([this](TAssetSelect& p, TModalResult r) { result_ = r == mrOk ? p.SelectedAssetId : -1; },
                            state, condition, values);
        });
        return Numbers();
    }
    // The open picker. Each Listed opens one of its own: the one an OK, a cancel or a
    // double click closed is freed, so none is kept across them.
    TAssetSelect& Picker() { return Module().Form<TAssetSelect>(); }
    std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        for (const auto& row : Ui().Rows(Picker().G, 0, 50)) out.push_back(row[0] + ":" + row[2]);
        return out;
    }
    int32_t result_ = -2;
};

TEST_P(AssetSelectTest, FiltersSearchAndChoice) {
    AddAsset(1, {.name = "Chair"});
    AddAsset(2, {.status = 2, .name = "Old chair"});
    AddAsset(3, {.status = 3, .name = "Desk"});
    AddAsset(4, {.name = "Table 50%"});
    LoginStaff();
    // The check-out and removal screens: available assets only.
    EXPECT_EQ(Listed(0), (std::vector<std::string>{"1:Available", "4:Available"}));
    Ui().Click(Picker().btnCancel);
    EXPECT_EQ(result_, -1);
    // The sale screen: available and sold.
    EXPECT_EQ(Listed(-1, "Assets.Status_id = ? Or Assets.Status_id = ?", {0, 2}),
              (std::vector<std::string>{"1:Available", "2:Sold", "4:Available"}));
    TAssetSelect& p = Picker();
    // Typed text matches inside the description, without letter case; "%" as typed.
    for (auto [typed, rows] : {std::pair{"CH", std::vector<std::string>{"1:Available", "2:Sold"}},
                               std::pair{"%", std::vector<std::string>{"4:Available"}},
                               std::pair{"", std::vector<std::string>{"1:Available", "2:Sold", "4:Available"}}}) {
        Ui().SetText(p.xName, typed);
        Ui().Change(p.xName);
        EXPECT_EQ(Numbers(), rows) << typed;
    }
    Ui().DblClickRow(p.G, 1);
    EXPECT_EQ(result_, 2);
    // An empty list opens all the same; OK hands back no asset.
    EXPECT_EQ(Listed(1), std::vector<std::string>{});
    Ui().Click(Picker().btnOk);
    EXPECT_EQ(result_, 0);
}

TALLYRA_DB_ENGINES(AssetSelectTest);

}  // namespace
