// The rules every store-bound and dated document shares, driven through each screen that
// keeps them: a document is saved only into a store its user works in, and every date is
// stored as the Gregorian day it names, whichever calendar it was typed in.
#include <cstdio>
#include <functional>
#include <string>

#include "common/DateTexts.h"
#include "common/StoredDates.h"
#include "engine/BusinessRuleAudit.h"
#include "engine/LedgerMonths.h"
#include "inventory/Stock_Adjust.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Taking.h"
#include "inventory/Stock_Transfer.h"
#include "payments/Cash_Deposit.h"
#include "pos/PosTestSupport.h"
#include "pos/Sales_POS_Reject.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Order.h"
#include "purchasing/Purchase_Order_Price_Request.h"
#include "purchasing/Purchase_Reject.h"
#include "sales/Book_Edit.h"
#include "sales/Offer_Edit.h"
#include "sales/Sales_Cash_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Reject.h"

namespace tallyra {
namespace {

using testing::TVoucherDriver;

// User 2 works in stores 1 and 3; store 2 is the firm's but not his, and holds stock.
class DocumentRules : public testing::PosTest {
protected:
    // Everything store 2 holds: its documents of every kind and its stock rows.
    std::string StoreTwo() {
        std::string held;
        for (const char* table :
             {"Trans_a", "Trans_b", "Trans_pos_a", "Trans_pos_b", "Offers_a", "Purchase_a", "Purchase_a_REQ", "Stock_a"})
            held += std::string(table) + " " + std::to_string(Count(table, "Store_id = 2")) + "; ";
        const db::RecordSet stock =
            Db().Query("Select * From Items_stock Where Store_id = 2 Order By Item_id, Batch_id, Exp_date");
        for (size_t r = 0; r < stock.RowCount(); ++r)
            for (int c = 0; c < stock.FieldCount(); ++c) held += stock.Value(r, c).AsString() + " ";
        return held;
    }

    // The store box typed as the browser sends it (any number, whatever its list offers),
    // then Save: refused with the store's text, nothing written. A box that takes no typing
    // (the store comes from elsewhere) keeps the user's store.
    template <class F>
    void ExpectForgedStoreRefused(const char* name) {
        SCOPED_TRACE(name);
        F& f = Open<F>();
        TakeMessage();
        const std::string before = StoreTwo();
        const bool typeable = !f.xStore_id.ReadOnly();
        Type(Ui(), f.xStore_id, "2");
        if (typeable) {
            Ui().Click(f.btnSave);
            EXPECT_EQ(TakeMessage(), "Store 2 is not one of your stores.");
        } else {
            EXPECT_NE(f.db1.FieldByName("Store_id").AsInteger(), 2);
        }
        EXPECT_EQ(StoreTwo(), before);
        Ui().Click(f.btnCancel);
        TakeMessage();
    }

    // A voucher typed with the date, one line of item A1 (one piece), saved; its number.
    template <class F>
    int32_t TypedVoucher(F& f, const std::string& date, const std::function<void()>& header = {}) {
        if (f.HasHeader()) Ui().Click(f.btnAdd);
        Type(Ui(), f.xTrans_date, date);
        if (header) header();
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "") << date;
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A1");
        TypeCell(Ui(), f, "Unit_id", "1");
        TypeCell(Ui(), f, "Qty", "1");
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "") << date;
        return f.CurrentNumber();
    }

    // The rows a voucher wrote, without its number: header date, and each line's store,
    // item, date and quantities.
    std::string Written(int type, int32_t number) {
        std::string rows = Db().Scalar("Select Trans_date From Trans_a Where Trans_type = ? And Trans_ID = ?",
                                       {type, number})
                               .AsString();
        const db::RecordSet lines = Db().Query(
            "Select Store_id, Item_id, Trans_date, Qty_in, Qty_out From Trans_b Where Trans_type = ? And Trans_id = ? "
            "Order By Row_id",
            {type, number});
        for (size_t r = 0; r < lines.RowCount(); ++r)
            for (int c = 0; c < lines.FieldCount(); ++c) rows += " " + lines.Value(r, c).AsString();
        return rows;
    }
    // A store's March 2024 of item A1 as "in/out"; every ledger month of a year below 1900
    // counted.
    std::string March(int store) {
        const db::RecordSet rs = Db().Query(
            "Select Qty_in, Qty_out From Items_ledger Where Store_id = ? And Item_id = 'A1' And Year_id = 2024 And "
            "Month_id = 3",
            {store});
        return rs.Empty() ? "0/0" : rs.Value(0, 0).AsCurrency().ToString() + "/" + rs.Value(0, 1).AsCurrency().ToString();
    }
    int HijriMonths() { return Count("Items_ledger", "Year_id < 1900") + Count("Cash_ledger", "Year_id < 1900"); }
};

TEST_P(DocumentRules, AStoreNotTheUsersIsRefusedOnEveryDocument) {
    Receive("A1", 10, 2);
    ExpectForgedStoreRefused<TPosInvoice>("till");
    ExpectForgedStoreRefused<TSalesInvoice>("sales invoice");
    ExpectForgedStoreRefused<TSalesCashInvoice>("cash sales invoice");
    ExpectForgedStoreRefused<TOfferEdit>("sales offer");
    ExpectForgedStoreRefused<TBookEdit>("booking");
    ExpectForgedStoreRefused<TStockIn>("receiving voucher");
    ExpectForgedStoreRefused<TStockOut>("issue voucher");
    ExpectForgedStoreRefused<TStockAdjust>("adjustment voucher");
    ExpectForgedStoreRefused<TStockTransfer>("transfer voucher");
    ExpectForgedStoreRefused<TStockTaking>("stocktaking sheet");
    ExpectForgedStoreRefused<TPurchaseInvoice>("purchase invoice");
    ExpectForgedStoreRefused<TPurchaseOrder>("purchase order");
    ExpectForgedStoreRefused<TPurchaseOrderPriceRequest>("price request");
    ExpectForgedStoreRefused<TPOSReject>("till return");
    ExpectForgedStoreRefused<TSalesReject>("sales return");
    ExpectForgedStoreRefused<TPurchaseReject>("purchase return");
    ExpectSound();
}

// The till opens on a saved sale of the user's store; its store box forged to another
// store: neither the header's save nor an item typed into the waiting new line (which
// saves the header first) goes through, and nothing is sold from store 2.
TEST_P(DocumentRules, TheTillSellsNothingFromAStoreNotTheUsers) {
    Receive("A1", 10, 2);
    TPosInvoice& f = Till();
    const std::string before = StoreTwo();
    Type(Ui(), f.xStore_id, "2");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Store 2 is not one of your stores.");
    TypeCell(Ui(), f, "Item_id", "A1");
    EXPECT_EQ(TakeMessage(), "Store 2 is not one of your stores.");
    Ui().Key(f.G, "Enter");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StoreTwo(), before);
    EXPECT_EQ(Count("Trans_pos_b"), 0);
    Ui().Click(f.btnCancel);
    ExpectSound();
}

// A store withdrawn while its document is open: the next line save is refused.
TEST_P(DocumentRules, AStoreWithdrawnMeanwhileTakesNoMoreLines) {
    TStockIn& f = Open<TStockIn>();
    TypedVoucher(f, "20240305");
    Db().Execute("Delete From Stores_user Where User_id = 2 And Store_id = 1");
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A2");
    TypeCell(Ui(), f, "Qty", "1");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "Store 1 is not one of your stores.");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 1 And Item_id = 'A2'"), 0);
    ExpectSound();
}

// The documents a new shop's first day opens show their date box as the day the user reads
// (dd-mm-yyyy), never the stored yyyymmdd.
TEST_P(DocumentRules, DateBoxesShowDatesAsTheUserReadsThem) {
    const int32_t t = TodayIntDate();
    char today[16];
    std::snprintf(today, sizeof today, "%02d-%02d-%04d", t % 100, t / 100 % 100, t / 10000);
    const auto dateBox = [&](auto& f, const char* name) {
        SCOPED_TRACE(name);
        TakeMessage();
        EXPECT_EQ(f.xTrans_date.Text(), today);
    };
    dateBox(Open<TPurchaseInvoice>(), "purchase invoice");
    dateBox(Open<TSalesInvoice>(), "sales invoice");
    dateBox(Till(), "till");
    dateBox(Open<TPOSReject>(), "till return");
}

TEST(StoredDates, AHijriDateIsStoredAsTheGregorianDayItNames) {
    struct Case {
        int32_t typed, stored;
    };
    for (const Case& c : {Case{20240322, 20240322}, Case{14450913, 20240322}, Case{14450821, 20240301}, Case{0, 0},
                          Case{14451331, 14451331}, Case{14450931, 14450931}}) {
        EXPECT_EQ(StoredIntDate(c.typed), c.stored) << c.typed;
        // A row that still holds a Hijri date is filed under the Gregorian month of its day.
        const ledger::TMonth month = ledger::MonthOfDate(c.typed);
        EXPECT_EQ(month.Period(), c.stored / 100) << c.typed;
    }
}

// The same voucher typed as 2024-03-22 and as 1445-09-13 writes the same rows and the same
// ledger month, on every screen with a typed date.
TEST_P(DocumentRules, ADateTypedInTheHijriCalendarPostsAsItsGregorianDay) {
    Receive("A1", 10);
    struct Screen {
        const char* name;
        int type;
        std::function<int32_t(const std::string& date)> post;
        int store;
        const char* march;  // the store's March 2024 of A1 after both vouchers
    };
    TStockIn* in = nullptr;
    TStockOut* out = nullptr;
    TStockTransfer* transfer = nullptr;
    const Screen screens[] = {
        {"receiving", 1,
         [&](const std::string& d) { return TypedVoucher(in ? *in : *(in = &Open<TStockIn>()), d); }, 1, "12/0"},
        {"issue", 2,
         [&](const std::string& d) { return TypedVoucher(out ? *out : *(out = &Open<TStockOut>()), d); }, 1, "12/2"},
        {"transfer", 4,
         [&](const std::string& d) {
             TStockTransfer& f = transfer ? *transfer : *(transfer = &Open<TStockTransfer>());
             return TypedVoucher(f, d, [&] { Type(Ui(), f.xTStore_id, "3"); });
         },
         3, "2/0"},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        const int32_t gregorian = s.post("20240322");
        const int32_t hijri = s.post("14450913");
        ASSERT_NE(gregorian, hijri);
        EXPECT_EQ(Written(s.type, hijri), Written(s.type, gregorian));
        EXPECT_EQ(Written(s.type, hijri).substr(0, 8), "20240322");
        EXPECT_EQ(March(s.store), s.march);
    }

    TVoucherDriver deposit(Ui(), Open<TCashDeposit>());
    ASSERT_GT(deposit.Save(20240322, 0, 0, "100"), 0) << deposit.TakeMessage();
    ASSERT_GT(deposit.Save(14450913, 0, 0, "100"), 0) << deposit.TakeMessage();
    EXPECT_EQ(Count("Vouchers", "Trans_type = 3 And Trans_date = 20240322"), 2);
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "200/0");

    EXPECT_EQ(HijriMonths(), 0);
    ExpectSound();
}

// Breaking the rule on purpose (a date written as typed, in the Hijri calendar): the audit
// names it.
TEST_P(DocumentRules, TheAuditNamesADocumentDatedInAHijriYear) {
    Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 1, 77, 14450912)");
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) Values "
        "(3, 78, 20240322, 5, 0, 1, 0, 0)");
    Db().Execute("Update Vouchers Set Check_date = 14450930 Where Trans_type = 3 And Trans_id = 78");
    const auto breaches = AuditBusinessRules(Db(), {"document-dated-gregorian"});
    ASSERT_EQ(breaches.size(), 2u) << DescribeBreaches(breaches);
    EXPECT_EQ(breaches[0].rule, "document-dated-gregorian");
    EXPECT_NE(breaches[0].detail.find("trans_date 14450912"), std::string::npos) << breaches[0].detail;
    EXPECT_NE(breaches[1].detail.find("check_date 14450930"), std::string::npos) << breaches[1].detail;
}

TALLYRA_DB_ENGINES(DocumentRules);

}  // namespace
}  // namespace tallyra
