// The catalogue's prints and reports state what the books hold: a few documents saved
// through their screens (stock received, a credit sales invoice with tax made by a
// representative, its own receipt, a return of part of it, a purchase invoice partly paid
// and a return of part of it, and then the cash box's and the parties' vouchers; or the
// till's sales, a return of one, a deposit and a draw; or an offer, a booking, a purchase
// order, a vendor's offer and its collection, and a transfer; or stock vouchers and a
// stocktaking sheet), then a table, a row per print or report with its criteria and the
// figures it must state, each worked out here from what was typed. Every row prints in
// both languages and its figures are read back from the PDF text, whole, on one line: an
// amount near the largest the money type holds neither wraps, nor is cut, nor overflows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "reports/CriteriaReportForm.h"
#include "reports/Rep413_CollectingReceipt.h"
#include "reports/Rep422_SalesInvoice.h"
#include "reports/Rep430_CustomerTrans.h"
#include "reports/Rep432_Sales_Rejections.h"
#include "reports/Rep433_CustomersBalance.h"
#include "reports/Rep434_CustomersVouchers.h"
#include "reports/Rep435_CashBook.h"
#include "reports/Rep436_FinancialTrans.h"
#include "reports/Rep405_CommList.h"
#include "reports/Rep445_DebtsAges.h"
#include "masterdata/Comm_Edit.h"
#include "reports/Rep447_BonusItems.h"
#include "reports/Rep446_CommCollections.h"
#include "reports/Rep457_Comm_Sales.h"
#include "reports/Rep421_AdjustmentVoucher.h"
#include "payments/Rep439_CashDeposit.h"
#include "payments/Rep440_CashDraw.h"
#include "payments/Cash_Deposit.h"
#include "payments/Cash_Draw.h"
#include "payments/Cust_Adjust.h"
#include "payments/Cust_Pay.h"
#include "payments/Vendor_Adjust.h"
#include "reports/Rep459_ExpiredItems.h"
#include "reports/Rep429_SalesOffers.h"
#include "reports/Rep463_PurchaseOffer.h"
#include "reports/Rep464_POCollect.h"
#include "purchasing/Purchase_Offer_Collect.h"
#include "masterdata/VendorDatePicker.h"
#include "purchasing/Offer_Purchase_Edit.h"
#include "sales/Book_Edit.h"
#include "sales/Offer_Edit.h"
#include "sales/Rep441_Offer.h"
#include "sales/Rep442_1_Booking.h"
#include "reports/Rep406_ItemsStock.h"
#include "reports/Rep408_ItemTrans.h"
#include "reports/Rep407_ItemsLedger.h"
#include "reports/Rep419_PurchaseOrders.h"
#include "reports/Rep420_PO.h"
#include "inventory/Rep409_ReceivingVoucher.h"
#include "purchasing/Purchase_Order.h"
#include "inventory/Rep449_TransferVoucher.h"
#include "inventory/Rep410_OutlayVoucher.h"
#include "inventory/Rep412_StockAdjustVoucher.h"
#include "inventory/Stock_Adjust.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Taking.h"
#include "inventory/Rep415_StocktakingVoucher.h"
#include "inventory/Stock_Transfer.h"
#include "reports/Rep472_ItemsTransfer.h"
#include "masterdata/Sales_Select_Item.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Reject.h"
#include "reports/Rep402_Purchases_Rejections.h"
#include "reports/Rep423_VendorsTrans.h"
#include "reports/Rep424_VendorsLedger.h"
#include "reports/Rep426_VendorsVouchers.h"
#include "reports/Rep431_CustomersLedger.h"
#include "payments/Rep414_OutlayReceipt.h"
#include "reports/Rep425_VendorsBalance.h"
#include "reports/Rep437_PInvoice.h"
#include "reports/Rep403_Items.h"
#include "reports/Rep404_Additions_Outlay.h"
#include "reports/Rep_404.h"
#include "reports/Rep_407.h"
#include "reports/Rep_408.h"
#include "reports/User_Daily_Rep.h"
#include "reports/PrintTestSupport.h"
#include "reports/Rep444_POS_shift.h"
#include "reports/Rep451_ReturnPOSInvoice.h"
#include "reports/Rep453_POS_Rejections.h"
#include "reports/Rep468_POS_CashDeposit.h"
#include "reports/Rep470_POS_CashBook.h"
#include "payments/PaymentsTestSupport.h"
#include "pos/POS_Cash_Deposit.h"
#include "pos/POS_Cash_Draw.h"
#include "pos/PosReturnTestSupport.h"
#include "sales/Rep450_ReturnInvoice.h"
#include "sales/SalesTestSupport.h"
#include "sales/Sales_Reject.h"
#include "sales/Sales_Invoice.h"
#include "reports/Rep455_Sales_postponed.h"
#include "reports/Rep456_Purchase_postponed.h"
#include "reports/Rep462_Purchase_Price_Offer_Order.h"
#include "purchasing/Purchase_Order_Price_Request.h"
#include "reports/Rep400_AreaTree.h"
#include "reports/Rep411_ItemsTrans.h"
#include "reports/Rep417_VendorsList.h"
#include "reports/Rep427_DriversList.h"
#include "reports/Rep428_CustomersList.h"
#include "reports/Rep438_CustomerDetails.h"
#include "masterdata/Bank_Edit.h"
#include "masterdata/Cust_Edit.h"
#include "masterdata/Driver_Edit.h"
#include "masterdata/Rep418_VendorDetails.h"
#include "masterdata/Rep458_BankDetails.h"
#include "masterdata/Vendor_Edit.h"
#include "lib/IntDates.h"
#include "testing/PrintedFigures.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

Currency Amount(const char* text) { return *Currency::Parse(text); }

// A quantity as a reader sees it printed: thousands separated, its decimals only as far as
// it has them.
std::string AsPrintedQuantity(Currency qty) {
    std::string text = AmountAsPrinted(qty);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// A figure printed to the fourth place, thousands separated.
std::string AsPrintedToTheFourthPlace(Currency amount) {
    const std::string fixed = amount.ToFixed(4);
    const size_t point = fixed.find('.');
    const std::string whole = AmountAsPrinted(*Currency::Parse(fixed.substr(0, point)));
    return whole.substr(0, whole.find('.')) + fixed.substr(point);
}

// What was typed into the screens, and the figures the test works out from it.
struct TTyped {
    const char* taxPercent;
    struct TLine {
        const char *item, *qty, *price;
    };
    std::vector<TLine> lines;
    const char* paid;
    const char* returned = "0";  // units of the first line sent back
    TLine bought{"A6", "4", "50"};  // a purchase of one line at its cost
    const char* boughtPaid = "20.5";  // paid to the vendor out of the box on its invoice
    const char* boughtBack = "1";     // units of the purchase sent back to the vendor
    const char* repTarget = "12500.5";  // the sales the representative is to reach
    const char* repRate = "2.5";        // and the commission percent
};

struct TBooks {
    Currency items, tax, net, paid, due;
    Currency returned;  // what the return credits: its units at the line's price and tax
    Currency repTarget, repRate;  // the representative's target and commission percent
    Currency owed;      // what the customer still owes of the invoice
    Currency bought;        // the purchase invoice's net
    Currency boughtPaid;    // what was paid on it
    Currency boughtBack;    // what its return takes off it: its units at the cost
    Currency owedToVendor;  // what the vendor is still owed of it
    std::map<std::string, Currency> received, stock;  // each item's units in store 1
};

// Each line at its price, its tax on the whole line, rounded to the fourth place once.
TBooks WorkOut(const TTyped& t) {
    TBooks b;
    const Currency percent = Amount(t.taxPercent);
    for (const TTyped::TLine& l : t.lines) {
        const Currency gross = Amount(l.qty) * Amount(l.price);
        b.items += gross;
        b.tax += gross * percent / Currency(100);
    }
    b.net = b.items + b.tax;
    b.paid = Amount(t.paid);
    b.repTarget = Amount(t.repTarget);
    b.repRate = Amount(t.repRate);
    b.due = b.net - b.paid;
    const Currency back = Amount(t.returned) * Amount(t.lines.front().price);
    b.returned = back + back * percent / Currency(100);
    b.owed = b.due - b.returned;
    b.bought = Amount(t.bought.qty) * Amount(t.bought.price);
    b.boughtPaid = Amount(t.boughtPaid);
    b.boughtBack = Amount(t.boughtBack) * Amount(t.bought.price);
    b.owedToVendor = b.bought - b.boughtPaid - b.boughtBack;
    // Every line's item received a million units first; the return and the purchase
    // bring units in, the sale takes them out.
    for (const TTyped::TLine& l : t.lines) {
        b.received[l.item] += Currency(1000000);
        b.stock[l.item] += Currency(1000000) - Amount(l.qty);
    }
    b.stock[t.lines.front().item] += Amount(t.returned);
    b.received[t.bought.item] += Amount(t.bought.qty);
    b.stock[t.bought.item] += Amount(t.bought.qty) - Amount(t.boughtBack);
    return b;
}

// A caption in each language.
struct TCaption {
    const char *arabic = "", *english = "";
};

// A figure a print states: beside its caption when one is given, else printed whole on a
// line of its own somewhere on the page.
struct TStated {
    const char* what;
    Currency amount;
    TCaption caption{"", ""};
    std::string text{};             // a quantity, as printed, in place of an amount
    bool leftOutWhenNought = false;  // a captioned line the print leaves out when it is 0
};

// Texts a print states together on one line (a list's row: its number, name, date and
// quantities), each as whole words, in any order the layout sets them.
struct TTogether {
    const char* what;
    std::vector<std::string> texts;
};

// A captioned line printed only when its amount is not 0.
TStated OnlyWhenSome(const char* what, Currency amount, TCaption caption) {
    return {what, amount, caption, {}, true};
}

class CatalogueFigures : public PosReturnTest {
protected:
    // The till's documents as typed: a sale with a discount off its whole and an extra cost,
    // paid partly by card, the rest in cash, and kept; a second sale paid in cash of which some units come back; a
    // deposit into the terminal's box and a draw out of it.
    struct TTillTyped {
        std::vector<TSold> kept;
        const char *discount, *extra, *card;
        TSold partlyReturned;
        const char* returned;
        const char *deposit, *drawn;
    };

    struct TTillBooks {
        std::vector<Currency> keptLines;  // each line at its price less its discount
        Currency kept, discount, extra, card, cash, sold, refund, deposit, drawn;
        Currency box;       // the cash in the terminal's box
        Currency inTheBox;  // and the card money not yet taken out of it
    };

    // A line's discount percent takes that share off each unit's price; the refund pays back
    // the returned units at the price they were sold at; the box holds the cash of both sales,
    // less the refund, and the deposit less the draw.
    static TTillBooks WorkOutTill(const TTillTyped& t) {
        TTillBooks b;
        for (const TSold& l : t.kept) {
            const Currency price = Amount(l.price);
            const Currency unitOff = l.percent ? price * Amount(l.percent) / Currency(100) : Currency();
            b.keptLines.push_back((price - unitOff) * Amount(l.qty));
            b.kept += b.keptLines.back();
        }
        b.discount = Amount(t.discount);
        b.extra = Amount(t.extra);
        b.kept += b.extra - b.discount;
        b.card = Amount(t.card);
        b.cash = b.kept - b.card;
        b.sold = Amount(t.partlyReturned.qty) * Amount(t.partlyReturned.price);
        b.refund = Amount(t.returned) * Amount(t.partlyReturned.price);
        b.deposit = Amount(t.deposit);
        b.drawn = Amount(t.drawn);
        b.box = b.cash + b.sold - b.refund + b.deposit - b.drawn;
        b.inTheBox = b.box + b.card;
        return b;
    }

    static constexpr int kCustomer = 1, kVendor = 1, kRep = 1;

    // The documents of the table, saved through their screens: the stock first, then the
    // invoice line by line and its own receipt typed into its header, a return of part of
    // its first line, and a purchase with a return of part of it.
    TBooks Post(const TTyped& t) {
        const TBooks books = WorkOut(t);
        for (const TTyped::TLine& l : t.lines) Receive(l.item, 1000000);
        SaveFirmSetting(250, "SalesTax", Amount(t.taxPercent));
        SaveRep(t.repTarget, t.repRate);
        auto& f = Open<TSalesInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_id, std::to_string(kCustomer));
        Ui().SetItemIndex(f.cbComm, 0);  // the firm's one representative made the sale
        Ui().Change(f.cbComm);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        invoice_ = f.db1.FieldByName("Trans_ID").AsInteger();
        for (const TTyped::TLine& l : t.lines) {
            Ui().Click(f.btnAdd2);
            TypeCell(Ui(), f, "Item_id", l.item);
            TypeCell(Ui(), f, "Qty", l.qty);
            TypeCell(Ui(), f, "Price", l.price);
            Ui().Click(f.btnSave2);
            EXPECT_EQ(TakeMessage(), "") << l.item;
        }
        if (books.paid != Currency()) {
            Type(Ui(), f.xAmount, t.paid);
            Ui().Click(f.btnSave);
            EXPECT_EQ(TakeMessage(), "");
        }
        Ui().CloseForm(f);
        if (books.returned != Currency()) ReturnFirstLine(t.returned);
        Buy(t.bought, t.boughtPaid);
        if (books.boughtBack != Currency()) SendBackToVendor(t.boughtBack);
        // What the screens booked is what was typed; the prints are checked against it.
        EXPECT_EQ(Header("Net_cost", invoice_).AsCurrency(), books.net);
        EXPECT_EQ(Header("Amount", invoice_).AsCurrency(), books.paid + books.returned);
        EXPECT_EQ(Header("Comm_id", invoice_).AsInt(), kRep);
        return books;
    }

    // The firm's one representative, typed on its screen with a target and a rate.
    void SaveRep(const char* target, const char* rate) {
        SaveMaster<TCommEdit>([&](TCommEdit& f) {
            Type(Ui(), f.xComm_id, std::to_string(kRep));
            Type(Ui(), f.xComm_name, "Rep one");
            Type(Ui(), f.xAmount, target);
            Type(Ui(), f.xRate, rate);
        });
    }

    // A new row typed on a master data screen and saved.
    template <class F>
    void SaveMaster(const std::function<void(F&)>& type) {
        auto& f = Open<F>();
        if (f.DataSet().State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        type(f);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().CloseForm(f);
    }

    // A purchase invoice of vendor 1 with one line and its bonus units, and what was paid
    // typed into its header.
    void Buy(const TTyped::TLine& l, const char* paid, const char* bonus = nullptr) {
        auto& f = Open<TPurchaseInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xVendor_code, "V" + std::to_string(kVendor));
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", l.item);
        TypeCell(Ui(), f, "Qty", l.qty);
        TypeCell(Ui(), f, "Cost", l.price);
        if (bonus) TypeCell(Ui(), f, "Bonus_Qty", bonus);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        if (Amount(paid) != Currency()) {
            Type(Ui(), f.xAmount, paid);
            Ui().Click(f.btnSave);
            EXPECT_EQ(TakeMessage(), "");
        }
        purchase_ = f.CurrentNumber();
        Ui().CloseForm(f);
    }

    // A return of some units of the purchase's line to the vendor.
    void SendBackToVendor(const char* qty) {
        auto& f = Open<TPurchaseReject>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xSerial_id, std::to_string(purchase_));
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnAdd2);
        ChooseInPicker(Ui(), "PurchaseSelectItem", "Row_id", 1);
        TypeCell(Ui(), f, "Qty", qty);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        Ui().CloseForm(f);
    }

    // A batch received on a receiving voucher of store 1 at its cost and price, which the
    // voucher keeps as the batch's own; the voucher's number.
    struct TBatchReceived {
        const char *item, *batch, *expiry, *qty, *cost, *price;
    };
    int ReceiveBatch(const TBatchReceived& b) {
        auto& f = Open<TStockIn>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", b.item);
        TypeCell(Ui(), f, "Unit_id", "1");
        TypeCell(Ui(), f, "Batch_id", b.batch);
        TypeCell(Ui(), f, "Exp_date", b.expiry);
        TypeCell(Ui(), f, "Qty", b.qty);
        TypeCell(Ui(), f, "Cost", b.cost);
        TypeCell(Ui(), f, "Price", b.price);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "") << b.batch;
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }

    // A return naming the invoice, its first line picked and the units typed.
    void ReturnFirstLine(const char* qty) {
        auto& f = Open<TSalesReject>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xSerial_id, std::to_string(invoice_));
        Ui().Click(f.btnAdd2);
        auto* picker = dynamic_cast<TSalesSelectItem*>(ShownForm(Module(), "SalesSelectItem"));
        ASSERT_NE(picker, nullptr) << TakeMessage();
        Ui().Run([&] { picker->List.Locate("Row_id", Variant(1)); });
        Ui().Click(picker->btnOk);
        TypeCell(Ui(), f, "Qty", qty);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        return_ = f.CurrentNumber();
        Ui().CloseForm(f);
    }

    // The session in Arabic or English from here on.
    void Language(bool arabic) {
        Ui().Run([&] { Module().SetRTL(arabic); });
    }

    // A document print run as its button's handler runs it.
    TPrintRun RunPrint(const std::function<bool()>& print) {
        TPrintRun run;
        Ui().Run([&] {
            run.printed = print();
            run.pdf = DataFrTools().LastFile();
        });
        run.message = TakeMessage();
        if (run.printed) PrintTest::ReadBack(run);
        return run;
    }

    // A criteria report's form, its criteria set, OK pressed; the form closed again.
    template <class F>
    TPrintRun RunReport(const std::function<void(F&)>& set) {
        F& f = Open<F>();
        set(f);
        std::filesystem::path before, after;
        Ui().Run([&] { before = DataFrTools().LastFile(); });
        Ui().Click(f.btnOk);
        Ui().Run([&] { after = DataFrTools().LastFile(); });
        TPrintRun run;
        run.message = TakeMessage();
        run.printed = !after.empty() && after != before;
        if (run.printed) {
            run.pdf = after;
            PrintTest::ReadBack(run);
        }
        for (ui::TUniForm* shown : Module().ShownForms())
            if (shown->Name() == "FormUrlView") Ui().CloseForm(*shown);
        Ui().CloseForm(f);
        return run;
    }

    // A period that holds every document of the test.
    void WholePeriod(TDateCriterion& dates) {
        Ui().SetChecked(dates.C, true);
        Ui().Run([&] { dates.SetRange(20000101, 20991231); });
    }

    // The customer's (or the vendor's) statement over every day.
    template <class F = TRep430>
    TPrintRun Statement() {
        return RunReport<F>([this](F& f) {
            Ui().SetText(f.Party.Code, std::is_same_v<F, TRep430> ? "C" + std::to_string(kCustomer)
                                                                  : "V" + std::to_string(kVendor));
            Ui().Change(f.Party.Code);
            Ui().SetText(f.Dates.DateRange_a, "01-01-2000");
            Ui().SetText(f.Dates.DateRange_b, "31-12-2099");
        });
    }

    // One item's monthly ledger in store 1 this month, which every sale and purchase is in.
    TPrintRun ItemLedger(const std::string& item) {
        return RunReport<TRep407_>([&](TRep407_& f) {
            const int32_t today = TodayIntDate();
            Ui().SetItemIndex(f.Period.F6, today / 100 % 100);
            Ui().SetText(f.Period.F7, std::to_string(today / 10000));
            Ui().SetChecked(f.Item.C, true);
            Ui().SetText(f.Item.F, item);
            Ui().Change(f.Item.F);
        });
    }

    // One item's movements in store 1 over every day.
    TPrintRun ItemMovements(const std::string& item) {
        return RunReport<TRep408_>([&](TRep408_& f) {
            const bool arabic = Module().RTL();
            Ui().SetText(f.Store.F1, "1");
            Ui().Change(f.Store.F1);
            Ui().SetText(f.Item.F, item);
            Ui().Change(f.Item.F);
            Ui().SetText(f.Dates.DateRange_a, arabic ? "2000-01-01" : "01-01-2000");
            Ui().SetText(f.Dates.DateRange_b, arabic ? "2099-12-31" : "31-12-2099");
        });
    }

    // The customers' (or the vendors') ledger of this month, which every document is in.
    template <class F>
    TPrintRun MonthsLedger() {
        return RunReport<F>([this](F& f) {
            const int32_t today = TodayIntDate();
            Ui().SetText(f.Month.Year_id, std::to_string(today / 10000));
            Ui().SetItemIndex(f.Month.Month_id, today / 100 % 100 - 1);
        });
    }

    // The vendor's payment on the purchase invoice.
    int32_t PaymentNumber() {
        return Db()
            .Scalar("Select Trans_id From Vouchers Where Trans_type = 6 And Vendor_id = ? And Deleted = 0", {kVendor})
            .AsInt();
    }

    int32_t ReceiptNumber() {
        return Db()
            .Scalar("Select Trans_id From Vouchers Where Trans_type = 0 And Cust_id = ? And Deleted = 0", {kCustomer})
            .AsInt();
    }

    // One row of the catalogue: how it is printed, and the figures it must state.
    struct TRow {
        const char* name;
        std::function<TPrintRun()> print;
        std::vector<TStated> stated;
        std::optional<Currency> inWords{};  // the amount its "ONLY ..." line names
        std::vector<TTogether> together{};
        std::optional<std::pair<TCaption, int>> count{};  // a list's count beside its caption
    };

    // The catalogue's rows over the documents Post saved.
    std::vector<TRow> Rows(const TBooks& b) {
        const int32_t invoice = invoice_;
        const int32_t receipt = b.paid != Currency() ? ReceiptNumber() : 0;
        // The box held the 1,000 of its first month before the receipt and the payment to
        // the vendor.
        const Currency box = Currency(1000) + b.paid - b.boughtPaid;
        std::vector<TRow> rows{
            {"422 sales invoice",
             [=, this] { return RunPrint([=] { return PrintRep422(1, invoice); }); },
             {{"tax", b.tax, {"الضريبة", "Tax"}},
              {"net", b.net, {"صافي الفاتورة", "Net"}},
              {"paid", b.paid, {"المدفوع", "Paid"}},
              // What its returns took off it stands on a line of its own, so the net less
              // what was paid and what was returned is what the customer still owes.
              OnlyWhenSome("returned", b.returned, {"المرتجع", "Returned"}),
              {"remaining", b.owed, {"المتبقي", "Remaining"}}}},
            {"430 customer's statement", [this] { return Statement(); }, {{"invoice", b.net}, {"balance", b.owed}}},
            {"433 customers' balance", [this] { return RunReport<TRep433>([](TRep433&) {}); },
             {{"customer's balance", -b.owed}}},
            {"432 sales and returns",
             [this] { return RunReport<TRep432>([this](TRep432& f) { WholePeriod(f.Dates); }); },
             {{"invoice's net", b.net}}},
            {"445 debt ages", [this] { return RunPrint([] { return PrintRep445(); }); }, {{"unpaid", b.owed}}},
            // The representative's sales: the invoice at its net, and what its receipts paid
            // of it (a return is no payment).
            {"457 representative's sales",
             [this] { return RunReport<TRep457>([this](TRep457& f) { Ui().SetItemIndex(f.CommIdlist.Combo, 0); }); },
             {{"invoice's net", b.net}, {"paid", b.paid}}},
            {"405 representatives' list", [this] { return RunPrint([] { return PrintRep405(); }); },
             {{"target", b.repTarget}, {"rate", b.repRate}}},
            {"the day book's deposit slip", [this] { return RunPrint([] { return PrintRep_407(1); }); },
             {{"deposit", Currency(1000)}}},
        };
        const int32_t purchase = purchase_;
        rows.push_back({"437 purchase invoice",
                        [=, this] { return RunPrint([=] { return PrintRep437(1, purchase); }); },
                        {{"net", b.bought, {"صافي الفاتورة", "Net"}},
                         {"paid", b.boughtPaid, {"المدفوع", "Paid"}},
                         OnlyWhenSome("returned", b.boughtBack, {"المرتجع", "Returned"}),
                         {"remaining", b.owedToVendor, {"المتبقي", "Remaining"}}}});
        rows.push_back({"402 purchases and returns",
                        [this] { return RunReport<TRep402>([this](TRep402& f) { WholePeriod(f.Dates); }); },
                        {{"invoice's net", b.bought}, {"return's net", b.boughtBack}}});
        rows.push_back({"423 vendor's statement", [this] { return Statement<TRep423>(); },
                        {{"invoice", b.bought}, {"return", b.boughtBack}, {"balance", b.owedToVendor}}});
        rows.push_back({"425 vendors' balance", [this] { return RunReport<TRep425>([](TRep425&) {}); },
                        {{"vendor's balance", b.owedToVendor}}});
        // The month's movements: the customer is debited the invoice and credited what was
        // received and returned; the vendor is credited the purchase and debited what was
        // paid and sent back.
        rows.push_back({"431 customers' monthly ledger", [this] { return MonthsLedger<TRep431>(); },
                        {{"debits", b.net}, {"credits", b.paid + b.returned}, {"closing", b.owed}}});
        rows.push_back({"424 vendors' monthly ledger", [this] { return MonthsLedger<TRep424>(); },
                        {{"credits", b.bought}, {"debits", b.boughtPaid + b.boughtBack}, {"closing", b.owedToVendor}}});
        if (b.boughtPaid != Currency()) {
            const int32_t payment = PaymentNumber();
            rows.push_back({"414 payment", [=, this] { return RunPrint([=] { return PrintRep414(payment, 6); }); },
                            {{"amount", b.boughtPaid}},
                            b.boughtPaid});
            rows.push_back({"426 vendors' vouchers", [this] { return RunReport<TRep426>([](TRep426&) {}); },
                            {{"payment", b.boughtPaid}}});
        }
        for (const auto& [item, units] : b.stock) {
            const std::string name = item;
            rows.push_back({"406 store's stock", [this] { return RunReport<TRep406>([](TRep406&) {}); },
                            {{"balance", {}, {}, AsPrintedQuantity(units)}}});
            rows.push_back({"407 item's monthly ledger", [=, this] { return ItemLedger(name); },
                            {{"closing", {}, {}, AsPrintedQuantity(units)}}});
            rows.push_back({"408 item's movements", [=, this] { return ItemMovements(name); },
                            {{"received", {}, {}, AsPrintedQuantity(b.received.at(name))},
                             {"closing", {}, {}, AsPrintedQuantity(units)}}});
        }
        if (return_) {
            const int32_t back = return_;
            rows.push_back({"450 sales return", [=, this] { return RunPrint([=] { return PrintRep450(1, back); }); },
                            {{"return's net", b.returned, {"صافي المرتجع", "Net"}}}});
            rows.push_back(
                {"430 customer's statement: the return", [this] { return Statement(); }, {{"return", b.returned}}});
            rows.push_back({"432 sales and returns: the return",
                            [this] { return RunReport<TRep432>([this](TRep432& f) { WholePeriod(f.Dates); }); },
                            {{"return's net", b.returned}}});
        }
        if (receipt) {
            rows.push_back({"413 receipt", [=, this] { return RunPrint([=] { return PrintRep413(receipt, 0); }); },
                            {{"amount", b.paid}},
                            b.paid});
            rows.push_back({"434 customers' vouchers", [this] { return RunReport<TRep434>([](TRep434&) {}); },
                            {{"receipt", b.paid}}});
            rows.push_back({"435 cash book",
                            [this] { return RunReport<TRep435>([this](TRep435& f) { WholePeriod(f.Dates); }); },
                            {{"receipt", b.paid}, {"box", box}}});
            rows.push_back({"436 financial transactions", [this] { return RunReport<TRep436>([](TRep436&) {}); },
                            {{"receipt", b.paid}}});
            const int32_t day = Db().Scalar("Select Trans_date From Vouchers Where Trans_type = 0 And Trans_id = ?",
                                            {receipt}).AsInt();
            rows.push_back({"the day book's print", [=, this] { return RunPrint([=] { return PrintRep_404(day); }); },
                            {{"receipt", b.paid}}});
            rows.push_back({"454 user's daily income",
                            [this] {
                                return RunReport<TRep454>(
                                    [this](TRep454& f) { Ui().Run([&] { f.Dates.SetRange(20000101, 20991231); }); });
                            },
                            {{"receipt", b.paid}}});
        }
        return rows;
    }

    // Every row printed in both languages; each figure stated whole.
    void ExpectRowsState(const TBooks& books) {
        ExpectRowsState([&] { return Rows(books); });
    }
    void ExpectRowsState(const std::function<std::vector<TRow>()>& rows) {
        for (bool arabic : {false, true}) {
            Language(arabic);
            for (const TRow& row : rows()) {
                SCOPED_TRACE(std::string(row.name) + (arabic ? " (Arabic)" : " (English)"));
                const TPrintRun run = row.print();
                ASSERT_TRUE(run.printed) << run.message;
                const TPrintedPage page = ReadPrintedPage(run.pdf);
                for (const TStated& s : row.stated) {
                    const std::string printed = s.text.empty() ? AmountAsPrinted(s.amount) : s.text;
                    if (s.leftOutWhenNought && s.amount == Currency())
                        EXPECT_FALSE(page.Figure(arabic ? s.caption.arabic : s.caption.english))
                            << s.what << " is printed\n" << run.text;
                    else if (*s.caption.english)
                        EXPECT_EQ(page.Figure(arabic ? s.caption.arabic : s.caption.english), s.amount)
                            << s.what << "\n" << run.text;
                    else
                        EXPECT_TRUE(page.Shows(printed)) << s.what << " " << printed << "\n" << run.text;
                }
                if (row.inWords) {
                    EXPECT_EQ(AmountNamedInWords(run.text), *row.inWords) << run.text;
                }
                if (row.count) {
                    const auto& [caption, n] = *row.count;
                    EXPECT_TRUE(page.ShowsCount(arabic ? caption.arabic : caption.english, n)) << n << "\n" << run.text;
                }
                for (const TTogether& t : row.together) {
                    std::string lines;
                    for (const std::string& line : page.Lines()) lines += line + "\n";
                    EXPECT_TRUE(page.ShowsTogether(t.texts)) << t.what << "\n" << lines;
                }
            }
        }
        Language(false);
    }

    // The till's documents, saved through the till, its return, its deposit and its draw
    // screens.
    TTillBooks PostTill(const TTillTyped& t) {
        const TTillBooks books = WorkOutTill(t);
        for (const TSold& l : t.kept) Receive(l.item, 1000000);
        Receive(t.partlyReturned.item, 1000000);
        keptSale_ = SellWithExtraCost(t.kept, t.discount, t.extra, books.cash.ToFixed(2), t.card);
        partlySale_ = Sell({t.partlyReturned});
        auto& back = NewReturn(partlySale_);
        EXPECT_EQ(ReturnLine(back, 1, t.returned), "");
        tillReturn_ = back.CurrentNumber();
        Ui().CloseForm(back);
        TVoucherDriver deposit(Ui(), Open<TPOSCashDeposit>());
        deposit_ = deposit.Save(TodayIntDate(), 0, 0, t.deposit);
        EXPECT_GT(deposit_, 0) << deposit.TakeMessage();
        Ui().CloseForm(deposit.Form());
        TVoucherDriver draw(Ui(), Open<TPOSCashDraw>());
        draw_ = draw.Save(TodayIntDate(), 0, 0, t.drawn);
        EXPECT_GT(draw_, 0) << draw.TakeMessage();
        Ui().CloseForm(draw.Form());
        // What the screens booked is what was typed; the prints are checked against it.
        EXPECT_EQ(Money("Net_cost", keptSale_), books.kept);
        EXPECT_EQ(Money("Net_cost", tillReturn_, 8), books.refund);
        EXPECT_EQ(Box(1, Month()), books.box);
        return books;
    }

    // A sale at the till: its lines saved, then its discount and extra cost, and then its cash
    // and card typed into its header and saved; its number.
    int SellWithExtraCost(const std::vector<TSold>& lines, const std::string& discount, const std::string& extra,
                          const std::string& cash, const std::string& card) {
        auto& f = Till();
        for (const TSold& l : lines) {
            TypeCell(Ui(), f, "Item_id", l.item);
            TypeCell(Ui(), f, "Qty", l.qty);
            TypeCell(Ui(), f, "Price", l.price);
            if (l.percent) TypeCell(Ui(), f, "Disc_b", l.percent);
            Ui().Key(f.G, "F12");
            EXPECT_EQ(TakeMessage(), "") << l.item;
        }
        const int number = f.CurrentNumber();
        Ui().Run([&] { f.db1.Edit(); });
        Type(Ui(), f.xDisc_a, discount);
        Type(Ui(), f.xExtra_cost, extra);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Run([&] { f.db1.Edit(); });
        Type(Ui(), f.xAmount_Cash, cash);
        Type(Ui(), f.xAmount_Credit, card);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return number;
    }

    // The sale's receipt printed again from the till, as its print button prints it.
    TPrintRun Receipt(int sale) {
        TPosInvoice& f = Till();
        Ui().Run([&] { f.OpenOn(sale); });
        const int before = f.pdfReceipt.PrintCount();
        Ui().Click(f.btnPrint);
        TPrintRun run;
        run.message = TakeMessage();
        run.printed = f.pdfReceipt.PrintCount() > before;
        if (run.printed) {
            run.pdf = f.pdfReceipt.File();
            PrintTest::ReadBack(run);
        }
        Ui().CloseForm(f);
        return run;
    }

    // The till's rows over the documents PostTill saved.
    std::vector<TRow> TillRows(const TTillBooks& b) {
        const int kept = keptSale_, partly = partlySale_, back = tillReturn_, deposit = deposit_, drawn = draw_;
        const Currency sales = b.kept + b.sold;
        std::vector<TStated> receipt{{"extra cost", b.extra, {"مصاريف إضافية", "Extra cost"}},
                                     {"net", b.kept, {"الصافي", "Net"}},
                                     {"cash", b.cash, {"نقدي", "Cash"}},
                                     {"card", b.card, {"بالبطاقة", "Card"}},
                                     {"due", Currency(), {"المتبقي", "Due"}},
                                     OnlyWhenSome("returned", Currency(), {"المرتجع", "Returned"})};
        for (const Currency& line : b.keptLines) receipt.push_back({"line", line});
        if (b.discount != Currency()) receipt.push_back({"discount", b.discount, {"الخصم", "Discount"}});
        const auto returns = [this](auto& f) { Ui().SetItemIndex(f.Kind, 1); };
        return {
            {"443 till receipt", [=, this] { return Receipt(kept); }, receipt},
            // The sale partly brought back, its receipt printed again: its cash is what the
            // box kept of it, and what came back stands on a line of its own, so the net less
            // the cash and the returned is what is due.
            {"443 till receipt of a sale partly returned", [=, this] { return Receipt(partly); },
             {{"net", b.sold, {"الصافي", "Net"}},
              {"cash", b.sold - b.refund, {"نقدي", "Cash"}},
              OnlyWhenSome("returned", b.refund, {"المرتجع", "Returned"}),
              {"due", Currency(), {"المتبقي", "Due"}}}},
            {"444 shift report: sales", [this] { return RunReport<TRep444>([](TRep444&) {}); },
             {{"terminal's sales", sales}, {"total", sales, {"الإجمالي", "Grand total"}}}},
            {"444 shift report: returns", [=, this] { return RunReport<TRep444>(returns); },
             {{"total", b.refund, {"الإجمالي", "Grand total"}}}},
            {"444 shift report: lines",
             [this] { return RunReport<TRep444>([this](TRep444& f) { Ui().SetChecked(f.cDetailed, true); }); },
             {{"sold line", b.sold}, {"cashier's total", sales, {"إجمالي الكاشير", "Cashier total"}}}},
            {"451 till return", [=, this] { return RunPrint([=] { return PrintRep451(1, 1, back); }); },
             {{"items", b.refund, {"إجمالي الأصناف", "Items total"}},
              {"net", b.refund, {"صافي المرتجع (نقدي)", "Net (paid back)"}}}},
            {"453 till sales", [this] { return RunReport<TRep453>([](TRep453&) {}); },
             {{"kept sale", b.kept}, {"partly returned sale", b.sold},
              {"total", sales, {"الإجمالي بدون الملغي", "Total without deleted"}}}},
            {"453 till returns", [=, this] { return RunReport<TRep453>(returns); },
             {{"total", b.refund, {"الإجمالي بدون الملغي", "Total without deleted"}}}},
            {"470 till cash book", [this] { return RunReport<TRep470>([](TRep470&) {}); },
             {{"kept sale's cash", b.cash},
              {"kept sale's card", b.card},
              {"refund", b.refund},
              {"deposit", b.deposit},
              {"draw", b.drawn},
              {"box", b.inTheBox, {"رصيد الصندوق", "In the box"}}}},
            {"470 the terminal's day", [this] { return RunPrint([] { return PrintRep470Today(); }); },
             {{"box", b.inTheBox, {"رصيد الصندوق", "In the box"}}}},
            {"470 the cashier's end of day",
             [this] {
                 const int32_t today = TodayIntDate();
                 return RunPrint([today] { return PrintRep470Period(today, today); });
             },
             {{"box", b.inTheBox, {"رصيد الصندوق", "In the box"}}}},
            {"468 deposit", [=, this] { return RunPrint([=] { return PrintRep468(deposit, 1); }); },
             {{"amount", b.deposit, {"المبلغ", "Amount"}}}},
            {"469 draw", [=, this] { return RunPrint([=] { return PrintRep469(drawn, 1); }); },
             {{"amount", b.drawn, {"المبلغ", "Amount"}}}},
        };
    }

    // An offer's or a booking's lines as typed: item, quantity, price and a discount percent
    // of each unit's price.
    struct TQuoteLine {
        const char *item, *qty, *price, *percent = "0";
    };
    struct TQuoteBooks {
        std::vector<Currency> lines;  // each line at its price less its discount
        Currency gross, discounts, net;
    };
    static TQuoteBooks WorkOutQuote(const std::vector<TQuoteLine>& lines) {
        TQuoteBooks b;
        for (const TQuoteLine& l : lines) {
            const Currency qty = Amount(l.qty), price = Amount(l.price);
            const Currency unitOff = price * Amount(l.percent) / Currency(100);
            b.lines.push_back((price - unitOff) * qty);
            b.gross += price * qty;
            b.discounts += unitOff * qty;
        }
        b.net = b.gross - b.discounts;
        return b;
    }

    // A new document of customer 1 on an offer's or a booking's screen, its lines typed and
    // saved; its number.
    template <class F>
    int SaveQuote(const std::vector<TQuoteLine>& lines) {
        auto& f = Open<F>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_Code, "C" + std::to_string(kCustomer));
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        for (const TQuoteLine& l : lines) {
            Ui().Click(f.btnAdd2);
            TypeCell(Ui(), f, "Item_id", l.item);
            TypeCell(Ui(), f, "Qty", l.qty);
            TypeCell(Ui(), f, "Price", l.price);
            TypeCell(Ui(), f, "Disc_b", l.percent);
            Ui().Click(f.btnSave2);
            EXPECT_EQ(TakeMessage(), "") << l.item;
        }
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }

    // A vendor's document screen on a new header of vendor 1, saved.
    template <class F>
    F& NewHeaderOfTheVendor() {
        F& f = Open<F>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Key(f.xVendor_Code, "Space");
        ChooseInPicker(Ui(), "FormSelectVendor", "Vendor_id", kVendor);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }

    // A purchase order of vendor 1 for the same items, each at the price as its cost.
    int SaveOrder(const std::vector<TQuoteLine>& lines) {
        auto& f = NewHeaderOfTheVendor<TPurchaseOrder>();
        for (const TQuoteLine& l : lines) {
            Ui().Click(f.btnAdd2);
            TypeCell(Ui(), f, "Item_id", l.item);
            TypeCell(Ui(), f, "Qty", l.qty);
            TypeCell(Ui(), f, "Cost", l.price);
            Ui().Click(f.btnSave2);
            EXPECT_EQ(TakeMessage(), "") << l.item;
        }
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }

    // A price offer of vendor 1 for the same lines, each at the price as its cost with its
    // discount percent and one unit more as bonus; its number.
    int SaveVendorOffer(const std::vector<TQuoteLine>& lines) {
        auto& f = NewHeaderOfTheVendor<TOfferPurchaseEdit>();
        for (const TQuoteLine& l : lines) {
            Ui().Click(f.btnAdd2);
            TypeCell(Ui(), f, "Item_id", l.item);
            TypeCell(Ui(), f, "Qty", l.qty);
            TypeCell(Ui(), f, "Bonus_Qty", "1");
            TypeCell(Ui(), f, "Cost", l.price);
            TypeCell(Ui(), f, "Disc_b", l.percent);
            Ui().Click(f.btnSave2);
            EXPECT_EQ(TakeMessage(), "") << l.item;
        }
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }

    // A new collection of vendor offers with the one offer added through its picker; its
    // number.
    int CollectOffer(int offer) {
        auto& f = Open<TOfferPurchaseCollect>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Click(f.btnAddOffer);
        auto* picker = dynamic_cast<TVendorDatePicker*>(ShownForm(Module(), "SearchPurchaseOffers"));
        EXPECT_NE(picker, nullptr);
        if (!picker) return 0;
        Ui().Run([&] { picker->SetDate(TodayIntDate()); });
        ChooseInPicker(Ui(), "SearchPurchaseOffers", "Trans_id", offer);
        EXPECT_EQ(TakeMessage(), "");
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }

    // A new stock voucher (or stocktaking sheet) of store 1 with one line of the item, the
    // units typed into the given column; its number.
    template <class F>
    int SaveStockVoucher(const char* item, const char* column, const char* qty) {
        auto& f = Open<F>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, column, qty);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }

    // A transfer from store 1 to store 2 of some units of an item, priced from the item's
    // unit; its number.
    int SaveTransfer(const char* item, const char* qty) {
        auto& f = Open<TStockTransfer>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xTStore_id, "2");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, "Qty", qty);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }

    // The same lines saved as an offer, a booking and a purchase order, and the rows of their
    // prints; then the first line's units moved to another store at its unit's cost and price.
    std::vector<TRow> PostQuotes(const std::vector<TQuoteLine>& lines) {
        const TQuoteBooks b = WorkOutQuote(lines);
        for (const TQuoteLine& l : lines) Receive(l.item, 1000000);
        const int offer = SaveQuote<TOfferEdit>(lines), booking = SaveQuote<TBookEdit>(lines);
        const int order = SaveOrder(lines);
        const int vendorOffer = SaveVendorOffer(lines), collection = CollectOffer(vendorOffer);
        const TQuoteLine& moved = lines.front();
        const Currency cost = Amount(moved.price) / Currency(4), price = Amount(moved.price);
        Db().Execute("Update Items_units Set Cost = ?, Price = ? Where Item_id = ? And Unit_id = 1",
                     {cost, price, moved.item});
        const int transfer = SaveTransfer(moved.item, moved.qty);
        const Currency costValue = cost * Amount(moved.qty), salesValue = price * Amount(moved.qty);
        EXPECT_EQ(Db().Scalar("Select Net_cost From Offers_a Where Trans_id = ?", {offer}).AsCurrency(), b.net);
        EXPECT_EQ(Header("Net_cost", booking, 9).AsCurrency(), b.net);
        std::vector<TStated> offerStated{{"items", b.net, {"إجمالي الأصناف", "Items total"}},
                                         {"net", b.net, {"الصافي", "Net"}}};
        std::vector<TStated> bookingStated{{"items", b.gross, {"إجمالي الأصناف", "Items total"}},
                                           {"discounts", b.discounts, {"الخصومات", "Discounts"}},
                                           {"net", b.net, {"الصافي", "Net"}}};
        // The vendor's offer: each line less its discount, and its unit cost that value spread
        // over the line's units and its bonus unit, to the fourth place.
        std::vector<TStated> vendorOfferStated{{"items", b.net, {"الإجمالي", "Gross"}},
                                               {"net cost", b.net, {"صافي التكلفة", "Net cost"}}};
        std::vector<TStated> collectionStated;
        for (size_t i = 0; i < lines.size(); ++i) {
            offerStated.push_back({"line", b.lines[i]});
            bookingStated.push_back({"line", b.lines[i]});
            vendorOfferStated.push_back({"line", b.lines[i]});
            const Currency unitCost = b.lines[i] / (Amount(lines[i].qty) + Currency(1));
            vendorOfferStated.push_back({"unit cost", {}, {}, AsPrintedToTheFourthPlace(unitCost)});
            // The collection, as its screen, shows each line's units at their cost before the
            // discount, beside the offer's unit cost.
            collectionStated.push_back({"line", Amount(lines[i].qty) * Amount(lines[i].price)});
            collectionStated.push_back({"unit cost", {}, {}, AsPrintedToTheFourthPlace(unitCost)});
        }
        return {
            {"441 offer", [=, this] { return RunPrint([=] { return PrintRep441(1, offer); }); }, offerStated},
            {"442 booking", [=, this] { return RunPrint([=] { return PrintRep442_1(1, booking); }); },
             bookingStated},
            {"463 vendor's price offer", [=, this] { return RunPrint([=] { return PrintRep463(vendorOffer); }); },
             vendorOfferStated},
            {"464 offers' collection", [=, this] { return RunPrint([=] { return PrintRep464(collection); }); },
             collectionStated},
            {"429 sales offers", [this] { return RunReport<TRep429>([](TRep429&) {}); }, {{"offer's net", b.net}}},
            {"420 purchase order", [=, this] { return RunPrint([=] { return PrintRep420(1, order); }); },
             {{"total", b.gross, {"إجمالي الطلب", "Order total"}}}},
            {"419 purchase orders", [this] { return RunReport<TRep419>([](TRep419&) {}); }, {{"order's cost", b.gross}}},
            {"449 transfer voucher",
             [=, this] { return RunPrint([=] { return PrintRep449(1, 2, transfer, true); }); },
             {{"cost value", costValue, {"إجمالي سعر الشراء", "Total purch. price"}},
              {"sales value", salesValue, {"إجمالي سعر البيع", "Total sales price"}}}},
            {"472 transfers' lines",
             [this] {
                 return RunReport<TRep472>([this](TRep472& f) {
                     Ui().SetItemIndex(f.Type, TRep472::ItemDetails);
                     Ui().Change(f.Type);
                 });
             },
             {{"cost value", costValue}, {"sales value", salesValue}}},
        };
    }

    // A new voucher typed on its screen for the party and its invoice (a cash-box voucher
    // has neither), with a remark; anything else chosen before it is saved. Its number.
    template <class F>
    int32_t SaveVoucher(int party, int32_t invoice, const std::string& amount,
                        const std::function<void(TVoucherDriver&)>& choose = {}) {
        TVoucherDriver v(Ui(), Open<F>());
        v.StartNew();
        v.Fill(TodayIntDate(), party, invoice, amount, 0, "typed");
        if (choose) choose(v);
        const int32_t number = v.Post();
        EXPECT_GT(number, 0) << v.TakeMessage();
        Ui().CloseForm(v.Form());
        return number;
    }

    // What the voucher screens were given after Post: a deposit into the box and a draw out
    // of it, an adjustment debiting the customer, one crediting the vendor, and a receipt in
    // cash on the invoice that the representative collected.
    struct TVouchersTyped {
        const char *deposit, *draw, *customerDebit, *vendorCredit, *collected;
    };

    // The vouchers saved, and the rows of their prints and of the reports that list them.
    std::vector<TRow> PostVouchers(const TBooks& b, const TVouchersTyped& t) {
        const Currency deposit = Amount(t.deposit), draw = Amount(t.draw), debit = Amount(t.customerDebit),
                       credit = Amount(t.vendorCredit), collected = Amount(t.collected);
        const int32_t deposited = SaveVoucher<TCashDeposit>(0, 0, t.deposit);
        const int32_t drawn = SaveVoucher<TCashDraw>(0, 0, t.draw);
        const int32_t debited = SaveVoucher<TCustAdjust>(kCustomer, invoice_, std::string(t.customerDebit) + "/0");
        const int32_t credited = SaveVoucher<TVendorAdjust>(kVendor, purchase_, std::string("0/") + t.vendorCredit);
        SaveVoucher<TCustPay>(kCustomer, invoice_, t.collected,
                              [](TVoucherDriver& v) { v.Choose(v.Form().xCollect_id, 0); });
        // The box's 1,000 of its first month, the invoice's receipt and the payment to the
        // vendor, then the deposit, the draw and what was collected in cash.
        const Currency box = Currency(1000) + b.paid - b.boughtPaid + deposit - draw + collected;
        return {
            {"439 cash deposit", [=, this] { return RunPrint([=] { return PrintRep439(deposited); }); },
             {{"amount", deposit, {"المبلغ", "Amount"}}}},
            {"440 cash draw", [=, this] { return RunPrint([=] { return PrintRep440(drawn); }); },
             {{"amount", draw, {"المبلغ", "Amount"}}}},
            {"the day book's deposit slip", [=, this] { return RunPrint([=] { return PrintRep_407(deposited); }); },
             {{"deposit", deposit}}},
            {"the day book's draw slip", [=, this] { return RunPrint([=] { return PrintRep_408(drawn); }); },
             {{"draw", draw}}},
            {"421 customer's adjustment", [=, this] { return RunPrint([=] { return PrintRep421(debited, 2); }); },
             {{"debit", debit}}},
            {"421 vendor's adjustment", [=, this] { return RunPrint([=] { return PrintRep421(credited, 7); }); },
             {{"credit", credit}}},
            {"446 representative's collections",
             [this] { return RunReport<TRep446>([this](TRep446& f) { Ui().SetItemIndex(f.xComm.Combo, 0); }); },
             {{"collected", collected}}},
            {"435 cash book", [this] { return RunReport<TRep435>([this](TRep435& f) { WholePeriod(f.Dates); }); },
             {{"deposit", deposit}, {"draw", draw}, {"collected", collected}, {"box", box}}},
            // A right-to-left page sets a row's credits hard against its pay method, so what
            // was collected is read from the credits' total.
            {"434 customers' vouchers", [this] { return RunReport<TRep434>([](TRep434&) {}); },
             {{"adjustment", debit}, {"credits", b.paid + collected}}},
            {"426 vendors' vouchers", [this] { return RunReport<TRep426>([](TRep426&) {}); },
             {{"adjustment", credit}}},
            {"430 customer's statement", [this] { return Statement(); },
             {{"adjustment", debit}, {"collected", collected}, {"balance", b.owed + debit - collected}}},
            {"423 vendor's statement", [this] { return Statement<TRep423>(); },
             {{"adjustment", credit}, {"balance", b.owedToVendor + credit}}},
        };
    }

    int32_t invoice_ = 0, return_ = 0, purchase_ = 0;
    int keptSale_ = 0, partlySale_ = 0, tillReturn_ = 0, deposit_ = 0, draw_ = 0;
};

}  // namespace

TEST_P(CatalogueFigures, EveryPrintStatesWhatWasBooked) {
    // 3 x 100 and 2 x 2.50 with 15 % tax: 305 and 45.75, 350.75 in all; 100 received, and
    // one of the 100s sent back (115 with its tax): 135.75 still owed. 4 x 50 bought,
    // 20.50 paid, and one sent back: 129.50 still owed to the vendor.
    const TBooks books = Post({"15", {{"A1", "3", "100"}, {"A6", "2", "2.5"}}, "100", "1"});
    ExpectRowsState(books);
    ExpectSound();
}

TEST_P(CatalogueFigures, FiguresNearTheLargestAmountPrintWhole) {
    // Near the largest amount both engines store to the halala (a file database keeps
    // money as a binary fraction, exact to the fourth place below about 900,719,925,474):
    // two pieces at 450,000,000,000, 80,000,000,000.05 received and one piece sent back; the
    // representative's target as large as its box takes (14 characters).
    const TBooks books = Post(
        {"0", {{"A1", "2", "450000000000"}}, "80000000000.05", "1", {"A6", "4", "50"}, "20.5", "1", "99999999999.95", "100"});
    ExpectRowsState(books);
    ExpectSound();
}

TEST_P(CatalogueFigures, WholeAmountsNearTheLargestTheMoneyTypeHoldsPrintWhole) {
    // 900 million million: the money type holds up to about 922 million million; a whole
    // amount this large is stored exactly by both engines, and so is the box it is paid
    // into when the vendor is paid a whole amount out of it.
    const TBooks books = Post({"0", {{"A1", "1", "900000000000000"}}, "80000000000000", "0", {"A6", "4", "50"}, "20"});
    ExpectRowsState(books);
    ExpectSound();
}

TEST_P(CatalogueFigures, EveryVoucherPrintStatesWhatWasBooked) {
    // Over the sale and the purchase above (135.75 still owed by the customer, 129.50 to the
    // vendor): 1,250.75 deposited, 300.50 drawn, the customer debited 40.25 and the vendor
    // credited 12.50, and 35.75 of the invoice collected by the representative.
    const TBooks books = Post({"15", {{"A1", "3", "100"}, {"A6", "2", "2.5"}}, "100", "1"});
    const std::vector<TRow> rows = PostVouchers(books, {"1250.75", "300.5", "40.25", "12.5", "35.75"});
    ExpectRowsState([&] { return rows; });
    ExpectSound();
}

TEST_P(CatalogueFigures, VoucherFiguresNearTheLargestAmountPrintWhole) {
    // Exact to the halala on both engines (see above), the box too: 369,999,999,999.95 owed
    // of the invoice, and vouchers as large as their amount boxes take (14 characters).
    const TBooks books = Post({"0", {{"A1", "2", "450000000000"}}, "80000000000.05", "1"});
    const std::vector<TRow> rows = PostVouchers(
        books, {"90000000000.05", "40000000000.05", "30000000000.05", "10000000000.05", "99999999999.95"});
    ExpectRowsState([&] { return rows; });
    ExpectSound();
}

TEST_P(CatalogueFigures, EveryTillPrintStatesWhatWasBooked) {
    // 3 x 100 less 10 % and 2 x 2.50 kept, 5.50 off the whole and 4.25 extra: 273.75, 73.75
    // of it in cash and 200 by card; 2 x 40 sold and one of them brought back; 125.50
    // deposited and 60.25 drawn: 73.75 + 80 - 40 + 125.50 - 60.25 in cash, and the card
    // money is still in the box.
    const TTillBooks books = PostTill({{{"A1", "3", "100", 0, "10"}, {"A6", "2", "2.5"}},
                                       "5.5",
                                       "4.25",
                                       "200",
                                       {"A1", "2", "40"},
                                       "1",
                                       "125.5",
                                       "60.25"});
    ExpectRowsState([&] { return TillRows(books); });
    ExpectSound();
}

TEST_P(CatalogueFigures, TillFiguresNearTheLargestAmountPrintWhole) {
    // Exact to the halala on both engines (see above): 90,000,000,000.05 kept, 10,000,000,000
    // of it by card (the till's money boxes take 14 characters), 400,000,000,000.05 a piece
    // sold twice and once brought back, and 99,999,999,999.95 drawn out of the box.
    const TTillBooks books = PostTill({{{"A1", "1", "90000000000"}},
                                       "0",
                                       "0.05",
                                       "10000000000",
                                       {"A6", "2", "400000000000.05"},
                                       "1",
                                       "0.5",
                                       "99999999999.95"});
    ExpectRowsState([&] { return TillRows(books); });
    ExpectSound();
}

TEST_P(CatalogueFigures, EveryOfferBookingAndOrderPrintStatesWhatWasBooked) {
    for (const std::vector<TQuoteLine>& lines :
         {std::vector<TQuoteLine>{{"A1", "3", "100", "10"}, {"A6", "2", "2.5"}},
          std::vector<TQuoteLine>{{"A1", "1", "900000000000"}}}) {
        SCOPED_TRACE(lines.front().price);
        const std::vector<TRow> rows = PostQuotes(lines);
        ExpectRowsState([&] { return rows; });
    }
    ExpectSound();
}

TEST_P(CatalogueFigures, BonusUnitsPrintAsBooked) {
    // Two purchases of vendor 1, each with bonus units that cost nothing: the bonus report
    // lists each line's units and its bonus, and the invoice's net is the units paid for at
    // their cost.
    struct TBought {
        TTyped::TLine line;
        const char* bonus;
    };
    for (const TBought& p : {TBought{{"A6", "4", "50"}, "2"}, TBought{{"A1", "900000000", "1"}, "99999999.5"}}) {
        SCOPED_TRACE(p.line.qty);
        Buy(p.line, "0", p.bonus);
        const int32_t purchase = purchase_;
        const std::vector<TRow> rows{
            {"447 bonus units", [this] { return RunReport<TRep447>([this](TRep447& f) { WholePeriod(f.Dates); }); },
             {{"units", {}, {}, AsPrintedQuantity(Amount(p.line.qty))},
              {"bonus", {}, {}, AsPrintedQuantity(Amount(p.bonus))}}},
            {"437 purchase invoice", [=, this] { return RunPrint([=] { return PrintRep437(1, purchase); }); },
             {{"net", Amount(p.line.qty) * Amount(p.line.price), {"صافي الفاتورة", "Net"}}}},
        };
        ExpectRowsState([&] { return rows; });
    }
    ExpectSound();
}

TEST_P(CatalogueFigures, EveryStockVoucherPrintStatesWhatWasBooked) {
    // The item's unit at its cost and price; some units issued on an outlay voucher and as
    // many again added on an adjustment voucher, each line priced from the unit, and each
    // voucher valued at both in the list of stock vouchers; another item counted on a
    // stocktaking sheet at its unit's cost and price (twice the price near the largest
    // amount a file database holds exactly).
    struct TPriced {
        const char *qty, *cost, *price;
    };
    Receive("A1", 1000000);
    Receive("A6", 3);
    for (const TPriced& p : {TPriced{"3", "12.5", "100.25"}, TPriced{"1", "200000000000", "400000000000.05"}}) {
        SCOPED_TRACE(p.price);
        const Currency qty = Amount(p.qty), cost = Amount(p.cost), price = Amount(p.price);
        Db().Execute("Update Items_units Set Cost = ?, Price = ? Where Item_id = 'A1' And Unit_id = 1", {cost, price});
        Db().Execute("Update Items_units Set Cost = ?, Price = ? Where Item_id = 'A6' And Unit_id = 1", {cost, price});
        const int issued = SaveStockVoucher<TStockOut>("A1", "Qty", p.qty);
        const int adjusted = SaveStockVoucher<TStockAdjust>("A1", "Qty_in", p.qty);
        const int sheet = SaveStockVoucher<TStockTaking>("A6", "Qty", "1");
        const std::vector<TRow> rows{
            {"410 outlay voucher", [=, this] { return RunPrint([=] { return PrintRep410(1, issued); }); },
             {{"price", price}, {"line", qty * price}, {"total", qty * price, {"الإجمالي", "Total"}}}},
            {"412 adjustment voucher", [=, this] { return RunPrint([=] { return PrintRep412(1, adjusted); }); },
             {{"cost", cost},
              {"price", price},
              {"line's cost", qty * cost},
              {"line's sales value", qty * price},
              {"added at cost", qty * cost, {"بسعر الشراء", "At purch. price"}},
              {"added at price", qty * price, {"بسعر البيع", "At sales price"}}}},
            {"404 stock vouchers", [this] { return RunReport<TRep404_>([](TRep404_&) {}); },
             {{"at cost", qty * cost}, {"at price", qty * price}}},
            {"403 items' list",
             [this] {
                 return RunReport<TRep403>([this](TRep403& f) {
                     Ui().SetChecked(f.Item.C, true);
                     Ui().SetText(f.Item.F, "A1");
                     Ui().Change(f.Item.F);
                 });
             },
             {{"unit's cost", cost}, {"unit's price", price}}},
            // Of the 3 on the books one is counted: 2 short.
            {"415 stocktaking sheet", [=, this] { return RunPrint([=] { return PrintRep415(1, sheet, {}); }); },
             {{"counted at price", price},
              {"counted at cost", cost},
              {"short at price", price * Currency(2)},
              {"short at cost", cost * Currency(2)}}},
        };
        ExpectRowsState([&] { return rows; });
    }
    ExpectSound();
}

TEST_P(CatalogueFigures, StockInAnItemsLargerUnitIsValuedAtThatUnitsCost) {
    // 999,998 pieces are 83,333.17 cartons of 12 (83,333 1/6); at a carton's cost their value
    // is the pieces' count times the cost over 12, worked out whole before it is rounded.
    Receive("A1", 999998);
    for (const char* cost : {"12.5", "1000000", "900000"}) {
        SCOPED_TRACE(cost);
        Db().Execute("Update Items_units Set Cost = ? Where Item_id = 'A1' And Unit_id = 2", {Amount(cost)});
        const Currency value = Currency(999998) * Amount(cost) / Currency(12);
        const std::vector<TRow> rows{
            {"406 store's stock in cartons",
             [this] {
                 return RunReport<TRep406>([this](TRep406& f) {
                     Ui().SetChecked(f.Item.C, true);
                     Ui().SetText(f.Item.F, "A1");
                     Ui().Change(f.Item.F);
                     Ui().Key(f.Item.xUnit, "Space");
                     ChooseInPicker(Ui(), "FormSelectItemUnit", "Unit_id", 2);
                 });
             },
             {{"balance", {}, {}, "83,333.17"}, {"value", value}}},
        };
        ExpectRowsState([&] { return rows; });
    }
}

TEST_P(CatalogueFigures, StockOfABatchExpiredByTheDayIsValuedAtTheBatchsPrices) {
    // Two batches to expire in 2027, each at its own cost and price; the receiving voucher's
    // print and the report of what has expired by the end of 2027 value each at its batch's
    // prices.
    Module().SetupData.UseExpireDate = true;
    Db().Execute("Update Items Set Use_date = 1 Where Item_id = 'A6'");
    for (const TBatchReceived& b : {TBatchReceived{"A6", "1", "30/06/2027", "4", "50", "80.25"},
                                    TBatchReceived{"A6", "2", "31/07/2027", "1", "900000000000", "900000000000.05"}}) {
        SCOPED_TRACE(b.cost);
        const int voucher = ReceiveBatch(b);
        const Currency qty = Amount(b.qty);
        const std::vector<TRow> rows{
            {"409 receiving voucher", [=, this] { return RunPrint([=] { return PrintRep409(1, voucher); }); },
             {{"cost", Amount(b.cost)},
              {"price", Amount(b.price)},
              {"purchase value", qty * Amount(b.cost)},
              {"sales value", qty * Amount(b.price)}}},
            {"459 expired by the end of 2027",
             [this] {
                 return RunReport<TRep459>([this](TRep459& f) {
                     Ui().SetText(f.DateTo.Edit, "31-12-2027");
                     Ui().SetChecked(f.Item.C, true);
                     Ui().SetText(f.Item.F, "A6");
                     Ui().Change(f.Item.F);
                 });
             },
             {{"cost", Amount(b.cost)},
              {"price", Amount(b.price)},
              {"purchase value", qty * Amount(b.cost)},
              {"sales value", qty * Amount(b.price)}}},
        };
        ExpectRowsState([&] { return rows; });
    }
    ExpectSound();
}

TEST_P(CatalogueFigures, PriceRequestStatesTheStockAndSalesItTookAtEntry) {
    // Out of a million of each: 3 of A1 and 2 of A6 sold today; 4 of A6 bought and 1 sent
    // back. A request of store 1 then asks for both, one of them in a quantity with a half.
    const TBooks books = Post({"15", {{"A1", "3", "100"}, {"A6", "2", "2.5"}}, "0"});
    struct TAsked {
        const char *item, *qty;
        Currency sold;
    };
    const std::vector<TAsked> asked{{"A1", "5", Currency(3)}, {"A6", "1234567.5", Currency(2)}};
    auto& f = Open<TPurchaseOrderPriceRequest>();
    if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    for (const TAsked& a : asked) {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", a.item);
        TypeCell(Ui(), f, "Qty", a.qty);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "") << a.item;
    }
    Ui().Click(f.btnAdd3);
    Ui().Key(f.G3, "Space");
    ChooseInPicker(Ui(), "FormSelectVendor", "Vendor_id", kVendor);
    Ui().Click(f.btnSave3);
    EXPECT_EQ(TakeMessage(), "");
    const int request = f.CurrentNumber();
    Ui().CloseForm(f);
    // Each line: the item, the units asked, what the store held and what it sold.
    std::vector<TTogether> lines{{"vendor", {"V" + std::to_string(kVendor)}}};
    for (const TAsked& a : asked)
        lines.push_back({a.item,
                         {a.item, AsPrintedQuantity(Amount(a.qty)), AsPrintedQuantity(books.stock.at(a.item)),
                          AsPrintedQuantity(a.sold)}});
    ExpectRowsState([&] {
        return std::vector<TRow>{
            {"462 price request", [=, this] { return RunPrint([=] { return PrintRep462(1, request); }); }, {}, {},
             lines}};
    });
    ExpectSound();
}

TEST_P(CatalogueFigures, PostponedBillsStateWhatIsStillDue) {
    // No screen marks a bill postponed; the release of one reads a bill of a kind that moves
    // no stock, flagged postponed, on the credit pay method, nothing paid, and its lines.
    // Two such bills of each side dated today, one of them near the largest amount a file
    // database holds to the halala; the reports asked for today's Hijri day.
    struct TBill {
        int number;
        const char *qty, *price;
    };
    const std::vector<TBill> bills{{41, "5", "250.15"}, {42, "1", "800000000000.05"}};
    const int32_t today = TodayIntDate();
    Currency total;
    for (const TBill& b : bills) {
        const Currency net = Amount(b.qty) * Amount(b.price);
        total += net;
        for (const auto& [type, party] : {std::pair{11, "Cust_id"}, std::pair{10, "Vendor_id"}}) {
            Db().Execute(std::string("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, ") + party +
                             ", Pay_Method_no, Postponed, Deleted, Items_cost, Net_cost, Amount, User_id) "
                             "Values (1, ?, ?, ?, 1, 1, 1, 0, ?, ?, 0, 2)",
                         {type, b.number, today, net, net});
            Db().Execute(
                "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
                "Qty, Price, Cost) Values (1, ?, ?, 1, 'A1', ?, 1, 1, ?, ?, ?)",
                {type, b.number, today, Amount(b.qty), Amount(b.price), Amount(b.price)});
        }
    }
    const int32_t hijri = SwapCalendarIntDate(today);
    const auto todayInHijri = [this, hijri](auto& f) {
        Ui().SetText(f.Store.F1, "1");
        Ui().SetChecked(f.Dates.C, true);
        Ui().Run([&] { f.Dates.SetRange(hijri, hijri); });
    };
    ExpectRowsState([&] {
        const bool arabic = Module().RTL();
        std::vector<TTogether> listed{{"total", {arabic ? "الإجمالي" : "Total", AmountAsPrinted(total)}}};
        for (const TBill& b : bills)
            listed.push_back({"bill",
                              {std::to_string(b.number), DateAsPrinted(today, arabic),
                               AmountAsPrinted(Amount(b.qty) * Amount(b.price)), "0.00"}});
        std::vector<TTogether> customers = listed, vendors = listed;
        for (TTogether& t : customers)
            if (t.what == std::string("bill")) t.texts.push_back("C" + std::to_string(kCustomer));
        for (TTogether& t : vendors)
            if (t.what == std::string("bill")) t.texts.push_back("V" + std::to_string(kVendor));
        const std::pair<TCaption, int> count{{"عدد الفواتير", "Bills"}, int(bills.size())};
        return std::vector<TRow>{
            {"455 postponed sales", [=, this] { return RunReport<TRep455>(todayInHijri); }, {}, {}, customers, count},
            {"456 postponed purchases", [=, this] { return RunReport<TRep456>(todayInHijri); }, {}, {}, vendors,
             count}};
    });
    ExpectSound();
}

TEST_P(CatalogueFigures, ListsStateWhatWasSaved) {
    // A vendor, a customer with a credit limit as large as its box takes (14 characters), a
    // driver and a bank, each typed on its screen, and two areas; and today an outlay, an
    // adjustment and a transfer out of store 1.
    SaveMaster<TVendorEdit>([&](TVendorEdit& f) {
        Type(Ui(), f.xVendor_id, "7");
        Type(Ui(), f.xVendor_Code, "V7");
        Type(Ui(), f.xVendor_name, "مؤسسة الندى");
        Type(Ui(), f.xVendor_nameE, "Nada Est");
        Type(Ui(), f.Contacts.xContact, "Huda");
        Type(Ui(), f.Contacts.xPhone_1, "0115550007");
    });
    SaveMaster<TCustEdit>([&](TCustEdit& f) {
        Type(Ui(), f.xCust_name, "سلمى");
        Type(Ui(), f.xCust_nameE, "Salma");
        Type(Ui(), f.xMax_credits, "99999999999.95");
        Type(Ui(), f.Contacts.xMobile, "0555000009");
    });
    const int32_t customer = Db().Scalar("Select Cust_id From Customers Where Cust_nameE = 'Salma'").AsInt();
    SaveMaster<TDriverEdit>([&](TDriverEdit& f) {
        Type(Ui(), f.xDriver_id, "4");
        Type(Ui(), f.xDriver_name, "Saeed");
    });
    SaveMaster<TBankEdit>([&](TBankEdit& f) {
        Type(Ui(), f.xBank_id, "3");
        Type(Ui(), f.xBank_Code, "B3");
        Type(Ui(), f.xBank_name, "بنك الرياض");
        Type(Ui(), f.xBank_nameE, "Riyad Bank");
        Type(Ui(), f.Contacts.xPhone_1, "0114010000");
    });
    // The areas as the zones tree writes them: a top area has no parent.
    Db().Execute("Insert Into Areas (Area_id, Area_name, Parent_id) Values (1, 'Riyadh', Null), (2, 'Olaya', 1)");
    Receive("A1", 1000000);
    const int32_t today = TodayIntDate(), hijri = SwapCalendarIntDate(today);
    const int issued = SaveStockVoucher<TStockOut>("A1", "Qty", "3");
    const int adjusted = SaveStockVoucher<TStockAdjust>("A1", "Qty_in", "2");
    const int moved = SaveTransfer("A1", "1.5");
    // Vendors 0 to 2 and customers 0 to 3 were there before.
    ExpectRowsState([&] {
        const bool arabic = Module().RTL();
        const auto pick = [arabic](const char* a, const char* e) { return std::string(arabic ? a : e); };
        const std::string day = DateAsPrinted(today, arabic);
        return std::vector<TRow>{
            {"411 stock vouchers of today's Hijri day",
             [=, this] {
                 return RunReport<TRep411>([=, this](TRep411& f) {
                     Ui().SetText(f.Store.F1, "1");
                     Ui().SetChecked(f.Dates.C, true);
                     Ui().Run([&] { f.Dates.SetRange(hijri, hijri); });
                 });
             },
             {},
             {},
             // A right-to-left row sets the store's number hard against the voucher's kind.
             {{"outlay", {day, arabic ? "1صرف" : "Outlay", std::to_string(issued)}},
              {"adjustment", {day, arabic ? "1تسوية" : "Adjustment", std::to_string(adjusted)}},
              {"transfer", {day, arabic ? "1تحويل" : "Transfer", std::to_string(moved)}}},
             std::pair<TCaption, int>{{"عدد السندات", "Vouchers"}, 3}},
            {"417 vendors' list", [this] { return RunReport<TRep417>([](TRep417&) {}); }, {}, {},
             {{"vendor", {"V7", pick("مؤسسة الندى", "Nada Est"), "Huda", "0115550007"}}},
             std::pair<TCaption, int>{{"العدد", "Vendors"}, 4}},
            {"428 customers' list", [this] { return RunReport<TRep428>([](TRep428&) {}); }, {}, {},
             {{"customer", {pick("سلمى", "Salma"), "0555000009"}}},
             std::pair<TCaption, int>{{"العدد", "Customers"}, 5}},
            {"427 drivers' list", [this] { return RunPrint([] { return PrintRep427(); }); }, {}, {},
             {{"driver", {"4", "Saeed"}}},
             std::pair<TCaption, int>{{"عدد السائقين", "Drivers"}, 1}},
            {"400 areas", [this] { return RunPrint([] { return PrintRep400(); }); }, {}, {},
             {{"area", {"Riyadh"}}, {"area", {"Olaya"}}},
             std::pair<TCaption, int>{{"عدد المناطق", "Areas"}, 2}},
            {"418 vendor's card", [this] { return RunPrint([] { return PrintRep418(7); }); }, {}, {},
             {{"code", {"V7"}}, {"name", {"مؤسسة الندى"}}, {"name", {"Nada Est"}}, {"phone", {"0115550007"}}}},
            {"438 customer's card", [=, this] { return RunPrint([=] { return PrintRep438(customer); }); },
             {{"credit limit", Amount("99999999999.95"), {"حد الائتمان", "Credit limit"}}},
             {},
             {{"name", {"سلمى"}}, {"name", {"Salma"}}, {"mobile", {"0555000009"}}}},
            {"458 bank's card", [this] { return RunPrint([] { return PrintRep458(3); }); }, {}, {},
             {{"code", {"B3"}}, {"name", {"بنك الرياض"}}, {"name", {"Riyad Bank"}}, {"phone", {"0114010000"}}}},
        };
    });
    ExpectSound();
}

TALLYRA_DB_ENGINES(CatalogueFigures);
