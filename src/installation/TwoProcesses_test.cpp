// Two server processes on one PostgreSQL database, as an installation behind a proxy runs
// them: each child process of this test serves its own sessions of the real session module
// in its own memory, so nothing one process keeps to itself can stand in for the database.
//   - 20 tills (10 per process, each on its own thread) sell while 50 web checkouts (25 per
//     process) book, all released together: every sale and booking lands once under a
//     number no other document of its kind has (the tills' sales are one series, whatever
//     the till), the stock falls by exactly what was sold and booked, and the stock, money,
//     till and business-rule audits are clean.
//   - A login lock taken in one process refuses the other's tries, and settings saved in
//     one process are read by the other's sessions: one already open, and a new one.
// A file database serves one process, so SQLite is skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/WebCart.h"
#include "engine/Stock.h"
#include "lib/Tx11AdoConnection.h"
#include "masterdata/MasterDataTestSupport.h"
#include "pos/PosTestSupport.h"
#include "reports/PrintTestSupport.h"
#include "schema/SchemaCreation.h"
#include "shell/LoginThrottle.h"

using namespace tallyra;
using tallyra::testing::EngineParam;
using tallyra::testing::TestDatabase;
using tallyra::testing::TScreenSession;

namespace {

constexpr int kTillsPerProcess = 10;
constexpr int kSalesPerTill = 5;
constexpr int kShoppersPerProcess = 5;
constexpr int kCheckoutsPerShopper = 5;
constexpr int kReceived = 1000;  // of A1 (sold at the tills and booked) and A4 (booked)

void WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    return text;
}

// Releases the children together: each says it is ready, then waits until the parent
// closes the go pipe.
class StartLine {
public:
    StartLine() {
        if (::pipe(ready_) != 0 || ::pipe(go_) != 0) throw std::runtime_error("no pipe");
    }
    ~StartLine() {
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]})
            if (fd >= 0) ::close(fd);
    }
    // In a child.
    void InChild() { CloseEnd(go_[1]); CloseEnd(ready_[0]); }
    void ReadyAndWait() {
        WriteAll(ready_[1], "r");
        CloseEnd(ready_[1]);  // a child that ended unready is then seen by the parent
        char c;
        while (::read(go_[0], &c, 1) > 0) {
        }
    }
    // In the parent: waits for `children` to be ready; false when one ended before.
    bool WaitReady(int children) {
        CloseEnd(ready_[1]);
        int ready = 0;
        for (char c; ready < children && ::read(ready_[0], &c, 1) == 1;) ++ready;
        return ready == children;
    }
    // Releases them all (also those whose sibling failed, so that they end).
    void Go() { CloseEnd(go_[1]); }

private:
    static void CloseEnd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
};

// A child process running `work`; what it returns comes back to the parent as text. The
// child ends with _exit: the parent's objects (its database, the test framework) are
// never torn down twice.
class Child {
public:
    Child(StartLine* start, const std::function<std::string()>& work) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("no fork");
        if (pid_ == 0) {
            ::close(out[0]);
            if (start) start->InChild();
            std::string text;
            int code = 0;
            try {
                text = work();
            } catch (const std::exception& e) {
                text = std::string("problem ") + e.what() + "\n";
                code = 1;
            }
            WriteAll(out[1], text);
            ::close(out[1]);
            ::_exit(code);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~Child() {
        if (pid_ > 0) Finish();
    }
    // The child's text, once it has ended; its exit status beside it.
    std::string Finish() {
        std::string text = ReadAll(out_);
        ::close(out_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        exited_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return text;
    }
    int ExitCode() const { return exited_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int exited_ = -1;
};

// The text of the last message box of a session; every open box answered.
std::string TakeMessage(ui::TUiTester& ui) {
    auto dialogs = ui.Dialogs();
    std::string text = dialogs.empty() ? "" : dialogs.back().Text;
    while (!ui.Dialogs().empty()) ui.Answer(ui.Dialogs().back().Buttons.front());
    return text;
}

// One process's share: its tills and shoppers made and ready, then released with the
// other process's; one line per sale ("sale <till> <number>"), booking ("booking <number>")
// and problem ("problem <text>").
std::string ServeShare(const TestDatabase& database, int firstTill, StartLine& start) {
    struct Till {
        std::unique_ptr<TScreenSession> session;
        TPosInvoice* form = nullptr;
    };
    std::vector<Till> tills(kTillsPerProcess);
    for (int t = 0; t < kTillsPerProcess; ++t) {
        Till& till = tills[size_t(t)];
        till.session = std::make_unique<TScreenSession>(database, false);
        tallyra::testing::InstallShippedLayouts(*till.session);
        till.session->Module().SetupData.POSNo = firstTill + t;
        till.session->LoginStaff();
        till.form = &till.session->Open<TPosInvoice>();
    }
    std::vector<std::unique_ptr<TScreenSession>> shoppers;
    for (int c = 0; c < kShoppersPerProcess; ++c) {
        shoppers.push_back(std::make_unique<TScreenSession>(database, false));
        shoppers.back()->LoginCustomer(1, "Omar trading");
    }

    std::mutex mutex;
    std::ostringstream out;
    auto say = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        out << line << "\n";
    };
    // A thread's failure is told like any other problem, not ended on.
    auto guarded = [&say](std::function<void()> work) {
        return [&say, work = std::move(work)] {
            try {
                work();
            } catch (const std::exception& e) {
                say(std::string("problem ") + e.what());
            }
        };
    };
    start.ReadyAndWait();
    std::vector<std::thread> threads;
    for (Till& till : tills)
        threads.emplace_back(guarded([&till, &say] {
            ui::TUiTester& ui = till.session->Ui();
            TPosInvoice& f = *till.form;
            const auto& columns = f.G.Columns();
            const int itemColumn = int(std::find_if(columns.begin(), columns.end(),
                                                    [](const ui::TUniGridColumn& c) { return c.FieldName == "Item_id"; }) -
                                       columns.begin());
            const int terminal = till.session->Module().SetupData.POSNo;
            for (int k = 0; k < kSalesPerTill; ++k) {
                const int number = f.CurrentNumber();
                ui.EditCell(f.G, std::max(f.db2.RecNo() - 1, 0), itemColumn, "A1");
                ui.Key(f.G, "Enter");
                if (std::string m = TakeMessage(ui); !m.empty()) return say("problem scan: " + m);
                ui.Key(f.G, "F11");
                if (std::string m = TakeMessage(ui); !m.empty()) return say("problem pay: " + m);
                say("sale " + std::to_string(terminal) + " " + std::to_string(number));
            }
        }));
    for (auto& shopper : shoppers)
        threads.emplace_back(guarded([&shopper, &say] {
            for (int k = 0; k < kCheckoutsPerShopper; ++k) {
                // Two of A4, and one of A1, which the tills sell at the same time.
                TCartList cart{{tallyra::testing::WebCartLine("A4", 2, 5), tallyra::testing::WebCartLine("A1", 1, 5)}};
                Currency items, tax, net;
                TTStock& stock = *shopper->Module().Stock;
                const int32_t number =
                    stock.InserWebCustBook(cart, shopper->Module().UserInfo.User_ID, items, tax, net);
                if (number <= 0) return say("problem checkout: " + stock.ErrorMsg);
                say("booking " + std::to_string(number));
            }
        }));
    for (auto& t : threads) t.join();
    return out.str();
}

// The rows every session of the installation starts from: the master rows, 20 tills, the
// staff user, and A1 and A4 received into store 1 as a receiving voucher posts them.
void Seed(const TestDatabase& database) {
    Tx11AdoConnection conn;
    conn.SetConnectParams(database.Params());
    conn.Open();
    db::Connection& db = conn.Db();
    schema::CreateSchema(db);
    tallyra::testing::SeedMasterData(db);
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A4', 1, 1, 1, 2)");
    for (int t = 1; t <= 2 * kTillsPerProcess; ++t)
        db.Execute("Insert Into POS (POS_id, POS_name, Is_active) Values (?, ?, 1)", {t, "Till " + std::to_string(t)});
    db.Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (1, 0, 'Admins'), (2, 1, 'ali')");
    auto stock = TTStock::CreateUser(conn);
    int number = 0;
    for (const char* item : {"A1", "A4"}) {
        ++number;
        db.Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 1, ?, 20240301)",
                   {number});
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
            "Unit_id, Unit_qty, Qty, Qty_in) Values (1, 1, ?, 1, ?, 0, 0, 20240301, 1, 1, ?, ?)",
            {number, item, kReceived, kReceived});
        ASSERT_TRUE(stock->DoAddToStock("1", item, 0, 0, 1, 1, kReceived, 0)) << stock->ErrorMsg;
        stock->DoUpdateItemLedger("1", item, 2024, 3, kReceived, 0);
    }
    conn.Close();
}

Currency InStock(db::Connection& db, const std::string& item) {
    return db.Scalar("Select Sum(Qty_in - Qty_out) From Items_stock Where Store_id = 1 And Item_id = ?", {item})
        .AsCurrency();
}

class TwoProcesses : public ::testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override {
        if (GetParam() == EngineParam::Sqlite)
            GTEST_SKIP() << "a file database serves one server process; several processes need PostgreSQL";
        if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available here";
        // Made before any child: nothing is open or running at the fork.
        database_ = std::make_unique<TestDatabase>(GetParam());
        Seed(*database_);
    }
    const TestDatabase& Database() const { return *database_; }

private:
    std::unique_ptr<TestDatabase> database_;
};

}  // namespace

TEST_P(TwoProcesses, TillsAndCheckoutsOfBothProcessesLandOnceAndTheAuditsAreClean) {
    StartLine start;
    Child first(&start, [&] { return ServeShare(Database(), 1, start); });
    Child second(&start, [&] { return ServeShare(Database(), 1 + kTillsPerProcess, start); });
    const bool released = start.WaitReady(2);
    start.Go();
    const std::string texts[] = {first.Finish(), second.Finish()};
    ASSERT_TRUE(released) << texts[0] << texts[1];
    EXPECT_EQ(first.ExitCode(), 0);
    EXPECT_EQ(second.ExitCode(), 0);

    // Numbers per document kind: a till sale's number is unique among all tills' sales.
    std::set<int> sales;
    std::set<int> bookings;
    int saleLines = 0, bookingLines = 0;
    for (const std::string& text : texts) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "sale") {
                int till = 0, number = 0;
                words >> till >> number;
                sales.insert(number);
                ++saleLines;
            } else if (kind == "booking") {
                int number = 0;
                words >> number;
                bookings.insert(number);
                ++bookingLines;
            } else {
                ADD_FAILURE() << line;
            }
        }
    }
    // Every till sold all its sales and every shopper booked all its checkouts, none of
    // them under a number another had.
    EXPECT_EQ(saleLines, 2 * kTillsPerProcess * kSalesPerTill);
    EXPECT_EQ(bookingLines, 2 * kShoppersPerProcess * kCheckoutsPerShopper);
    EXPECT_EQ(sales.size(), size_t(saleLines));
    EXPECT_EQ(bookings.size(), size_t(bookingLines));

    auto db = Database().Connect();
    // What the database holds is what the processes said they saved, each once.
    const db::RecordSet paid = db->Query("Select Trans_id From Trans_pos_a Where Trans_type = 7 And Amount_Cash = 3");
    std::set<int> stored;
    for (size_t r = 0; r < paid.RowCount(); ++r) stored.insert(paid.Value(r, 0).AsInt());
    EXPECT_EQ(paid.RowCount(), stored.size());
    EXPECT_EQ(stored, sales);
    EXPECT_EQ(db->Scalar("Select Count(*) From Trans_pos_b Where Trans_type = 7 And Item_id = 'A1'").AsInt(),
              saleLines);
    const db::RecordSet booked = db->Query("Select Trans_ID From Trans_a Where Trans_type = 9");
    std::set<int> storedBookings;
    for (size_t r = 0; r < booked.RowCount(); ++r) storedBookings.insert(booked.Value(r, 0).AsInt());
    EXPECT_EQ(booked.RowCount(), storedBookings.size());
    EXPECT_EQ(storedBookings, bookings);
    // Nor does any document share its number with another of its kind in the database.
    for (const char* table : {"Trans_pos_a", "Trans_a"})
        EXPECT_EQ(db->Scalar("Select Count(*) From (Select Trans_type, Trans_id From " + std::string(table) +
                             " Group By Trans_type, Trans_id Having Count(*) > 1) twins")
                      .AsInt(),
                  0)
            << table;

    // The stock fell by what was sold (one A1 each) and booked (two A4 and one A1 each),
    // no more, no less.
    EXPECT_EQ(InStock(*db, "A1"), Currency(kReceived - saleLines - bookingLines));
    EXPECT_EQ(InStock(*db, "A4"), Currency(kReceived - 2 * bookingLines));
    tallyra::testing::ExpectPosSound(*db);
}

TEST_P(TwoProcesses, ALoginLockAndSavedSettingsReachTheOtherProcess) {
    // The second process is serving a session that has read the settings before the first
    // process changes them, and keeps it open.
    StartLine start;
    Child second(&start, [&] {
        std::ostringstream out;
        TScreenSession before(Database(), false);
        Currency tax;
        before.Ui().Run([&] { tax = before.Module().SharedSettings().SalesTax; });
        if (tax != Currency()) out << "problem the sales tax is set before it was saved\n";
        start.ReadyAndWait();
        before.Ui().Run([&] { tax = before.Module().SharedSettings().SalesTax; });
        if (tax != Currency(7)) out << "problem an open session reads the sales tax as " << tax.ToString() << "\n";
        TScreenSession after(Database(), false);
        const TLoginGate gate =
            TLoginThrottle::Process().Begin(after.Conn().Db(), TLoginKind::Staff, "ali", "10.0.0.9");
        if (gate.Allowed()) out << "problem a locked name and address may try again in another process\n";
        after.Ui().Run([&] { tax = after.Module().SharedSettings().SalesTax; });
        if (tax != Currency(7)) out << "problem a new session reads the sales tax as " << tax.ToString() << "\n";
        return out.str();
    });
    const bool ready = start.WaitReady(1);
    Child first(nullptr, [&] {
        std::ostringstream out;
        TScreenSession s(Database(), false);
        // Five wrong passwords lock the name at this address.
        for (int i = 0; i < 5; ++i)
            if (!TLoginThrottle::Process().Begin(s.Conn().Db(), TLoginKind::Staff, "ali", "10.0.0.9").Allowed())
                out << "problem try " << i + 1 << " refused\n";
        if (TLoginThrottle::Process().Begin(s.Conn().Db(), TLoginKind::Staff, "ali", "10.0.0.9").Allowed())
            out << "problem the sixth try is allowed\n";
        s.Ui().Run([&] {
            s.Module().SetupData.SalesTax = 7;
            s.Module().SaveSettings(0);
        });
        if (std::string m = TakeMessage(s.Ui()); !m.empty()) out << "problem saving: " << m << "\n";
        return out.str();
    });
    EXPECT_EQ(first.Finish(), "");
    EXPECT_EQ(first.ExitCode(), 0);
    start.Go();
    EXPECT_TRUE(ready);
    EXPECT_EQ(second.Finish(), "");
    EXPECT_EQ(second.ExitCode(), 0);
}

TALLYRA_DB_ENGINES(TwoProcesses);
