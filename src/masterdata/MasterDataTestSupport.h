#pragma once
// The master rows the picker tests share: two stores, parties with their rows 0, six
// items of every kind (kits, buy-only, sell-only) with units, stock rows and invoices.
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "testing/ScreenFixture.h"

namespace tallyra::testing {

struct TItemRow {
    const char* code;
    const char* nameA;
    const char* nameE;
    int isAsm, canBuy, canSell;
};

// A1 (0,1,1) A2 (0,1,0) A3 kit (1,0,1) A4 (0,0,1) A5 kit (1,1,0) A6 (0,1,1).
inline const std::vector<TItemRow>& SixItems() {
    static const std::vector<TItemRow> items{
        {"A1", "أرز مصري", "Apple juice", 0, 1, 1}, {"A2", "إبريق شاي", "Apricot", 0, 1, 0},
        {"A3", "آلة قهوة", "Abc kit", 1, 0, 1},     {"A4", "مكرونة", "Banana", 0, 0, 1},
        {"A5", "علبة هدية", "Berry kit", 1, 1, 0},  {"A6", "بيبسي 330", "Pepsi 330", 0, 1, 1},
    };
    return items;
}

inline void SeedMasterData(db::Connection& db) {
    db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'المخزن الرئيسي', 'Main store')");
    db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (2, 'أمانة الفرع', 'Branch')");
    db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (3, 'مخزن الصيانة', 'Repairs')");
    db.Execute("Insert Into Stores_user (Store_id, User_id) Values (1, 2) On Conflict Do Nothing");
    db.Execute("Insert Into Stores_user (Store_id, User_id) Values (3, 2) On Conflict Do Nothing");
    for (auto [id, name, active] : std::vector<std::tuple<int, std::string, int>>{
             {0, "General", 1}, {1, "Omar trading", 1}, {2, "Old supplies", 0}}) {
        db.Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) "
            "Values (?, ?, ?, ?, ?)",
            {id, "V" + std::to_string(id), "م " + name, name, active});
        db.Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active) Values (?, ?, ?, ?, ?)",
            {id, "C" + std::to_string(id), "ع " + name, name, active});
    }
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (2, 'كرتون', 'Carton')");
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (3, 'علبة', 'Box')");
    for (const TItemRow& i : SixItems())
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Is_asm, Can_buy, Can_sell) "
            "Values (?, ?, ?, 1, ?, ?, ?)",
            {i.code, i.nameA, i.nameE, i.isAsm, i.canBuy, i.canSell});
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 1, 1, 2, 3)");
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 2, 12, 24, 36)");
}

// A screen test on the master rows above, a staff user with every right logged in.
class MasterDataTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) return;
        SeedMasterData(Conn().Db());
        LoginStaff();
    }
};

// The shown form of that name (message boxes excluded); null when none.
inline ui::TUniForm* ShownForm(TUniMainModule& module, const std::string& name) {
    for (ui::TUniForm* f : module.ShownForms())
        if (f->Name() == name) return f;
    return nullptr;
}

// The text of the last message box shown, "" when none; every open box is answered.
inline std::string TakeLastMessage(TScreenSession& s) {
    auto dialogs = s.Ui().Dialogs();
    std::string text = dialogs.empty() ? "" : dialogs.back().Text;
    while (!s.Ui().Dialogs().empty()) s.Ui().Answer(s.Ui().Dialogs().back().Buttons.front());
    return text;
}

}  // namespace tallyra::testing
