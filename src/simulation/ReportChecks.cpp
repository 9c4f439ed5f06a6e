// What the reports show a user, read through the reports' own queries after every step
// and compared with the engine's balances and the model: each customer's and vendor's
// statement closes at the party's balance, the cash book and each till's cash book hold
// what their box's ledger holds, and the stock report of each store shows what the model
// says the store holds and has booked.
//
// A report's print is made once per shop (its criteria typed and confirmed by the
// reader, a user of every store), then read again after each step without rendering it.
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "common/UniFormCalendar.h"
#include "custody/cash/Cash_Book.h"
#include "masterdata/MasterDataTestSupport.h"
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

std::optional<TPrintData> Read(TActor& reader, const TDocumentPrint& print) {
    std::optional<TPrintData> data;
    reader.session->Ui().Run([&] { data = ReadPrintData(print); });
    return data;
}

// The reader's statement of a party (by its code) over a period, confirmed. Every statement
// the screen made opens at the balance before the period it last confirmed, of the party it
// last confirmed: over the whole period that is nothing, whichever the party.
TDocumentPrint ConfirmStatement(TActor& reader, bool customer, const std::string& code, const std::string& from,
                                const std::string& to, const std::string& what) {
    TUiTester& ui = reader.session->Ui();
    TAccountStatement& f =
        customer ? static_cast<TAccountStatement&>(reader.session->Open<TRep430>()) : reader.session->Open<TRep423>();
    ui.SetText(f.Party.Code, code);
    ui.Change(f.Party.Code);
    ui.SetText(f.Dates.DateRange_a, from);
    ui.SetText(f.Dates.DateRange_b, to);
    return Confirmed(reader, f, what);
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
            (customer ? customerStatements_ : vendorStatements_)[party] =
                ConfirmStatement(reader, customer, parties.Value(r, 1).AsString(), kFrom, kTo,
                                 (customer ? "customer statement " : "vendor statement ") + std::to_string(party));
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

// A month's first and last day as the reader types them (dd-mm-yyyy).
std::pair<std::string, std::string> MonthRange(int32_t month) {
    const int year = month / 100, m = month % 100;
    if (m < 1 || m > 12) throw std::invalid_argument("not a month (yyyymm): " + std::to_string(month));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = days[m - 1] + (m == 2 && leap ? 1 : 0);
    // Room for any year the integer holds, sign and all: the text is never cut short.
    char from[32], to[32];
    std::snprintf(from, sizeof from, "01-%02d-%04d", m, year);
    std::snprintf(to, sizeof to, "%02d-%02d-%04d", last, m, year);
    return {from, to};
}

}  // namespace

std::optional<TPrintData> TShop::MonthStatement(bool customer, int32_t party, int32_t month) {
    TActor& reader = Actor(kMonthReaderActor);
    const Variant code = Db().Scalar(customer ? "Select Cust_Code From Customers Where Cust_id = ?"
                                              : "Select Vendor_Code From Vendors Where Vendor_id = ?",
                                     {party});
    const std::string partyCode = code.IsNothing() ? std::string() : code.AsString();
    const auto [from, to] = MonthRange(month);
    const std::string what = (customer ? "customer statement " : "vendor statement ") + std::to_string(party) + " of " +
                             std::to_string(month);
    return Read(reader, ConfirmStatement(reader, customer, partyCode, from, to, what));
}

namespace {

// A date chosen with the calendar a date button opens: the day typed into its boxes, OK.
void PickDay(TUiTester& ui, TUniMainModule& module, ui::TUniButton& button, const std::string& ddmmyyyy) {
    ui.Click(button);
    auto* calendar = dynamic_cast<TTUniFormCalendar*>(testing::ShownForm(module, "TUniFormCalendar"));
    if (!calendar) throw std::runtime_error("no calendar for " + ddmmyyyy);
    ui.SetText(calendar->edtDay, ddmmyyyy.substr(0, 2));
    ui.SetText(calendar->edtMonth, ddmmyyyy.substr(3, 2));
    ui.SetText(calendar->edtYear, ddmmyyyy.substr(6, 4));
    ui.Click(calendar->btnOk);
}

}  // namespace

const TDocumentPrint& TShop::MonthCashBook(int32_t month) {
    if (const auto at = monthCashBooks_.find(month); at != monthCashBooks_.end()) return at->second;
    TActor& reader = Actor(kReaderActor);
    TUiTester& ui = reader.session->Ui();
    auto& book = reader.session->Open<TRep435>();
    const auto [from, to] = MonthRange(month);
    ui.SetChecked(book.Dates.C, true);
    PickDay(ui, reader.session->Module(), book.Dates.btnPickDate_a, from);
    PickDay(ui, reader.session->Module(), book.Dates.btnPickDate_b, to);
    return monthCashBooks_[month] = Confirmed(reader, book, "cash book of " + std::to_string(month));
}

namespace {

// The opening of a statement, debit less credit.
Currency StatementOpening(const TPrintData& data) {
    Currency opening;
    for (const auto& [name, value] : data.Variables) {
        if (name == "StartDebits") opening += value.AsMoney();
        if (name == "StartCredits") opening -= value.AsMoney();
    }
    return opening;
}

// Its closing: the balance after its last line, or its opening when it has none.
Currency StatementClosing(const TPrintData& data) {
    Currency closing = StatementOpening(data);
    report::DataSource& lines = data.Source("db1");
    for (lines.First(); !lines.Eof(); lines.Next())
        closing = lines.Field("ED").AsMoney() - lines.Field("EC").AsMoney();
    return closing;
}

// The closing of a statement, debit less credit.
std::optional<Currency> StatementClosing(TActor& reader, const TDocumentPrint& print) {
    const std::optional<TPrintData> data = Read(reader, print);
    if (!data) return std::nullopt;
    return StatementClosing(*data);
}

Currency Held(const std::map<int32_t, Currency>& balances, int32_t party) {
    const auto at = balances.find(party);
    return at == balances.end() ? Currency() : at->second;
}

std::vector<std::string> Statements(TShop& shop, bool customer) {
    shop.PrepareReports();
    std::vector<std::string> out;
    // Every party's balance in one query.
    std::map<int32_t, Currency> balances;
    const db::RecordSet rs = shop.Db().Query(customer ? "Select Cust_id, Debits - Credits From Customers"
                                                      : "Select Vendor_id, Debits - Credits From Vendors");
    for (size_t r = 0; r < rs.RowCount(); ++r)
        if (!rs.Value(r, 0).IsNothing()) balances[rs.Value(r, 0).AsInt()] = Amount(rs.Value(r, 1));
    for (const auto& [party, print] : customer ? shop.CustomerStatements() : shop.VendorStatements()) {
        const std::optional<Currency> closing = StatementClosing(shop.Actor(kReaderActor), print);
        const Currency balance = Held(balances, party);
        const std::string who = std::string(customer ? "customer " : "vendor ") + std::to_string(party);
        if (!closing)
            out.push_back(who + ": the statement could not be read");
        else if (*closing != balance)
            out.push_back(who + "'s statement closes at " + closing->ToString() + " (debit less credit), the balance is " +
                          balance.ToString());
    }
    return out;
}

// What the model says a party or the cash box held when a month opened and moved in it.
struct TMonthFigures {
    Currency opening, moved;
};
TMonthFigures MonthFigures(const TModel& model, int32_t month, const std::function<Currency(const TMoneyModel&)>& of) {
    TMonthFigures f;
    for (const auto& [m, money] : model.months) {
        if (m < month) f.opening += of(money);
        if (m == month) f.moved += of(money);
    }
    return f;
}

// The months the step moved money in, the earliest first: the statements of those months
// and of every later month the run touched open or close on it.
int32_t EarliestStepMonth(const TModel& model) {
    return model.stepMonths.empty() ? 0 : model.stepMonths.begin()->first;
}

// A party's statement of a month opens at what the model's months before it moved and
// closes at that plus the month's own.
std::vector<std::string> StatementMonths(TShop& shop) {
    const TModel& model = shop.Model();
    std::vector<std::string> out;
    for (bool customer : {true, false}) {
        const auto side = customer ? &TMoneyModel::customers : &TMoneyModel::vendors;
        // Each party the step moved, in each month it moved it and the next month the run
        // touched, which opens on it.
        std::map<int32_t, std::set<int32_t>> parties;
        for (const auto& [m, money] : model.stepMonths)
            for (const auto& [party, v] : money.*side) {
                parties[party].insert(m);
                if (const auto next = model.months.upper_bound(m); next != model.months.end())
                    parties[party].insert(next->first);
            }
        for (const auto& [party, months] : parties)
            for (int32_t month : months) {
                const TMonthFigures want =
                    MonthFigures(model, month, [&](const TMoneyModel& m) { return Held(m.*side, party); });
                const std::optional<TPrintData> data = shop.MonthStatement(customer, party, month);
                const std::string who = std::string(customer ? "customer " : "vendor ") + std::to_string(party) +
                                        "'s statement of " + std::to_string(month);
                if (!data) {
                    out.push_back(who + " could not be read");
                    continue;
                }
                const Currency opening = StatementOpening(*data), closing = StatementClosing(*data);
                if (opening != want.opening || closing != want.opening + want.moved)
                    out.push_back(who + " opens at " + opening.ToString() + " and closes at " + closing.ToString() +
                                  " (debit less credit); the model's months say " + want.opening.ToString() + " and " +
                                  (want.opening + want.moved).ToString());
            }
    }
    return out;
}

// The cash book of each month from the step's earliest on lists in cash what the model's
// month moved in the box.
std::vector<std::string> CashBookMonths(TShop& shop) {
    const TModel& model = shop.Model();
    const int32_t earliest = EarliestStepMonth(model);
    std::vector<std::string> out;
    if (!earliest) return out;
    for (const auto& [month, money] : model.months) {
        if (month < earliest) continue;
        const std::optional<TPrintData> data = Read(shop.Actor(kReaderActor), shop.MonthCashBook(month));
        if (!data) {
            out.push_back("the cash book of " + std::to_string(month) + " could not be read");
            continue;
        }
        const db::RecordSet& rows = data->Header();
        Currency listed;
        for (size_t r = 0; r < rows.RowCount(); ++r)
            listed +=
                Amount(rows.Value(r, rows.FieldIndex("Credits"))) - Amount(rows.Value(r, rows.FieldIndex("Debits")));
        if (listed != money.cashBox)
            out.push_back("the cash book of " + std::to_string(month) + " lists " + listed.ToString() +
                          " into the box, the model's month moved " + money.cashBox.ToString());
    }
    return out;
}

// A figure as the custody cash book shows it: whole units, thousands grouped, empty for
// nothing; none when it is not a number.
std::optional<Currency> Shown(const std::string& caption) {
    std::string digits;
    for (char c : caption)
        if (c != ',') digits += c;
    return digits.empty() ? Currency() : Currency::Parse(digits);
}

// Whether a figure shown in whole units is the amount, rounded.
bool ShowsWhole(const std::optional<Currency>& shown, Currency amount) {
    if (!shown) return false;
    const Currency off = *shown - amount, half = Currency::FromRaw(5000);
    return off <= half && off >= -half;
}

// After a step that moved the custody box, its cash book of each day the custody vouchers
// are dated shows the box before the day and after it (in whole units), in cash, cheques and
// card slips and in all, as the model's own movements hold it.
std::vector<std::string> CustodyCashBook(TShop& shop) {
    const TModel& model = shop.Model();
    std::vector<std::string> out;
    if (!model.custodyStep) return out;
    TActor& reader = shop.Actor(kMonthReaderActor);
    TUiTester& ui = reader.session->Ui();
    auto& book = reader.session->Open<TCashBook>();
    struct TPayRow {
        const char* what;
        const std::map<int32_t, Currency>* byDate;
        ui::TUniLabel *before, *after;
    };
    const std::vector<TPayRow> rows{{"cash", &model.custodyByDate, &book.CashPrevBalance, &book.CurrCash},
                                    {"cheques", &model.custodyChequesByDate, &book.ChecksPrevBalance, &book.CurrChecks},
                                    {"card slips", &model.custodyCardsByDate, &book.CardsPrevBalance, &book.CurrCredits},
                                    {"all", nullptr, &book.PrevBalance, &book.CurrTotal}};
    std::set<int32_t> days;
    for (const TPayRow& row : rows)
        if (row.byDate)
            for (const auto& [day, moved] : *row.byDate) days.insert(day);
    for (int32_t day : days) {
        if (day == 0) continue;
        char typed[16];
        std::snprintf(typed, sizeof typed, "%02d-%02d-%04d", day % 100, day / 100 % 100, day / 10000);
        PickDay(ui, reader.session->Module(), book.btnDate, typed);
        Currency allBefore, allAfter;
        for (const TPayRow& row : rows) {
            Currency before = allBefore, after = allAfter;
            if (row.byDate) {
                before = HeldOn(*row.byDate, day - 1);
                after = HeldOn(*row.byDate, day);
                allBefore += before;
                allAfter += after;
            }
            const std::string shownBefore = row.before->Caption(), shownAfter = row.after->Caption();
            if (book.Day() != day || !ShowsWhole(Shown(shownBefore), before) || !ShowsWhole(Shown(shownAfter), after))
                out.push_back("the custody cash book of " + std::to_string(book.Day()) + " shows the box's " + row.what +
                              " at \"" + shownBefore + "\" before the day and \"" + shownAfter + "\" after it; the model says " +
                              std::to_string(day) + ": " + before.ToString() + " and " + after.ToString());
        }
    }
    std::vector<std::string> seen;
    TakeMessages(ui, seen);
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
        Currency cash, slips;
        for (size_t r = 0; r < rows.RowCount(); ++r) {
            const Currency net =
                Amount(rows.Value(r, rows.FieldIndex("Credits"))) - Amount(rows.Value(r, rows.FieldIndex("Debits")));
            if (rows.Value(r, rows.FieldIndex("PayMode")).AsInt() == 0)
                cash += net;
            else if (!rows.Value(r, rows.FieldIndex("Out_Of_Box")).AsBool())
                slips += net;
        }
        // "In the box" states what the listed rows leave in it: their cash and the slips
        // still in the box.
        const db::RecordSet& inBox = data->Rows("dbTotal");
        const Currency stated = inBox.Empty() ? Currency() : Amount(inBox.Value(0, 0));
        if (stated != cash + slips)
            out.push_back(till + "'s cash book states " + stated.ToString() + " in the box, its rows leave " +
                          (cash + slips).ToString());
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
            if (balance != model.Held(store, item) || book != wantBook)
                out.push_back("store " + std::to_string(store) + "'s " + which + " shows " + balance.ToString() +
                              " of " + item + " (" + book.ToString() + " booked); the model says " +
                              model.Held(store, item).ToString() + " (" + wantBook.ToString() + " booked)");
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
        {"statement-months", StatementMonths},
        {"cash-book-months", CashBookMonths},
        {"custody-cash-book", CustodyCashBook},
        {"day-book", DayBook},
    };
    return checks;
}

std::optional<std::pair<Currency, Currency>> StatementOpeningAndClosing(TActor& reader, const TDocumentPrint& print) {
    const std::optional<TPrintData> data = Read(reader, print);
    if (!data) return std::nullopt;
    return std::pair{StatementOpening(*data), StatementClosing(*data)};
}

}  // namespace tallyra::simulation
