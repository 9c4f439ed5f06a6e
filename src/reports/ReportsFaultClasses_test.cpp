// The shapes faults keep taking, each tried on every report it could reach, on both
// engines: a balance that counts its own period only, a row another session deletes under
// an open criteria form, a setting another session saved while a form is open, one figure
// stated by two reports, a user of one store reading every report of the family, input
// that makes no sense, and two sessions building one month's ledger at once. The figures
// a row expects are the test's own, from what it posted.
#include <gtest/gtest.h>

#include <functional>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "engine/CashLedgerss.h"
#include "lib/IntegerText.h"
#include "platform/rtl/Text.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/Rep402_Purchases_Rejections.h"
#include "reports/Rep404_Additions_Outlay.h"
#include "reports/Rep406_ItemsStock.h"
#include "reports/Rep407_ItemsLedger.h"
#include "reports/Rep408_ItemTrans.h"
#include "reports/Rep411_ItemsTrans.h"
#include "reports/Rep419_PurchaseOrders.h"
#include "reports/Rep423_VendorsTrans.h"
#include "reports/Rep424_VendorsLedger.h"
#include "reports/Rep425_VendorsBalance.h"
#include "reports/Rep429_SalesOffers.h"
#include "reports/Rep430_CustomerTrans.h"
#include "reports/Rep431_CustomersLedger.h"
#include "reports/Rep432_Sales_Rejections.h"
#include "reports/Rep433_CustomersBalance.h"
#include "reports/Rep434_CustomersVouchers.h"
#include "reports/Rep435_CashBook.h"
#include "reports/Rep436_FinancialTrans.h"
#include "reports/Rep444_POS_shift.h"
#include "reports/Rep445_DebtsAges.h"
#include "reports/Rep447_BonusItems.h"
#include "reports/Rep453_POS_Rejections.h"
#include "reports/Rep455_Sales_postponed.h"
#include "reports/Rep456_Purchase_postponed.h"
#include "reports/Rep457_Comm_Sales.h"
#include "reports/Rep459_ExpiredItems.h"
#include "reports/Rep470_POS_CashBook.h"
#include "reports/Rep472_ItemsTransfer.h"
#include "reports/StockLineSeeds.h"
#include "reports/User_Daily_Rep.h"
#include "testing/KilledChild.h"
#include "testing/OtherSession.h"
#include "testing/PrintedFigures.h"
#include "testing/Race.h"

using namespace tallyra;
using tallyra::testing::InsertVoucher;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;
using tallyra::testing::TStockLine;
using tallyra::testing::TVoucherRow;

namespace {

using Rows = std::vector<std::string>;

class ReportsFaultClasses : public tallyra::testing::WithOtherSession<tallyra::testing::CriteriaReportTest> {
protected:
    void SetUp() override {
        WithOtherSession::SetUp();
        if (IsSkipped()) return;
        // ali works in store 1 ("Main") only; store 2 is "Jeddah".
        SeedStores(2, {1});
        SeedCustomers();
        tallyra::testing::SeedUnits(Db());
        tallyra::testing::SeedTerminals(Db());
        Db().Execute("Insert Into Commissary (Comm_id, Comm_name) Values (1, 'خالد')");
        Db().Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Vendor_id) Values ('A1', 'سكر', 'Sugar', 1, 5)");
        Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty) Values ('A1', 1, 1)");
    }
    void PrepareOther(tallyra::testing::TScreenSession& other) override {
        tallyra::testing::InstallShippedLayouts(other);
    }

    // Runs Write on the other session's connection, as another user's action would.
    void Elsewhere(const std::function<void(db::Connection&)>& write) {
        Other().Ui().Run([&] { write(Other().Conn().Db()); });
    }

    // A cash voucher of the box, its row and its amount in the box's month as the voucher
    // screens post it (what came in on the ledger's debit side).
    void PostBoxVoucher(int type, int32_t id, int32_t date, const char* amount, const char* remarks) {
        const bool in = type == 0 || type == 3 || type == 5;
        const Currency a = Money(amount);
        bool posted = false;
        Ui().Run([&] {
            posted =
                Module().CashLedger->UpdateCashLedger(date, 0, in ? a : Currency(), in ? Currency() : a, false, false);
        });
        ASSERT_TRUE(posted) << Module().CashLedger->ErrorMessage();
        InsertVoucher(Db(), {.type = type,
                             .id = id,
                             .date = date,
                             .debits = in ? Currency() : a,
                             .credits = in ? a : Currency(),
                             .payMode = 0,
                             .remarks = remarks});
    }

    // A party's document (sales invoice 7, purchase invoice 5) or money voucher (receipt 0,
    // vendor outlay 6), its row and its posting to the party's month as the screens post
    // them; a cash voucher moves the box too.
    void PostPartyMovement(bool customer, bool voucher, int32_t id, int32_t date, const char* amount) {
        const Currency a = Money(amount);
        // What the party owes (a customer's invoice) or is owed (a vendor's): on the
        // document's side; a voucher settles it on the other.
        const Currency debits = customer != voucher ? a : Currency(), credits = customer != voucher ? Currency() : a;
        bool posted = false;
        Ui().Run([&] {
            TCashLedger& ledger = *Module().CashLedger;
            posted = customer ? ledger.UpdateCustLedger(Currency(5), Currency(5), date, date, debits, credits, false)
                              : ledger.UpdateVendorLedger(5, 5, date, date, debits, credits, false);
            if (posted && voucher) posted = ledger.UpdateCashLedger(date, 0, credits, debits, false, false);
        });
        ASSERT_TRUE(posted) << Module().CashLedger->ErrorMessage();
        if (voucher) {
            TVoucherRow v{
                .type = customer ? 0 : 6, .id = id, .date = date, .debits = debits, .credits = credits, .payMode = 0};
            (customer ? v.custId : v.vendorId) = 5;
            InsertVoucher(Db(), v);
            return;
        }
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, " +
                std::string(customer ? "Cust_id" : "Vendor_id") +
                ", Net_cost, Amount, Pay_Method_no, Postponed, Deleted, User_id) Values (1, ?, ?, ?, 5, ?, 0, 1, 0, "
                "0, 2)",
            {customer ? 7 : 5, id, date, a});
    }

    // The rightmost amount on the last printed line that shows Marker and an amount (an
    // English print, whose last column is its rightmost).
    static std::optional<Currency> LastAmountOnLine(const TPrintRun& run, const std::string& marker) {
        std::optional<Currency> found;
        for (const std::string& line : tallyra::testing::PdfLayoutLines(run.pdf)) {
            if (line.find(marker) == std::string::npos) continue;
            std::optional<Currency> last;
            for (const std::string& word : SplitText(line, ' '))
                if (const auto amount = tallyra::testing::PrintedAmount(word)) last = amount;
            if (last) found = last;
        }
        return found;
    }

    // OK on a filled form: refused with Refusal, nothing read or printed; the form closed.
    void ExpectRefused(TCriteriaReportForm& f, const std::string& refusal) {
        const TPrintRun run = Confirm(f);
        EXPECT_EQ(run.message, refusal);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(f.LastData().Count(), 0u);
        Ui().CloseForm(f);
    }

    void PickPeriod(TDateCriterion& dates, int32_t from, int32_t to) {
        Ui().SetChecked(dates.C, true);
        PickDate(dates.btnPickDate_a, from / 10000, from / 100 % 100, from % 100);
        PickDate(dates.btnPickDate_b, to / 10000, to / 100 % 100, to % 100);
    }
    void TypePeriod(TDateCriterion& dates, const char* from, const char* to) {
        Ui().SetText(dates.DateRange_a, from);
        Ui().SetText(dates.DateRange_b, to);
    }
    void TypeParty(TPartyCriterion& party, const char* code) {
        Ui().SetText(party.Code, code);
        Ui().Change(party.Code);
    }
    // The customer (or vendor) picked in the block's picker, as the user picks it.
    void PickParty(TPartyCriterion& party, bool customer, int id) {
        Ui().SetChecked(party.C, true);
        Ui().Click(party.B);
        ChooseInPicker(customer ? "FormSelectCust" : "FormSelectVendor", customer ? "Cust_id" : "Vendor_id", id);
    }
};

}  // namespace

// Class: a limit or running balance stated at its own date only. The cash book's running
// balance is what the box holds after each voucher: a period opens with every voucher
// before it, whatever order they were saved in.
TEST_P(ReportsFaultClasses, BalancesCountEveryEarlierMovement) {
    // The box held 100 before March; the draw that closes March was saved before a deposit
    // dated into the month.
    PostBoxVoucher(3, 1, 20240220, "100", "Before");
    PostBoxVoucher(4, 2, 20240320, "30", "Closing");
    PostBoxVoucher(3, 3, 20240305, "50", "Backdated");
    struct Case {
        const char* name;
        int32_t from, to;
        const char* lastLine;
        const char* balance;
    };
    for (const Case& c : {Case{"March", 20240301, 20240331, "Closing", "120"},
                          Case{"the back-dated day alone", 20240305, 20240305, "Backdated", "150"},
                          Case{"every day", 0, 0, "Closing", "120"}}) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep435>();
        if (c.from != 0) PickPeriod(f.Dates, c.from, c.to);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(LastAmountOnLine(run, c.lastLine), Money(c.balance)) << run.text;
        Ui().CloseForm(f);
    }
    EXPECT_TRUE(tallyra::testing::Audited(Db()));
}

// Class: a row deleted under an open form. Each form holds a party, an item or a store,
// another session deletes that row, and OK refuses to print a report of nothing.
TEST_P(ReportsFaultClasses, ARowDeletedUnderAnOpenForm) {
    tallyra::testing::SeedVendors(Db(), {5});
    struct Case {
        const char* name;
        std::function<TCriteriaReportForm&()> fill;
        const char* deletion;
        const char* refusal;
    };
    const std::vector<Case> cases{
        {"the vendor of a purchases report",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep402>();
             PickParty(f.Vendor, false, 5);
             return f;
         },
         "Delete From Vendors Where Vendor_id = 5", "Incorrect vendor number."},
        {"the customer of a statement",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep430>();
             TypeParty(f.Party, "C5");
             return f;
         },
         "Delete From Customers Where Cust_id = 5", "Incorrect customer number."},
        {"the customer of the sales report",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep432>();
             PickParty(f.Customer, true, 7);
             return f;
         },
         "Delete From Customers Where Cust_id = 7", "Incorrect customer number."},
        {"the item of its movements",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep408_>();
             Ui().SetText(f.Item.F, "A1");
             Ui().Change(f.Item.F);
             return f;
         },
         "Delete From Items Where Item_id = 'A1'", "Incorrect item number."},
        {"a transfer's destination store",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep472>();
             Ui().SetChecked(f.ToStore.C, true);
             Ui().SetText(f.ToStore.F, "2");
             Ui().Change(f.ToStore.F);
             return f;
         },
         "Delete From Stores Where Store_id = 2", "Please, Enter a valid no. for the destination store."},
        {"the user's own store", [&]() -> TCriteriaReportForm& { return Open<TRep406>(); },
         "Delete From Stores_user Where User_id = 2 And Store_id = 1", "Store 1 is not one of your stores."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCriteriaReportForm& f = c.fill();
        Elsewhere([&](db::Connection& db) { db.Execute(c.deletion); });
        ExpectRefused(f, c.refusal);
    }
}

// Class: a session's copy of shared state. Whether vendor slips move the cash box, and who
// the cash customer is, are the installation's settings: another session saves them while
// this one's forms are open, and every report reads them as saved now, as the box's
// postings do.
TEST_P(ReportsFaultClasses, SettingsSavedElsewhereHoldAtOnce) {
    tallyra::testing::SeedCashVouchers(Db());
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Deleted, "
        "User_id) Values (1, 7, 1, ?, 5, 40, 0, 0, 2), (1, 7, 2, ?, 7, 60, 0, 0, 2)",
        {TodayIntDate(), TodayIntDate()});
    const Variant noVendorSlips(false), cashCustomer(5);
    struct Case {
        const char* name;
        int settingId;
        const char* setting;
        const Variant& saved;
        std::function<Rows()> rows;
        Rows expected;
    };
    const auto column = [&](auto& f, const char* name) {
        const TPrintRun run = Confirm(f);
        EXPECT_TRUE(run.printed) << run.message;
        Rows rows = Sorted(Column(f, name));
        Ui().CloseForm(f);
        return rows;
    };
    const std::vector<Case> cases{
        {"the cash book", 186, "PurchaseAffectCashBox", noVendorSlips,
         [&] { return column(Open<TRep435>(), "Trans_id"); }, Rows{"1", "2", "3", "4"}},
        {"the users' daily vouchers", 186, "PurchaseAffectCashBox", noVendorSlips,
         [&] {
             auto& f = Open<TRep454>();
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 1);
             PickDate(f.Dates.btnPickDate_b, 2024, 3, 11);
             return column(f, "Trans_id");
         },
         Rows{"1", "10", "2", "3", "4", "9"}},
        {"the financial transactions", 186, "PurchaseAffectCashBox", noVendorSlips,
         [&] { return column(Open<TRep436>(), "Trans_id"); }, Rows{"1", "10", "11", "2", "3", "4", "7", "9"}},
        {"the debt ages", 156, "CashCustomer", cashCustomer,
         [&] {
             Rows customers;
             Ui().Run([&] {
                 const std::optional<TPrintData> data = ReadPrintData(TRep445(TodayIntDate()).Print());
                 ASSERT_TRUE(data);
                 const db::RecordSet& rows = data->Rows("Db");
                 for (size_t r = 0; r < rows.RowCount(); ++r)
                     customers.push_back(rows.Value(r, rows.FieldIndex("Cust_id")).AsString());
             });
             return Sorted(customers);
         },
         Rows{"0", "7"}},
    };
    // Each form opens while the settings are still as this session read them at its login.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Other().Ui().Run([&] { WriteSettingRow(Other().Module().Conn, c.settingId, c.setting, c.saved, -1); });
        EXPECT_EQ(c.rows(), c.expected);
    }
}

// Class: one figure, two values. What a customer owes and what the firm owes a vendor,
// stated by the balances list, the month's ledger and the statement over the same days;
// and a till's sales, stated by the shift report per terminal and again under its lines:
// one figure each.
TEST_P(ReportsFaultClasses, OneFigureHasOneValueWhereverItIsStated) {
    tallyra::testing::SeedVendors(Db(), {5});
    // April's receipt and outlay are saved before the March movements they follow.
    PostPartyMovement(true, true, 2, 20240403, "10");
    PostPartyMovement(false, true, 2, 20240404, "5");
    PostPartyMovement(true, false, 1, 20240305, "100");
    PostPartyMovement(true, true, 1, 20240310, "50");
    PostPartyMovement(false, false, 3, 20240306, "80");
    PostPartyMovement(false, true, 3, 20240312, "30");
    struct Case {
        bool customer;
        Currency owed;  // what the customer owes, what the vendor is owed
    };
    for (const Case& c : {Case{true, Money("40")}, Case{false, Money("45")}}) {
        SCOPED_TRACE(c.customer ? "customer" : "vendor");
        // The balances list: Credits - Debits.
        auto& list = c.customer ? static_cast<TCriteriaReportForm&>(Open<TRep433>()) : Open<TRep425>();
        ASSERT_TRUE(Confirm(list).printed);
        const Rows ids = Column(list, c.customer ? "Cust_id" : "Vendor_id"), cd = Column(list, "CD");
        Currency listed;
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == "5") listed = *Currency::Parse(cd[i]);
        EXPECT_EQ(c.customer ? -listed : listed, c.owed) << "the balances";
        Ui().CloseForm(list);
        // April's ledger.
        TPartyLedgerForm& ledger = c.customer ? static_cast<TPartyLedgerForm&>(Open<TRep431>()) : Open<TRep424>();
        Ui().SetText(ledger.Month.Year_id, "2024");
        Ui().SetItemIndex(ledger.Month.Month_id, 3);
        ASSERT_TRUE(Confirm(ledger).printed);
        const Rows accounts = Column(ledger, c.customer ? "Cust_id" : "Vendor_id"),
                   debits = Column(ledger, "End_debits"), credits = Column(ledger, "End_credits");
        Currency closing;
        for (size_t i = 0; i < accounts.size(); ++i)
            if (accounts[i] == "5") closing = *Currency::Parse(debits[i]) - *Currency::Parse(credits[i]);
        EXPECT_EQ(c.customer ? closing : -closing, c.owed) << "the ledger";
        Ui().CloseForm(ledger);
        // The statement of March and April.
        TAccountStatement& statement = c.customer ? static_cast<TAccountStatement&>(Open<TRep430>()) : Open<TRep423>();
        TypeParty(statement.Party, c.customer ? "C5" : "V5");
        TypePeriod(statement.Dates, "01-03-2024", "30-04-2024");
        ASSERT_TRUE(Confirm(statement).printed);
        report::DataSource& lines = statement.LastData().Source("db1");
        Currency last;
        for (lines.First(); !lines.Eof(); lines.Next())
            last = lines.Field("ED").AsMoney() - lines.Field("EC").AsMoney();
        EXPECT_EQ(c.customer ? last : -last, c.owed) << "the statement";
        Ui().CloseForm(statement);
    }
    // Till 1 sold two at 50 less 5 each: 90.
    tallyra::testing::InsertPosDocument(Db(), {.net = Money("90")});
    tallyra::testing::InsertPosLine(Db(), {}, 1, "A1", Money("2"), Money("50"), Money("5"));
    auto& shift = Open<TRep444>();
    Ui().SetChecked(shift.cDetailed, true);
    const TPrintRun run = Confirm(shift);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_EQ(LastAmountOnLine(run, "Till 1"), Money("90")) << run.text;
    EXPECT_EQ(LastAmountOnLine(run, "Cashier total"), Money("90")) << run.text;
    Ui().CloseForm(shift);
    // What store 1 received of an item: 10 bought, and 4 sent from store 2. The stock
    // report's totals and its details state it for the same store and item.
    for (const TStockLine& l :
         {TStockLine{.type = 1, .store = 1, .trans = 1, .row = 1, .qty = "10", .date = 20240301},
          TStockLine{.type = 1, .store = 2, .trans = 2, .row = 1, .qty = "4", .date = 20240301},
          TStockLine{.type = 4, .store = 2, .trans = 3, .row = 1, .qty = "4", .date = 20240302, .tstore = 1}})
        tallyra::testing::SaveStockLine(Db(), *Module().Stock, l);
    for (int type : {0, 1}) {
        SCOPED_TRACE(type == 0 ? "the stock's totals" : "the stock's details");
        auto& stock = Open<TRep406>();
        Ui().SetItemIndex(stock.G1, type);
        ASSERT_TRUE(Confirm(stock).printed);
        Currency received;
        for (const std::string& in : Column(stock, "StockIn")) received += *Currency::Parse(in);
        EXPECT_EQ(received, Money("14"));
        Ui().CloseForm(stock);
    }
    EXPECT_TRUE(tallyra::testing::Audited(Db()));
}

// Class: a right held in one place and not its sibling. A user of store 1 reads every
// report of documents, stock and tills: nothing of store 2 (whose documents are numbered
// from 200) is listed, whatever else the criteria name.
TEST_P(ReportsFaultClasses, AUserOfOneStoreReadsNothingOfAnother) {
    for (int store : {1, 2}) {
        const int n = store * 100;
        for (int type : {1, 5, 7})
            Db().Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Comm_id, "
                "Net_cost, Amount, Pay_Method_no, Postponed, User_id) Values (?, ?, ?, 20240305, 5, 5, 1, 50, 0, 1, "
                "0, 2)",
                {store, type, n + type});
        // Postponed bills: a sale (type 11) and a purchase (type 10).
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Net_cost, Amount, "
            "Pay_Method_no, Postponed, User_id) Values (?, 11, ?, 20240305, 5, -1, 70, 0, 1, 1, 2), "
            "(?, 10, ?, 20240305, -1, 5, 70, 0, 1, 1, 2)",
            {store, n + 11, store, n + 12});
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
            "Unit_id, Unit_qty, Qty, Bonus_Qty, Qty_in, Qty_out, Price) Values "
            "(?, 1, ?, 1, 'A1', 1, 20240310, 20240305, 1, 1, 10, 0, 10, 0, 5), "
            "(?, 7, ?, 1, 'A1', 1, 20240310, 20240305, 1, 1, 2, 1, 0, 3, 5)",
            {store, n + 1, store, n + 7});
        Db().Execute(
            "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) Values (?, 'A1', 1, "
            "20240310, 10, 3)",
            {store});
        Db().Execute(
            "Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
            "Values (?, 'A1', 2024, 3, 0, 10, 3, 7)",
            {store});
        Db().Execute(
            "Insert Into Offers_a (Store_id, Trans_id, Trans_date, Cust_id, Comm_id, User_id) Values (?, ?, 20240305, "
            "5, 1, 2)",
            {store, n + 21});
        Db().Execute(
            "Insert Into Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Vendor_id, User_id) Values (?, 1, ?, "
            "20240305, 5, 2)",
            {store, n + 22});
        // Till sales on terminal `store`, and its box's receipt.
        Db().Execute(
            "Insert Into Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Net_cost, Deleted, "
            "User_id) Values (?, ?, 7, ?, 20240305, 30, 0, 2)",
            {store, store, n + 31});
        Db().Execute(
            "Insert Into Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Trans_date, "
            "Unit_id, Qty, Price, Deleted) Values (?, 7, ?, ?, 1, 'A1', 20240305, 1, 1, 30, 0)",
            {store, n + 31, store});
        tallyra::testing::InsertPosVoucher(
            Db(), {.pos = store, .type = 0, .id = n + 41, .date = 20240305, .credits = Money("30"), .store = store});
    }
    Db().Execute(
        "Insert Into Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Sales_Price, Purch_Price) Values ('A1', 1, 1, "
        "20240310, 5, 4)");
    // A transfer out of store 1 into store 2 belongs to store 1.
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id, User_id) Values (1, 4, 51, "
        "20240305, 2, 2)");
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) Values (1, 4, 51, 1, 'A1', 1, 20240310, 20240305, 1, 1, 1, 0, 1)");
    const auto numbers = [&](TCriteriaReportForm& f, const char* column) {
        const TPrintRun run = Confirm(f);
        EXPECT_TRUE(run.printed) << run.message;
        Rows rows = Column(f, column);
        Ui().CloseForm(f);
        return rows;
    };
    const auto march = [&](TDateCriterion& d) { TypePeriod(d, "01-03-2024", "31-03-2024"); };
    struct Case {
        const char* name;
        std::function<Rows()> rows;
    };
    const std::vector<Case> cases{
        {"402", [&] { return numbers(Open<TRep402>(), "Trans_ID"); }},
        {"404", [&] { return numbers(Open<TRep404_>(), "Trans_id"); }},
        {"406 (stores)", [&] { return numbers(Open<TRep406>(), "Store_id"); }},
        {"407 (stores)",
         [&] {
             auto& f = Open<TRep407_>();
             Ui().SetItemIndex(f.Period.F6, 3);
             Ui().SetText(f.Period.F7, "2024");
             return numbers(f, "Store_id");
         }},
        {"408",
         [&] {
             auto& f = Open<TRep408_>();
             Ui().SetText(f.Item.F, "A1");
             Ui().Change(f.Item.F);
             march(f.Dates);
             return numbers(f, "Trans_id");
         }},
        {"411", [&] { return numbers(Open<TRep411>(), "Trans_id"); }},
        {"419", [&] { return numbers(Open<TRep419>(), "Trans_id"); }},
        {"429", [&] { return numbers(Open<TRep429>(), "Trans_id"); }},
        {"432", [&] { return numbers(Open<TRep432>(), "Trans_id"); }},
        {"444 (terminals 1 and 2)",
         [&] {
             auto& f = Open<TRep444>();
             Ui().SetChecked(f.Cashier.C, true);
             Ui().SetText(f.Cashier.F, "1,2");
             return numbers(f, "Cashier_id");
         }},
        {"447",
         [&] {
             auto& f = Open<TRep447>();
             march(f.Dates);
             return numbers(f, "Trans_id");
         }},
        {"453 (every store of the user)",
         [&] {
             auto& f = Open<TRep453>();
             Ui().SetChecked(f.Store.C1, false);
             return numbers(f, "Trans_id");
         }},
        {"455", [&] { return numbers(Open<TRep455>(), "Trans_id"); }},
        {"456", [&] { return numbers(Open<TRep456>(), "Trans_id"); }},
        {"457",
         [&] {
             auto& f = Open<TRep457>();
             Ui().SetItemIndex(f.CommIdlist.Combo, 0);
             return numbers(f, "Trans_id");
         }},
        {"459 (stores)",
         [&] {
             auto& f = Open<TRep459>();
             Ui().SetText(f.DateTo.Edit, "31-12-2030");
             return numbers(f, "Store_id");
         }},
        {"470 (terminals 1 and 2)",
         [&] {
             auto& f = Open<TRep470>();
             Ui().SetChecked(f.Cashier.C, true);
             Ui().SetText(f.Cashier.F, "1,2");
             return numbers(f, "Trans_id");
         }},
        {"472 (to store 2)",
         [&] {
             auto& f = Open<TRep472>();
             Ui().SetChecked(f.ToStore.C, true);
             Ui().SetText(f.ToStore.F, "2");
             Ui().Change(f.ToStore.F);
             return numbers(f, "Store_id");
         }},
        {"430 (the customer's documents)",
         [&] {
             auto& f = Open<TRep430>();
             TypeParty(f.Party, "C5");
             march(f.Dates);
             Rows ids;
             if (!Confirm(f).printed) return ids;
             report::DataSource& lines = f.LastData().Source("db1");
             for (lines.First(); !lines.Eof(); lines.Next()) ids.push_back(lines.Field("Trans_id").ToText());
             Ui().CloseForm(f);
             return ids;
         }},
        {"433 (the customers' balances)",
         [&] {
             // The ledger holds the whole account: both stores' invoices.
             Db().Execute("Update Customers Set Debits = 100, Credits = 0 Where Cust_id = 5");
             auto& f = Open<TRep433>();
             if (!Confirm(f).printed) return Rows{};
             const Rows ids = Column(f, "Cust_id"), cd = Column(f, "CD");
             Ui().CloseForm(f);
             Currency owed;
             for (size_t i = 0; i < ids.size(); ++i)
                 if (ids[i] == "5") owed = -*Currency::Parse(cd[i]);
             // Store 1's invoice of 50 alone, as 430 and 445 read it.
             return owed == Money("50") ? Rows{"1"} : Rows{"200"};
         }},
        {"445 (the customer's debts)",
         [&] {
             Currency owed;
             Ui().Run([&] {
                 const std::optional<TPrintData> data = ReadPrintData(TRep445(20240331).Print());
                 ASSERT_TRUE(data);
                 const db::RecordSet& rows = data->Rows("Db");
                 for (size_t r = 0; r < rows.RowCount(); ++r)
                     if (rows.Value(r, rows.FieldIndex("Cust_id")).AsInt() == 5)
                         owed = rows.Value(r, rows.FieldIndex("Total")).AsCurrency();
             });
             // Store 1's invoice of 50 alone: 100 would be 2 (store 2's) in the list.
             return owed == Money("50") ? Rows{"1"} : Rows{"200"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows rows = c.rows();
        EXPECT_FALSE(rows.empty());
        for (const std::string& row : rows) {
            const std::optional<int32_t> number = ReadInteger32(row);
            ASSERT_TRUE(number) << row;
            // Store numbers and terminals are 1 or 2; documents of store 2 from 200.
            EXPECT_TRUE(*number == 1 || (*number > 2 && *number < 200)) << row;
        }
    }
}

// Class: input that makes no sense. Each box is given what it cannot mean; the report
// refuses it with a message and reads nothing, where it would otherwise print a report of
// nothing as if there were nothing to report.
TEST_P(ReportsFaultClasses, InputThatMakesNoSenseIsRefused) {
    tallyra::testing::SeedCashVouchers(Db());
    struct Case {
        const char* name;
        std::function<TCriteriaReportForm&()> fill;
        const char* refusal;
    };
    const std::vector<Case> cases{
        {"a voucher type no type has",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep434>();
             Ui().SetItemIndex(f.VType.Combo, -1, "9");
             return f;
         },
         "Choose an entry of the list: none has the number 9."},
        {"a pay method no method has",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep436>();
             Ui().SetItemIndex(f.PayMode.Combo, -1, "7: Gold");
             return f;
         },
         "Choose an entry of the list: none has the number 7."},
        {"a representative nobody is",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep457>();
             Ui().SetItemIndex(f.CommIdlist.Combo, -1, "4");
             return f;
         },
         "Choose an entry of the list: none has the number 4."},
        {"a destination store that is no store",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep472>();
             Ui().SetChecked(f.ToStore.C, true);
             Ui().SetText(f.ToStore.F, "99");
             return f;
         },
         "Please, Enter a valid no. for the destination store."},
        {"a store range typed backwards",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep402>();
             Ui().SetText(f.Store.F1, "2-1");
             return f;
         },
         "The range starts after it ends."},
        {"a range without its end",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep402>();
             Ui().SetText(f.Store.F1, "1-");
             return f;
         },
         "Incomplete range: enter a value on each side of \"-\"."},
        {"an empty entry in a list",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep432>();
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "1,,3");
             return f;
         },
         "An entry is empty: remove the extra comma or blank."},
        {"a number past any number",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep432>();
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "99999999999999999999");
             return f;
         },
         "No numbers."},
        {"a day no month has",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep408_>();
             Ui().SetText(f.Item.F, "A1");
             Ui().Change(f.Item.F);
             TypePeriod(f.Dates, "31-02-2024", "31-03-2024");
             return f;
         },
         "Incorrect date: 31-02-2024. Type it as dd-mm-yyyy."},
        {"expiry dates typed backwards",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep459>();
             Ui().SetText(f.DateTo.Edit, "01-01-2024");
             Ui().SetText(f.DateFrom.Edit, "31-12-2024");
             return f;
         },
         "The range starts after it ends."},
        {"balances from more to less",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep425>();
             Ui().SetText(f.Range.From, "500");
             Ui().SetText(f.Range.To, "-500");
             return f;
         },
         "The range starts after it ends."},
        {"ledger months running backwards",
         [&]() -> TCriteriaReportForm& {
             auto& f = Open<TRep407_>();
             Ui().SetItemIndex(f.Period.F6, 5);
             Ui().SetText(f.Period.F7, "2024");
             Ui().SetItemIndex(f.Period.F8, 2);
             Ui().SetText(f.Period.F9, "2024");
             return f;
         },
         "Invalid duration ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.fill(), c.refusal);
    }
}

// Class: two sessions at once. Two users ask for the customers' ledger of a month no
// account has yet: both print every account once, and the month is added once.
TEST_P(ReportsFaultClasses, TwoSessionsAddOneLedgerMonthOnce) {
    PostPartyMovement(true, false, 1, 20240305, "100");
    PostPartyMovement(true, true, 1, 20240310, "40");
    TRep431* forms[2] = {&Open<TRep431>(), nullptr};
    Other().Ui().Run([&] {
        forms[1] = &Other().Module().Form<TRep431>();
        forms[1]->KeepRows = true;
        forms[1]->Show();
    });
    tallyra::testing::TScreenSession* sessions[2] = {&Session(), &Other()};
    for (int s = 0; s < 2; ++s) {
        sessions[s]->Ui().SetText(forms[s]->Month.Year_id, "2024");
        sessions[s]->Ui().SetItemIndex(forms[s]->Month.Month_id, 5);
    }
    tallyra::testing::RunTogether([&] { Ui().Click(forms[0]->btnOk); }, [&] { Other().Ui().Click(forms[1]->btnOk); });
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s == 0 ? "ali" : "sara");
        EXPECT_TRUE(sessions[s]->Ui().Dialogs().empty());
        EXPECT_EQ(Column(*forms[s], "Cust_id"), Rows{"5"});
        const Rows closing = Column(*forms[s], "End_debits");
        ASSERT_EQ(closing.size(), 1u);
        EXPECT_EQ(Currency::Parse(closing[0]), Money("60"));
    }
    EXPECT_EQ(Db().Scalar("Select Count(*) From Cust_ledger Where Year_id = 2024 And Month_id = 6").AsInt(), 1);
    EXPECT_TRUE(tallyra::testing::Audited(Db()));
}

// Class: half-made state after a kill. The customers' ledger of a month no account has yet
// adds the month as it prints; a second program asking for it is killed at each writing
// statement in turn, the next asking after each kill: no kill leaves a month half added,
// and the last asking adds it once and prints it.
TEST_P(ReportsFaultClasses, AKilledLedgerReportLeavesNoHalfMadeMonth) {
    PostPartyMovement(true, false, 1, 20240305, "100");
    PostPartyMovement(true, true, 1, 20240310, "40");
    const char* june = "Select Count(*) From Cust_ledger Where Year_id = 2024 And Month_id = 6";
    const int kills = tallyra::testing::KilledUntilDone(
        [&](const tallyra::testing::TArmKill& arm) {
            tallyra::testing::TScreenSession program(Session(), false);
            program.LoginStaff();
            tallyra::testing::InstallShippedLayouts(program);
            auto& f = program.Open<TRep431>();
            program.Ui().SetText(f.Month.Year_id, "2024");
            program.Ui().SetItemIndex(f.Month.Month_id, 5);
            arm(program.ProgramFolder());
            program.Ui().Click(f.btnOk);
            if (!program.Ui().Dialogs().empty()) throw std::runtime_error(program.Ui().Dialogs().back().Text);
        },
        [&] {
            EXPECT_LE(Db().Scalar(june).AsInt(), 1);
            EXPECT_TRUE(tallyra::testing::Audited(Db()));
        });
    EXPECT_GT(kills, 0) << "the kills reached the month's rows";
    EXPECT_EQ(Db().Scalar(june).AsInt(), 1);
    EXPECT_EQ(Db().Scalar("Select End_debits - End_credits From Cust_ledger Where Year_id = 2024 And Month_id = 6")
                  .AsCurrency(),
              Money("60"));
}

TALLYRA_DB_ENGINES(ReportsFaultClasses);
