// What the reports show a user, read through the reports' own queries after every step
// and compared with the engine's balances and the model: each customer's and vendor's
// statement closes at the party's balance, the cash book and each till's cash book hold
// what their box's ledger holds, and the stock report of each store shows what the model
// says the store holds and has booked.
//
// A report's print is made once per shop (its criteria typed and confirmed by the
// reader, a user of every store), then read again after each step without rendering it.
#include <set>
#include <tuple>

#include "reports/AccountStatement.h"
#include "reports/Rep406_ItemsStock.h"
#include "reports/Rep423_VendorsTrans.h"
#include "reports/Rep430_CustomerTrans.h"
#include "reports/Rep435_CashBook.h"
#include "reports/Rep470_POS_CashBook.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The statements cover every movement: their period starts before any date drawn.
constexpr const char* kFrom = "01-01-2024";
constexpr const char* kTo = "31-12-2030";

// The reader's confirm of a criteria report: the print it ran, kept. The form stays open
// (a statement's print composes its lines through it); its report window is closed.
TDocumentPrint Confirmed(TActor& reader, TCriteriaReportForm& f, const std::string& what) {
    TUiTester& ui = reader.session->Ui();
    ui.Click(f.btnOk);
    std::vector<std::string> messages;
    TakeMessages(ui, messages);
    for (ui::TUniForm* shown : reader.session->Module().ShownForms())
        if (shown->Name() == "FormUrlView") ui.CloseForm(*shown);
    if (!messages.empty()) throw std::runtime_error(what + " refused: " + messages.front());
    return f.LastPrint();
}

Currency Amount(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

std::optional<TPrintData> Read(TActor& reader, const TDocumentPrint& print) {
    std::optional<TPrintData> data;
    reader.session->Ui().Run([&] { data = ReadPrintData(print); });
    return data;
}

}  // namespace

void TShop::PrepareReports() {
    if (reportsReady_) return;
    reportsReady_ = true;
    TActor& reader = Actor(kReaderActor);
    TUiTester& ui = reader.session->Ui();
    db::Connection& db = Db();
    for (bool customer : {true, false}) {
        const db::RecordSet parties =
            db.Query(customer ? "Select Cust_id, Cust_Code From Customers Order By Cust_id"
                              : "Select Vendor_id, Vendor_Code From Vendors Order By Vendor_id");
        for (size_t r = 0; r < parties.RowCount(); ++r) {
            const int32_t party = parties.Value(r, 0).AsInt();
            TAccountStatement& f = customer ? static_cast<TAccountStatement&>(reader.session->Open<TRep430>())
                                            : reader.session->Open<TRep423>();
            ui.SetText(f.Party.Code, parties.Value(r, 1).AsString());
            ui.Change(f.Party.Code);
            ui.SetText(f.Dates.DateRange_a, kFrom);
            ui.SetText(f.Dates.DateRange_b, kTo);
            (customer ? customerStatements_ : vendorStatements_)[party] =
                Confirmed(reader, f, (customer ? "customer statement " : "vendor statement ") + std::to_string(party));
        }
    }
    // The cash book of every date: its date range left unticked.
    auto& book = reader.session->Open<TRep435>();
    ui.SetChecked(book.Dates.C, false);
    cashBook_ = Confirmed(reader, book, "cash book");
    // Each store's stock report in totals and by batch, each read by a query of its own.
    for (int detailed : {0, 1})
        for (int32_t store : {1, 2, 3}) {
            auto& f = reader.session->Open<TRep406>();
            ui.SetText(f.Store.F1, std::to_string(store));
            ui.Change(f.Store.F1);
            ui.SetItemIndex(f.G1, detailed);
            ui.SetChecked(f.C6, true);
            (detailed ? detailedStockReports_ : stockReports_)[store] =
                Confirmed(reader, f, "stock report of store " + std::to_string(store));
        }
}

namespace {

// The closing of a statement, debit less credit: the balance after its last line, or its
// opening when it has none.
std::optional<Currency> StatementClosing(TActor& reader, const TDocumentPrint& print) {
    const std::optional<TPrintData> data = Read(reader, print);
    if (!data) return std::nullopt;
    Currency closing;
    for (const auto& [name, value] : data->Variables) {
        if (name == "StartDebits") closing += value.AsMoney();
        if (name == "StartCredits") closing -= value.AsMoney();
    }
    report::DataSource& lines = data->Source("db1");
    for (lines.First(); !lines.Eof(); lines.Next())
        closing = lines.Field("ED").AsMoney() - lines.Field("EC").AsMoney();
    return closing;
}

std::vector<std::string> Statements(TShop& shop, bool customer) {
    shop.PrepareReports();
    std::vector<std::string> out;
    const char* sql = customer ? "Select Debits - Credits From Customers Where Cust_id = ?"
                               : "Select Debits - Credits From Vendors Where Vendor_id = ?";
    for (const auto& [party, print] : customer ? shop.CustomerStatements() : shop.VendorStatements()) {
        const std::optional<Currency> closing = StatementClosing(shop.Actor(kReaderActor), print);
        const Currency balance = Amount(shop.Db().Scalar(sql, {party}));
        const std::string who = std::string(customer ? "customer " : "vendor ") + std::to_string(party);
        if (!closing)
            out.push_back(who + ": the statement could not be read");
        else if (*closing != balance)
            out.push_back(who + "'s statement closes at " + closing->ToString() + " (debit less credit), the balance is " +
                          balance.ToString());
    }
    return out;
}

std::vector<std::string> CustomerStatements(TShop& shop) { return Statements(shop, true); }
std::vector<std::string> VendorStatements(TShop& shop) { return Statements(shop, false); }

// The cash book lists what the cash box holds: its vouchers in less out, as its ledger.
std::vector<std::string> CashBook(TShop& shop) {
    shop.PrepareReports();
    const std::optional<TPrintData> data = Read(shop.Actor(kReaderActor), shop.CashBookPrint());
    if (!data) return {"the cash book could not be read"};
    const db::RecordSet& rows = data->Header();
    Currency listed;
    for (size_t r = 0; r < rows.RowCount(); ++r)
        listed += Amount(rows.Value(r, rows.FieldIndex("Credits"))) - Amount(rows.Value(r, rows.FieldIndex("Debits")));
    const Currency ledger = Amount(shop.Db().Scalar("Select Sum(Trans_debits - Trans_credits) From Cash_ledger"));
    if (listed == ledger) return {};
    return {"the cash book lists " + listed.ToString() + " in the box, its ledger holds " + ledger.ToString()};
}

// Each till's cash book (its own terminal, every date) lists in cash what its box's ledger
// holds; the card slips it counts as still in the box are no cash.
std::vector<std::string> TillCashBooks(TShop& shop) {
    std::vector<std::string> out;
    for (int index : {2, 3}) {
        TActor& cashier = shop.Actor(index);
        std::optional<TPrintData> data;
        cashier.session->Ui().Run([&] { data = ReadPrintData(Rep470TerminalPrint(0, 20991231)); });
        const std::string till = "till " + std::to_string(cashier.spec->till);
        if (!data) {
            out.push_back(till + "'s cash book could not be read");
            continue;
        }
        const db::RecordSet& rows = data->Header();
        Currency cash;
        for (size_t r = 0; r < rows.RowCount(); ++r)
            if (rows.Value(r, rows.FieldIndex("PayMode")).AsInt() == 0)
                cash += Amount(rows.Value(r, rows.FieldIndex("Credits"))) - Amount(rows.Value(r, rows.FieldIndex("Debits")));
        const Currency ledger = Amount(shop.Db().Scalar(
            "Select Sum(Trans_debits - Trans_credits) From POS_Cash_ledger Where POS_id = ?", {cashier.spec->till}));
        if (cash != ledger)
            out.push_back(till + "'s cash book lists " + cash.ToString() + " in cash, its ledger holds " +
                          ledger.ToString());
    }
    return out;
}

// Each store's stock report shows, item by item, what the model says the store holds and
// has booked.
std::vector<std::string> StockReports(TShop& shop) {
    shop.PrepareReports();
    const TModel& model = shop.Model();
    std::map<std::pair<int32_t, std::string>, Currency> booked;
    for (const auto& [number, b] : model.bookings)
        if (b.holds) booked[{b.store, b.item}] += b.qty;
    for (const auto& [key, order] : model.webOrders)
        if (order.holds)
            for (const auto& [item, qty] : order.lines) booked[{order.store, item}] += qty;
    std::vector<std::string> out;
    // The totals and the report by batch, whose rows are summed by item.
    std::vector<std::tuple<int32_t, const TDocumentPrint*, bool>> reports;
    for (const auto& [store, print] : shop.StockReports()) reports.emplace_back(store, &print, false);
    for (const auto& [store, print] : shop.DetailedStockReports()) reports.emplace_back(store, &print, true);
    for (const auto& [store, print, detailed] : reports) {
        const std::optional<TPrintData> data = Read(shop.Actor(kReaderActor), *print);
        const std::string which = detailed ? "stock report by batch" : "stock report";
        if (!data) {
            out.push_back("the " + which + " of store " + std::to_string(store) + " could not be read");
            continue;
        }
        const db::RecordSet& rows = data->Header();
        std::map<std::string, std::pair<Currency, Currency>> shown;
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            auto& [balance, book] = shown[rows.Value(r, rows.FieldIndex("Item_id")).AsString()];
            balance += Amount(rows.Value(r, rows.FieldIndex("Balance")));
            book += Amount(rows.Value(r, rows.FieldIndex(detailed ? "Qty_book" : "Total_book")));
        }
        std::set<std::string> items;
        for (const auto& [item, v] : shown) items.insert(item);
        for (const auto& [key, qty] : model.stock)
            if (key.first == store) items.insert(key.second);
        for (const std::string& item : items) {
            const auto at = shown.find(item);
            const Currency balance = at == shown.end() ? Currency() : at->second.first;
            const Currency book = at == shown.end() ? Currency() : at->second.second;
            const auto b = booked.find({store, item});
            const Currency wantBook = b == booked.end() ? Currency() : b->second;
            if (balance != model.Stock(store, item) || book != wantBook)
                out.push_back("store " + std::to_string(store) + "'s " + which + " shows " + balance.ToString() +
                              " of " + item + " (" + book.ToString() + " booked); the model says " +
                              model.Stock(store, item).ToString() + " (" + wantBook.ToString() + " booked)");
        }
    }
    return out;
}

}  // namespace

const std::vector<TReportCheck>& ReportChecks() {
    static const std::vector<TReportCheck> checks{
        {"customer-statements", CustomerStatements},
        {"vendor-statements", VendorStatements},
        {"cash-book", CashBook},
        {"till-cash-books", TillCashBooks},
        {"stock-report", StockReports},
    };
    return checks;
}

}  // namespace tallyra::simulation
