// The books of days and months the simulator reads against its own: the day book (every
// money voucher of one day, as the office prints it) of each day a step moved a voucher on
// or off, and the custody box's and each custodian's ledger, month by month.
#include <set>

#include "reports/Rep_404.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

TDayVoucher TypedDayVoucher(int type, int32_t date, const std::string& amount) {
    TDayVoucher v;
    v.date = date;
    const size_t slash = amount.find('/');
    if (slash != std::string::npos) {
        v.debits = Qty(amount.substr(0, slash));
        v.credits = Qty(amount.substr(slash + 1));
        return v;
    }
    // Money into the box or from the party (a receipt, a deposit, a vendor's refund) is a
    // credit; money out of the box to the party is a debit.
    const bool credit = type == 0 || type == 3 || type == 5;
    (credit ? v.credits : v.debits) = Qty(amount);
    return v;
}

void NoteDayVoucher(TModel& model, int type, int32_t number, const TDayVoucher& v) {
    const auto key = std::make_pair(int32_t(type), number);
    if (const auto was = model.dayVouchers.find(key); was != model.dayVouchers.end())
        model.dayBookDays.insert(was->second.date);
    model.dayVouchers[key] = v;
    model.dayBookDays.insert(v.date);
}

namespace {

// A row of the day book: its debit and credit, empty on a deleted voucher.
struct TListed {
    Variant debits, credits;
};

std::string VoucherName(const std::pair<int32_t, int32_t>& key) {
    return "voucher " + std::to_string(key.first) + "/" + std::to_string(key.second);
}

}  // namespace

std::vector<std::string> DayBook(TShop& shop) {
    const TModel& model = shop.Model();
    std::vector<std::string> out;
    TActor& reader = shop.Actor(kReaderActor);
    for (int32_t day : model.dayBookDays) {
        std::optional<TPrintData> data;
        reader.session->Ui().Run([&] { data = ReadPrintData(Rep_404Print(day)); });
        const std::string book = "the day book of " + std::to_string(day);
        if (!data) {
            out.push_back(book + " could not be read");
            continue;
        }
        const db::RecordSet& rows = data->Header();
        std::map<std::pair<int32_t, int32_t>, TListed> listed;
        for (size_t r = 0; r < rows.RowCount(); ++r)
            listed[{rows.Value(r, rows.FieldIndex("Trans_type")).AsInt(),
                    rows.Value(r, rows.FieldIndex("Trans_id")).AsInt()}] = {rows.Value(r, rows.FieldIndex("Db")),
                                                                            rows.Value(r, rows.FieldIndex("Cr"))};
        for (const auto& [key, v] : model.dayVouchers) {
            const auto at = listed.find(key);
            if (v.date != day) {
                if (at != listed.end())
                    out.push_back(book + " lists " + VoucherName(key) + ", which the model dates " +
                                  std::to_string(v.date));
                continue;
            }
            if (at == listed.end()) {
                out.push_back(book + " leaves out " + VoucherName(key));
                continue;
            }
            const bool blank = at->second.debits.IsNothing() && at->second.credits.IsNothing();
            const Currency debits = Amount(at->second.debits), credits = Amount(at->second.credits);
            if (!v.live && !blank)
                out.push_back(book + " lists deleted " + VoucherName(key) + " with debits " + debits.ToString() +
                              " and credits " + credits.ToString());
            if (v.live && (blank || debits != v.debits || credits != v.credits))
                out.push_back(book + " lists " + VoucherName(key) + " with debits " + debits.ToString() +
                              " and credits " + credits.ToString() + (blank ? " (blank)" : "") + "; the model says " +
                              v.debits.ToString() + " and " + v.credits.ToString());
        }
    }
    return out;
}

namespace {

// One ledger's months against the model's movements by date: each month the ledger holds
// moved what the model's month moved and closes where the model's months up to it close;
// a month the model moved money in is in the ledger.
void CompareMonths(db::Connection& db, const std::string& what, const std::string& sql, const db::Params& params,
                   const std::map<int32_t, Currency>& byDate, std::vector<std::string>& out) {
    std::map<int32_t, Currency> moved;
    for (const auto& [date, amount] : byDate) moved[date ? MonthOf(date) : 0] += amount;
    const db::RecordSet rs = db.Query(sql, params);
    std::set<int32_t> held;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const int32_t month = rs.Value(r, 0).AsInt();
        held.insert(month);
        Currency closing;
        for (const auto& [m, amount] : moved)
            if (m <= month) closing += amount;
        const auto own = moved.find(month);
        const Currency want = own == moved.end() ? Currency() : own->second;
        const Currency trans = Amount(rs.Value(r, 1)), end = Amount(rs.Value(r, 2));
        if (trans != want || end != closing)
            out.push_back(what + "'s month " + std::to_string(month) + " moves " + trans.ToString() +
                          " and closes at " + end.ToString() + "; the model's months say " + want.ToString() + " and " +
                          closing.ToString());
    }
    for (const auto& [month, amount] : moved)
        if (month != 0 && amount != Currency() && !held.count(month))
            out.push_back(what + " has no month " + std::to_string(month) + ", in which the model moved " +
                          amount.ToString());
}

}  // namespace

std::vector<std::string> CustodyLedgerMonths(db::Connection& db, const TModel& model) {
    std::vector<std::string> out;
    CompareMonths(db, "the custody box",
                  "Select Year_id * 100 + Month_id, Trans_debits - Trans_credits, End_debits - End_credits From "
                  "cCash_ledger Order By Year_id, Month_id",
                  {}, model.custodyByDate, out);
    std::set<int32_t> custodians;
    for (const auto& [custodian, days] : model.custodianByDate) custodians.insert(custodian);
    const db::RecordSet ledgers = db.Query("Select Distinct Cust_id From cCust_ledger");
    for (size_t r = 0; r < ledgers.RowCount(); ++r) custodians.insert(ledgers.Value(r, 0).AsInt());
    for (int32_t custodian : custodians) {
        const auto at = model.custodianByDate.find(custodian);
        const std::map<int32_t, Currency> none;
        const std::map<int32_t, Currency>& days = at == model.custodianByDate.end() ? none : at->second;
        const std::string who = "custodian " + std::to_string(custodian);
        CompareMonths(db, who,
                      "Select Year_id * 100 + Month_id, Trans_debits - Trans_credits, End_debits - End_credits From "
                      "cCust_ledger Where Cust_id = ? Order By Year_id, Month_id",
                      {custodian}, days, out);
        // The employee's row holds his latest closing.
        Currency holds;
        for (const auto& [date, amount] : days) holds += amount;
        const Currency shown =
            Amount(db.Scalar("Select Debits - Credits From Employees Where Emp_id = ?", {custodian}));
        if (shown != holds)
            out.push_back(who + " is said to hold " + shown.ToString() + "; the model says " + holds.ToString());
    }
    return out;
}

}  // namespace tallyra::simulation
