// Files the shop reads: a data collector's count of a store, read into a new stocktaking
// sheet and adapted. The model writes the file itself, so it knows what each item must
// hold afterwards: the sum of its records, whatever the balance was; a code that names no
// item counts nothing; a record that cannot be read leaves the whole file unread.
#include <map>

#include "inventory/Stock_Taking.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The codes a collector reads for each item: its own code, a barcode, the code with a
// blank scanned into it.
const std::map<std::string, std::vector<std::string>>& CollectorCodes() {
    static const std::map<std::string, std::vector<std::string>> codes{
        {"A1", {"A1", "6001", "A 1"}}, {"A2", {"A2", " A2 "}}, {"A4", {"A4", "6004"}}};
    return codes;
}

}  // namespace

// One to three items of the actor's store counted a little more or less than the model
// holds, each count in one or two records of any of its codes, now and then a record of a
// code no item has, and now and then a file with a record that cannot be read; read into a
// new sheet and adapted. Each item counted then holds its count.
TOutcome CollectorImport(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    const int32_t store = a.spec->store;
    std::map<std::string, Currency> counted;
    std::string file;
    for (const auto& [item, codes] : CollectorCodes()) {
        if (!d.Chance(60)) continue;
        const Currency count = shop.Model().Stock(store, item) +
                               Qty(d.Of(std::vector<std::string>{"0", "1", "-1", "2.5", "-0.4", "3", "-2", "12"}));
        if (count <= Currency()) continue;
        counted[item] = count;
        // Now and then the count comes in two records that add up.
        const Currency first = d.Chance(40) && count > Currency(1) ? Currency(1) : count;
        file += d.Of(codes) + "," + first.ToString() + "\r\n";
        if (first != count) file += d.Of(codes) + "," + (count - first).ToString() + "\n";
    }
    if (d.Chance(20)) file += "ZZ9,4\r\n";
    const bool unreadable = d.Chance(10);
    if (unreadable) file += d.Of(std::vector<std::string>{"A2,x\r\n", "A1,-1\r\n", "A4,1,1,2.5\r\n"});
    out.text = "reads a collector's count into store " + std::to_string(store) + ":";
    for (const auto& [item, qty] : counted) out.text += " " + qty.ToString() + " " + item + ";";
    if (unreadable) out.text += " with a record that cannot be read;";
    if (counted.empty()) {
        out.text += " nothing to count";
        return out;
    }
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TStockTaking>();
    if (f.HasHeader()) ui.Click(f.btnAdd);
    const std::string typed = TypedDate(shop, a, d, d.Of(DrawnDates()));
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xTrans_date, typed); })) return out;
    const int32_t sheet = f.CurrentNumber();
    ui.Upload(f.UniFileUpload1, "count.txt", file);
    TakeMessages(ui, out);
    const bool adapted = AdaptSheet(ui, shop.Db(), f, store, sheet, out);
    out.accepted = true;
    out.text += adapted ? " adapted" : " not adapted";
    // A readable file of the user's own store has nothing to refuse; an unreadable one
    // leaves the sheet without a line, which has nothing to adapt.
    if (!adapted && !unreadable) shop.Model().soundRefused.push_back(out.text);
    if (adapted && !unreadable)
        for (const auto& [item, qty] : counted) shop.Model().stock[{store, item}] = qty;
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
