// Files the shop reads and writes: a data collector's count of a store, read into a new
// stocktaking sheet and adapted, and a receiving voucher sent to another installation. The
// model writes the collector's file itself, so it knows what each item must hold
// afterwards: the sum of its records, whatever the balance was; a code that names no item
// counts nothing; a record that cannot be read leaves the whole file unread. Of a voucher
// sent, it knows the lines: the other installation's store takes exactly those.
#include <algorithm>
#include <map>

#include "engine/StockReplay.h"
#include "inventory/Export_Import_Vouchers.h"
#include "inventory/Stock_In.h"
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

// One to three items of the actor's store counted a little more or less than the shelf
// held on the sheet's day, each count in one or two records of any of its codes, now and
// then a record of a code no item has, and now and then a file with a record that cannot be
// read; read into a new sheet and adapted. The shelf holds what open bookings and web orders
// hold aside as well, so each item counted then moves by what its count differs from the
// shelf. A file that finds goods lost is read into a sheet of today (as the stocktaking sheet
// typed by hand is), and is refused when a loss would leave a later day short.
TOutcome CollectorImport(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    const int32_t store = a.spec->store;
    std::map<std::string, Currency> found;
    for (const auto& [item, codes] : CollectorCodes())
        if (d.Chance(60))
            found[item] = Qty(d.Of(std::vector<std::string>{"0", "1", "-1", "2.5", "-0.4", "3", "-2", "12"}));
    const int32_t drawn = d.Of(DrawnDates());
    const bool lost = std::any_of(found.begin(), found.end(), [](const auto& f) { return f.second < Currency(); });
    const int32_t date = lost ? ModelToday() : drawn;
    std::map<std::string, Currency> counted;
    std::string file;
    for (const auto& [item, codes] : CollectorCodes()) {
        if (!found.count(item)) continue;
        const Currency shelf = ShelfOn(m, store, item, date);
        const Currency count = shelf + found[item];
        if (count <= shelf - HeldOn(StockDaysOf(m, store, item), date)) {
            found.erase(item);
            continue;
        }
        counted[item] = count;
        // Now and then the count comes in two records that add up.
        const Currency first = d.Chance(40) && count > Currency(1) ? Currency(1) : count;
        file += d.Of(codes) + "," + first.ToString() + "\r\n";
        if (first != count) file += d.Of(codes) + "," + (count - first).ToString() + "\n";
    }
    if (d.Chance(20)) file += "ZZ9,4\r\n";
    const bool unreadable = d.Chance(10);
    if (unreadable) file += d.Of(std::vector<std::string>{"A2,x\r\n", "A1,-1\r\n", "A4,1,1,2.5\r\n"});
    out.text = "reads a collector's count into store " + std::to_string(store) + " on " + std::to_string(date) + ":";
    for (const auto& [item, qty] : counted) out.text += " " + qty.ToString() + " " + item + ";";
    if (unreadable) out.text += " with a record that cannot be read;";
    if (counted.empty()) {
        out.text += " nothing to count";
        return out;
    }
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TStockTaking>();
    if (f.HasHeader()) ui.Click(f.btnAdd);
    const std::string typed = TypedDate(shop, a, d, date);
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xTrans_date, typed); })) return out;
    const int32_t sheet = f.CurrentNumber();
    ui.Upload(f.UniFileUpload1, "count.txt", file);
    TakeMessages(ui, out);
    const bool adapted = AdaptSheet(ui, shop.Db(), f, store, sheet, out) > 0;
    out.accepted = true;
    out.text += adapted ? " adapted" : " not adapted";
    // A readable file of the user's own store has nothing to refuse but a loss some later
    // day cannot bear; an unreadable one leaves the sheet without a line, which has nothing
    // to adapt.
    std::optional<std::string> refuse;
    for (const auto& [item, qty] : found)
        if (const Currency lowest = LowestStockFrom(m, store, item, date); -qty > lowest)
            refuse = "a later day holds " + lowest.ToString() + " " + item;
    if (!unreadable) JudgeAnswer(m, "an adaptation of a file that " + out.text, adapted, refuse, out);
    if (adapted && !unreadable)
        for (const auto& [item, qty] : found) m.stock[{store, item}] += qty;
    Leave(ui, f, out);
    return out;
}

// A receiving voucher of one or two lines typed here, exported to a file in the session's
// own folder, and read by another installation (a new database of the same engine with the
// same items) as a receipt into stock. This shop keeps its voucher; the other store holds
// exactly the units each line brought, and its ledgers agree with its documents.
TOutcome ExchangeFile(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TStockIn>();
    out.text = "sends a receiving voucher to another installation:";
    const std::string typed = TypedDate(shop, a, d, d.Of(DrawnDates()));
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xTrans_date, typed); })) return out;
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    std::map<std::string, Currency> sent;
    const int lines = 1 + d.Below(2);
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Of(ItemChoices());
        const std::string qty = d.Of(Quantities());
        const TLineSaved line = SaveNewLine(ui, shop.Db(), f, i, qty, out);
        out.text += " " + Describe(i, qty) + (line.taken ? ";" : " refused;");
        if (!line.taken) continue;
        const Currency base = Qty(qty) * Currency(line.factor);
        shop.Model().stock[{store, i.item}] += base;
        sent[i.item] += base;
    }
    Leave(ui, f, out);
    if (sent.empty()) return out;
    out.accepted = true;
    const std::filesystem::path file = a.session->ProgramFolder() / ("voucher-" + std::to_string(number) + ".zip");
    std::string refused;
    ui.Run([&] {
        TExpVoucher exp;
        const std::string xml = exp.Trans_Export_Rec_gen(1, store, 0, number);
        if (exp.ErrorMsg.empty()) exp.ConvertXmlStrToCompressedFile(file, xml);
        refused = exp.ErrorMsg;
    });
    TakeMessages(ui, out);
    if (!refused.empty()) {
        shop.Model().soundRefused.push_back("voucher " + std::to_string(number) + " was not exported: " + refused);
        return out;
    }
    // The other installation, its items as this one's; the user there works in the
    // voucher's store, as a user brings documents only into his own stores.
    testing::TScreenSession other(shop.Engine());
    db::Connection& otherDb = other.Conn().Db();
    SeedShopItems(otherDb);
    other.LoginStaff({}, a.spec->user, a.spec->name, store);
    bool imported = false;
    other.Ui().Run([&] {
        TImportVoucher imp;
        std::string ids;
        imported = imp.Trans_Import_Rec(1, imp.CompressedFileToConvertXmlStr(file), ids, true);
        refused = imp.ErrorMsg;
    });
    TakeMessages(other.Ui(), out);
    out.text += imported ? " read there" : " refused there: " + refused;
    if (!imported) {
        shop.Model().soundRefused.push_back(out.text);
        return out;
    }
    // What the other installation holds: the lines sent, in the voucher's store, and nothing else.
    std::map<std::pair<int32_t, std::string>, Currency> held;
    const db::RecordSet rs =
        otherDb.Query("Select Store_id, Item_id, Sum(Qty_in - Qty_out) From Items_stock Group By Store_id, Item_id");
    for (size_t r = 0; r < rs.RowCount(); ++r)
        if (!rs.Value(r, 2).IsNothing() && rs.Value(r, 2).AsCurrency() != Currency())
            held[{rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsString()}] = rs.Value(r, 2).AsCurrency();
    std::map<std::pair<int32_t, std::string>, Currency> expected;
    for (const auto& [item, qty] : sent) expected[{store, item}] = qty;
    if (held != expected) {
        std::string want, got;
        for (const auto& [key, qty] : expected) want += " " + qty.ToString() + " " + key.second + " in store " + std::to_string(key.first);
        for (const auto& [key, qty] : held) got += " " + qty.ToString() + " " + key.second + " in store " + std::to_string(key.first);
        shop.Model().shownWrong.push_back("the other installation should hold" + want + " after reading voucher " +
                                          std::to_string(number) + ", it holds" + got);
    }
    const std::vector<TStockDifference> differences = AuditStock(otherDb);
    if (!differences.empty())
        shop.Model().shownWrong.push_back("the other installation after the import: " + DescribeStockDifferences(differences));
    return out;
}

}  // namespace tallyra::simulation
