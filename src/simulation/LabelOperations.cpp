// Labels: a clerk receives goods and prints their labels from the receiving voucher. The
// label list must hold each line's item, its count in the line's unit and the unit's price
// from the price list; the print gives one label set per row with the item and its price.
// Printing moves neither stock nor money, which the checks after the step hold.
#include <algorithm>
#include <filesystem>
#include <set>

#include "inventory/Bar_Code_Print.h"
#include "inventory/Stock_In.h"
#include "masterdata/MasterDataTestSupport.h"
#include "reports/PrintTestSupport.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// A label's price as it prints: two decimals, a half rounded up.
std::string LabelPrice(Currency price) {
    const int64_t cents = (price.Raw() + 50) / 100;
    const std::string whole = std::to_string(cents / 100), part = std::to_string(100 + cents % 100).substr(1);
    return whole + "." + part;
}

std::set<std::filesystem::path> Pdfs(TActor& a) {
    std::set<std::filesystem::path> files;
    const std::filesystem::path cache = a.session->Module().CacheFolder();
    if (std::filesystem::exists(cache))
        for (const auto& e : std::filesystem::recursive_directory_iterator(cache))
            if (e.path().extension() == ".pdf") files.insert(e.path());
    return files;
}

struct TLabel {
    std::string item;
    Currency count, price;
};

}  // namespace

// A receiving voucher of one or two lines in whole units of any unit, its labels listed from
// the voucher and printed.
TOutcome LabelPrint(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    auto& f = a.session->Open<TStockIn>();
    const int32_t date = d.Of(DrawnDates());
    out.text = "receives and prints labels:";
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xTrans_date, TypedDate(shop, a, d, date)); })) return out;
    const int32_t store = StoreOf(f);
    std::vector<TLabel> expected;
    const int lines = 1 + d.Below(2);
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Of(ItemChoices());
        const std::string qty = d.Of(std::vector<std::string>{"1", "2", "3", "12"});
        const TLineSaved line = SaveNewLine(ui, db, f, i, qty, out);
        out.text += " " + Describe(i, qty) + (line.taken ? ";" : " refused;");
        if (!line.taken) continue;
        out.accepted = true;
        shop.Model().stock[{store, i.item}] += Qty(qty) * Currency(line.factor);
        // The unit's price as the seeding or the users' repricing set it.
        expected.push_back({i.item, Qty(qty), shop.Model().listPrices[{i.item, line.factor > 1 ? i.unit : 1}]});
    }
    if (!out.accepted) {
        Leave(ui, f, out);
        return out;
    }
    ui.Click(f.btnBarcodePrint);
    TakeMessages(ui, out);
    auto* labels = dynamic_cast<TBarCodePrint*>(testing::ShownForm(a.session->Module(), "BarCodePrint"));
    if (!labels) {
        shop.Model().shownWrong.push_back("the voucher's label button showed no label list");
        Leave(ui, f, out);
        return out;
    }
    // The list may hold rows of an earlier voucher: it is emptied first, then filled again.
    ui.Click(labels->btnClear);
    TakeMessages(ui, out);
    ui.Click(f.btnBarcodePrint);
    TakeMessages(ui, out);
    Tx60ADODataSet& rows = labels->db2;
    const int item = rows.FieldByName("Item_id").Index(), qty = rows.FieldByName("Qty").Index(),
              price = rows.FieldByName("Price").Index();
    std::vector<TLabel> listed;
    for (int r = 0; r < rows.RecordCount(); ++r)
        listed.push_back({rows.RowValue(r, item).AsString(), rows.RowValue(r, qty).AsCurrency(),
                          rows.RowValue(r, price).AsCurrency()});
    const auto same = [](const TLabel& x, const TLabel& y) {
        return x.item == y.item && x.count == y.count && x.price == y.price;
    };
    if (!std::is_permutation(listed.begin(), listed.end(), expected.begin(), expected.end(), same)) {
        std::string want, got;
        for (const TLabel& l : expected) want += " " + l.count.ToString() + " " + l.item + " at " + l.price.ToString();
        for (const TLabel& l : listed) got += " " + l.count.ToString() + " " + l.item + " at " + l.price.ToString();
        shop.Model().shownWrong.push_back("the label list should hold" + want + ", it holds" + got);
    }
    // Printed: one label set per row priced above nothing, each naming its item and price.
    const std::set<std::filesystem::path> before = Pdfs(a);
    ui.Click(labels->btnPrint);
    TakeMessages(ui, out);
    std::vector<std::string> printed;
    for (const auto& file : Pdfs(a))
        if (!before.count(file)) printed.push_back(testing::PdfText(file));
    std::vector<std::string> missing;
    size_t printable = 0;
    for (const TLabel& l : expected) {
        if (l.price <= Currency()) continue;
        ++printable;
        const std::string priced = LabelPrice(l.price);
        if (std::none_of(printed.begin(), printed.end(), [&](const std::string& text) {
                return text.find(l.item) != std::string::npos && text.find(priced) != std::string::npos;
            }))
            missing.push_back(l.item + " at " + priced);
    }
    for (const std::string& m : missing) shop.Model().shownWrong.push_back("no label printed for " + m);
    if (printed.size() != printable)
        shop.Model().shownWrong.push_back(std::to_string(printed.size()) + " label sets printed for " +
                                          std::to_string(printable) + " rows priced");
    out.text += " " + std::to_string(printed.size()) + " label sets printed";
    CloseIfShown(ui, *labels, out.messages);
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
