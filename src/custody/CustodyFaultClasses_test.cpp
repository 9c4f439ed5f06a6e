// The shapes of fault that come back, tried over every custody screen where they can occur,
// one table of screens per shape. Each row sets up books, does what a user does on the
// screen, and checks what was said and stored; every row ends with the stock, money,
// custody and business-rule audits (and the asset tables' own) on both engines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "custody/assets/AssetTestSupport.h"
#include "custody/assets/Asset_sell.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/cash/Voucher_Adjust.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Outlay.h"
#include "custody/cash/Vouchers_Preview.h"
#include "masterdata/MasterListsTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CustodyFaultClasses : public CustodyDeskTest {
protected:
    void SetUp() override {
        CustodyDeskTest::SetUp();
        if (IsSkipped()) return;
        Db().Execute("Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (1, 'المبنى', 'Building', 0)");
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active) Values (5, 'C5', 'عمر', "
            "'Omar', 1)");
    }
    void Clear() {
        for (const char* table :
             {"cVouchers", "cCash_ledger", "cCust_ledger", "Trans_1", "Trans_3", "Trans_4", "Assets"})
            Db().Execute(std::string("Delete From ") + table);
    }
    // An available asset of four pieces with its three yearly straight-line periods from
    // 2024-01-15.
    void AddAsset(int id) {
        Db().Execute(
            "Insert Into Assets (Asset_id, Asset_name, Location_id, Class_id, Qty, Value_start, Value_salvage, "
            "Life_count, Life_unit, Dep_method, Dep_date, Status_id) Values (?, ?, 1, 0, 4, 1000, 100, 3, ?, ?, "
            "20240115, 0)",
            {id, "Asset " + std::to_string(id), kYear, kStraightLine});
        db::TransactionGuard unit(Db());
        BuildDepreciationSchedule(Db(), id);
        unit.Commit();
    }
    // A closed check-out of the asset to employee 7.
    void CheckedOut(int asset, int32_t out, int32_t in) {
        Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) Values (?, ?, 7, ?, ?)",
                     {asset, asset, out, in});
    }
    // One piece of the asset removed, confirmed as the removal screen confirms it.
    void Removed(int asset, int32_t day) {
        db::TransactionGuard unit(Db());
        TAssetRemoval removal{.Trans_id = asset, .Trans_date = day, .Removed_Qty = Currency(1)};
        ReplanDepreciationSchedule(Db(), asset, removal);
        Db().Execute(
            "Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) Values (?, ?, ?, ?, "
            "1, ?)",
            {asset, asset, day, removal.Trans_Pos, removal.Locked ? 1 : 0});
        unit.Commit();
    }
    // The sale of the asset typed on the sale screen and saved: the message ("" for none).
    std::string Sell(int asset, const char* day) {
        Ui().Run([] { ShowAssetsell(); });
        auto& f = Module().Form<TAssetsell>();
        Ui().Run([&] { f.DataSet().Locate("Asset_id", Variant(asset)); });
        Type(f.xSell_date, day);
        Type(f.xInvoice_2, "7");
        Type(f.xPrice, "500");
        ChooseComboKey(Ui(), f.cmbCust_id, 5);
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        Ui().CloseForm(f);
        return message;
    }
    // A voucher form opened by its opener, amount and date typed, saved: the message.
    template <class F>
    std::string Voucher(void (*opener)(int32_t, Currency), int32_t number, const char* amount, int32_t day,
                        const char* credits = nullptr) {
        F* f = OpenForm<F>([&] { opener(number, Currency(7)); });
        if (!f) return "no form";
        if (amount) Type(f->xAmount, amount);
        if (credits) Type(f->xCredits, credits);
        PickDate(f->btn_Voucher_date, day, false);
        const std::string message = Save(*f);
        if (Shown(f)) Ui().Click(f->btnClose);
        return message;
    }
    // The adjustment deleted from the vouchers preview: the message.
    std::string DeleteAdjustment(int number) {
        Ui().Run([] { ShowVouchersPreview(); });
        auto& p = Module().Form<TVouchersPreview>();
        Ui().Click(p.btnFind);
        for (int r = 0; r < p.List.RecordCount(); ++r)
            if (p.List.ValueOf(r, "Voucher_type").AsInt() == 2 && p.List.ValueOf(r, "Voucher_id").AsInt() == number)
                Ui().SelectCell(p.G, r, 0);
        Ui().Click(p.btnDelete);
        Ui().Answer(ui::mrYes);
        const std::string message = TakeMessage();
        Ui().CloseForm(p);
        return message;
    }
    // Every voucher as kind/number/date/debits/credits/deleted, and the assets' states and
    // sale days.
    std::string Books() {
        std::string out;
        const db::RecordSet v = Db().Query(
            "Select Voucher_type, Voucher_id, Voucher_date, Debits, Credits, Deleted From cVouchers Order By "
            "Voucher_type, Voucher_id");
        for (size_t r = 0; r < v.RowCount(); ++r)
            out += v.Value(r, 0).AsString() + "/" + v.Value(r, 1).AsString() + "/" + v.Value(r, 2).AsString() + "/" +
                   v.Value(r, 3).AsCurrency().ToString() + "/" + v.Value(r, 4).AsCurrency().ToString() + "/" +
                   v.Value(r, 5).AsString() + " ";
        const db::RecordSet a = Db().Query("Select Asset_id, Status_id, Sell_date From Assets Order By Asset_id");
        for (size_t r = 0; r < a.RowCount(); ++r)
            out += "asset " + a.Value(r, 0).AsString() + ":" + a.Value(r, 1).AsString() + "/" +
                   a.Value(r, 2).AsString() + " ";
        return out;
    }
    void ExpectAudited() {
        ExpectSoundCustody();
        EXPECT_TRUE(AssetsAudited(Db()));
    }
};

std::string HoldsNothingOn(const char* day) {
    return std::string("The employee does not hold that much custody money on ") + day +
           ": what he holds would fall below zero.";
}

// A limit is held on the document's day and on every later one: a document dated before
// another that took what it rests on is refused, and so is an edit or a deletion that
// leaves a later day short. Custodian 7 is handed 500 on 10 March from a box of 1000.
TEST_P(CustodyFaultClasses, LimitsHoldOnEveryLaterDay) {
    LoginStaff();
    const std::vector<TSeedVoucher> handed{{.kind = 3, .date = 20240301, .credits = 1000},
                                           {.kind = 1, .date = 20240310, .cust = 7, .debits = 500}};
    struct Case {
        const char* name;
        std::vector<TSeedVoucher> seeds;
        std::function<void()> assets;
        std::function<std::string()> act;
        std::string message;
        bool written;  // whether the act changed the books
    };
    for (const Case& c : {
             Case{"a collect dated before the outlay it gives back",
                  handed,
                  {},
                  [this] { return Voucher<TVoucherCollect>(ShowVoucherCollect, 0, "500", 20240305); },
                  HoldsNothingOn("2024-03-05"),
                  false},
             Case{"a collect on the outlay's day",
                  handed,
                  {},
                  [this] { return Voucher<TVoucherCollect>(ShowVoucherCollect, 0, "500", 20240310); },
                  "",
                  true},
             Case{"an adjustment's credit dated before the outlay",
                  handed,
                  {},
                  [this] { return Voucher<TVoucherAdjust>(ShowVoucherAdjust, 0, "0", 20240305, "200"); },
                  HoldsNothingOn("2024-03-05"),
                  false},
             Case{"the outlay moved after the collect that gave it back",
                  {{.kind = 3, .date = 20240301, .credits = 1000},
                   {.kind = 1, .date = 20240305, .cust = 7, .debits = 500},
                   {.kind = 0, .date = 20240310, .cust = 7, .credits = 500}},
                  {},
                  [this] { return Voucher<TVoucherOutlay>(ShowVoucherOutlay, 1, nullptr, 20240312); },
                  HoldsNothingOn("2024-03-10"),
                  false},
             Case{"the deletion of the adjustment a later collect rests on",
                  {{.kind = 3, .date = 20240301, .credits = 1000},
                   {.kind = 2, .date = 20240305, .cust = 7, .debits = 300},
                   {.kind = 0, .date = 20240310, .cust = 7, .credits = 300},
                   {.kind = 1, .date = 20240320, .cust = 7, .debits = 300}},
                  {},
                  [this] { return DeleteAdjustment(1); },
                  HoldsNothingOn("2024-03-10"),
                  false},
             Case{"a sale dated while the asset was with an employee",
                  {},
                  [this] {
                      AddAsset(1);
                      CheckedOut(1, 20240301, 20240310);
                  },
                  [this] { return Sell(1, "20240305"); },
                  "The asset moved after that date (10-03-2024): a sale cannot come before its last check-in or "
                  "removal.",
                  false},
             Case{"a sale dated before a confirmed removal",
                  {},
                  [this] {
                      AddAsset(1);
                      Removed(1, 20250601);
                  },
                  [this] { return Sell(1, "20250501"); },
                  "The asset moved after that date (01-06-2025): a sale cannot come before its last check-in or "
                  "removal.",
                  false},
             Case{"a sale on the day the asset came back",
                  {},
                  [this] {
                      AddAsset(1);
                      CheckedOut(1, 20240301, 20240310);
                  },
                  [this] { return Sell(1, "20240310"); },
                  "",
                  true},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        for (const TSeedVoucher& s : c.seeds) Seed(s);
        if (c.assets) c.assets();
        const std::string before = Books();
        EXPECT_EQ(c.act(), c.message);
        EXPECT_EQ(Books() != before, c.written) << Books();
        ExpectAudited();
    }
}

TALLYRA_DB_ENGINES(CustodyFaultClasses);

}  // namespace
