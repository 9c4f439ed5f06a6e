/*
 * Turns a voucher number, a search or a day into a TDocumentPrint description and hands it to
 * RunDocumentPrint. A voucher print is looked up by report number in kMembers; its row supplies
 * the screen key, the right, the Where values, the layouts and the variables, while the list and
 * the cash book build their descriptions by hand. VouchersSql gives all of them the same select,
 * to which each adds its own Where and order. The layout chooser and the variables are callbacks
 * that work later on the data read, so a description holds no amounts itself. The texts depend on
 * the session's language when the description is built and again when its variables are made.
 */
#include "custody/cash/CustodyVoucherPrints.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/ReportLoading.h"
#include "lib/IntDates.h"
#include "shell/MainModule.h"
#include "shell/SessionSqlMain.h"

namespace tallyra {

namespace {

// What a member writes in words: "_Words" from Credits or Debits, or the adjustment's two
// variables "_CreditWords" and "_DebitWords", each empty unless its amount is above 0.
enum class TWords { Credits, Debits, Both };
// The expense type's names: as they are, or after their captions (the box draw).
enum class TExpenseNames { Plain, Captioned };

// One row of the table below. The rows are filled by position, so a new field in the middle would
// shift the values after it; adding it at the end with a default, as the expense names do, leaves
// the existing rows alone.
struct TMember {
    int report;
    // The key is both registered as a screen and used to check the print right, so the two uses
    // cannot drift apart. The English title comes before the Arabic one, the order RegisterScreen
    // is called with.
    const char *key, *titleE, *titleA;
    int kind;
    const char* condition;             // read besides kind and number
    // The position in the list is the pay method, so the order matters: for 402, method 1 takes
    // "CL_402-2". A name need not carry the report's number: 417 prints with "CL_468".
    std::vector<const char*> layouts;  // by pay method 0, 1, 2; a single one serves them all
    TWords words;
    int footer;  // the first of the five advice footer lines printed as "Audit_1".."Audit_5"; 0 none
    TPrintRight right;
    TExpenseNames expense = TExpenseNames::Plain;
};

using enum TPrintRight;

// Card-paid outlays, expense outlays and insurance outlays have layouts of their own, as
// the collecting slip has: their saves print too.
const TMember kMembers[] = {
    {402,
     "Rep_402",
     "Custody Collecting receipt",
     "سند قبض عهدة ",
     0,
     "",
     {"CL_402-1", "CL_402-2", "CL_402-3"},
     TWords::Credits,
     1,
     Silent},
    {410,
     "CL_Rep_410",
     "Custody Print outlay receipt",
     "طباعة سند صرف عهدة ",
     1,
     "",
     {"CL_410-1", "CL_410-2", "CL_410-3"},
     TWords::Debits,
     6,
     Silent},
    {465,
     "Rep_465",
     "Print Expence outlay receipt Custody ",
     " عهدة  طباعة سند مصروفات",
     1,
     " And cVouchers.ExpenseType > 0",
     {"CL_465-1", "CL_465-2", "CL_465-3"},
     TWords::Debits,
     6,
     Silent},
    {406,
     "Rep_406",
     "Print adjustment receipt Custody ",
     " عهدة  طباعة سند تسوية",
     2,
     "",
     {"CL_406"},
     TWords::Both,
     0,
     Shown},
    {411,
     "CL_Rep_411",
     "Custody Print cash deposit receipt",
     "طباعة سند إيداع نقدي بالصندوق عهدة ",
     3,
     "",
     {"CL_411"},
     TWords::Credits,
     0,
     Silent},
    {412,
     "CLRep_412",
     "Custody Print cash draw receipt",
     "طباعة سند سحب نقدي من الصندوق عهدة ",
     4,
     "",
     {"CL_412"},
     TWords::Debits,
     0,
     Silent,
     TExpenseNames::Captioned},
    {443,
     "Rep_443",
     "Collecting Insurance receipt Custody ",
     " عهدة  سند قبض تأمين",
     5,
     "",
     {"CL_443-1", "CL_443-2"},
     TWords::Credits,
     1,
     Shown},
    {444,
     "Rep_444",
     "Print outlay Insurance receipt Custody ",
     " عهدة  طباعة سند صرف تأمين",
     6,
     "",
     {"CL_444-1", "CL_444-2", "CL_444-3"},
     TWords::Debits,
     6,
     Shown},
    {440,
     "Rep_440",
     "Print cash Insurance deposit receipt Custody ",
     " عهدة    طباعة سند إيداع نقدي بصندوق التأمين",
     7,
     "",
     {"CL_440"},
     TWords::Credits,
     0,
     Shown},
    {441,
     "Rep_441",
     "Print cash Insurance draw receipt Custody ",
     " عهدة  طباعة سند سحب نقدي من صندوق التأمين",
     8,
     "",
     {"CL_441"},
     TWords::Debits,
     0,
     Shown},
    {413,
     "CLRep_413",
     "Custody Print cheque draw receipt ",
     "طباعة سند سحب شيك من الصندوق عهدة ",
     9,
     "",
     {"CL_413"},
     TWords::Debits,
     0,
     Silent},
    {417,
     "CL_Rep_417",
     "Custody Print credit card draw receipt",
     "طباعة سند سحب كارت إئتمان من الصندوق عهدة ",
     10,
     "",
     {"CL_468"},
     TWords::Debits,
     0,
     Silent},
};

// Runs during static initialization, and must stay below kMembers: objects of one source file are
// built in the order they are defined, and the table holds vectors that have to exist before this
// loop reads them. The list and the cash book have no row in the table, so they are registered by
// hand.
const TRegistrar registration([] {
    for (const TMember& m : kMembers) RegisterScreen(m.key, m.titleE, m.titleA);
    RegisterScreen("Rep_432", "Vouchers List Custody ", " عهدة  قائمة سندات");
    RegisterScreen("CL_Rep_407", "Custody Cash book print ", "عهدة  يومية الصندوق طباعة ");
});

// Returns a reference into the constant table, which lives as long as the program. The callbacks
// made in CustodyVoucherPrint keep this reference, so returning a copy would leave them pointing
// at a dead object.
const TMember& Member(int report) {
    for (const TMember& m : kMembers)
        if (m.report == report) return m;
    // The numbers are written in the code and not typed by users, so an unknown one is an error of
    // the caller and is thrown, not shown as a message.
    throw std::invalid_argument("No custody voucher print " + std::to_string(report));
}

// The voucher's columns, its texts and the names joined in, for every custody print. The
// date and time texts come from the database's functions, which both engines have.
std::string VouchersSql(TExpenseNames expense) {
    // The language is read once, when the text is built. The pay method names become literals of
    // the query, so a description built in one language keeps those names even if the session
    // changes later.
    const bool arabic = IsArabicSession();
    const bool captioned = expense == TExpenseNames::Captioned;
    // The joins are left joins, so a voucher with custodian 0, no card or no expense type still
    // gives its row. Lists is joined twice, and each List_Id test belongs in its On clause: in a
    // Where it would drop the vouchers without a match. The expense Case gives an empty text when
    // nothing matched, so the caption is not printed alone. The text ends after the joins, so
    // callers add " Where" and the order themselves.
    return ApplyReportPlaceholders(
        std::string("Select cVouchers.*, IntToDateStr(cVouchers.Voucher_date, @0) As Voucherdate, "
                    "IntToDateStr(cVouchers.Voucher_dateH, @0) As VoucherdateH, "
                    "IntToDateStr(cVouchers.Check_date, @0) As Checkdate, "
                    "IntToDateStr(cVouchers.Check_dateH, @0) As CheckdateH, "
                    "sp_IntToTimeStr(cVouchers.Voucher_time, @8, @9) As Vouchertime, ") +
        SessionNameSql("Employees.Name_a", "Employees.Name_e") +
        " As Cust_name, secUsers.User_name, CreditCards.Name_a As CreditCardNameA, "
        "CreditCards.Name_e As CreditCardNameE, cVoucherTypes.Name_a As VoucherTypeNameA, "
        "cVoucherTypes.Name_e As VoucherTypeNameE, "
        "Case When ExpenseTypes.Item_Id Is Null Then '' Else " +
        (captioned ? "' نوع المصروفات/ ' || " : "") + "ExpenseTypes.Name_a End As ExpenceTypeNameA, " +
        "Case When ExpenseTypes.Item_Id Is Null Then '' Else " + (captioned ? "':Expence Type ' || " : "") +
        "ExpenseTypes.Name_e End As ExpenceTypeNameE, "
        "Case cVouchers.Pay_method When 0 Then '" +
        (arabic ? "نقدى" : "Cash") + "' When 1 Then '" + (arabic ? "شيك" : "Check") + "' When 2 Then '" +
        (arabic ? "كارت إئتمان" : "Credit card") +
        "' Else '' End As PaymentMethodName "
        "From cVouchers "
        "Left Join Employees On Employees.Emp_id = cVouchers.Cust_id "
        "Left Join secUsers On secUsers.User_id = cVouchers.User_id "
        "Left Join Lists CreditCards On CreditCards.List_Id = 10 And CreditCards.Item_Id = cVouchers.Card_type "
        "Left Join Lists ExpenseTypes On ExpenseTypes.List_Id = 11 And ExpenseTypes.Item_Id = cVouchers.ExpenseType "
        "Left Join cVoucherTypes On cVoucherTypes.Voucher_type = cVouchers.Voucher_type");
}

// A voucher without a pay method was paid in cash.
std::string LayoutByPayMethod(const TMember& m, const TPrintData& data) {
    // A single layout is returned before the pay method is looked at, so a cheque draw with method
    // 1 still gets "CL_413".
    if (m.layouts.size() == 1) return m.layouts.front();
    const Variant pay = data.HeaderField("Pay_method");
    const int64_t method = pay.IsNothing() ? 0 : pay.AsInt64();
    // The lower bound is tested before the cast to size_t, which would turn a negative method into
    // a huge index. Report 443 has two layouts, so method 2 fails the test 2 < 2 and goes on to
    // the message.
    if (method >= 0 && method < int64_t(m.layouts.size())) return m.layouts[size_t(method)];
    const std::string n = std::to_string(method);
    ShowMsg(nullptr, SessionBiText("طريقة الدفع " + n + " ليس لها نموذج لهذا السند.",
                                   "Pay method " + n + " has no layout for this voucher."));
    // The user has been told by now, and the empty name stands for no layout, so the print ends
    // here and does not fall back to another pay method's form.
    return "";
}

// Used for the adjustment, where one side may have no amount. A debit of 150 with a credit of 0
// gives words for the debit and an empty text for the credit, where AmountInWords would be asked
// to write out the zero.
report::Value WordsOrNothing(Currency amount) {
    return amount > Currency() ? AmountInWords(amount) : report::Value::Text("");
}

// Called once the voucher is read, since the amounts and the date come from its header fields. The
// names set here are the ones the layouts ask for, so renaming one means changing the layouts too.
TPrintVariables VoucherVariables(const TMember& m, const TPrintData& data) {
    const TAppSetupDataRec& setup = UniMainModule().SetupData;
    TPrintVariables v;
    if (m.footer > 0) {
        std::array<std::string, 5> lines;
        for (size_t i = 0; i < lines.size(); ++i) lines[i] = setup.AdviseFooter[size_t(m.footer) - 1 + i];
        AddAuditVariables(v, lines);
    }
    const Currency credits = data.HeaderField("Credits").AsCurrency();
    const Currency debits = data.HeaderField("Debits").AsCurrency();
    switch (m.words) {
        case TWords::Credits:
            v.emplace_back("_Words", AmountInWords(credits));
            break;
        case TWords::Debits:
            v.emplace_back("_Words", AmountInWords(debits));
            break;
        // Both variables are added even when one is empty, so the adjustment's layout finds each
        // name it reads.
        case TWords::Both:
            v.emplace_back("_CreditWords", WordsOrNothing(credits));
            v.emplace_back("_DebitWords", WordsOrNothing(debits));
            break;
    }
    v.emplace_back("_VoucherDate",
                   report::Value::Text(FormatIntDateLong(data.HeaderField("Voucher_date").AsInt(), IsArabicSession())));
    v.emplace_back("ShowHijriInReport", report::Value::Flag(setup.ShowHijriInReport));
    return v;
}

// User 0 means everyone and is answered without a query. A number with no user, or a name that is
// not text, gives an empty title and does not stop the print.
report::Value UserNameOf(int32_t userId) {
    if (userId == 0) return report::Value::Text(SessionBiText("جميع المستخدمين", "All users"));
    const Variant name = DLookupMain("secUsers", "User_name", "User_id = ?", {userId});
    return report::Value::Text(name.IsText() ? name.AsString() : "");
}

// A pay method's balances of the day for the cash book: the balance before the day on the
// credit side whatever its sign, the day's debits and credits, and the balance after the
// day on the side its sign gives.
struct TDayBalances {
    Currency previous, credits, debits;
    // Keeps its sign: 100 before the day, no credits and 150 of debits give -50. AddCurrent does
    // the splitting into sides, so the signed value stays usable for the total.
    Currency Current() const { return previous + credits - debits; }
};

// The balance before the day is not split as the one after it is. With -50 before the day, PrevC
// prints -50 and PrevD prints 0.
void AddDayBalances(TPrintVariables& v, const std::string& prefix, Currency previous, Currency credits,
                    Currency debits) {
    v.emplace_back(prefix + "PrevD", report::Value::Money({}));
    v.emplace_back(prefix + "PrevC", report::Value::Money(previous));
    v.emplace_back(prefix + "D", report::Value::Money(debits));
    v.emplace_back(prefix + "C", report::Value::Money(credits));
}

// Exactly one side can be above 0. A balance of 30 gives CurrC 30 and CurrD 0, one of -50 gives
// CurrC 0 and CurrD 50, and a balance of 0 leaves both at 0.
void AddCurrent(TPrintVariables& v, const std::string& prefix, Currency current) {
    v.emplace_back(prefix + "CurrC", report::Value::Money(current > Currency() ? current : Currency()));
    v.emplace_back(prefix + "CurrD", report::Value::Money(current > Currency() ? Currency() : -current));
}

// The balances come from the main module's routines and not from the rows the print lists, so a
// day without vouchers has them too. The user passed here must be the one that filters the rows in
// CustodyCashBookPrint, or the two halves of the book would describe different vouchers.
TPrintVariables CashBookVariables(int32_t day, int32_t userId) {
    TUniMainModule& m = UniMainModule();
    const bool oneUser = userId != 0;
    TDayBalances cash, checks, cards;
    cash.previous = oneUser ? m.PreviousCashAmountUser(day, userId) : m.PreviousCashAmount(day);
    checks.previous = oneUser ? m.PreviousCheckAmountUser(day, userId) : m.PreviousCheckAmount(day);
    cards.previous = oneUser ? m.PreviousCreditCardAmountUser(day, userId) : m.PreviousCreditCardAmount(day);
    if (oneUser) {
        // These routines fill their last two arguments, credits first and debits second. Both are
        // Currency, so the compiler would not notice a swap that turned the day's balance around.
        m.CurrentCashAmountUser(day, userId, cash.credits, cash.debits);
        m.CurrentCheckAmountUser(day, userId, checks.credits, checks.debits);
        m.CurrentCreditCardAmountUser(day, userId, cards.credits, cards.debits);
    } else {
        m.CurrentCashAmount(day, cash.credits, cash.debits);
        m.CurrentCheckAmount(day, checks.credits, checks.debits);
        m.CurrentCreditCardAmount(day, cards.credits, cards.debits);
    }
    TPrintVariables v{{"UserName", UserNameOf(userId)},
                      {"DateName", report::Value::Text(FormatIntDateLong(day, IsArabicSession()))},
                      {"ShowHijriInReport", report::Value::Flag(m.SetupData.ShowHijriInReport)}};
    // The first part is the start of each variable's name: "Cash" gives CashPrevD, CashPrevC,
    // CashD, CashC, CashCurrC and CashCurrD. The layout reads these names.
    const std::pair<const char*, const TDayBalances*> methods[] = {
        {"Cash", &cash}, {"Checks", &checks}, {"Cards", &cards}};
    // Adds up the signed balances before any split. Cash at -50, cheques at 0 and cards at 30 give
    // -20, which prints as CurrD 20; adding the split sides would print 30 and 50 next to each
    // other.
    Currency total;
    for (const auto& [prefix, b] : methods) {
        AddDayBalances(v, prefix, b->previous, b->credits, b->debits);
        AddCurrent(v, prefix, b->Current());
        total += b->Current();
    }
    AddCurrent(v, "", total);
    return v;
}

}  // namespace

// The values are bound in the order of the question marks, kind first and number second, since the
// same number can exist in several kinds. The row's condition is joined on as it stands, so it has
// to begin with " And" and hold no question mark. The number 465 reads the same kind 1 as 410, and
// its condition finds only vouchers with an expense type.
TDocumentPrint CustodyVoucherPrint(int report, int32_t voucherId) {
    const TMember& m = Member(report);
    return {.ScreenKey = m.key,
            .Right = m.right,
            .Keys = {voucherId},
            .DataSets = {{"db",
                          VouchersSql(m.expense) + " Where cVouchers.Voucher_type = ? And cVouchers.Voucher_id = ?" +
                              m.condition,
                          {m.kind, voucherId}}},
            .ChooseLayout = [&m](const TPrintData& data) { return LayoutByPayMethod(m, data); },
            .Loader = TLayoutLoader::Bilingual,
            .NotFound = {"السند غير موجود.", "Voucher not found."},
            .Variables = [&m](const TPrintData& data) { return VoucherVariables(m, data); }};
}

// The criteria alone decide which rows come; userId only picks the name in the title, so a caller
// who wants one user's vouchers, or no deleted ones, puts that into the criteria. Blank criteria
// add no Where and list every voucher. Date, time and number together settle the order of vouchers
// made at the same moment.
TDocumentPrint CustodyVouchersListPrint(const SqlCondition& criteria, int32_t userId) {
    const std::string where = criteria.IsBlank() ? "" : " Where " + criteria.text;
    return {.ScreenKey = "Rep_432",
            .Right = TPrintRight::Shown,
            .DataSets = {{"db",
                          VouchersSql(TExpenseNames::Plain) + where +
                              " Order By cVouchers.Voucher_date Desc, cVouchers.Voucher_time Desc, "
                              "cVouchers.Voucher_id Desc",
                          criteria.params}},
            .Layout = "CL_432",
            .Loader = TLayoutLoader::Bilingual,
            .Variables = [userId](const TPrintData&) {
                return TPrintVariables{
                    {"UserName", UserNameOf(userId)},
                    {"ShowHijriInReport", report::Value::Flag(UniMainModule().SetupData.ShowHijriInReport)}};
            }};
}

TDocumentPrint CustodyCashBookPrint(int32_t day, int32_t userId) {
    SqlCondition where;
    // Each call adds its text and its values together, so the question marks and the bound values
    // stay in step whether or not a user is asked for: first the user, then the day.
    if (userId != 0) AppendCriteria({"cVouchers.User_id = ?", {userId}}, where, true);
    AppendCriteria({"cVouchers.Voucher_type In (0, 1, 3, 4, 9, 10) And cVouchers.Voucher_date = ? And "
                    "cVouchers.Deleted = 0",
                    {day}},
                   where, true);
    // Rows run from the earliest to the latest, the reverse of the list. EmptyPrints lets a day
    // without vouchers through, because its balances are still worth printing; the variables
    // callback ignores the rows for the same reason.
    return {.ScreenKey = "CL_Rep_407",
            .Right = TPrintRight::Silent,
            .Keys = {day},
            .DataSets = {{"db",
                          VouchersSql(TExpenseNames::Plain) + " Where " + where.text +
                              " Order By cVouchers.Voucher_date, cVouchers.Voucher_time, cVouchers.Voucher_id",
                          where.params}},
            .Layout = "CL_407",
            .Loader = TLayoutLoader::Bilingual,
            .Variables = [day, userId](const TPrintData&) { return CashBookVariables(day, userId); },
            .EmptyPrints = true};
}

// The second argument of this and the other slip routines is unnamed and not read, so a call with
// it set runs the same print.
bool PrintRepCL_402(int32_t voucherId, bool) { return RunDocumentPrint(CustodyVoucherPrint(402, voucherId)); }
bool PrintRepCL_410(int32_t voucherId, bool) { return RunDocumentPrint(CustodyVoucherPrint(410, voucherId)); }
bool PrintRepCL_465(int32_t voucherId, bool) { return RunDocumentPrint(CustodyVoucherPrint(465, voucherId)); }
bool PrintRepCL_406(int32_t voucherId) { return RunDocumentPrint(CustodyVoucherPrint(406, voucherId)); }
bool PrintRepCL_411(int32_t voucherId) { return RunDocumentPrint(CustodyVoucherPrint(411, voucherId)); }
bool PrintRepCL_412(int32_t voucherId) { return RunDocumentPrint(CustodyVoucherPrint(412, voucherId)); }
bool PrintRepCL_443(int32_t voucherId, bool) { return RunDocumentPrint(CustodyVoucherPrint(443, voucherId)); }
bool PrintRepCL_444(int32_t voucherId, bool) { return RunDocumentPrint(CustodyVoucherPrint(444, voucherId)); }
bool PrintRepCL_440(int32_t voucherId) { return RunDocumentPrint(CustodyVoucherPrint(440, voucherId)); }
bool PrintRepCL_441(int32_t voucherId) { return RunDocumentPrint(CustodyVoucherPrint(441, voucherId)); }
bool PrintRepCL_413(int32_t voucherId) { return RunDocumentPrint(CustodyVoucherPrint(413, voucherId)); }
bool PrintRepCL_417(int32_t voucherId) { return RunDocumentPrint(CustodyVoucherPrint(417, voucherId)); }
bool PrintRepCL_432(const SqlCondition& criteria, int32_t userId) {
    return RunDocumentPrint(CustodyVouchersListPrint(criteria, userId));
}
bool PrintRepCL_407(int32_t day, int32_t userId) { return RunDocumentPrint(CustodyCashBookPrint(day, userId)); }

}  // namespace tallyra
