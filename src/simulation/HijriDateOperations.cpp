// A document's date typed in the Hijri calendar into the date box of a screen's header: as
// yyyy-mm-dd, yyyy/m/d or yyyymmdd (a year of four digits first reads year, month, day in any
// date format the firm chose), now and then on an Arabic keyboard. The model turns the day it
// names into the Gregorian day by its own count of days and predicts what the box keeps: the
// header saved on exactly that day. Now and then the day is one its month does not have: the
// 30th of a month of 29 days, which the calendar counts on into the first of the next month,
// or a 31st, which no Hijri month has and the box refuses in words; a header saved after that
// refusal keeps the day the box held before. A typed date is taken as the day it names or
// refused aloud; it never lands on any other day.
#include <functional>

#include "inventory/Stock_Adjust.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Taking.h"
#include "inventory/Stock_Transfer.h"
#include "purchasing/Purchase_Order_Price_Request.h"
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
    static const std::vector<const char*> words{"Invalid Hijri date", "Invalid date", "التاريخ الهجري غير صحيحة",
                                                "قيمة التاريخ غير صحيحة"};
    return words;
}

}  // namespace

TOutcome HijriTypedDate(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    // The store clerks date the store's documents and offers; the purchasing clerk his requests.
    const bool purchasing = std::string(a.spec->name) == "khalid";
    const TDatedScreen& screen = d.Of(purchasing ? PurchasingScreens() : StoreScreens());
    // A day the other kinds date documents on, or today, as the Hijri day it is.
    const int32_t gregorian = d.Chance(40) ? ModelToday() : d.Of(DrawnDates());
    const int32_t hijri = ModelGregorianToHijri(gregorian);
    int year = hijri / 10000, month = hijri / 100 % 100, day = hijri % 100;
    // Now and then a day its month does not have: the 30th of a month of 29 days near it
    // (this one or the next), or a 31st.
    const int odd = d.Below(8);
    const bool counted = odd == 0 || odd == 1, missing = odd == 2;
    if (counted) {
        if (ModelHijriMonthDays(year, month) == 30) month = month % 12 + 1, year += month == 1 ? 1 : 0;
        if (ModelHijriMonthDays(year, month) == 30) month = month % 12 + 1, year += month == 1 ? 1 : 0;
        day = 30;
    }
    if (missing) day = 31;
    const int32_t expected = ModelHijriToGregorian(year, month, day);
    std::string typed = HijriText(d, year, month, day);
    const bool arabic = d.Chance(30);
    out.text = "types the " + std::string(screen.name) + "'s date " + typed + (arabic ? " on an Arabic keyboard" : "") +
               (missing ? " (no such Hijri day)" : " (" + std::to_string(expected) + ")") +
               (counted ? " (a 30th its month has not)" : "") + ":";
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

    if (missing) {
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
    if (stored != expected)
        m.rulesBroken.push_back(out.text + ": the Hijri day " + std::to_string(year * 10000 + month * 100 + day) +
                                " is " + std::to_string(expected));
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
