// The program killed in the middle of a save. A second program on the shop's database (a
// child process with a session of its own, logged in as the actor) starts a receiving
// voucher and saves a line of it; at a drawn writing statement inside a unit of work it is
// killed with SIGKILL, nothing of it cleaned up. The shop's own sessions go on as after a
// restart, and every check then runs: a unit killed halfway must leave nothing of itself,
// a line either received whole (when the kill came after its save ended) or not at all.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "inventory/Stock_In.h"
#include "platform/db/StatementWatch.h"
#include "simulation/ShopWorld.h"
#include "testing/ChildProcess.h"

namespace tallyra::simulation {

namespace {

// What the killed program told before it died, line by line.
struct TChildNotes {
    std::vector<std::string> lines;
    bool killed = false;  // ended by SIGKILL, not by itself
};

// Runs work in a child process, which writes its notes to `note`; the notes it wrote and how
// it ended (a child silent for two minutes is stuck: it is killed, and said so).
TChildNotes RunChild(const std::function<void(const std::function<void(const std::string&)>&)>& work) {
    const testing::TChildEnd end =
        testing::RunChild([&](const testing::TTell& tell) { work([&](const std::string& note) { tell(note + "\n"); }); });
    TChildNotes notes;
    notes.killed = end.Killed();
    std::istringstream lines(end.told);
    for (std::string line; std::getline(lines, line);) notes.lines.push_back(line);
    if (end.stuck) notes.lines.push_back("stuck");
    if (!notes.killed && !end.EndedWell()) notes.lines.push_back("failed " + std::to_string(end.status));
    return notes;
}

bool Noted(const TChildNotes& notes, const std::string& prefix, std::string* rest = nullptr) {
    for (const std::string& line : notes.lines)
        if (line.rfind(prefix, 0) == 0) {
            if (rest) *rest = line.substr(prefix.size());
            return true;
        }
    return false;
}

}  // namespace

// Goods received by a program killed at a drawn writing statement of its line's save.
TOutcome KillMidSave(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    static const std::vector<TItemChoice> items{{"A1", 1, 1}, {"A1", 2, 12}, {"A2", 1, 1}, {"A4", 1, 1}};
    const TItemChoice& i = d.Of(items);
    const std::string qty = d.Of(std::vector<std::string>{"1", "2", "5", "12"});
    // A received line's save gives four writing statements inside its unit (the store's row,
    // the month's, the later months', the line's) and the rule gate's own (on the server the
    // keys emptied at the BEGIN, and the check); a kill past the last lets the save end.
    const int killAt = 1 + d.Below(8);
    out.text = "a second program receives " + Describe(i, qty) + ", killed at the " + std::to_string(killAt) +
               "th writing statement of a unit:";
    const TActorSpec& spec = *a.spec;
    const TChildNotes notes = RunChild([&](const std::function<void(const std::string&)>& note) {
        testing::TScreenSession program(*a.session, false);
        note("folder " + program.ProgramFolder().string());
        program.LoginStaff({}, spec.user, spec.name, spec.store);
        ui::TUiTester& ui = program.Ui();
        TOutcome inChild;
        auto& f = program.Open<TStockIn>();
        if (!SaveNewHeader(ui, f, inChild, {})) return;
        note("header " + std::to_string(StoreOf(f)) + " " + std::to_string(f.CurrentNumber()) + " " +
             std::to_string(f.db1.FieldByName("Trans_date").AsInteger()));
        int seen = 0;
        db::StatementWatch watch([&](db::Connection& c, std::string_view sql) {
            if (!c.InTransaction() || ++seen != killAt) return;
            note("at " + std::string(sql.substr(0, 40)));
            ::raise(SIGKILL);
        });
        const TLineSaved line = SaveNewLine(ui, program.Conn().Db(), f, i, qty, inChild);
        note(std::string("line ") + (line.taken ? "taken " : "refused ") + std::to_string(line.factor));
    });
    // The killed program's folder is left as a kill leaves it; the restart's is its own.
    std::string folder;
    if (Noted(notes, "folder ", &folder) && !folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string header;
    if (!Noted(notes, "header ", &header)) {
        out.text += " its voucher was never started";
        if (!notes.lines.empty()) out.text += " (" + notes.lines.back() + ")";
        m.soundRefused.push_back("a receiving voucher's header was refused in the second program");
        return out;
    }
    int32_t store = 0, number = 0, date = 0;
    std::istringstream(header) >> store >> number >> date;
    out.documentDate = date;
    out.text += " voucher " + std::to_string(number) + " of store " + std::to_string(store);
    std::string line;
    const bool ended = Noted(notes, "line ", &line);
    out.accepted = true;
    if (!ended && !notes.killed) {
        out.text += " ended by itself before its line was saved (" +
                    (notes.lines.empty() ? std::string() : notes.lines.back()) + ")";
        m.rulesBroken.push_back("the second program failed saving a receiving line: " + out.text);
        return out;
    }
    if (notes.killed) {
        // Killed inside a unit: nothing of the line is kept.
        std::string at;
        Noted(notes, "at ", &at);
        out.text += ", killed while its line was saved, before " + at + "...";
        const Variant kept = shop.Db().Scalar(
            "Select Count(*) From Trans_b Where Store_id = ? And Trans_type = 1 And Trans_ID = ?", {store, number});
        if (!kept.IsNothing() && kept.AsInt64() != 0)
            m.rulesBroken.push_back("a receiving line killed halfway through its save was kept: voucher " +
                                    std::to_string(number) + " of store " + std::to_string(store));
        return out;
    }
    const bool taken = line.rfind("taken", 0) == 0;
    out.text += taken ? ", its line saved before the kill point" : ", its line refused";
    if (!taken) {
        m.soundRefused.push_back("a receiving line of " + Describe(i, qty) + " was refused in the second program");
        return out;
    }
    const int factor = std::atoi(line.substr(line.find(' ') + 1).c_str());
    m.stock[{store, i.item}] += Qty(qty) * Currency(factor);
    return out;
}

}  // namespace tallyra::simulation
