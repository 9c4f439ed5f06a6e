// A document's date typed in the Hijri calendar into the date box of a screen's header: as
// yyyy-mm-dd, yyyy/m/d or yyyymmdd (a year of four digits first reads year, month, day in any
// date format the firm chose), now and then on an Arabic keyboard. The model turns the day it
// names into the Gregorian day by its own count of days and predicts what the box keeps: the
// header saved on exactly that day. Now and then the day is one its month does not have: the
// 30th of a month of 29 days, which the calendar counts on into the first of the next month,
// or a 31st, which no Hijri month has and the box refuses in words; a header saved after that
// refusal keeps the day the box held before. A typed date is taken as the day it names or
// refused aloud; it never lands on any other day.
//
// The custody clerk types hers into the asset screens' date boxes (purchase, service start,
// removal, sale, check-out and check-in), which take digits alone: yyyymmdd. A check-out or
// check-in is saved and judged by the model's own list of the asset's moves. Now and then
// she types a custody voucher's day into the Hijri calendar, which names no day its month
// has not: the 30th of a month of 29 days is refused there in words. The reader of
// the statements types a month's first and last day into a party's statement: the statement
// opens and closes where the model's months say; a day its month has not is refused in words
// there, the 30th of a month of 29 days too, as the report boxes name no day they would move.
#include <functional>

#include "common/UniFormCalendar.h"
#include "custody/assets/Asset_Edit.h"
#include "custody/assets/Asset_Remove.h"
#include "custody/assets/Asset_checkin.h"
#include "custody/assets/Asset_checkout.h"
#include "custody/assets/Asset_sell.h"
#include "custody/cash/Custody_Cash_Deposit.h"
#include "inventory/Stock_Adjust.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Taking.h"
#include "inventory/Stock_Transfer.h"
#include "masterdata/MasterDataTestSupport.h"
#include "purchasing/Purchase_Order_Price_Request.h"
#include "reports/Rep423_VendorsTrans.h"
#include "reports/Rep430_CustomerTrans.h"
#include "sales/Offer_Edit.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

// ---- the model's own calendar arithmetic --------------------------------------------------
// The arithmetic Hijri calendar the shop keeps its Hijri dates in: odd months of 30 days,
// even months of 29, month 12 of 30 in the 11 leap years of each 30 (those whose
// (14 + 11 * year) mod 30 is below 11), and 1 Muharram 1 on Thursday 15 July 622 (Julian).
// Days are counted from 1 January of year 1 of the proleptic Gregorian calendar as day 1.

namespace {

constexpr int64_t kHijriEpoch = 227014;  // 1 Muharram 1 as that count

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool GregorianLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int GregorianMonthDays(int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && GregorianLeap(y) ? 29 : days[m - 1];
}

int64_t DayOfGregorian(int64_t y, int m, int d) {
    int64_t n = 365 * (y - 1) + FloorDiv(y - 1, 4) - FloorDiv(y - 1, 100) + FloorDiv(y - 1, 400);
    for (int month = 1; month < m; ++month) n += GregorianMonthDays(y, month);
    return n + d;
}

int32_t GregorianOfDay(int64_t n) {
    // The year from an estimate a little short of it, stepped forward while it ends before n.
    int64_t y = FloorDiv(n * 400, 146097);
    while (DayOfGregorian(y + 1, 1, 1) <= n) ++y;
    int m = 1;
    while (m < 12 && DayOfGregorian(y, m + 1, 1) <= n) ++m;
    const int64_t d = n - DayOfGregorian(y, m, 1) + 1;
    return int32_t(y * 10000 + m * 100 + d);
}

bool HijriLeap(int64_t y) { return (14 + 11 * y) % 30 < 11; }

int64_t DayOfHijri(int64_t y, int m, int d) {
    int64_t n = kHijriEpoch - 1;
    // Whole years: 354 days, and one more for each leap year before this one.
    n += 354 * (y - 1);
    for (int64_t year = 1; year < y; ++year) n += HijriLeap(year) ? 1 : 0;
    for (int month = 1; month < m; ++month) n += ModelHijriMonthDays(int(y), month);
    return n + d;
}

}  // namespace

int ModelHijriMonthDays(int year, int month) {
    if (month % 2 == 1) return 30;
    return month == 12 && HijriLeap(year) ? 30 : 29;
}

int32_t ModelHijriToGregorian(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 30) return 0;
    return GregorianOfDay(DayOfHijri(year, month, day));
}

int32_t ModelGregorianToHijri(int32_t date) {
    const int64_t n = DayOfGregorian(date / 10000, date / 100 % 100, date % 100);
    int64_t y = (n - kHijriEpoch) * 30 / 10631;
    if (y < 1) y = 1;
    while (DayOfHijri(y + 1, 1, 1) <= n) ++y;
    while (y > 1 && DayOfHijri(y, 1, 1) > n) --y;
    int m = 1;
    while (m < 12 && DayOfHijri(y, m + 1, 1) <= n) ++m;
    return int32_t(y * 10000 + m * 100 + (n - DayOfHijri(y, m, 1) + 1));
}

namespace {

using ui::TUiTester;

// A screen whose header takes a date: how it is opened and what else its header needs typed.
struct TDatedScreen {
    const char* name;
    std::function<TDocumentForm&(TActor&)> open;
    std::function<void(TUiTester&, TDocumentForm&, TActor&)> header;
};

const std::vector<TDatedScreen>& StoreScreens() {
    static const std::vector<TDatedScreen> screens{
        {"receiving voucher", [](TActor& a) -> TDocumentForm& { return a.session->Open<TStockIn>(); }, {}},
        {"issue voucher", [](TActor& a) -> TDocumentForm& { return a.session->Open<TStockOut>(); }, {}},
        {"adjustment", [](TActor& a) -> TDocumentForm& { return a.session->Open<TStockAdjust>(); }, {}},
        {"stocktaking sheet", [](TActor& a) -> TDocumentForm& { return a.session->Open<TStockTaking>(); }, {}},
        {"transfer", [](TActor& a) -> TDocumentForm& { return a.session->Open<TStockTransfer>(); },
         [](TUiTester& ui, TDocumentForm& f, TActor& a) {
             Type(ui, static_cast<TStockTransfer&>(f).xTStore_id, std::to_string(a.spec->store % 3 + 1));
         }},
        {"sales offer", [](TActor& a) -> TDocumentForm& { return a.session->Open<TOfferEdit>(); },
         [](TUiTester& ui, TDocumentForm& f, TActor&) { Type(ui, static_cast<TOfferEdit&>(f).xCust_Code, "C3"); }},
    };
    return screens;
}

const std::vector<TDatedScreen>& PurchasingScreens() {
    static const std::vector<TDatedScreen> screens{
        {"price request",
         [](TActor& a) -> TDocumentForm& { return a.session->Open<TPurchaseOrderPriceRequest>(); }, {}},
    };
    return screens;
}

std::string Padded(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(text.size() < size_t(width) ? size_t(width) - text.size() : 0, '0') + text;
}

// The Hijri day as the user types it, in one of the shapes every date format reads alike.
std::string HijriText(TDraw& d, int year, int month, int day) {
    switch (d.Below(3)) {
        case 0:
            return std::to_string(year) + "-" + Padded(month, 2) + "-" + Padded(day, 2);
        case 1:
            return std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(day);
        default:
            return std::to_string(year) + Padded(month, 2) + Padded(day, 2);
    }
}

// The same text on an Arabic keyboard: each digit the Arabic-Indic one (U+0660..U+0669).
std::string ArabicIndic(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            out += char(0xD9);
            out += char(0xA0 + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

bool Says(const std::vector<std::string>& messages, size_t from, const std::vector<const char*>& words) {
    for (size_t m = from; m < messages.size(); ++m)
        for (const char* w : words)
            if (messages[m].find(w) != std::string::npos) return true;
    return false;
}

// What the box is read as: a refusal of the typed text as no date, in either language.
const std::vector<const char*>& NoDateWords() {
    static const std::vector<const char*> words{"Invalid Hijri date", "Invalid date",          "التاريخ الهجري غير صحيحة",
                                                "قيمة التاريخ غير صحيحة", "Incorrect date", "التاريخ غير صحيح"};
    return words;
}

// A Hijri day near a Gregorian one, now and then one its month does not have, and the
// Gregorian day the model makes of it (0 for a 31st).
struct THijriDay {
    int year = 0, month = 0, day = 0;
    bool counted = false, missing = false;
    int32_t expected = 0;
    int32_t Value() const { return year * 10000 + month * 100 + day; }
};

// Now and then a day its month does not have: the 30th of a month of 29 days near it (this
// one or the next), or a 31st.
THijriDay DrawHijriDay(TDraw& d, int32_t gregorian) {
    const int32_t hijri = ModelGregorianToHijri(gregorian);
    THijriDay h{hijri / 10000, hijri / 100 % 100, hijri % 100};
    const int odd = d.Below(8);
    h.counted = odd == 0 || odd == 1;
    h.missing = odd == 2;
    if (h.counted) {
        for (int step = 0; step < 2 && ModelHijriMonthDays(h.year, h.month) == 30; ++step)
            h.month = h.month % 12 + 1, h.year += h.month == 1 ? 1 : 0;
        h.day = 30;
    }
    if (h.missing) h.day = 31;
    h.expected = ModelHijriToGregorian(h.year, h.month, h.day);
    return h;
}

// A day the other kinds date documents on, or today.
int32_t DrawnDay(TDraw& d) { return d.Chance(40) ? ModelToday() : d.Of(DrawnDates()); }

// The typed text as the step tells it, with what the model makes of the day.
std::string Told(const THijriDay& h, const std::string& typed, bool arabic) {
    return typed + (arabic ? " on an Arabic keyboard" : "") +
           (h.missing ? " (no such Hijri day)" : " (" + std::to_string(h.expected) + ")") +
           (h.counted ? " (a 30th its month has not)" : "");
}

// ---- the header of a store's or purchasing document -----------------------------------------

TOutcome HeaderDateTyped(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    // The store clerks date the store's documents and offers; the purchasing clerk his requests.
    const bool purchasing = std::string(a.spec->name) == "khalid";
    const TDatedScreen& screen = d.Of(purchasing ? PurchasingScreens() : StoreScreens());
    const THijriDay h = DrawHijriDay(d, DrawnDay(d));
    std::string typed = HijriText(d, h.year, h.month, h.day);
    const bool arabic = d.Chance(30);
    out.text = "types the " + std::string(screen.name) + "'s date " + Told(h, typed, arabic) + ":";
    if (arabic) typed = ArabicIndic(typed);

    TDocumentForm& f = screen.open(a);
    TakeMessages(ui, out);
    if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    TakeMessages(ui, out);
    auto* box = dynamic_cast<ui::TUniCustomEdit*>(f.FindControl("xTrans_date"));
    if (!box || f.db1.State() != TDataSetState::dsInsert) {
        out.text += " no new header";
        m.soundRefused.push_back(out.text);
        Leave(ui, f, out);
        return out;
    }
    const int32_t before = f.db1.FieldByName("Trans_date").AsInteger();
    const size_t seen = out.messages.size();
    if (screen.header) screen.header(ui, f, a);
    Type(ui, *box, typed);
    TakeMessages(ui, out);
    const bool refusedAsNoDate = Says(out.messages, seen, NoDateWords());
    const int32_t inTheBox = f.db1.FieldByName("Trans_date").AsInteger();
    ui.Click(f.btnSave);
    TakeMessages(ui, out);
    const bool saved = !Editing(f.db1) && f.CurrentNumber() > 0;
    const int32_t stored = saved ? f.db1.FieldByName("Trans_date").AsInteger() : 0;
    if (saved) out.documentDate = stored;

    if (h.missing) {
        // Refused in words; the box and any header saved keep the day it held before.
        out.text += refusedAsNoDate ? " refused as no date" : " not refused";
        if (!refusedAsNoDate)
            m.rulesBroken.push_back(out.text + ": a Hijri day that does not exist was taken without a word" +
                                    (saved ? ", the header saved on " + std::to_string(stored) : ""));
        else if (inTheBox != before || (saved && stored != before))
            m.rulesBroken.push_back(out.text + ": the header's date moved from " + std::to_string(before) + " to " +
                                    std::to_string(saved ? stored : inTheBox));
        Leave(ui, f, out);
        return out;
    }
    if (refusedAsNoDate)
        m.rulesBroken.push_back(out.text + " refused as no date: the Hijri day exists" +
                                (out.messages.empty() ? "" : " (" + out.messages.back() + ")"));
    if (!saved) {
        out.text += " header refused";
        Leave(ui, f, out);
        return out;
    }
    out.accepted = true;
    out.text += " saved on " + std::to_string(stored);
    if (stored != h.expected)
        m.rulesBroken.push_back(out.text + ": the Hijri day " + std::to_string(h.Value()) + " is " +
                                std::to_string(h.expected));
    Leave(ui, f, out);
    return out;
}

// ---- the custody clerk's asset screens ----------------------------------------------------

template <class F>
F& AssetScreen(TActor& a, void (*show)()) {
    a.session->Ui().Run([show] { show(); });
    return a.session->Module().Form<F>();
}

int32_t FieldDay(TMasterListForm& f, const char* field) {
    const TField& value = f.DataSet().FieldByName(field);
    return value.IsNull() ? 0 : value.AsInteger();
}

// What the box did with the typed text: refused it as no date, and the day its field held
// before and after.
struct TBoxRead {
    bool refused = false;
    int32_t before = 0, held = 0;
};

TBoxRead TypeInto(TUiTester& ui, TMasterListForm& f, ui::TUniCustomEdit& box, const char* field,
                  const std::string& text, TOutcome& out) {
    TBoxRead r;
    r.before = FieldDay(f, field);
    const size_t seen = out.messages.size();
    Type(ui, box, text);
    TakeMessages(ui, out);
    r.refused = Says(out.messages, seen, NoDateWords());
    r.held = FieldDay(f, field);
    return r;
}

// The box refuses a day that does not exist in words and keeps what it held; it holds any
// other as the Gregorian day the model makes of it.
void JudgeBox(TModel& m, const THijriDay& h, const TBoxRead& r, TOutcome& out) {
    if (h.missing) {
        out.text += r.refused ? " refused as no date" : " not refused";
        if (!r.refused)
            m.rulesBroken.push_back(out.text + ": a Hijri day that does not exist was taken without a word, the box "
                                               "holding " + std::to_string(r.held));
        else if (r.held != r.before)
            m.rulesBroken.push_back(out.text + ": the box's day moved from " + std::to_string(r.before) + " to " +
                                    std::to_string(r.held));
        return;
    }
    if (r.refused) {
        out.text += " refused as no date";
        m.rulesBroken.push_back(out.text + ": the Hijri day exists" +
                                (out.messages.empty() ? "" : " (" + out.messages.back() + ")"));
        return;
    }
    out.text += " held as " + std::to_string(r.held);
    if (r.held != h.expected)
        m.rulesBroken.push_back(out.text + ": the Hijri day " + std::to_string(h.Value()) + " is " +
                                std::to_string(h.expected));
}

// Save clicked, a question answered Yes; whether the screen kept the row. A refused row is
// cancelled.
bool SavedRow(TUiTester& ui, TMasterListForm& f, TOutcome& out, const char* question = nullptr) {
    ui.Click(f.btnSave);
    if (question && !ui.Dialogs().empty() && ui.Dialogs().back().Text.find(question) != std::string::npos) {
        out.messages.push_back(ui.Dialogs().back().Text);
        ui.Answer(ui::mrYes);
    }
    const size_t asked = out.messages.size();
    TakeMessages(ui, out);
    const bool kept = out.messages.size() == asked && !Editing(f.DataSet());
    if (Editing(f.DataSet())) ui.Click(f.btnCancel);
    TakeMessages(ui, out);
    return kept;
}

// The screen left without saving what was typed.
void LeaveUnsaved(TUiTester& ui, TMasterListForm& f, TOutcome& out) {
    if (Editing(f.DataSet())) ui.Click(f.btnCancel);
    CloseIfShown(ui, f, out.messages);
}

// Why the model refuses a check-out of the asset on that day, or nothing: one employee holds
// it at a time, and no check-out may begin before another has ended.
std::optional<std::string> CheckOutRefusal(const TAssetModel& held, int32_t day) {
    if (held.status != 0) return "the asset is not available";
    for (const auto& [wentOut, back] : held.custody)
        if (back == 0 || back > day) return "another check-out of it ends after that day";
    return std::nullopt;
}

// A check-out dated by the typed day, saved: taken on exactly that day where the model's list
// of the asset's moves allows it, refused where it does not.
void CheckOutTyped(TShop& shop, TActor& a, TDraw& d, const THijriDay& h, const std::string& typed, TOutcome& out) {
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    std::vector<int32_t> available;
    for (const auto& [id, held] : m.assets)
        if (held.status == 0 && !held.locked) available.push_back(id);
    auto& f = AssetScreen<TAssetcheckout>(a, ShowAssetcheckout);
    TakeMessages(ui, out);
    if (f.DataSet().State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    const int32_t asset = available.empty() ? 0 : d.Of(available);
    if (asset) {
        Type(ui, f.xAsset_id, std::to_string(asset));
        Type(ui, f.xEmp_id, d.Of(std::vector<std::string>{"7", "8"}));
    }
    out.text += " asset " + std::to_string(asset);
    const TBoxRead r = TypeInto(ui, f, f.xDate_out, "Date_out", typed, out);
    JudgeBox(m, h, r, out);
    if (!asset || r.refused || h.missing) {
        LeaveUnsaved(ui, f, out);
        return;
    }
    TAssetModel& held = m.assets[asset];
    const std::optional<std::string> refuse = CheckOutRefusal(held, h.expected);
    const int64_t before = Count(shop.Db(), "Trans_3");
    out.accepted = SavedRow(ui, f, out) && Count(shop.Db(), "Trans_3") > before;
    out.text += out.accepted ? " saved" : " refused";
    JudgeAnswer(m, "the check-out (" + out.text + ")", out.accepted, refuse, out);
    if (out.accepted) {
        const int32_t stored = shop.Db().Scalar("Select Date_out From Trans_3 Where Trans_id = (Select Max(Trans_id) "
                                                "From Trans_3)").AsInt();
        if (stored != h.expected)
            m.rulesBroken.push_back(out.text + ": the check-out was stored on " + std::to_string(stored) +
                                    ", the Hijri day is " + std::to_string(h.expected));
        if (!refuse) held.custody.emplace_back(h.expected, 0), held.status = 1;
    }
    CloseIfShown(ui, f, out.messages);
}

// An open check-out completed on the typed day, saved: taken on exactly that day unless the
// asset went out after it.
void CheckInTyped(TShop& shop, TActor& a, TDraw& d, const THijriDay& h, const std::string& typed,
                  const std::vector<int32_t>& checkedOut, TOutcome& out) {
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    const int32_t asset = d.Of(checkedOut);
    TAssetModel& held = m.assets[asset];
    const int32_t number =
        shop.Db().Scalar("Select Coalesce(Max(Trans_id), 0) From Trans_3 Where Asset_id = ? And Coalesce(Date_in, 0) = 0",
                         {asset}).AsInt();
    auto& f = AssetScreen<TAssetcheckin>(a, ShowAssetcheckin);
    TakeMessages(ui, out);
    bool found = false;
    if (number) ui.Run([&] { found = f.DataSet().Locate("Trans_id", Variant(number)); });
    out.text += " asset " + std::to_string(asset);
    if (!found) {
        out.text += ": its check-out not listed";
        m.soundRefused.push_back(out.text);
        LeaveUnsaved(ui, f, out);
        return;
    }
    const TBoxRead r = TypeInto(ui, f, f.xDate_in, "Date_in", typed, out);
    JudgeBox(m, h, r, out);
    if (r.refused || h.missing) {
        LeaveUnsaved(ui, f, out);
        return;
    }
    std::optional<std::string> refuse;
    for (const auto& [wentOut, back] : held.custody)
        if (back == 0 && h.expected < wentOut) refuse = "it went out after that day";
    out.accepted = SavedRow(ui, f, out, "check in");
    const int32_t stored =
        shop.Db().Scalar("Select Coalesce(Date_in, 0) From Trans_3 Where Trans_id = ?", {number}).AsInt();
    out.accepted = out.accepted && stored != 0;
    out.text += out.accepted ? " saved" : " refused";
    JudgeAnswer(m, "the check-in (" + out.text + ")", out.accepted, refuse, out);
    if (out.accepted) {
        if (stored != h.expected)
            m.rulesBroken.push_back(out.text + ": the check-in was stored on " + std::to_string(stored) +
                                    ", the Hijri day is " + std::to_string(h.expected));
        if (!refuse) {
            for (auto& [wentOut, back] : held.custody)
                if (back == 0) back = h.expected;
            held.status = 0;
        }
    }
    CloseIfShown(ui, f, out.messages);
}

// A box of an asset screen typed and left unsaved: what it holds is what the save would store.
// The box's page shown first where the screen has pages.
template <class F, class Box>
void UnsavedBoxTyped(TShop& shop, TActor& a, void (*show)(), Box F::*box, const char* field,
                     const THijriDay& h, const std::string& typed, TOutcome& out,
                     const std::function<void(TUiTester&, F&)>& page = {}) {
    TUiTester& ui = a.session->Ui();
    auto& f = AssetScreen<F>(a, show);
    TakeMessages(ui, out);
    if (f.DataSet().State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    TakeMessages(ui, out);
    if (page) page(ui, f);
    const TBoxRead r = TypeInto(ui, f, f.*box, field, typed, out);
    JudgeBox(shop.Model(), h, r, out);
    out.accepted = !r.refused && !h.missing;
    LeaveUnsaved(ui, f, out);
}

// A custody box deposit's date typed day, month and year into the Hijri calendar its "H"
// button opens, left unsaved: the calendar refuses a day its month has not (a 31st, or the
// 30th of a month of 29 days) in words, the voucher keeping its day; any other the voucher
// holds as its Gregorian day.
void CustodyVoucherDayTyped(TShop& shop, TActor& a, const THijriDay& h, bool arabic, TOutcome& out) {
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    TCustodyCashDeposit* f = nullptr;
    ui.Run([&] {
        ShowCustodyCashDeposit(0);
        for (ui::TUniForm* shown : a.session->Module().ShownForms())
            if (auto* form = dynamic_cast<TCustodyCashDeposit*>(shown)) f = form;
    });
    TakeMessages(ui, out);
    if (!f) {
        out.text += " the screen did not open";
        m.soundRefused.push_back(out.text);
        return;
    }
    TBoxRead r;
    r.before = f->db.FieldByName("Voucher_date").AsInteger();
    ui.Click(f->btn_Voucher_dateH);
    auto* calendar = dynamic_cast<TTUniFormCalendar*>(testing::ShownForm(a.session->Module(), "TUniFormCalendar"));
    if (!calendar) {
        out.text += " no calendar";
        m.soundRefused.push_back(out.text);
        CloseIfShown(ui, *f, out.messages);
        return;
    }
    const auto typed = [&](int value, int width) {
        const std::string text = Padded(value, width);
        return arabic ? ArabicIndic(text) : text;
    };
    ui.SetText(calendar->edtDay, typed(h.day, 2));
    ui.SetText(calendar->edtMonth, typed(h.month, 2));
    ui.SetText(calendar->edtYear, typed(h.year, 4));
    const size_t seen = out.messages.size();
    ui.Click(calendar->btnOk);
    TakeMessages(ui, out);
    r.refused = Says(out.messages, seen, NoDateWords());
    CloseIfShown(ui, *calendar, out.messages);
    r.held = f->db.FieldByName("Voucher_date").AsInteger();
    if (h.counted) {
        // The calendar names no day its month has not.
        out.text += r.refused ? " refused as no date" : " not refused";
        if (!r.refused)
            m.rulesBroken.push_back(out.text + ": the calendar took a Hijri day its month has not, the voucher "
                                               "dated " + std::to_string(r.held));
        else if (r.held != r.before)
            m.rulesBroken.push_back(out.text + ": the voucher's day moved from " + std::to_string(r.before) + " to " +
                                    std::to_string(r.held));
    } else {
        JudgeBox(m, h, r, out);
        out.accepted = !r.refused && !h.missing;
    }
    ui.Click(f->btnCancel_db);
    TakeMessages(ui, out);
    CloseIfShown(ui, *f, out.messages);
}

TOutcome AssetDateTyped(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    const THijriDay h = DrawHijriDay(d, DrawnDay(d));
    // The boxes take digits alone: the day as yyyymmdd.
    std::string typed = std::to_string(h.year) + Padded(h.month, 2) + Padded(h.day, 2);
    const bool arabic = d.Chance(30);
    std::vector<int32_t> checkedOut;
    for (const auto& [id, held] : shop.Model().assets)
        if (held.status == 1) checkedOut.push_back(id);
    static const char* const names[] = {"purchase", "service start", "removal", "sale", "check-out", "check-in"};
    if (d.Chance(15)) {
        out.text = "picks a custody deposit's day in the Hijri calendar " + Told(h, std::to_string(h.Value()), arabic) +
                   ":";
        CustodyVoucherDayTyped(shop, a, h, arabic, out);
        return out;
    }
    // An asset out is mostly brought back: the check-in its only way home.
    const int screen = !checkedOut.empty() && d.Chance(35) ? 5 : d.Below(5);
    out.text = std::string("types an asset's ") + names[screen] + " date " + Told(h, typed, arabic) + ":";
    if (arabic) typed = ArabicIndic(typed);
    switch (screen) {
        case 0:
            UnsavedBoxTyped<TAssetEdit>(shop, a, ShowAssetEdit, &TAssetEdit::xPurchase_date, "Purchase_date", h, typed,
                                        out, [](TUiTester& ui, TAssetEdit& f) { ui.ChooseTab(f.Pages, f.pgPurchase); });
            break;
        case 1:
            UnsavedBoxTyped<TAssetEdit>(shop, a, ShowAssetEdit, &TAssetEdit::xDep_date, "Dep_date", h, typed, out,
                                        [](TUiTester& ui, TAssetEdit& f) { ui.ChooseTab(f.Pages, f.pgDepreciation); });
            break;
        case 2:
            UnsavedBoxTyped<TAssetRemove>(shop, a, ShowAssetRemove, &TAssetRemove::xTrans_Date, "Trans_Date", h, typed,
                                          out);
            break;
        case 3: {
            // The sale screen lists the assets that may be sold, each row its sale.
            TUiTester& ui = a.session->Ui();
            auto& f = AssetScreen<TAssetsell>(a, ShowAssetsell);
            TakeMessages(ui, out);
            if (f.DataSet().IsEmpty()) {
                out.text += " no asset listed";
                CloseIfShown(ui, f, out.messages);
                break;
            }
            const TBoxRead r = TypeInto(ui, f, f.xSell_date, "Sell_date", typed, out);
            JudgeBox(shop.Model(), h, r, out);
            out.accepted = !r.refused && !h.missing;
            LeaveUnsaved(ui, f, out);
            break;
        }
        case 4:
            CheckOutTyped(shop, a, d, h, typed, out);
            break;
        default:
            CheckInTyped(shop, a, d, h, typed, checkedOut, out);
            break;
    }
    return out;
}

// ---- a party's statement over a month typed in Hijri -----------------------------------------

Currency HeldBy(const std::map<int32_t, Currency>& parties, int32_t party) {
    const auto at = parties.find(party);
    return at == parties.end() ? Currency() : at->second;
}

// The reader types a Gregorian month's first and last day in the Hijri calendar into a party's
// statement: it opens at what the model's months before it moved of the party and closes at
// that and the month's own; a last day its month has not (a 31st, or the 30th of a month of
// 29 days) is refused in words.
TOutcome StatementRangeTyped(TShop& shop, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    TActor& reader = shop.Actor(kMonthReaderActor);
    TUiTester& ui = reader.session->Ui();
    const bool customer = d.Chance(60);
    const db::RecordSet parties =
        shop.Db().Query(customer ? "Select Cust_id, Cust_Code From Customers Where Cust_Code Is Not Null Order By Cust_id"
                                 : "Select Vendor_id, Vendor_Code From Vendors Where Vendor_Code Is Not Null Order By "
                                   "Vendor_id");
    if (parties.Empty()) {
        out.text = "types a statement's period: no party";
        return out;
    }
    const size_t row = size_t(d.Below(int(parties.RowCount())));
    const int32_t party = parties.Value(row, 0).AsInt();
    const int32_t month = DrawnDay(d) / 100;
    // Its last day: the first of the next month, a day back.
    const int32_t next = month % 100 == 12 ? (month / 100 + 1) * 10000 + 101 : month * 100 + 101;
    const int32_t last = AddDays(next, -1);
    const int32_t from = ModelGregorianToHijri(month * 100 + 1);
    const THijriDay to = DrawHijriDay(d, last);
    const bool arabic = d.Chance(30);
    std::string fromText = HijriText(d, from / 10000, from / 100 % 100, from % 100);
    std::string toText = HijriText(d, to.year, to.month, to.day);
    out.text = std::string("the reader types ") + (customer ? "customer " : "vendor ") + std::to_string(party) +
               "'s statement of " + std::to_string(month) + " from " + fromText + " to " + Told(to, toText, arabic) +
               ":";
    if (arabic) fromText = ArabicIndic(fromText), toText = ArabicIndic(toText);

    TAccountStatement& f =
        customer ? static_cast<TAccountStatement&>(reader.session->Open<TRep430>()) : reader.session->Open<TRep423>();
    ui.SetText(f.Party.Code, parties.Value(row, 1).AsString());
    ui.Change(f.Party.Code);
    ui.SetText(f.Dates.DateRange_a, fromText);
    ui.SetText(f.Dates.DateRange_b, toText);
    const size_t seen = out.messages.size();
    ui.Click(f.btnOk);
    TakeMessages(ui, out);
    for (ui::TUniForm* shown : reader.session->Module().ShownForms())
        if (shown->Name() == "FormUrlView") ui.CloseForm(*shown);
    const bool refused = Says(out.messages, seen, NoDateWords());
    const bool printed = out.messages.size() == seen;
    if (to.missing || to.counted) {
        out.text += refused ? " refused as no date" : " not refused";
        if (!refused) m.rulesBroken.push_back(out.text + ": the statement took a Hijri day its month has not");
        return out;
    }
    if (!printed) {
        out.text += " refused";
        m.rulesBroken.push_back(out.text + ": the Hijri days exist" +
                                (out.messages.empty() ? "" : " (" + out.messages.back() + ")"));
        return out;
    }
    out.accepted = true;
    Currency opening, moved;
    for (const auto& [when, money] : m.months) {
        const Currency held = HeldBy(customer ? money.customers : money.vendors, party);
        if (when < month) opening += held;
        if (when == month) moved += held;
    }
    const std::optional<std::pair<Currency, Currency>> shown = StatementOpeningAndClosing(reader, f.LastPrint());
    if (!shown) {
        m.rulesBroken.push_back(out.text + " printed a statement that could not be read");
        return out;
    }
    out.text += " opens at " + shown->first.ToString() + ", closes at " + shown->second.ToString();
    if (shown->first != opening || shown->second != opening + moved)
        m.rulesBroken.push_back(out.text + " (debit less credit); the model's months say " + opening.ToString() +
                                " and " + (opening + moved).ToString());
    return out;
}

}  // namespace

TOutcome HijriTypedDate(TShop& shop, TActor& a, TDraw& d) {
    // The custody clerk dates the assets' moves; now and then a reader types a statement's
    // period; the other clerks date their documents' headers.
    if (std::string(a.spec->name) == "nora") return AssetDateTyped(shop, a, d);
    if (d.Chance(25)) return StatementRangeTyped(shop, d);
    return HeaderDateTyped(shop, a, d);
}

}  // namespace tallyra::simulation
