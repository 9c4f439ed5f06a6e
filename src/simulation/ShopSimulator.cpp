#include "lib/TextUtils.h"
#include "shell/PasswordHash.h"
#include "simulation/ShopSimulator.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <sstream>

#include "custody/assets/AssetAudit.h"
#include "engine/BusinessRuleAudit.h"
#include "engine/MoneyLedgerAudit.h"
#include "engine/RuleGateRules.h"
#include "engine/StockReplay.h"
#include "masterdata/MasterDataTestSupport.h"
#include "payments/PaymentsTestSupport.h"
#include "pos/PosAudit.h"
#include "pos/PosTestSupport.h"
#include "purchasing/PurchaseTestSupport.h"
#include "reports/PrintTestSupport.h"
#include "sales/SalesTestSupport.h"
#include "shell/MainForm.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

// The day the shop's seeded money is dated: the cash box's first month.
constexpr int32_t kSeedDate = 20241101;

const std::vector<TActorSpec>& Actors() {
    static const std::vector<TActorSpec> actors{
        {"ali", 2, 1, {1, 3}, 0, false},      // a clerk of stores 1 and 3
        {"sara", 3, 2, {2}, 0, true},         // a clerk of store 2 alone, in the Hijri calendar
        {"omar", 4, 1, {1}, 1, false},        // the cashier at till 1
        {"huda", 5, 1, {1}, 2, false},        // the cashier at till 2
        {"khalid", 6, 1, {1}, 0, false},      // the purchasing clerk
        {"nora", 7, 1, {1}, 0, false},        // the custody clerk
        {"mona", 0, 1, {1}, 0, false},        // the web customer, her store 1
        {"lina", 8, 1, {1, 2, 3}, 0, false},  // reads the reports; draws no operation
        {"rana", 9, 1, {1, 2, 3}, 0, false},  // reads the statements month by month; draws none
    };
    return actors;
}

// ---- the shop -----------------------------------------------------------------------------

TShop::TShop(EngineParam engine) : engine_(engine) {
    for (const TActorSpec& spec : Actors()) {
        TActor a;
        a.spec = &spec;
        a.session = actors_.empty() ? std::make_unique<testing::TScreenSession>(engine)
                                    : std::make_unique<testing::TScreenSession>(*actors_.front().session, false);
        actors_.push_back(std::move(a));
        if (actors_.size() == 1) Seed();
        testing::TScreenSession& s = *actors_.back().session;
        if (spec.user == 0) {
            // Her row, then her login as registration stores it, her name coded and a
            // password: the staff's customers screen shows the one and keeps the other when
            // its box is left empty.
            s.LoginCustomer(kWebCustomer, spec.name, spec.store);
            s.Conn().Db().Execute("Update Customers Set User_name = ?, User_pass = ? Where Cust_id = ?",
                                  {EncodeLetterPairs(spec.name), HashPassword("mona-web-1"), kWebCustomer});
            // The shop page as her browser opens it, logged in as a login reads her row.
            s.LoginCustomer(kWebCustomer, spec.name, spec.store);
            s.Ui().Run([&] {
                TMainForm& main = s.Module().Form<TMainForm>();
                main.Show();
                main.RefreshShopView();
            });
            continue;
        }
        s.LoginStaff({}, spec.user, spec.name, spec.store);
        s.Module().SetupData.POSNo = spec.till;
        s.Module().SetupData.UseHijri = spec.hijri;
        testing::InstallShippedLayouts(s);
    }
}

TShop::~TShop() {
    // The sessions sharing the first one's database close before it.
    while (!actors_.empty()) actors_.pop_back();
}

db::Connection& TShop::Db() { return actors_.front().session->Conn().Db(); }

void SeedShopItems(db::Connection& db) {
    testing::SeedMasterData(db);
    for (const char* item : {"A2", "A3", "A4", "A5", "A6"})
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 1, 2)", {item});
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 3, 6, 12, 18)");
    db.Execute(
        "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Use_date, Can_buy, Can_sell, Visible_inWebPage) Values "
        "(?, 'تمر', 'Dates', 1, 1, 1, 1, 0)",
        {kDatedItem});
    db.Execute(
        "Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 1, 2), (?, 2, 12, 12, 24)",
        {kDatedItem, kDatedItem});
    SeedKits(db);
}

// The master rows of the document screens' tests (stores 1 to 3, items A1 to A6, A1 in
// pieces, cartons of 12 and boxes of 6), customer 1 with a credit limit of 500, customer 3
// in a discount class, A4 alone taxed, two tills, and the cash box's first month.
void TShop::Seed() {
    db::Connection& db = Db();
    SeedShopItems(db);
    db.Execute("Insert Into Cust_class (Class_id, Name_a, Name_e, Disc) Values (1, 'فضية', 'Silver', 5)");
    db.Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active, Class_id) Values "
        "(3, 'C3', 'سامي', 'Sami', 1, 1)");
    db.Execute("Update Customers Set Max_credits = 500 Where Cust_id = 1");
    // A4 alone carries the sales tax.
    db.Execute("Update Items Set Has_VAT = Case When Item_id = 'A4' Then 1 Else 0 End");
    db.Execute(
        "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) Values (3, 'V3', "
        "'النيل', 'Nile', 1)");
    testing::SeedTills(db);
    // The items the web shop offers, at awkward prices.
    for (const auto& [item, price] : SeededWebPrices())
        db.Execute("Update Items Set Visible_inWebPage = 1, WebSitePrice = " + price + " Where Item_id = ?", {item});
    // The seeded rows give ali stores 1 and 3; every other user his own.
    for (const TActorSpec& a : Actors())
        if (a.user != 2 && a.user != 0)
            for (int store : a.stores)
                db.Execute("Insert Into Stores_user (Store_id, User_id) Values (?, ?)", {store, a.user});
    // The custodians, banks, card kinds and expense kinds of the custody desk.
    db.Execute(
        "Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (7, 'E7', 'سالم العتيبي', 'Salem'), "
        "(8, 'E8', 'منى', 'Mona')");
    // The asset register's locations and classes.
    db.Execute(
        "Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (1, 'المستودع', 'Warehouse', 0), "
        "(2, 'الإدارة', 'Office', 1)");
    db.Execute("Insert Into L05 (Item_id, Name_a, Name_e) Values (1, 'معدات', 'Equipment'), (2, 'سيارات', 'Vehicles')");
    db.Execute(
        "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE) Values (1, 'RB', 'بنك الرياض', 'Riyad Bank')");
    db.Execute(
        "Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (10, 1, 'فيزا', 'VISA'), (11, 1, 'ضيافة', "
        "'Hospitality'), (11, 3, 'نقل', 'Transport')");
    db.Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) "
        "Values (3, 1, ?, 5000, 0, 0, 0, 0)",
        {kSeedDate});
    TCashLedger& cash = *actors_.front().session->Module().CashLedger;
    if (!cash.UpdateCashLedger(kSeedDate, 0, Currency(5000), Currency(), false, false))
        throw std::runtime_error("the cash box's first month: " + cash.ErrorMsg);
}

// The shop's database holds the whole schema: every document table is there, all counted in
// one query.
std::map<int32_t, int64_t> DocumentsPerStore(db::Connection& db) {
    static const std::string sql = [] {
        std::string text;
        for (const char* table :
             {"Trans_a", "Trans_b", "Trans_pos_a", "Trans_pos_b", "Stock_a", "Stock_b", "Purchase_a", "Purchase_b",
              "Purchase_a_REQ", "Purchase_b_REQ", "Offers_a", "Offers_b"})
            text += std::string(text.empty() ? "" : " Union All ") + "Select Store_id, Count(*) From " + table +
                    " Group By Store_id";
        return text;
    }();
    std::map<int32_t, int64_t> counts;
    const db::RecordSet rs = db.Query(sql);
    for (size_t r = 0; r < rs.RowCount(); ++r) counts[rs.Value(r, 0).AsInt()] += rs.Value(r, 1).AsInt64();
    return counts;
}

// ---- drawing a day ------------------------------------------------------------------------

std::vector<TStep> DrawSteps(uint64_t seed, int count, const TDrawOptions& options) {
    std::vector<const TOperationSpec*> ops;
    int total = 0;
    for (const TOperationSpec& op : Operations())
        if (!options.excluded.count(op.kind)) {
            ops.push_back(&op);
            total += op.weight;
        }
    std::vector<TStep> steps;
    if (!total) return steps;
    // mt19937_64 is the same sequence everywhere; the reductions below are plain modulo,
    // so a seed replays alike on every machine.
    std::mt19937_64 rng(seed);
    std::vector<const TOperationSpec*> round;
    for (int i = 0; i < count; ++i) {
        const TOperationSpec* op = ops.front();
        if (options.evenly) {
            // A new round in a drawn order once the last is used up.
            if (round.empty()) {
                round = ops;
                for (size_t k = round.size(); k > 1; --k) std::swap(round[k - 1], round[size_t(rng() % k)]);
            }
            op = round.back();
            round.pop_back();
        } else {
            int pick = int(rng() % uint64_t(total));
            for (const TOperationSpec* candidate : ops) {
                if (pick < candidate->weight) {
                    op = candidate;
                    break;
                }
                pick -= candidate->weight;
            }
        }
        TStep step;
        step.kind = op->kind;
        step.actor = op->actors[size_t(rng() % op->actors.size())];
        for (uint32_t& n : step.draw) n = uint32_t(rng() >> 32);
        steps.push_back(std::move(step));
    }
    // Each day opens with the firm's settings that change the figures saved as its seed
    // draws them, from numbers of their own so the rest of the day stays as it was drawn.
    if (!options.evenly && options.Allows("firm-settings") && !steps.empty()) {
        std::mt19937_64 firm(seed ^ 0x5e77196e5ULL);
        TStep settings;
        settings.kind = "firm-settings";
        for (uint32_t& n : settings.draw) n = uint32_t(firm() >> 32);
        steps.pop_back();
        steps.insert(steps.begin(), std::move(settings));
    }
    if (options.Allows("lived-days")) LiveThroughDays(seed, steps);
    return steps;
}

void LiveThroughDays(uint64_t seed, std::vector<TStep>& steps) {
    // A stream of its own, so that the days leave every step's draws as they were.
    std::mt19937_64 clock(seed ^ 0x7a11c10c4ull);
    int32_t day = kSeedDate;
    for (TStep& step : steps) {
        if (clock() % 4 == 0) day = AddDays(day, 1 + int(clock() % 3));
        step.day = day;
    }
}

// ---- the checks after each step ---------------------------------------------------------

namespace {

// A message no user should ever read: the engines' own words, or the event boundary's
// answer to an error nobody handled.
bool InternalText(const std::string& text) {
    for (const char* marker : {"SQLITE", "sqlite3", "syntax error", "ERROR:", "violates", "current transaction",
                               "no such", "std::", "could not be completed", "constraint failed", "nullptr"})
        if (text.find(marker) != std::string::npos) return true;
    return false;
}

std::string First(const std::vector<std::string>& lines, size_t most = 5) {
    std::string text;
    for (size_t i = 0; i < lines.size() && i < most; ++i) text += (i ? "\n" : "") + lines[i];
    if (lines.size() > most) text += "\n(" + std::to_string(lines.size() - most) + " more)";
    return text;
}

// The system's own audits: the stock tables against the documents, the money ledgers
// (the cash box, the tills and the custody box from their vouchers), the purchase, sales
// and till documents, the assets, and the business rules.
std::optional<TFailure> Audits(TShop& shop, size_t step, size_t& checks) {
    db::Connection& db = shop.Db();
    TCashLedger& cash = *shop.Actor(0).session->Module().CashLedger;
    const auto fail = [&](const char* check, const std::vector<std::string>& lines) -> std::optional<TFailure> {
        ++checks;
        if (lines.empty()) return std::nullopt;
        return TFailure{step, check, First(lines)};
    };
    std::vector<std::string> stock;
    for (const TStockDifference& d : AuditStock(db)) stock.push_back(DescribeStockDifferences({d}));
    if (auto f = fail("AuditStock", stock)) return f;
    if (auto f = fail("AuditMoneyLedgers", AuditMoneyLedgers(db, {.journal = std::nullopt,
                                                                  .cashFromVouchersOnly = true,
                                                                  .purchaseAffectCashBox = cash.PurchaseAffectCashBox(),
                                                                  .custodyFromVouchers = true,
                                                                  .posFromVouchers = true})))
        return f;
    if (auto f = fail("AuditPurchases", testing::AuditPurchases(db))) return f;
    if (auto f = fail("AuditSales", testing::AuditSales(db, cash))) return f;
    if (auto f = fail("AuditPosDocuments", AuditPosDocuments(db))) return f;
    if (auto f = fail("AuditAssets", AuditAssets(db))) return f;
    std::vector<std::string> rules;
    for (const TBusinessRuleBreach& b : AuditBusinessRules(db)) rules.push_back(b.rule + ": " + b.detail);
    checks += BusinessRules().size();
    if (!rules.empty()) return TFailure{step, "business-rules", First(rules)};
    return std::nullopt;
}

std::optional<TFailure> Checks(TShop& shop, size_t step, const TOutcome& outcome, size_t& checks) {
    ++checks;
    for (const std::string& m : outcome.messages)
        if (InternalText(m)) return TFailure{step, "internal-text", m};
    if (auto f = Audits(shop, step, checks)) return f;
    for (const TModelCheck& c : ModelChecks()) {
        ++checks;
        const std::vector<std::string> breaches = c.check(shop.Db(), shop.Model());
        if (!breaches.empty()) return TFailure{step, c.name, First(breaches)};
    }
    for (const TReportCheck& c : ReportChecks()) {
        ++checks;
        const std::vector<std::string> breaches = c.check(shop);
        if (!breaches.empty()) return TFailure{step, c.name, First(breaches)};
    }
    return std::nullopt;
}

}  // namespace

// ---- running, shrinking, reporting ------------------------------------------------------

namespace {

// Where the next "@n" of the pattern stands from `from` on, or npos.
size_t NextValueMark(const std::string& pattern, size_t from) {
    for (size_t mark = pattern.find('@', from); mark != std::string::npos; mark = pattern.find('@', mark + 1))
        if (mark + 1 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[mark + 1]))) return mark;
    return std::string::npos;
}

// Whether the text holds the pattern's words in their order, each "@n" standing for any value.
bool FilledFrom(const std::string& text, const std::string& pattern) {
    size_t at = 0, from = 0;
    for (;;) {
        const size_t mark = NextValueMark(pattern, from);
        const std::string words = pattern.substr(from, mark == std::string::npos ? std::string::npos : mark - from);
        if (!words.empty()) {
            at = text.find(words, at);
            if (at == std::string::npos) return false;
            at += words.size();
        }
        if (mark == std::string::npos) return true;
        from = mark + 2;
    }
}

}  // namespace

std::string GateRuleOf(const std::string& message) {
    for (const gate::TGateRule& rule : gate::GateRules())
        if (FilledFrom(message, rule.text.english) || FilledFrom(message, rule.text.arabic)) return rule.name;
    return "";
}

TSimulation RunSteps(EngineParam engine, const std::vector<TStep>& steps, const TDrawOptions& options,
                     const std::function<void(size_t)>& progress) {
    TSimulation sim;
    sim.steps = steps;
    const auto start = std::chrono::steady_clock::now();
    // The shop opens on its first step's day; the machine's day comes back after the run.
    TLivedDay lived(steps.empty() ? 0 : steps.front().day);
    TShop shop(engine);
    const TModelInUse inUse(shop.Model());
    shop.Model().forgedStores = options.Allows("forged-store");
    shop.Model().hijriDates = options.Allows("hijri-dates");
    shop.Model().money = EngineMoney(shop.Db());
    shop.Model().custodyByDate[0] = shop.Model().money.custodyBox;
    // The seeded money (the cash box's first month) lies in the seed's month, on its day.
    AddMoney(shop.Model().months[MonthOf(kSeedDate)], shop.Model().money, 1);
    shop.Model().cashDays[kSeedDate] += shop.Model().money.cashBox;
    for (const auto& [till, v] : shop.Model().money.tills) shop.Model().tillDays[till][kSeedDate] += v;
    // TALLYRA_SIM_TRACE=1 prints every step with its kind, the messages its user met and the
    // screens it left shown.
    static const bool trace = std::getenv("TALLYRA_SIM_TRACE") != nullptr;
    for (size_t i = 0; i < steps.size() && !sim.failure; ++i) {
        const TStep& step = steps[i];
        lived.MoveTo(step.day);
        const TActorSpec& actor = *shop.Actor(step.actor).spec;
        TModel& model = shop.Model();
        model.allowedStores = actor.stores;
        model.documentsBefore = DocumentsPerStore(shop.Db());
        model.raisesDebt = false;
        const TMoneyModel moneyBefore = model.money;
        const auto custodyBefore =
            std::make_tuple(model.custodyByDate, model.custodyChequesByDate, model.custodyCardsByDate);
        model.stepMonths.clear();
        model.dayBookDays.clear();
        model.datedThisStep = {};
        model.stepDate = 0;
        const auto stockBefore = model.stock;
        model.stockDate = 0;
        model.stockDatedThisStep.clear();
        TOutcome outcome;
        try {
            outcome = RunOperation(shop, step);
            NoteRoundedTotals(shop);
            DateTheStock(model, stockBefore, outcome.documentDate);
            NoteBookedToday(model);
            model.custodyStep = std::make_tuple(model.custodyByDate, model.custodyChequesByDate,
                                                model.custodyCardsByDate) != custodyBefore;
            if (!DateTheRest(model, moneyBefore))
                sim.failure = TFailure{i, "money-months", "the step moved money on no date the model knows"};
        } catch (const std::exception& e) {
            sim.failure = TFailure{i, "exception", e.what()};
        }
        sim.described.push_back(std::string(actor.name) + " " + (outcome.text.empty() ? step.kind : outcome.text));
        if (trace) {
            std::fprintf(stderr, "\n%zu. [%s] %s\n", i + 1, step.kind.c_str(), sim.described.back().c_str());
            for (const std::string& m : outcome.messages) std::fprintf(stderr, "     says: %s\n", m.c_str());
            for (ui::TUniForm* f : shop.Actor(step.actor).session->Module().ShownForms())
                std::fprintf(stderr, "     left shown: %s\n", f->Name().c_str());
        }
        ++sim.stats.steps;
        ++sim.stats.drawn[step.kind];
        for (const std::string& m : outcome.messages)
            if (const std::string rule = GateRuleOf(m); !rule.empty()) ++sim.stats.heldAtCommit[rule];
        (outcome.accepted ? sim.stats.accepted : sim.stats.refused)++;
        if (outcome.accepted) ++sim.stats.taken[step.kind];
        if (!sim.failure && (!options.checkLastOnly || i + 1 == steps.size()))
            sim.failure = Checks(shop, i, outcome, sim.stats.checks);
        if (progress) progress(i);
    }
    sim.stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return sim;
}

std::vector<TStep> ShrinkSteps(const std::vector<TStep>& steps, const TFailsAt& failsAt) {
    std::vector<TStep> current = steps;
    if (const auto at = failsAt(current)) current.resize(*at + 1);
    // A candidate that still fails, cut after the step that fails.
    const auto stillFails = [&](std::vector<TStep>& candidate) {
        if (candidate.empty()) return false;
        const auto at = failsAt(candidate);
        if (!at) return false;
        candidate.resize(*at + 1);
        return true;
    };
    // Runs of steps out, halving the run down to single steps.
    for (size_t chunk = std::max<size_t>(current.size() / 2, 1);; chunk /= 2) {
        for (size_t at = 0; at < current.size() && current.size() > 1;) {
            const size_t end = std::min(at + chunk, current.size());
            std::vector<TStep> candidate(current.begin(), current.begin() + long(at));
            candidate.insert(candidate.end(), current.begin() + long(end), current.end());
            if (stillFails(candidate))
                current = std::move(candidate);
            else
                at += chunk;
        }
        if (chunk <= 1) break;
    }
    return current;
}

std::vector<TStep> Shrink(EngineParam engine, const std::vector<TStep>& steps, const TFailure& failure,
                          const TDrawOptions& options) {
    std::vector<TStep> ran(steps.begin(), steps.begin() + long(std::min(steps.size(), failure.step + 1)));
    return ShrinkSteps(ran, [&](const std::vector<TStep>& candidate) -> std::optional<size_t> {
        const TSimulation sim = RunSteps(engine, candidate, options);
        if (!sim.failure || sim.failure->check != failure.check) return std::nullopt;
        return sim.failure->step;
    });
}

TSimulation Simulate(EngineParam engine, uint64_t seed, int count, const TDrawOptions& options, bool shrink,
                     const std::function<void(size_t)>& progress) {
    TSimulation sim = RunSteps(engine, DrawSteps(seed, count, options), options, progress);
    sim.seed = seed;
    if (sim.failure && shrink) {
        sim.shrunk = Shrink(engine, sim.steps, *sim.failure, options);
        sim.shrunkLines = RunSteps(engine, sim.shrunk, options).described;
    }
    return sim;
}

std::string AsTestCase(const std::vector<TStep>& steps, const TDrawOptions& options) {
    std::ostringstream s;
    s << "const std::vector<TStep> steps{\n";
    for (const TStep& step : steps) {
        s << "    {\"" << step.kind << "\", " << step.actor << ", {";
        for (size_t i = 0; i < step.draw.size(); ++i) s << (i ? ", " : "") << step.draw[i] << "u";
        s << "}" << (step.day ? ", " + std::to_string(step.day) : std::string()) << "},\n";
    }
    s << "};\n";
    std::string excluded;
    for (const std::string& kind : options.excluded) excluded += (excluded.empty() ? "\"" : ", \"") + kind + "\"";
    s << "const TDrawOptions options{{" << excluded << "}};\n"
      << "const TSimulation sim = RunSteps(GetParam(), steps, options);\n"
      << "EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);\n";
    return s.str();
}

std::string AcceptanceTable(const TRunStats& stats, double floor) {
    std::ostringstream s;
    char line[128];
    std::snprintf(line, sizeof line, "  %-26s %6s %9s %6s\n", "operation", "drawn", "accepted", "share");
    s << line;
    for (const auto& [kind, drawn] : stats.drawn) {
        const auto at = stats.taken.find(kind);
        const int taken = at == stats.taken.end() ? 0 : at->second;
        const double share = drawn ? double(taken) / drawn : 0;
        std::snprintf(line, sizeof line, "  %-26s %6d %9d %5.0f%%%s\n", kind.c_str(), drawn, taken, share * 100,
                      share < floor ? "  below" : "");
        s << line;
    }
    return s.str();
}

std::vector<std::string> BelowFloor(const TRunStats& stats, double floor, int leastDrawn) {
    std::vector<std::string> below;
    for (const auto& [kind, drawn] : stats.drawn) {
        const auto at = stats.taken.find(kind);
        const int taken = at == stats.taken.end() ? 0 : at->second;
        if (drawn >= leastDrawn && double(taken) < floor * drawn)
            below.push_back(kind + " taken " + std::to_string(taken) + " of " + std::to_string(drawn));
    }
    return below;
}

std::string Report(EngineParam engine, const TSimulation& sim, const TDrawOptions& options) {
    std::ostringstream s;
    if (!sim.failure) {
        s << "seed " << sim.seed << ": " << sim.stats.steps << " steps sound\n" << AcceptanceTable(sim.stats);
        return s.str();
    }
    const TFailure& f = *sim.failure;
    s << "seed " << sim.seed << " on " << (engine == EngineParam::Sqlite ? "SQLite" : "PostgreSQL") << ": step "
      << f.step + 1 << " (" << sim.steps[f.step].kind << ") broke " << f.check << "\n"
      << f.detail << "\n";
    if (f.step < sim.described.size()) s << "the step: " << sim.described[f.step] << "\n";
    if (!sim.shrunk.empty()) {
        s << "shrunk to " << sim.shrunk.size() << " step(s):\n";
        for (size_t i = 0; i < sim.shrunkLines.size(); ++i) s << "  " << i + 1 << ". " << sim.shrunkLines[i] << "\n";
        s << "as a test case:\n" << AsTestCase(sim.shrunk, options);
    }
    s << AcceptanceTable(sim.stats);
    return s.str();
}

}  // namespace tallyra::simulation
