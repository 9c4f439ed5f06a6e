#pragma once
// The assets the custody report tests print, written straight into their tables (the
// asset screens that save them come with their own issue and reach the same rows):
//   1 Laptop   available, a three-year schedule, two information items, once checked out
//              to employee 8 and back;
//   2 Desk     checked out to employee 7;
//   3 Printer  sold to customer 5;
//   4 Chair    scrapped, without a schedule;
//   5 Server   available, one of four pieces removed in its first year, so its schedule
//              was re-planned: its later values start again from what remained, while
//              Total keeps adding to the first plan's sum.
// with two locations (2 under 1), two classes, three information items, two makers, two
// dealers, customers 0 and 5 and employees 7 and 8.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "reports/PrintTestSupport.h"

namespace tallyra::testing {

inline void SeedAssetLookups(db::Connection& db) {
    db.Execute(
        "Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (1, 'المبنى الرئيسي', 'Main building', 0), "
        "(2, 'مكتب المدير', 'Manager''s office', 1)");
    db.Execute("Insert Into L05 (Item_id, Name_a, Name_e) Values (1, 'أثاث', 'Furniture'), (2, 'حواسيب', 'Computers')");
    db.Execute(
        "Insert Into L02 (Item_id, Name_a, Name_e, Class_id) Values (1, 'المعالج', 'Processor', 2), "
        "(2, 'الذاكرة', 'Memory', 2), (3, 'اللون', 'Colour', 1)");
    db.Execute(
        "Insert Into Makers (Maker_id, Maker_name, Contact_name, Phone) Values (1, 'Dell', 'Sam Lee', '0111'), "
        "(2, 'مصنع النور', 'خالد', '0222')");
    db.Execute(
        "Insert Into Dealers (Dealer_id, Dealer_name, Contact_name, Phone) Values (1, 'Jarir', 'Omar', '0333'), "
        "(2, 'مكتبة العبيكان', 'سعد', '0444')");
    db.Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active) Values "
        "(0, 'C0', 'عميل نقدي', 'Cash customer', 1), (5, 'C5', 'عمر الحربي', 'Omar Al Harbi', 1)");
    db.Execute(
        "Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (7, 'E7', 'سالم العتيبي', 'Salem Al Otaibi'), "
        "(8, 'E8', 'منى', 'Mona')");
}

inline void SeedAssets(db::Connection& db) {
    SeedAssetLookups(db);
    db.Execute(
        "Insert Into Assets (Asset_id, Asset_name, Location_id, Class_id, Maker_id, Dealer_id, Cust_id, Qty, "
        "Value_start, Value_salvage, Life_count, Life_unit, Dep_method, Dep_date, Status_id, Sell_date, Invoice_2, "
        "Price, Purchase_date) Values "
        "(1, 'Laptop', 2, 2, 1, 1, 0, 1, 3000, 0, 3, 3, 1, 20220101, 0, 0, 0, 0, 20211220), "
        "(2, 'Desk', 1, 1, 2, 2, 0, 1, 800, 0, 1, 3, 1, 20220101, 1, 0, 0, 0, 20211220), "
        "(3, 'Printer', 2, 2, 1, 1, 5, 1, 600, 0, 1, 3, 1, 20220101, 2, 20240310, 77, 450, 20211220), "
        "(4, 'Chair', 1, 1, 2, 2, 0, 1, 150, 0, 1, 3, 1, 20220101, 3, 0, 0, 0, 20211220), "
        "(5, 'Server', 2, 2, 1, 2, 0, 3, 1000, 75, 3, 3, 1, 20220101, 0, 0, 0, 0, 20211220)");
    db.Execute(
        "Insert Into Assets_info (Asset_id, Item_id, Info) Values (1, 2, '16 GB'), (1, 1, 'Core i7'), (2, 3, 'Oak')");
    db.Execute(
        "Insert Into Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val, Posted) Values "
        "(1, 1, 20230101, 1000, 1000, 2000, 0), (1, 2, 20240101, 1000, 2000, 1000, 0), "
        "(1, 3, 20250101, 1000, 3000, 0, 0), "
        "(5, 1, 20230101, 300, 300, 700, 0), (5, 2, 20240101, 225, 525, 300, 0), "
        "(5, 3, 20250101, 225, 750, 75, 0)");
    db.Execute(
        "Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) Values (1, 1, 8, 20240105, 20240120), "
        "(2, 2, 7, 20240201, 0)");
    db.Execute(
        "Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) Values "
        "(5, 1, 20230601, 1, 1, 1)");
}

// A print test over the seeded assets that reads back what a print reads.
class AssetPrintTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedAssets(Db());
    }
    // The datasets of a print as its description reads them, in the session's language.
    TPrintData Read(const std::function<TDocumentPrint()>& make) {
        TPrintData data;
        Ui().Run([&] {
            std::optional<TPrintData> read = ReadPrintData(make());
            if (read) data = std::move(*read);
        });
        TakeMessage();
        return data;
    }
    // One column of a dataset's rows as texts, money without trailing zeros ("375", "0.5").
    static std::vector<std::string> Column(const TPrintData& data, std::string_view set, std::string_view field) {
        std::vector<std::string> values;
        const db::RecordSet& rows = data.Rows(set);
        const int index = rows.FieldIndex(field);
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            if (index < 0) {
                values.push_back("?");
                continue;
            }
            const Variant v = rows.Value(r, index);
            values.push_back(v.IsNothing() ? "" : v.IsText() ? v.AsString() : v.AsCurrency().ToString());
        }
        return values;
    }
};

}  // namespace tallyra::testing
