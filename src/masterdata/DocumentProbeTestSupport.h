#pragma once
// The fixture of the document form's screen tests: the probes of DocumentProbe.h on the
// master rows of MasterDataTestSupport.h, with typing, messages, counts and the audits.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/AppSettings.h"
#include "engine/MoneyLedgerAudit.h"
#include "engine/StockReplay.h"
#include "engine/StockTestSupport.h"
#include "masterdata/DocumentProbe.h"
#include "masterdata/MasterDataTestSupport.h"
#include "testing/Race.h"
#include "testing/ScreenFixture.h"
#include "testing/StaffRights.h"

namespace tallyra::testing {

// Screen tests of the document form through its probes, on the master rows of
// MasterDataTestSupport.h: stores 1 to 3, units 1 (piece) and 2 (carton of 12), items A1
// to A6 in pieces (A3 and A5 kits; A1 also in cartons).
class DocumentFormTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) return;
        SeedMasterData(Conn().Db());
        for (const char* item : {"A2", "A3", "A4", "A5", "A6"})
            Conn().Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 1, 2)",
                                {item});
        LoginStaff();
    }

    // The last message box's text; every open box answered with its first button.
    static std::string TakeMessage(ui::TUiTester& ui) {
        auto dialogs = ui.Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!ui.Dialogs().empty()) ui.Answer(ui.Dialogs().back().Buttons.front());
        return text;
    }
    std::string TakeMessage() { return TakeMessage(Ui()); }

    // What an administrator leaves the staff user on the probe (Open 1, Add 2, Edit 4, Delete 8).
    void LeaveProbeRights(int features) { LeaveStaffRights(Conn().Db(), "DocumentProbe", features); }

    // A cell of the current line typed as the browser sends it.
    static void TypeCell(ui::TUiTester& ui, TDocumentForm& f, const std::string& field, const std::string& text) {
        const auto& columns = f.G.Columns();
        auto at = std::find_if(columns.begin(), columns.end(),
                               [&](const ui::TUniGridColumn& c) { return c.FieldName == field; });
        ASSERT_NE(at, columns.end()) << field;
        ui.EditCell(f.G, std::max(f.db2.RecNo() - 1, 0), int(at - columns.begin()), text);
    }
    // A new line of the probe: item, quantity (and unit when given), saved.
    static void AddLine(ui::TUiTester& ui, TDocumentProbe& f, const std::string& item, const std::string& qty,
                        const std::string& unit = "") {
        ui.Click(f.btnAdd2);
        TypeCell(ui, f, "Item_id", item);
        if (!unit.empty()) TypeCell(ui, f, "Unit_id", unit);
        TypeCell(ui, f, "Qty", qty);
        ui.Click(f.btnSave2);
    }
    static void Type(ui::TUiTester& ui, ui::TUniCustomEdit& edit, const std::string& text) {
        ui.SetText(edit, text);
        ui.Change(edit);
    }

    // Two users at once: the first on this thread, the second on another, released together.
    static void Race(const std::function<void()>& first, const std::function<void()>& second) {
        testing::RunTogether(first, second);
    }

    int Count(const std::string& table, const std::string& where = "1 = 1", const db::Params& values = {}) {
        return Conn().Db().Scalar("Select Count(*) From " + table + " Where " + where, values).AsInt();
    }
    Currency StockOf(const std::string& item, int store = 1) {
        const Variant v = Conn().Db().Scalar(
            "Select Sum(Qty_in - Qty_out) From Items_stock Where Store_id = ? And Item_id = ?", {store, item});
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
    // A code typed into the current line's item cell, read from the server in one statement
    // (one on the file database). The session's first code prepares that statement on the
    // server: its traffic is not counted.
    void TypeCodeInOneRead(TDocumentForm& f, const std::string& code) {
        const db::Traffic before = Conn().Db().Sent();
        TypeCell(Ui(), f, "Item_id", code);
        const db::Traffic used = Conn().Db().Sent() - before;
        if (!std::exchange(codeTyped_, true)) return;
        EXPECT_EQ(used.statements, 1u) << code;
        EXPECT_EQ(used.roundTrips, 1u) << code;
    }
    // The line a typed code filled, against the item as the tables hold it now (read apart
    // from the screen): the item, its unit, the item's names and the unit's.
    void ExpectLineOfItem(TDocumentForm& f, const std::string& item) {
        const db::RecordSet held = Conn().Db().Query(
            "Select i.Unit_id, i.Name_a, i.Name_e, (Select Name_a From LUnit Where Item_id = i.Unit_id), "
            "(Select Name_e From LUnit Where Item_id = i.Unit_id) From Items i Where i.Item_id = ?",
            {item});
        ASSERT_EQ(held.RowCount(), 1u) << item;
        auto shown = [&](const char* field) { return f.db2.FieldByName(field).Value(); };
        EXPECT_EQ(shown("Item_id").AsString(), item);
        EXPECT_EQ(shown("Unit_id").AsInt(), held.Value(0, 0).AsInt());
        const char* names[] = {"ItemNameA", "ItemNameE", "UnitNameA", "UnitNameE"};
        for (int n = 0; n < 4; ++n) EXPECT_EQ(shown(names[n]), held.Value(0, n + 1)) << names[n];
    }
    // A column of the item's own unit (its Items_units row), as the tables hold it now.
    Currency OwnUnitFigure(const std::string& column, const std::string& item) {
        return Conn()
            .Db()
            .Scalar("Select u." + column +
                        " From Items i Join Items_units u On u.Item_id = i.Item_id And u.Unit_id = i.Unit_id Where "
                        "i.Item_id = ?",
                    {item})
            .AsCurrency();
    }
    // The stock and money audits, both engines: the tables agree with the documents.
    void ExpectAudits() {
        const auto stock = AuditStock(Conn().Db());
        EXPECT_TRUE(stock.empty()) << stock.size() << " stock differences";
        const auto money = AuditMoneyLedgers(Conn().Db());
        EXPECT_TRUE(money.empty()) << (money.empty() ? "" : money.front());
        EXPECT_TRUE(RulesAudited(Conn().Db()));
    }
    // The same over documents written past the screens that break a business rule on
    // purpose: the tables still agree with them, and the rule named is the only one broken.
    void ExpectAuditsBreakingOnly(const std::string& rule) {
        const auto stock = AuditStock(Conn().Db());
        EXPECT_TRUE(stock.empty()) << stock.size() << " stock differences";
        const auto money = AuditMoneyLedgers(Conn().Db());
        EXPECT_TRUE(money.empty()) << (money.empty() ? "" : money.front());
        const auto breaches = AuditBusinessRules(Conn().Db());
        EXPECT_FALSE(breaches.empty());
        for (const TBusinessRuleBreach& b : breaches) EXPECT_EQ(b.rule, rule) << DescribeBreaches(breaches);
    }

private:
    bool codeTyped_ = false;
};

}  // namespace tallyra::testing
