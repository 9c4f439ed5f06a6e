#pragma once
// Inside the simulator: the shop's sessions, the model the operations keep of what each
// store and booking should hold, and the reading of a step's drawn numbers.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/DocumentForm.h"
#include "platform/rtl/Currency.h"
#include "reports/DocumentPrint.h"
#include "simulation/ShopSimulator.h"
#include "testing/ScreenFixture.h"

namespace tallyra {
class TStockTaking;
class TQueryWindowSource;
class TBookEdit;
class TDocumentForm;
class TCustodyVoucherForm;
class TMasterLayOut;
class TItemEdit;
class TListPickerForm;
}  // namespace tallyra

namespace tallyra::simulation {

// A booking the simulator made, and whether it should still hold its stock.
struct TBookingModel {
    int32_t store = 1;
    std::string item;
    Currency qty;
    bool holds = true;
};

// What lines of a kit moved: the kits, and the parts they took, each line's share of a part
// rounded on its own as the line left. The item ledger files the lines under the kit, whose
// month total the recipe makes parts of at once.
struct TKitLinesMoved {
    Currency kits;
    std::map<std::string, Currency> parts;
};
using TKitsMoved = std::map<std::string, TKitLinesMoved>;

// An invoice the simulator saw an offer or a booking become: its source, and what the
// invoice took from the store by item in base units (an offer's kit as the parts its lines
// took, and its lines by kit), as the model reckoned it from what the users typed on the
// source.
struct TConvertedModel {
    bool booking = false;
    int32_t source = 0;
    std::map<std::string, Currency> took;
    TKitsMoved kits{};
};

// A web order the customer made: the base units it booked of each item, and whether it
// should still hold them.
struct TWebOrderModel {
    int32_t store = 1;
    std::map<std::string, Currency> lines;
    // Each item's price and tax a piece, as the cart showed them when she ordered.
    std::map<std::string, std::pair<Currency, Currency>> shown;
    bool holds = true;
};

// What each party and box should hold from the money the users moved, debit less credit:
// a customer's debt, a vendor's advance, the money in a box.
struct TMoneyModel {
    std::map<int32_t, Currency> customers, vendors, tills;
    Currency cashBox, custodyBox;
    bool operator==(const TMoneyModel&) const = default;
};
// What a money voucher of an amount moves in the money model; the party is the customer or
// vendor it carries; cash says it was paid in cash (a cheque or a card moves no box).
using TMoneyMove = std::function<void(TMoneyModel&, Currency amount, int32_t party, bool cash)>;

// A money product as the shop rounds it, figured by the simulator on the raw four-decimal
// values: once, halves to even.
Currency Product(Currency a, Currency b);
// A document line's money as the shop charges it, figured by the simulator on the raw
// values, each figure on the whole line and rounded once: the goods, qty x amount; less the
// discount, the line's percent of the goods where the percent is what was given (the unit's
// stored discount is the percent's rounding and does not give the percent back), else qty x
// the unit's discount; plus the tax, qty x the unit's tax taken to eight places.
struct TChargedLine {
    Currency qty, amount, discount, percent;  // percent 0 when the line has none
    double unitTax = 0;
};
Currency LineCharge(const TChargedLine& line);
// The same as the engine keeps it: the parties' balances and the boxes' ledgers.
TMoneyModel EngineMoney(db::Connection& db);
// What an operation changed of sums kept by party or till (after less before), added
// (sign 1) or taken (sign -1) into the model's balances.
void MoveBySums(std::map<int32_t, Currency>& balances, const std::map<int32_t, Currency>& before,
                const std::map<int32_t, Currency>& after, int sign);

// A document's total as the firm's rounding leaves it, by the simulator's own arithmetic
// (TotalsRounding.cpp): 0 leaves it, 1 takes it to whole units (halves up), 2 up to the next
// half; a total of nothing or less is left as it is.
Currency RoundTotal(int rounding, Currency amount);
// What a live invoice charges by the simulator's own arithmetic from what its users typed
// or were given (each line's quantity, unit amount, discount and tax, the header's extra
// cost, discount and paid amount), beside what its header says.
struct TOwnCharge {
    int32_t party = 0;
    Currency items;                  // the sum of each line's LineCharge (its tax in where it counts)
    Currency extra, discount, paid;  // the header's, as given
    Currency itemsSaid, netSaid;     // what the header says, to compare
    Currency Net() const { return RoundTotal(rounding, items + extra - discount); }
    int32_t date = 0;  // the document's date, as typed or given
    int rounding = 0;  // the firm's rounding its total was written under (RoundTotal)
};
// Which documents: the header and line tables, the lines' unit amount (Cost or Price), the
// party column, the key's extra join (a till's lines by their terminal), the type, whether
// the line's tax is part of its amount and whether the header has a net cost to check.
struct TChargedKind {
    const char *header, *lines, *amount, *party, *key;
    int type;
    bool tax, net;
};
// Purchase invoices, sales invoices and till sales, and their returns.
const std::vector<TChargedKind>& ChargedKinds();
// The live documents of the kind by (store, number, terminal); lines of an item without VAT
// that carry tax join `breaches` when given, but for a sales invoice's line whose offer or
// booking booked that tax (a web order taxes every item).
std::map<std::tuple<int, int, int>, TOwnCharge> OwnCharges(db::Connection& db, const TChargedKind& k,
                                                           std::vector<std::string>* breaches);

// One live document of the kind by (store, number, terminal); nothing charged when missing.
TOwnCharge OwnCharge(db::Connection& db, const char* header, int type, const std::tuple<int, int, int>& key);

// What the live invoices charged less what was paid at once, by customer (sales) and by
// vendor (purchases), and what was paid at once, by the simulator's own arithmetic.
struct TInvoiceMoney {
    std::map<int32_t, Currency> customers, vendors;
    Currency salesPaid, purchasesPaid;
};
TInvoiceMoney InvoiceMoney(db::Connection& db);
// Whether the operations of the kind make invoices, typed or converted from an offer, a
// booking or an order: the money model follows what the step changed of the invoices' money.
bool MakesInvoices(const std::string& kind);
// The money model moved by that change: a sale raises the customer's debt and brings what
// was paid into the cash box; a purchase is owed to the vendor, and what was paid leaves the
// box when purchases affect it.
void FollowInvoices(TMoneyModel& money, const TInvoiceMoney& before, const TInvoiceMoney& after,
                    bool purchasesInCashBox);
// The same by the day (yyyymmdd) of each invoice's date.
std::map<int32_t, TInvoiceMoney> InvoiceMoneyByDay(db::Connection& db);
// The month (yyyymm) of a date.
inline int32_t MonthOf(int32_t date) { return date / 100; }
// A money model moved by another (sign 1) or less it (sign -1); the boxes and parties of
// the month-by-month figures only (the customers, the vendors and the cash box).
void AddMoney(TMoneyModel& into, const TMoneyModel& moved, int sign);

// The web customer and the session she shops in.
inline constexpr int32_t kWebCustomer = 15;
inline constexpr int kWebActor = 6;
// The reader of the reports, a user of every store who draws no operation.
inline constexpr int kReaderActor = 7;
// A second reader, of the statements month by month: a statement's opening follows the
// party and period its screen last confirmed, so the whole-period statements keep the first
// reader's screens to themselves.
inline constexpr int kMonthReaderActor = 8;

// A line sold on known terms: the item, its unit's factor, the units sold and what each
// was charged by the simulator's own arithmetic (the price, the class discount, the tax),
// and the units its returns took back.
struct TSoldLine {
    std::string item;
    Currency factor, qty, price, disc, tax, returned;
    // The unit the line was sold in, and for a kit the parts one base unit of it took when
    // it was sold (empty for an item that is not a kit): its returns give back those parts.
    int unit = 1;
    std::map<std::string, Currency> parts;
    // The discount's percent where the line keeps the class's percent (0 where a typed price
    // made the discount an amount), and the unit's tax unrounded (tax is its rounding).
    Currency percent;
    double exactTax = 0;
    // What the line charged, by LineCharge, and what each of its units was charged: that
    // spread over the units and cut at the fourth decimal.
    Currency Charge() const { return LineCharge({qty, price, disc, percent, exactTax}); }
    Currency UnitValue() const;
};
// A return the simulator made of one sold line: the line's key and the units it took back.
struct TReturnMade {
    std::tuple<int32_t, int32_t, int32_t> line;
    Currency qty;
};

// A unit of an item no other operation uses, added on the item's screen: its factor (0
// while the item has no such unit) and the document lines that took it, by line table,
// store, type, number and row.
struct TPackModel {
    Currency factor;
    std::vector<std::tuple<std::string, int32_t, int32_t, int32_t, int32_t>> lines;
    Currency box;  // the factor of A4's box unit, which no document takes (0 while it has none)
};
// An item kept by batches and expiry dates, in pieces and cartons of 12, that only the
// offers across batches use (see SalesOperations.cpp); the web shop does not show it.
inline constexpr const char* kDatedItem = "A7";

// The item and unit the users give that pack, and the box unit beside it.
inline constexpr const char* kPackItem = "A4";
inline constexpr int kPackUnit = 2, kBoxUnit = 3;

// The parts of a kit and how many of each one kit takes.
using TRecipe = std::map<std::string, Currency>;
// A document line the simulator put an item on, by line table, store, type (-1 for a table
// of one kind of document), number and row.
using TLineRef = std::tuple<std::string, int32_t, int32_t, int32_t, int32_t>;
// Whether any of the lines is still stored (another user may have deleted it since: the one
// thing here the model cannot know).
bool LinesStored(db::Connection& db, const std::vector<TLineRef>& lines);
// The kits of the shop's seeding and their recipes, and the seeding itself (see KitOperations.cpp).
const std::map<std::string, TRecipe>& SeededKits();
void SeedKits(db::Connection& db);
// What moving base units of an item moves in a store: the item itself, or for a kit its
// parts by the recipe given (a kit holds no stock of its own).
std::map<std::string, Currency> Moved(const std::string& item, Currency base, const TRecipe& parts);
// The price of each item's unit as the shop's seeding set it.
std::map<std::pair<std::string, int>, Currency> SeededPrices();
// The items the web shop offers and the web prices the seeding gives them, as typed.
const std::map<std::string, std::string>& SeededWebPrices();

// What the web shop asks for an item before tax: the web price the seeding gave it, else its
// base unit's list price (PriceOperations.cpp); and the tax the shop adds to a price at the
// shared settings' percent, figured by the model itself.
struct TModel;
Currency WebPrice(TModel& m, const std::string& item);
Currency WebTaxOf(const TModel& m, const std::string& item, Currency price);

// Whether an item carries the sales tax (at the shop's percent, TModel::webTax): the
// simulator's own knowledge of the world it seeded.
bool TaxedItem(const std::string& item);

// A custody voucher as its user typed it (see CustodyDeskOperations.cpp): its kind and
// whether it named an expense type, its date, its debit and credit, its custodian (0 for
// none) and pay method (0 cash, 1 cheque, 2 card), and whether it is still live.
struct TCustodyVoucherModel {
    int32_t kind = 0;
    bool expense = false;
    int32_t date = 0;
    Currency debits, credits;
    int32_t custodian = 0;
    int pay = 0;
    bool live = true;
};
// What movements by date hold on a day: the sum of those dated on it or before.
inline Currency HeldOn(const std::map<int32_t, Currency>& byDate, int32_t day) {
    Currency held;
    for (const auto& [date, moved] : byDate)
        if (date <= day) held += moved;
    return held;
}
// A money voucher of the cash box, a customer or a vendor as its user typed it, as the
// day book should list it: its date, its debit and credit, and whether it is still live.
struct TDayVoucher {
    int32_t date = 0;
    Currency debits, credits;
    bool live = true;
};

// A fixed asset as the model keeps it (AssetModel.cpp): its fields as the asset screen's
// save keeps what the clerk typed, its state as the asset screens left it, the removals
// stored against it, and the depreciation schedule the model figures itself.
struct TAssetRowModel {
    int n = 0;
    int32_t date = 0;
    Currency amount, total, value;
    bool operator==(const TAssetRowModel&) const = default;
};
struct TAssetModel {
    Currency qty, start, salvage, percent;
    int life = 1, unit = 3, method = 0;
    int32_t depDate = 0;  // the day the periods count from
    int status = 0;       // 0 available, 1 checked out, 2 sold, 3 scrapped
    bool locked = false;
    int32_t lastRemoval = 0;                         // the latest removal's date, confirmed or not
    int32_t lastConfirmedRemoval = 0;                // the latest confirmed removal's date
    // Its check-outs in the order they were taken: the day it went out and the day it came
    // back, none while it is still out.
    std::vector<std::pair<int32_t, int32_t>> custody;
    std::vector<std::pair<int, Currency>> removals;  // confirmed re-plans: position, quantity
    std::vector<TAssetRowModel> rows;
};
// The asset screen's fields as its boxes hold them when the clerk saves.
struct TAssetTyped {
    Currency qty, start, salvage, percent;
    int life = 1, unit = 3, method = 0;
    int32_t purchase = 0, depDate = 0;
};
// Why the asset screen must refuse to save those fields, or nothing.
std::optional<std::string> AssetRefusal(const TAssetTyped& t);
// The asset the save makes of them (an existing one's state kept), its schedule planned.
TAssetModel SavedAsset(const TAssetTyped& t, const TAssetModel* was);
// Why a removal of `removed` pieces dated `date` must be refused, or nothing; a confirmed
// removal taken: the asset's quantity, salvage value, lock and schedule after it.
std::optional<std::string> RemovalRefusal(const TAssetModel& a, Currency removed, int32_t date);
void Remove(TAssetModel& a, Currency removed, int32_t date);
// The date one life unit (day, week, month, year) later; a day past a shorter month's end
// is clipped to it. And today, by the model's own clock.
int32_t NextPeriod(int32_t date, int unit);
int32_t ModelToday();
// The date that many days later (earlier when negative).
int32_t AddDays(int32_t date, int days);
std::vector<std::string> AssetSchedules(db::Connection& db, const TModel& model);

struct TModel {
    // What each store should hold of each item (received less issued), from the accepted
    // operations alone.
    std::map<std::pair<int32_t, std::string>, Currency> stock;
    // The same moved month by month (store, item, yyyymm): each movement in the month of
    // its document's header date. An operation names the date of the document it moved
    // stock in (stockDate; none: today's, the date a new document takes), or moves stock of
    // several dates itself (MoveStockOn), as a re-dated document moves its lines' stock from
    // its old month into its new one.
    std::map<std::tuple<int32_t, std::string, int32_t>, Currency> stockMonths;
    // The kit lines moved in each month whose parts the model took line by line (store, kit,
    // yyyymm): a month's fractions of a kit leave more or less of a part than the recipe
    // makes of their total in the kit's ledger.
    std::map<std::tuple<int32_t, std::string, int32_t>, TKitLinesMoved> kitLineMonths;
    // The same again day by day (store, item, yyyymmdd): what a back-dated document may take
    // is what every later day still holds.
    std::map<std::tuple<int32_t, std::string, int32_t>, Currency> stockDays;
    int32_t stockDate = 0;
    std::map<std::pair<int32_t, std::string>, Currency> stockDatedThisStep;
    // The money the users moved: every operation moves it by what its user did, never by
    // what the engine holds.
    TMoneyModel money;
    // The custody box's movements by their dates, as the custody vouchers moved it; a
    // draw of the whole part of what the box holds on its day draws all of it.
    std::map<int32_t, Currency> custodyByDate;
    Currency CustodyBoxOn(int32_t day) const {
        Currency held;
        for (const auto& [date, moved] : custodyByDate)
            if (date <= day) held += moved;
        return held;
    }
    // The bookings made, by number.
    std::map<int32_t, TBookingModel> bookings;
    // The live invoices made from offers and bookings, by store and number.
    std::map<std::pair<int32_t, int32_t>, TConvertedModel> converted;
    // What the web customer put into her cart and has not ordered yet, by the store she
    // added it in (her favourite store as then saved) and item, in pieces: the first "add
    // to cart" one (none when the store held none), each further one one more while the
    // stock the store held when the line was made covers it; a quantity chosen in the cart
    // window that one. A line stays in its store when her favourite store changes after.
    struct TCartLine {
        Currency qty, seen;
    };
    std::map<std::pair<int32_t, std::string>, TCartLine> cart;
    // The sales tax the shop's shared settings hold, in percent, as the clerks last saved it:
    // what the web shop's pages, its cart and its orders add to a price, and what a credit
    // invoice's new line takes. The seeding leaves it at none.
    Currency webTax;
    // The web orders made, by store and number.
    std::map<std::pair<int32_t, int32_t>, TWebOrderModel> webOrders;
    // What two users acting on one thing at once left wrong (both changes kept, the loser
    // not told, a document half-written), as the operation saw it.
    std::vector<std::string> raceBreaches;
    // What a user did that nothing in the shop's rules could refuse, and was refused.
    std::vector<std::string> soundRefused;
    // The stores the acting user may use, and the documents each store held before the step.
    std::vector<int> allowedStores;
    std::map<int32_t, int64_t> documentsBefore;
    // Whether the step may raise a customer's debt (the credit limit applies after it).
    bool raisesDebt = false;
    // The hurtful inputs the run may draw.
    bool forgedStores = true, hijriDates = true;
    // The adjustment each stocktaking's adaptation made, by store and number: the item it
    // moves and what it should take in (a surplus counted) and out (a shortage), in base
    // units. A surplus taken out as a negative shortage leaves the store's balance right
    // and the adjustment, the item's months and every movement report wrong.
    struct TAdaptation {
        std::string item;
        Currency in, out;
    };
    std::map<std::pair<int32_t, int32_t>, TAdaptation> adaptations;
    // What an operation saw break a rule the model figures itself: an outlay beyond the
    // whole units the box holds taken, a straight-line schedule's periods other than the
    // start less the salvage over the life, a till sale paid by card saying it was cash.
    std::vector<std::string> rulesBroken;

    // The lines the simulator sold on terms it knows (see ReturnOperations.cpp), by store,
    // invoice and row, and the returns it made of them, by store and number.
    std::map<std::tuple<int32_t, int32_t, int32_t>, TSoldLine> soldLines;
    std::map<std::pair<int32_t, int32_t>, TReturnMade> returnsMade;
    // Where a document's lines or header differ from what the simulator's own arithmetic
    // says of what the user typed (a discount, a tax, a credit), or a sound line was refused.
    std::vector<std::string> termBreaches;
    // The pack unit the users gave an item on its screen (see MasterDataChanges.cpp).
    TPackModel pack;
    // What a screen, a print or a file showed that the model says otherwise (a shortfall the
    // checkout did not tell, a label's price, what another installation read from a file).
    std::vector<std::string> shownWrong;
    // The names visitors registered, and how many registrations the shop kept from them.
    std::set<std::string> registered;
    int registrationsKept = 0;
    // The fixed assets the custody clerk entered, by number (see AssetModel.cpp).
    std::map<int32_t, TAssetModel> assets;

    // What the store holds of an item, every day's movements together.
    Currency Held(int32_t store, const std::string& item) const {
        auto at = stock.find({store, item});
        return at == stock.end() ? Currency() : at->second;
    }
    // What the store may still give of it today: the lowest it closes at today or on any
    // later day (a document dated later may already have taken part of today's), with what
    // the step moved and has not dated yet.
    Currency Stock(int32_t store, const std::string& item) const;
    // What the open bookings and web orders hold of an item in a store: still on the shelf,
    // so a count of the shelf finds it there, though the store can no longer sell it.
    Currency Booked(int32_t store, const std::string& item) const {
        Currency held;
        for (const auto& [number, b] : bookings)
            if (b.holds && b.store == store && b.item == item) held += b.qty;
        for (const auto& [key, order] : webOrders) {
            if (!order.holds || key.first != store) continue;
            const auto line = order.lines.find(item);
            if (line != order.lines.end()) held += line->second;
        }
        return held;
    }
    // What the users moved of the customers, the vendors and the cash box in each month
    // (yyyymm), by the dates they typed or their documents carry; the shop's seeded money
    // lies in the seed's month. A statement of a month opens at what the months before it
    // moved.
    std::map<int32_t, TMoneyModel> months;
    // The cash box's movements by the day (yyyymmdd) of the voucher or invoice that moved it:
    // a draw dated back may take only what every day from its own on still holds.
    std::map<int32_t, Currency> cashDays;
    // What the step moved, by month (its parties name the statements to read again), the
    // part of it an operation put into months itself, and the date its user typed for the
    // rest (0 when it typed none).
    std::map<int32_t, TMoneyModel> stepMonths;
    TMoneyModel datedThisStep;
    int32_t stepDate = 0;
    // What a screen offered the user that the model's own figures disagree with (the due
    // amount an unpaid list gives a voucher).
    std::vector<std::string> offeredWrong;
    // Whether the step moved the custody box (its cash book is read again).
    bool custodyStep = false;
    // The custody vouchers the users typed, by kind and number; what each custodian holds
    // (debits less credits) and the box's cheques and card slips, by the vouchers' dates.
    std::map<std::pair<int32_t, int32_t>, TCustodyVoucherModel> custodyVouchers;
    std::map<int32_t, std::map<int32_t, Currency>> custodianByDate;
    std::map<int32_t, Currency> custodyChequesByDate, custodyCardsByDate;
    // The money vouchers the users typed, by type and number, and the days the step moved
    // any of them on or off (their day book is read again).
    std::map<std::pair<int32_t, int32_t>, TDayVoucher> dayVouchers;
    std::set<int32_t> dayBookDays;
    // Each kit's recipe as the seeding and the users on the item's screen set it, and the
    // lines the simulator put a kit on (an offer's too): while one is stored, the recipe
    // stays what they took.
    std::map<std::string, TRecipe> kits = SeededKits();
    std::map<std::string, std::vector<TLineRef>> kitLines;
    // The price of each item's unit as the seeding and the users on the item's screen set it:
    // what the till charges for a line whose price the cashier leaves alone.
    std::map<std::pair<std::string, int>, Currency> listPrices = SeededPrices();
    // The till lines sold at the list price (see PriceOperations.cpp), by store, till, sale
    // and row: what each unit was charged, its tax beside it, and the units given back.
    struct TTillSold {
        std::string item;
        Currency qty, price, tax, returned;
    };
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, TTillSold> tillSold;
    // What each live return against an invoice or a till sale credits by the model's own
    // arithmetic, by type (a till's -8), store, number and till, with the lines and header it
    // was figured from (see ReturnCredits.cpp); a price typed on a return line, by store,
    // type, number and row; what each till sale took in and had not given back before the step.
    struct TReturnCredit {
        std::string shape;
        int32_t party = 0, date = 0;
        Currency credit;
        Currency value;  // what it credits before the firm's rounding of the invoice's returns together
    };
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, TReturnCredit> returnCredits;
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, Currency> returnPrices;
    std::map<std::tuple<int32_t, int32_t, int32_t>, Currency> tillSaleLeft;
    // What open bookings and web orders held aside on the shelf at the end of each day
    // (store, item; yyyymmdd): still on the shelf, out of what the store may sell.
    std::map<std::pair<int32_t, std::string>, std::map<int32_t, Currency>> bookedDays;
    // Whether the purchases move the cash box, as the firm's settings were last saved (a
    // fresh installation's: they do): what a purchase paid at once and a vendor's cash
    // voucher take from the box or leave in it.
    bool purchasesInCashBox = true;
    // The "Has VAT" and the web price a manager saved on an item while a step holds them
    // changed (ItemTermsOperations.cpp); the seeding's hold for every other item.
    std::map<std::string, bool> vatSaved;
    std::map<std::string, Currency> webPriceSaved;
    // Each till's box by the day (yyyymmdd) of what moved it (a voucher's typed date, a
    // sale's or a return's day), till by till: a till may pay out on a day only the lowest it
    // closes a month at from that day's month on, with what the step moved and has not dated
    // yet.
    std::map<int32_t, std::map<int32_t, Currency>> tillDays;
    Currency TillMayPay(int32_t till, int32_t day) const;
    // The firm's rounding of document totals as its settings were last saved (RoundTotal: a
    // fresh installation rounds none), and whether batches and expiry dates are kept (they
    // are). The shop rounds a credit or purchase invoice's total as its figures are written
    // and keeps it so: each live one's total before rounding, by type, store and number, with
    // the rounding in force when it last changed (TotalsRounding.cpp).
    int totalsRounding = 0;
    bool expiryTracked = true;
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::pair<Currency, int>> roundedTotals;
};
// Base units of an item (a kit's parts by its recipe) moved in a store by a document
// dated `date`: the stock and its month.
void MoveStockOn(TModel& model, int32_t store, const std::string& item, Currency qty, int32_t date);
// What the step moved of the stock beyond what its operation dated itself goes into the
// month of stockDate, else of the new document it saved, else today's; `before` is the
// stock ahead of the step.
void DateTheStock(TModel& model, const std::map<std::pair<int32_t, std::string>, Currency>& before,
                  int32_t documentDate);
// A kit's stock the operations moved as the kit itself (a line of a kit retyped or given
// back on a screen that knows no recipe) moved into its parts by the model's recipe.
void FoldKits(TModel& model);
// Kit lines moved on the date (sign -1 out of the store, 1 back into it), noted for the
// kit's months in the item ledger.
void NoteKitLines(TModel& model, int32_t store, const TKitsMoved& moved, int sign, int32_t date);
// The money model, its month and the cash box's day moved by `move` (applied to what moved
// alone): a voucher, invoice or return of that date.
void MoveDated(TModel& model, int32_t date, const std::function<void(TMoneyModel&)>& move);
// The money model followed the invoices day by day, as FollowInvoices follows them.
void FollowInvoiceDays(TModel& model, const std::map<int32_t, TInvoiceMoney>& before,
                       const std::map<int32_t, TInvoiceMoney>& after, bool purchasesInCashBox);
// What the step moved beyond what its operation dated itself goes into the month of the
// date its user typed; false when it moved money and typed no date.
bool DateTheRest(TModel& model, const TMoneyModel& before);
// The money model moved month by month by what the returns of a kind credit (by month and
// party, after less before), added (sign 1) or taken (sign -1) into the parties of `field`.
void FollowCredits(TModel& model, const std::map<int32_t, std::map<int32_t, Currency>>& before,
                   const std::map<int32_t, std::map<int32_t, Currency>>& after,
                   std::map<int32_t, Currency> TMoneyModel::*field, int sign);

// What the live returns of a type (6 purchase, 8 sales) credit by month and party, by the
// model's own arithmetic from what the users typed on them and on their invoices
// (ReturnCredits.cpp); for FollowCredits.
std::map<int32_t, std::map<int32_t, Currency>> ReturnCreditsByMonth(TShop& shop, int type);
// What an invoice charged (its lines less its discount, with its extra cost) and what its
// live returns of the type credit together, both by the model's own arithmetic: the shop
// takes a return only while the credits stay within the charge. And the units those returns
// give back: an invoice with goods returned keeps its lines, date and figures.
struct TInvoiceCredits {
    Currency charged, credited;
    Currency returned;
    // The invoice's paid units, those its live returns brought back, and what its units' cut
    // values leave of its goods charge: the return that brings back its last paid unit takes
    // that too (CreditOf).
    Currency bought, paidBack, cutLeft;
    // What the live returns credit before the firm's rounding (credited is after it).
    Currency valued;
    // The rounding its returns are figured under (ReturnsRounding).
    int rounding = 0;
    // What the invoice charged for each paid unit of each line, by row: its total as the
    // firm's rounding left it shared over its units.
    std::map<int32_t, Currency> unitValue;
    Currency CreditOf(Currency paid, Currency unitValue, Currency paidBackBesides) const;
    // What the live returns' lines credit (the cut's rest in; extra costs, discounts and the
    // firm's rounding left out), in all and by return number, and their paid units by invoice
    // row; the invoice's goods charge and each line's paid units and gross, by row.
    Currency goodsCredited, goodsCharge;
    std::map<int32_t, Currency> goodsOf, paidBackByRow;
    std::map<int32_t, std::pair<Currency, Currency>> lineGross;
    // Whether returns whose lines credit `goods`, giving back `back` paid units by invoice
    // row, stay within what the invoice charged for those units, until every paid unit is
    // back: a return that took the cut's rest holds it only while all of them are.
    bool WithinUnitsBack(Currency goods, const std::map<int32_t, Currency>& back) const;
};
TInvoiceCredits InvoiceCredits(TShop& shop, int type, int32_t store, int32_t invoice);
// A saved document as the shop keeps it (DocumentChanges.cpp): its header's date, figures
// and whether it is deleted, and its live lines' quantities and amounts, as one text.
std::string StoredShape(db::Connection& db, int32_t store, int type, int32_t number);
// What the live returns at the tills refund, by till, the same way: a return pays back its
// lines at what the sale charged for each unit and its extra cost, never more than the sale
// took in beyond what pays for the goods it keeps; `before` reads, ahead of the step, what
// each sale took in.
std::map<int32_t, Currency> TillRefunds(TShop& shop, bool before);

// The master rows of the shop's stores, parties and items with their units (A1 in pieces,
// cartons of 12 and boxes of 6, A7 kept by batches in pieces and cartons of 12, the others
// in pieces), as every installation of it starts.
void SeedShopItems(db::Connection& db);

// The documents and lines each store holds, in every store-keyed document table there is.
std::map<int32_t, int64_t> DocumentsPerStore(db::Connection& db);

// A step's numbers, read in order; past the last the reading starts again.
class TDraw {
public:
    explicit TDraw(const TStep& step) : step_(step) {}
    uint32_t Next() { return step_.draw[next_++ % step_.draw.size()]; }
    int Below(int n) { return n <= 0 ? 0 : int(Next() % uint32_t(n)); }
    template <class T>
    const T& Of(const std::vector<T>& choices) {
        return choices[size_t(Below(int(choices.size())))];
    }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    const TStep& step_;
    size_t next_ = 0;
};

class TShop;

// One user's session in the shop.
struct TActor {
    const TActorSpec* spec = nullptr;
    std::unique_ptr<testing::TScreenSession> session;
};

// The money model's move of a voucher the actor saves on the screen of that kind: the cash
// box's deposit (3) and draw (4), a customer's receipt (0), outlay (1) and adjustment (2),
// a vendor's receipt (5), payment (6) and adjustment (7) in Vouchers; the till's deposit
// (3) and draw (4) in POS_Vouchers.
TMoneyMove VoucherMove(TActor& a, bool till, int type);

// What an operation did: its readable line, and whether the shop took it.
struct TOutcome {
    std::string text;
    bool accepted = false;
    std::vector<std::string> messages;  // every message box the user met
    // The header date of the new document the step saved (SaveNewHeader): the month its
    // stock lies in, unless the operation dated its stock itself (0: today's).
    int32_t documentDate = 0;
};

class TShop {
public:
    explicit TShop(EngineParam engine);
    ~TShop();
    TShop(const TShop&) = delete;
    TShop& operator=(const TShop&) = delete;

    TActor& Actor(int index) { return actors_[size_t(index)]; }
    db::Connection& Db();
    TModel& Model() { return model_; }
    const TModel& Model() const { return model_; }
    EngineParam Engine() const { return engine_; }

    // The reports the report checks read, made once by the reader (see ReportChecks.cpp):
    // each party's statement, the cash book, each store's stock report.
    void PrepareReports();
    const std::map<int32_t, TDocumentPrint>& CustomerStatements() const { return customerStatements_; }
    const std::map<int32_t, TDocumentPrint>& VendorStatements() const { return vendorStatements_; }
    const TDocumentPrint& CashBookPrint() const { return cashBook_; }
    const std::map<int32_t, TDocumentPrint>& StockReports() const { return stockReports_; }
    // Each store's stock report by batch, the report's other query.
    const std::map<int32_t, TDocumentPrint>& DetailedStockReports() const { return detailedStockReports_; }

private:
    void Seed();
    EngineParam engine_;
    std::vector<TActor> actors_;
    TModel model_;
    bool reportsReady_ = false;
    std::map<int32_t, TDocumentPrint> customerStatements_, vendorStatements_, stockReports_;
    TDocumentPrint cashBook_;

public:
    // A party's statement of one month (yyyymm), confirmed by the second reader and read at
    // once; the cash book of one month, made the first time it is asked for (see
    // ReportChecks.cpp).
    std::optional<TPrintData> MonthStatement(bool customer, int32_t party, int32_t month);
    const TDocumentPrint& MonthCashBook(int32_t month);

private:
    std::map<int32_t, TDocumentPrint> monthCashBooks_;
    std::map<int32_t, TDocumentPrint> detailedStockReports_;

public:
    // The reports confirmed again at their next reading: a cash book lists the vendors'
    // vouchers by whether purchases moved the box when it was confirmed (SettingsOperations.cpp).
    void ConfirmReportsAgain() {
        reportsReady_ = false;
        monthCashBooks_.clear();
    }
};

// Runs the operation of the step's kind as its actor; the outcome says what happened.
TOutcome RunOperation(TShop& shop, const TStep& step);

// The shop's answer to a step whose answer the model decides, set against the model's: a
// step no rule refuses (`refuse` empty) must be taken, one a rule refuses (`refuse` says
// which) must not be; a disagreement either way is noted for the checks.
void JudgeAnswer(TModel& m, const std::string& what, bool taken, const std::optional<std::string>& refuse,
                 const TOutcome& out);
// Every open box answered with its first button; their texts join the messages.
void TakeMessages(ui::TUiTester& ui, std::vector<std::string>& messages);
// Days around today as the run moves it (month and year ends among them), the dates
// operations draw; the last is the latest.
const std::vector<int32_t>& DrawnDates();

// ---- what a user does on any screen (Operations.cpp) -----------------------------------

void TakeMessages(ui::TUiTester& ui, TOutcome& out);
void Type(ui::TUiTester& ui, ui::TUniCustomEdit& edit, const std::string& text);
// A cell of the current line typed as the browser sends it; false when the grid has no such column.
bool TypeCell(ui::TUiTester& ui, TDocumentForm& f, const std::string& field, const std::string& text);
bool Editing(const Tx60ADODataSet& ds);
// Whether the form is still shown: a cancel on a screen left without any document closes
// (and frees) it, so nothing of it may be touched afterwards.
bool StillShown(ui::TUiTester& ui, const ui::TUniForm& f);
// The form closed unless a cancel closed it already; the boxes met join the messages.
void CloseIfShown(ui::TUiTester& ui, ui::TUniForm& f, std::vector<std::string>& messages);
// The screen given up as the user leaves it: what is being typed cancelled, then closed.
void Leave(ui::TUiTester& ui, TDocumentForm& f, TOutcome& out);
// The screen of that kind opened on its saved document of that number (a new one it opened on
// given up); the caller sees from CurrentNumber() whether it was reached.
template <class F>
F& OpenOnNumber(TActor& a, int32_t number, TOutcome& out) {
    auto& f = a.session->template Open<F>();
    ui::TUiTester& ui = a.session->Ui();
    TakeMessages(ui, out);
    if (f.db1.State() == TDataSetState::dsInsert) ui.Click(f.btnCancel);
    ui.Run([&] { f.OpenOn(number); });
    TakeMessages(ui, out);
    return f;
}
// The document of that number deleted on its own screen as its user would: opened on it, its
// Delete pressed and the screen left. False (", not found" told) when the screen did not reach it.
template <class F>
bool DeleteOnItsScreen(TActor& a, int32_t number, TOutcome& out) {
    auto& f = OpenOnNumber<F>(a, number, out);
    ui::TUiTester& ui = a.session->Ui();
    if (f.CurrentNumber() != number) {
        out.text += ": not found";
        Leave(ui, f, out);
        return false;
    }
    ui.Click(f.btnDel);
    TakeMessages(ui, out);
    Leave(ui, f, out);
    return true;
}
int64_t Count(db::Connection& db, const std::string& table);
// What the lines of a table matching `where` hold in their own units as the screens kept
// them (column: "Qty", or kBoughtQty with the bonus units); see Operations.cpp.
inline constexpr const char* kBoughtQty = "Qty + Coalesce(Bonus_Qty, 0)";
Currency Kept(db::Connection& db, const std::string& table, const std::string& column, const std::string& where);
// The base units in one unit of the item, from the item's units (1 for an unknown unit).
Currency UnitFactor(db::Connection& db, const std::string& item, int unit);

// ---- inputs drawn to hurt -----------------------------------------------------------------

struct TItemChoice {
    const char* item;
    int unit;
    int factor;
};
// A1 in pieces, cartons of 12 and boxes of 6; A2 and A4 in pieces.
const std::vector<TItemChoice>& ItemChoices();
const std::vector<std::string>& Quantities();
const std::vector<std::string>& Prices();
Currency Qty(const std::string& text);
// A stored amount, nothing for Null: as the column keeps it, or read from a floating column.
Currency Amount(const Variant& v);
Currency FloatAmount(const Variant& v);
// Whether the typed text is a whole positive number (what screens of whole units keep as typed).
bool WholeUnits(const std::string& text);
// The day as the actor types it: in the Hijri calendar half the time when that is the
// actor's calendar.
std::string TypedDate(const TShop& shop, const TActor& a, TDraw& d, int32_t date);
// The actor's own store, or now and then one the user may not use (a forged request).
int32_t DrawStore(const TShop& shop, const TActor& a, TDraw& d, bool& forged);
std::string Describe(const TItemChoice& i, const std::string& qty);
// The document's store as the form holds it.
int32_t StoreOf(TDocumentForm& f);
// The number of one of the live documents a query lists, drawn; 0 when it lists none.
int32_t DrawNumber(db::Connection& db, TDraw& d, const std::string& sql);
// A new document: its header typed by `header`, saved. False when the shop refused it (the
// outcome says so and the screen is left).
bool SaveNewHeader(ui::TUiTester& ui, TDocumentForm& f, TOutcome& out, const std::function<void()>& header);
// "Adapt" on a stocktaking sheet, its question answered Yes; the number of the adjustment
// the sheet became (0 when it became none).
int32_t AdaptSheet(ui::TUiTester& ui, db::Connection& db, TStockTaking& f, int32_t store, int32_t sheet, TOutcome& out);
struct TLineSaved {
    bool taken = false;
    int factor = 1;  // the unit's factor the line was typed in
};
// A new line: the item, its unit where the screen has the column, the quantity and whatever
// `more` types; saved. Taken when `table` gained a line; a refused line is cancelled.
TLineSaved SaveNewLine(ui::TUiTester& ui, db::Connection& db, TDocumentForm& f, const TItemChoice& i,
                       const std::string& qty, TOutcome& out, const std::function<void()>& more = {},
                       const char* table = "Trans_b");

// ---- lists answered in the middle of an action (Pickers.cpp) ------------------------------

// The picker's row of that key chosen with Enter; false (the picker left with Escape) when
// it is not shown or lists no such row.
// `seen` reads the row before it is chosen.
bool ChooseInPicker(ui::TUiTester& ui, const std::string& picker, const std::string& keyField, const Variant& key,
                    const std::function<void(TListPickerForm&)>& seen = {});
// Post on a conversion list's document of that number: the question answered Yes, the book
// number's prompt given `book`, the store picker `store`; the messages join the outcome.
// False when the list does not hold the number.
bool PostListed(ui::TUiTester& ui, TQueryWindowSource& list, ui::TUniButton& post, int32_t number,
                const std::string& book, int32_t store, TOutcome& out);
// A picker with nothing to offer says so first and opens afterwards, empty: left with
// Escape, as the user leaves it, when it is shown.
void LeaveEmptyPicker(ui::TUiTester& ui, const std::string& picker, TOutcome& out);
// A new return on its screen: the sale's number typed into its box, "Add" on the lines, the
// sale's line of that row chosen in the picker; false when the picker does not offer it.
bool PickSoldLine(ui::TUiTester& ui, TDocumentForm& f, ui::TUniCustomEdit& saleBox, int32_t sale,
                  const std::string& picker, int32_t row, TOutcome& out,
                  const std::function<void(TListPickerForm&)>& seen = {});
// The same line given back: `qty` typed into its units and the line saved. Whether the
// return kept a new row of `table`; none when the picker did not offer the line, which is
// then noted (a breach while `left` units are left, shown as `leftText`) and the screen left.
// The picker must offer the `left` units, of `factor` base units each, as what is left.
std::optional<bool> ReturnSoldUnits(TModel& m, ui::TUiTester& ui, db::Connection& db, TDocumentForm& f,
                                    ui::TUniCustomEdit& saleBox, int32_t sale, const std::string& picker, int32_t row,
                                    const std::string& table, const std::string& qty, Currency left,
                                    const std::string& leftText, TOutcome& out, Currency factor = Currency(1));
// The number of a row of the list, drawn; 0 for an empty list.
int32_t DrawListed(const TQueryWindowSource& list, TDraw& d);
// The number of a row of a conversion list the actor opens and reads (`read`), drawn, the
// list closed again; 0 for none.
template <class L, class Base>
int32_t DrawFromList(TActor& a, TDraw& d, TOutcome& out, void (Base::*read)()) {
    auto& list = a.session->template Open<L>();
    (list.*read)();
    const int32_t number = DrawListed(list.List, d);
    CloseIfShown(a.session->Ui(), list, out.messages);
    return number;
}

// What the store holds of the item that no booking or web order holds: what a document may
// take out again, erring low (ReturnOperations.cpp).
Currency Free(const TModel& m, int32_t store, const std::string& item);
// Sales on known terms and their returns, changed or deleted afterwards (ReturnOperations.cpp);
// the check of what they found.
TOutcome SaleOnTerms(TShop& shop, TActor& a, TDraw& d);
// The same sale of the items given (a kit, a unit of a factor the users chose); midway runs
// once the header is saved, before the first line (another session changing what the
// lines take meanwhile).
TOutcome SellOnTerms(TShop& shop, TActor& a, TDraw& d, const std::vector<TItemChoice>& items,
                     const std::function<void(TOutcome&)>& midway = {});
// A sale on terms of its usual items, midway run once its header is saved.
TOutcome SaleOnTermsWhile(TShop& shop, TActor& a, TDraw& d, const std::function<void(TOutcome&)>& midway);
TOutcome ReturnOnTerms(TShop& shop, TActor& a, TDraw& d);
TOutcome ReturnChange(TShop& shop, TActor& a, TDraw& d);
// The store's returns on terms (store, number) still as the simulator made them; those
// another user changed since are left out, and forgotten by the model when `forget`.
std::vector<std::pair<int32_t, int32_t>> ReturnsStillAsMade(TModel& m, db::Connection& db, int32_t store,
                                                            bool forget);
std::vector<std::string> SoldTerms(db::Connection& db, const TModel& model);
// A unit added to an item, its factor changed or the unit deleted on the item's screen, and
// goods received in it (MasterDataChanges.cpp).
TOutcome PackUnitChange(TShop& shop, TActor& a, TDraw& d);
// The items screen standing on the item; null (the screen closed, the model told) when it
// cannot find it.
TItemEdit* OpenItemScreen(TActor& a, TModel& m, const std::string& item, TOutcome& out);
TOutcome PackReceive(TShop& shop, TActor& a, TDraw& d);
// Kits sold beside their parts, a kit's recipe changed on the item's screen, A4 sold in its
// pack (KitOperations.cpp).
TOutcome KitSale(TShop& shop, TActor& a, TDraw& d);
TOutcome KitRecipeChange(TShop& shop, TActor& a, TDraw& d);
TOutcome PackSale(TShop& shop, TActor& a, TDraw& d);
// A unit repriced on the item's screen; the till charging the list price of a line whose
// price the cashier leaves alone, its tax as typed, and its return (PriceOperations.cpp).
TOutcome Reprice(TShop& shop, TActor& a, TDraw& d);
TOutcome TillSaleAtListPrice(TShop& shop, TActor& a, TDraw& d);
// The same, midway run once the till's screen is open, before the first line.
TOutcome TillSellAtListPrice(TShop& shop, TActor& a, TDraw& d, const std::function<void(TOutcome&)>& midway);
TOutcome TillReturnAtListPrice(TShop& shop, TActor& a, TDraw& d);
// A cash invoice left unpaid, given back in part, then paid for what was kept.
TOutcome CashPaidAfterReturn(TShop& shop, TActor& a, TDraw& d);
// The web shop's page and an item's page read by the web customer: the items offered (no
// kit) and the price each shows.
TOutcome WebItemPage(TShop& shop, TActor& a, TDraw& d);
// A vendor's offer deleted, then sought in a new collection and ordered from the one that
// held it (OfferDeletions.cpp).
TOutcome OfferDeletedInCollection(TShop& shop, TActor& a, TDraw& d);

// The custody desk's operations (their screens' names clash with the money vouchers', so
// they live in a unit of their own).
TOutcome CustodyDeposit(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyDraw(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyOutlay(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyCollect(TShop& shop, TActor& a, TDraw& d);
// An outlay of all the custody box holds on the day, fraction and all: only its whole units
// may go.
TOutcome CustodyOutlayOfBox(TShop& shop, TActor& a, TDraw& d);
// What a custodian holds of the custody money, by the model's books.
Currency CustodianHolds(const TModel& m, int32_t custodian);
// A custody voucher's date picked with its form's calendar button, in the Hijri calendar
// when asked (CustodyDeskOperations.cpp).
void PickVoucherDate(ui::TUiTester& ui, TCustodyVoucherForm& f, int32_t date, bool hijri);
// A custody voucher the shop took, given its number: the model's record of it, and the
// box's pay method, the custodian and the box's days moved by it (sign 1) or back (-1).
void PostCustodyVoucher(TModel& model, int32_t number, const TCustodyVoucherModel& v, int sign);
// The custody desk's expense outlays and draws, adjustments (and their deletion), collects
// in cheques and card slips, cheque and card draws, and saved vouchers changed.
TOutcome CustodyExpenseOutlay(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyExpenseDraw(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyAdjustment(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyAdjustmentDelete(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyCollectByCheque(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyChequeDraw(TShop& shop, TActor& a, TDraw& d);
TOutcome CustodyVoucherEdit(TShop& shop, TActor& a, TDraw& d);
// A money voucher of the Vouchers table the users saved, changed or deleted, as the day
// book should list it, its type's amount typed (debits/credits on an adjustment) on the
// side the type keeps it (DayBookChecks.cpp).
TDayVoucher TypedDayVoucher(int type, int32_t date, const std::string& amount);
void NoteDayVoucher(TModel& model, int type, int32_t number, const TDayVoucher& v);
// The day book of each day the step moved a voucher on or off lists the model's own
// vouchers of that day; the custody ledgers close each month where the model's do.
std::vector<std::string> DayBook(TShop& shop);
std::vector<std::string> CustodyLedgerMonths(db::Connection& db, const TModel& model);

// The adjustment voucher (StockOperations.cpp).
TOutcome StockAdjustment(TShop& shop, TActor& a, TDraw& d);
// Sales offers and their conversion; bookings after their first save (SalesOperations.cpp).
TOutcome SalesOffer(TShop& shop, TActor& a, TDraw& d);
TOutcome OfferConversion(TShop& shop, TActor& a, TDraw& d);
TOutcome BookingChange(TShop& shop, TActor& a, TDraw& d);
// A7 received into two batches, then offered in cartons or pieces and converted: the
// store's batches together decide. An invoice made from an offer or a booking deleted, its
// source then listed for conversion again (and at times converted anew).
TOutcome OfferAcrossBatches(TShop& shop, TActor& a, TDraw& d);
TOutcome ConvertedInvoiceDelete(TShop& shop, TActor& a, TDraw& d);
// The booking (store, number) the model follows just became the newest invoice: noted with
// what it held (call before its holds are cleared).
void NoteBookingConverted(TShop& shop, int32_t store, int32_t number);
// The invoice (store, number) made from a source was deleted: the model's source holds its
// stock again as it did before (a booking or a web order reserves again; an offer holds
// nothing), and the invoice is no longer followed.
void SourceGivenBack(TShop& shop, int32_t store, int32_t invoice);
// The purchasing chain before the invoice (PurchasingOperations.cpp).
TOutcome PurchaseOrder(TShop& shop, TActor& a, TDraw& d);
TOutcome OrderConversion(TShop& shop, TActor& a, TDraw& d);
TOutcome PriceRequest(TShop& shop, TActor& a, TDraw& d);
TOutcome VendorOffer(TShop& shop, TActor& a, TDraw& d);
TOutcome OfferToOrder(TShop& shop, TActor& a, TDraw& d);
TOutcome OfferCollection(TShop& shop, TActor& a, TDraw& d);
// Saved money vouchers changed, back-dated or deleted (VoucherOperations.cpp).
TOutcome VoucherEdit(TShop& shop, TActor& a, TDraw& d);
TOutcome VoucherDelete(TShop& shop, TActor& a, TDraw& d);
// Saved documents opened again: a line retyped or deleted, the document deleted or
// re-dated (DocumentChanges.cpp).
TOutcome ReceiveChange(TShop& shop, TActor& a, TDraw& d);
TOutcome IssueChange(TShop& shop, TActor& a, TDraw& d);
TOutcome TransferChange(TShop& shop, TActor& a, TDraw& d);
TOutcome PurchaseInvoiceChange(TShop& shop, TActor& a, TDraw& d);
TOutcome SalesInvoiceChange(TShop& shop, TActor& a, TDraw& d);
TOutcome PurchaseReturnChange(TShop& shop, TActor& a, TDraw& d);
TOutcome SalesReturnChange(TShop& shop, TActor& a, TDraw& d);
// The fixed assets (AssetOperations.cpp).
TOutcome AssetEntry(TShop& shop, TActor& a, TDraw& d);
TOutcome AssetCheckOut(TShop& shop, TActor& a, TDraw& d);
TOutcome AssetCheckIn(TShop& shop, TActor& a, TDraw& d);
TOutcome AssetMove(TShop& shop, TActor& a, TDraw& d);
TOutcome AssetRemoval(TShop& shop, TActor& a, TDraw& d);
TOutcome AssetSale(TShop& shop, TActor& a, TDraw& d);
TOutcome BackDatedAssetMove(TShop& shop, TActor& a, TDraw& d);
// The till's discounts, a line changed before the sale is paid, a paid sale taken apart
// (TillOperations.cpp).
TOutcome TillDiscount(TShop& shop, TActor& a, TDraw& d);
TOutcome TillLineEdit(TShop& shop, TActor& a, TDraw& d);
TOutcome TillDelete(TShop& shop, TActor& a, TDraw& d);
// A data collector's count read into a stocktaking sheet and adapted, a receiving voucher
// sent to another installation (ExchangeOperations.cpp).
TOutcome CollectorImport(TShop& shop, TActor& a, TDraw& d);
TOutcome ExchangeFile(TShop& shop, TActor& a, TDraw& d);
// Goods received and their labels printed from the voucher (LabelOperations.cpp).
TOutcome LabelPrint(TShop& shop, TActor& a, TDraw& d);
// A visitor registering as a web customer, with or without a store (RegistrationOperations.cpp).
TOutcome WebRegistration(TShop& shop, TActor& a, TDraw& d);
// The web shop: the customer's order and cancellation, the staff's handling of web orders.
// A web order the shop no longer holds stock for (cancelled or deleted, by the customer or
// the staff) gives its units back to the model; nothing for an order the model does not
// follow or no longer holds.
void FollowOrder(TShop& shop, int32_t store, int32_t number);
// The shop page as the web customer's browser shows it after "Search" with an empty box;
// null when the shop shows none.
TMasterLayOut* ShopPage(TActor& a, TOutcome& out);
TOutcome WebOrder(TShop& shop, TActor& a, TDraw& d);
// The shop's tax saved by a clerk in another session while the customer's cart is open, and
// her web order after it, booked at what the cart showed her.
TOutcome WebOrderAcrossTaxChange(TShop& shop, TActor& a, TDraw& d);
TOutcome FavouriteStoreChangedUnderCart(TShop& shop, TActor& a, TDraw& d);
// The reader, a user of every store, in a session of his own beside the actor's.
std::unique_ptr<testing::TScreenSession> OtherUser(TActor& a);
// The shop's tax saved as that percent by a clerk in a session of his own beside the actor's
// (the actor's session keeps whatever copy it read at its login).
void SaveTaxElsewhere(TShop& shop, TActor& a, Currency percent);
TOutcome WebCancel(TShop& shop, TActor& a, TDraw& d);
TOutcome WebDelivery(TShop& shop, TActor& a, TDraw& d);
// The clerk's bookings screen standing on the booking (the new header it opens on given
// up); null, the screen closed, when it is not found.
TBookEdit* OpenBooking(TActor& a, int32_t number, TOutcome& out);
// Two users on one thing at once.
TOutcome RaceWebOrder(TShop& shop, TActor& a, TDraw& d);
TOutcome RaceConvertBooking(TShop& shop, TActor& a, TDraw& d);
TOutcome RaceLastUnits(TShop& shop, TActor& a, TDraw& d);
TOutcome RaceEditInvoice(TShop& shop, TActor& a, TDraw& d);
// Vouchers started from the unpaid-invoice lists, and two clerks paying the same invoice
// from them at once (PartyOperations.cpp).
TOutcome PayFromUnpaidSales(TShop& shop, TActor& a, TDraw& d);
TOutcome PayFromUnpaidPurchases(TShop& shop, TActor& a, TDraw& d);
TOutcome RacePayUnpaid(TShop& shop, TActor& a, TDraw& d);
// A credit sales invoice with goods given back against it repriced, which the shop must
// refuse (ReturnedInvoiceOperations.cpp).
TOutcome RepriceReturnedInvoice(TShop& shop, TActor& a, TDraw& d);
// Inputs at the edges of the shop's rules, the answer decided by the model
// (BoundaryOperations.cpp): the stock issued or sold, the credit limit, an invoice's paid
// amount, the cash box and a till's box drawn.
TOutcome EdgeIssue(TShop& shop, TActor& a, TDraw& d);
TOutcome EdgeSale(TShop& shop, TActor& a, TDraw& d);
TOutcome EdgePurchasePaid(TShop& shop, TActor& a, TDraw& d);
TOutcome EdgeCashDraw(TShop& shop, TActor& a, TDraw& d);
TOutcome EdgeTillDraw(TShop& shop, TActor& a, TDraw& d);
// The same edges dated back into an earlier month: an issue and a cash draw of what every
// month from its own on still holds, or one unit more.
TOutcome BackDatedIssue(TShop& shop, TActor& a, TDraw& d);
TOutcome BackDatedCashDraw(TShop& shop, TActor& a, TDraw& d);
// What another session changes under an open screen (SharedChanges.cpp): a party the form
// chose deleted on its own screen before the save; the firm's tax or a list price saved
// while a credit invoice or a till sale is open.
TOutcome RowDeletedUnderForm(TShop& shop, TActor& a, TDraw& d);
TOutcome SettingChangedUnderForm(TShop& shop, TActor& a, TDraw& d);
// A store withdrawn from a clerk on the allowed-stores screen while his voucher in it is open.
TOutcome StoreWithdrawnUnderForm(TShop& shop, TActor& a, TDraw& d);
// An offer deleted by another user while the clerk's list of offers to convert shows it.
TOutcome OfferDeletedUnderConversion(TShop& shop, TActor& a, TDraw& d);
// A new item deleted by another user while a clerk's line types it.
TOutcome ItemDeletedUnderLine(TShop& shop, TActor& a, TDraw& d);
// A second program on the shop's database killed at a drawn writing statement of a unit
// while it saves a receiving line (KillOperations.cpp); the shop goes on as after a restart.
TOutcome KillMidSave(TShop& shop, TActor& a, TDraw& d);
// A saved receiving voucher's line retyped while another user changes that line, deletes it or
// the voucher, or retypes another line (StaleRowOperations.cpp).
TOutcome LineChangedUnderForm(TShop& shop, TActor& a, TDraw& d);
// An item's unit retyped or deleted on the items screen while a receiving line has chosen it
// unsaved (UnitUnderLineOperations.cpp).
TOutcome UnitChangedUnderLine(TShop& shop, TActor& a, TDraw& d);

}  // namespace tallyra::simulation

namespace tallyra::simulation {
// ---- the stock day by day (StockDays.cpp) ----------------------------------------------

// What a store's item moved by day (yyyymmdd).
std::map<int32_t, Currency> StockDaysOf(const TModel& model, int32_t store, const std::string& item);
// The lowest the store holds of the item at the close of `day` or of any later day: what a
// document dated then may take while every later day stays covered.
Currency LowestStockFrom(const TModel& model, int32_t store, const std::string& item, int32_t day);
// What a count of the shelf finds at the close of `day`: what the store held then and what
// open bookings and web orders held aside on it then.
Currency ShelfOn(const TModel& model, int32_t store, const std::string& item, int32_t day);
// What bookings and web orders hold aside now noted as today's closing.
void NoteBookedToday(TModel& model);
// A booking's or web order's reservation moved on its own day (given back, changed, or taken
// into an invoice): the stock from that day on, and what bookings held aside on each day.
void MoveReservationOn(TModel& model, int32_t store, const std::string& item, Currency qty, int32_t date);
// The date a booking or web order of the store was made on, as its header carries it: what
// it reserved left the store's stock on that day, and comes back to it there when released.
int32_t BookingDate(TShop& shop, int32_t store, int32_t number);
}  // namespace tallyra::simulation

namespace tallyra::simulation {
// ---- the shop's days (LivedDays.cpp) ----------------------------------------------------

// The days a run lives through: from the seed's day on, today moves a few days forward every
// few steps (a stream of its own drawn from the seed), across month and year ends.
void LiveThroughDays(uint64_t seed, std::vector<TStep>& steps);
// The day the run lives on (yyyymmdd), the model's today; 0 outside a run that moves it.
int32_t LivedToday();
// While it lives, the shop's clock and the model's today stand on the day given and move as
// told (a day of 0 leaves both on the machine's); then both come back.
class TLivedDay {
public:
    explicit TLivedDay(int32_t day);
    ~TLivedDay();
    TLivedDay(const TLivedDay&) = delete;
    TLivedDay& operator=(const TLivedDay&) = delete;
    void MoveTo(int32_t day);

private:
    bool moved_ = false;
};

// The web customer's cart as WebOrder fills and orders it (WebOperations.cpp): the item's
// card clicked that many times (false when the page offers none); the cart window opened and
// its offers checked (false when it did not open); "Make Order" in the window and then in the
// checkout, atCheckout run once the checkout is open, the order made joining the model.
bool AddToWebCart(TShop& shop, TActor& a, TMasterLayOut& page, const std::string& item, int times, TOutcome& out);
bool OpenWebCart(TShop& shop, TActor& a, TOutcome& out);
void OrderWebCart(TShop& shop, TActor& a, TOutcome& out, const std::function<void()>& atCheckout);
// An item's "Allow sell" changed on the items screen while a credit invoice, a till sale or
// the web cart holds it (ItemFlagOperations.cpp).
TOutcome AllowSellChangedUnderSale(TShop& shop, TActor& a, TDraw& d);
// A right of a clerk's taken by the administrator while his voucher is open, then his next
// line (RightOperations.cpp).
TOutcome RightTakenUnderForm(TShop& shop, TActor& a, TDraw& d);
// The firm's settings that change the figures saved on the general settings screen: the
// sales tax, and while no purchase was saved, whether purchases move the cash box
// (SettingsOperations.cpp). Each day opens with one such save, drawn from its seed.
TOutcome FirmSettingsChange(TShop& shop, TActor& a, TDraw& d);

}  // namespace tallyra::simulation

namespace tallyra::simulation {
// ---- an item's terms under open sales (ItemTermsOperations.cpp) --------------------------

// Whether the item carries VAT now, by the model: what a manager saved on it, else the seeding's.
inline bool TaxedNow(const TModel& m, const std::string& item) {
    const auto at = m.vatSaved.find(item);
    return at != m.vatSaved.end() ? at->second : TaxedItem(item);
}
// An item's "Has VAT", unit price or web price changed on the items screen while a credit
// invoice, a till sale or the web cart holds it, then the line saved or the cart ordered.
TOutcome ItemTermsChangedUnderSale(TShop& shop, TActor& a, TDraw& d);
// A till's sale left unpaid, the other till's payment and return of it refused, its own
// till's taken (TwoTillOperations.cpp).
TOutcome TwoTillsOnOneSale(TShop& shop, TActor& a, TDraw& d);
}  // namespace tallyra::simulation

namespace tallyra::simulation {
// ---- the firm's rounding of totals (TotalsRounding.cpp) ----------------------------------

// The rounding an invoice of the type (5 purchase, 7 credit sale) comes to with that total
// before rounding: the one it was last written under while its total stays, else the one in
// force now (its figures changed in this step).
int RoundingOf(const TModel& m, int type, int32_t store, int32_t number, Currency total);
// The model whose rounding OwnCharges reads while a run keeps it.
const TModel* ModelInUse();
class TModelInUse {
public:
    explicit TModelInUse(const TModel& m);
    ~TModelInUse();
    TModelInUse(const TModelInUse&) = delete;
    TModelInUse& operator=(const TModelInUse&) = delete;
};
// After each step: each live rounded invoice noted with the rounding it was written under,
// and the returns' credits figured under the rounding the step saved them with (nothing to
// do while none was ever in force, unless asked to even so).
void NoteRoundedTotals(TShop& shop, bool evenWithoutRounding = false);
// The rounding an invoice's returns are figured under: the firm's of now when it takes the
// invoice's figures (its items and extra cost less its discount) to what it charged, else the
// first of none, whole units and half units that does, so that its returns, all given back,
// credit what it charged whatever the firm's rounding did since.
int ReturnsRounding(const TModel& m, Currency figures, Currency charged);
// What a return crediting `value` before rounding comes to: the rounding of every live
// return of its invoice together, less what the others already credit. `self` is the
// return's own kept figure when it is saved again (it is not among the others).
Currency ReturnNet(const TModel& m, const TInvoiceCredits& credits, Currency value,
                   const TModel::TReturnCredit* self = nullptr);
}  // namespace tallyra::simulation

namespace tallyra::simulation {
// ---- returns on terms (ReturnOperations.cpp, ReturnPiecesOperations.cpp) -------------------

// `qty` (as typed) of a line sold on terms given back on a new return in the actor's store,
// judged by the model (whole units of a line sold whole, within what is left and what the
// invoice charged) and followed when taken: the return's number, 0 when the shop refused it.
int32_t GiveBackOnTerms(TShop& shop, TActor& a, const std::tuple<int32_t, int32_t, int32_t>& key,
                        const std::string& qty, TOutcome& out);
// A line sold on terms given back in pieces, in whole units and in fractions, one of its
// returns deleted and what is left given back again.
TOutcome ReturnInPieces(TShop& shop, TActor& a, TDraw& d);
}  // namespace tallyra::simulation

namespace tallyra::simulation {
// ---- dates typed in the Hijri calendar (HijriDateOperations.cpp) --------------------------

// The model's own arithmetic Hijri calendar: a month's days (29 or 30), the Gregorian day
// (yyyymmdd) of a Hijri day (the 30th of a month of 29 days counts on into the next month's
// first; 0 for a month outside 1..12 or a day outside 1..30), and the Hijri day (yyyymmdd)
// of a Gregorian one.
int ModelHijriMonthDays(int year, int month);
int32_t ModelHijriToGregorian(int year, int month, int day);
int32_t ModelGregorianToHijri(int32_t date);
// A header's date typed in the Hijri calendar on one of the screens the clerks date their
// documents on; now and then on an Arabic keyboard or a day the calendar does not have.
TOutcome HijriTypedDate(TShop& shop, TActor& a, TDraw& d);
// A party statement's opening and closing, debit less credit, as its print shows them
// (ReportChecks.cpp); nothing when the print cannot be read.
std::optional<std::pair<Currency, Currency>> StatementOpeningAndClosing(TActor& reader, const TDocumentPrint& print);
}  // namespace tallyra::simulation

namespace tallyra::simulation {
// F12 on a credit invoice's line, and F12, F11 or F9 on a till's, pressed while the line's
// quantity is still in its cell's editor (CellEditorKeyOperations.cpp).
TOutcome KeysWithCellOpen(TShop& shop, TActor& a, TDraw& d);
}  // namespace tallyra::simulation

namespace tallyra::simulation {
// The assets at the edges of their rules (AssetRuleEdges.cpp): a salvage value typed below
// nothing; a sale dated before the asset last moved; a check-out begun before its last
// check-in; an asset a confirmed removal locked edited. A converted invoice's lines retyped
// (ConvertedInvoiceLines.cpp).
TOutcome AssetSalvageBelowNothing(TShop& shop, TActor& a, TDraw& d);
TOutcome AssetSaleBeforeLastMove(TShop& shop, TActor& a, TDraw& d);
TOutcome AssetCheckOutOverlapping(TShop& shop, TActor& a, TDraw& d);
TOutcome LockedAssetEdit(TShop& shop, TActor& a, TDraw& d);
TOutcome ConvertedInvoiceLineEdit(TShop& shop, TActor& a, TDraw& d);
}  // namespace tallyra::simulation
