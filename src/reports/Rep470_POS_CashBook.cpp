/*
 * Assembles the cash book's listing and balance from small SQL conditions, each carrying its text
 * and its parameters together: a shared voucher filter first, then terminals and dates.
 * CashBookRows turns such a condition into the listing and CashBookTotalQuery into one sum. The
 * form supplies its conditions through overridden methods, while the terminal's print takes them
 * from the session's setup. Both put listing and sum into one print and set TotalAmount from the
 * sum once it is read; CashBookTotal reads a sum alone.
 */
#include "reports/Rep470_POS_CashBook.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "reports/ReportStores.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

constexpr const char* kScreenKey = "Rep470_POS_CashBook";
// The query is stored under this name and TotalOf looks it up by the same name, so the two must
// agree.
constexpr const char* kTotalSet = "dbTotal";
// A receipt roll's width in millimetres when the settings give none.
constexpr int kDefaultReceiptWidth = 80;

const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "POS Cash book", "يومية صندوق نقاط بيع");
    RegisterProc("PrintRep470", [] { PrintRep470(); });
    RegisterReportEntry("PrintRep470", kScreenKey, [] { PrintRep470Today(); });
});

// The vouchers a cash book lists and counts: not deleted, of the box's own types, taken in
// the user's stores (as the shift report and the till sales report keep to them).
SqlCondition BoxVouchers() {
    SqlCondition where{"(POS_Vouchers.Deleted = 0) And (POS_Vouchers.Trans_type In (0,1,3,4))", {}};
    AppendCriteria(AllowedStoresCriteria("POS_Vouchers.Store_id"), where, true);
    return where;
}

// POSNo is read at each call, so a print built after it changes covers the new terminal.
SqlCondition SessionTerminal() { return {"POS_Vouchers.POS_id = ?", {UniMainModule().SetupData.POSNo}}; }

// Dated From to To; nothing when From is 0.
SqlCondition Period(int32_t from, int32_t to) {
    // To is ignored here, and the empty condition leaves the dates open.
    if (from == 0) return {};
    if (from == to) return {"POS_Vouchers.Trans_date = ?", {from}};
    return {"POS_Vouchers.Trans_date Between ? And ?", {from, to}};
}

// The listed vouchers with their type, pay method, terminal and user ("dbx").
TPrintDataSet CashBookRows(const SqlCondition& where) {
    // Both languages' names are selected, and TypeName and PayModeName repeat the session's own.
    // An empty pay mode is joined and sorted as 0, so a later day's deposit without one is listed
    // among the cash, before an earlier day's card voucher.
    const bool arabic = IsArabicSession();
    return {"dbx",
            std::string("Select POS_Vouchers.*, POS_LVType.Name_a As TypeNameA, POS_LVType.Name_e As TypeNameE, ") +
                (arabic ? "POS_LVType.Name_a" : "POS_LVType.Name_e") +
                " As TypeName, LPayMethod.Name_a As paymodeA, LPayMethod.Name_e As PaymodeE, " +
                (arabic ? "LPayMethod.Name_a" : "LPayMethod.Name_e") +
                " As PayModeName, Coalesce(POS_Vouchers.Pay_mode, 0) As PayMode, POS.POS_name, "
                "secUsers.User_name "
                "From POS_Vouchers "
                "Left Join POS_LVType On POS_Vouchers.Trans_type = POS_LVType.Item_id "
                "Left Join LPayMethod On Coalesce(POS_Vouchers.Pay_mode, 0) = LPayMethod.Item_id "
                "Left Join POS On POS_Vouchers.POS_id = POS.POS_id "
                "Left Join secUsers On POS_Vouchers.User_id = secUsers.User_id "
                "Where " +
                where.text +
                " Order By POS_Vouchers.POS_id, Coalesce(POS_Vouchers.Pay_mode, 0), POS_Vouchers.Trans_date, "
                "POS_Vouchers.Trans_type, POS_Vouchers.Trans_id",
            where.params};
}

// One row, TotalAmount: cash in less out, and card and cheque money still in the box.
TPrintDataSet CashBookTotalQuery(const SqlCondition& dates, const SqlCondition& terminals) {
    SqlCondition where = BoxVouchers();
    AppendCriteria(terminals, where, true);
    AppendCriteria(dates, where, true);
    // Cash counts whatever Out_Of_Box says; modes 1 and 2 count only while it is 0, and other
    // modes add nothing. Cash 100 in and 30 out, card 50 still in and card 20 taken out give 100 -
    // 30 + 50 + 0 = 120. The outer Coalesce makes the sum 0 instead of Null when no voucher
    // matches.
    return {kTotalSet,
            "Select Round(Coalesce(Sum(Case When Coalesce(POS_Vouchers.Pay_mode, 0) = 0 "
            "Then POS_Vouchers.Credits - POS_Vouchers.Debits "
            "When POS_Vouchers.Pay_mode In (1,2) And POS_Vouchers.Out_Of_Box = 0 "
            "Then POS_Vouchers.Credits - POS_Vouchers.Debits Else 0 End), 0), 4) As TotalAmount "
            "From POS_Vouchers Where " +
                where.text,
            where.params};
}

// "In the box", the one figure every print of the cash book states: what the boxes of the
// terminals hold at the end of Day, every earlier voucher counted and none dated after it
// (Day 0: every voucher).
TPrintDataSet InTheBox(int32_t day, const SqlCondition& terminals) {
    // There is no lower bound: with 120 from the 5th and a deposit of 40 on the 6th, the 6th gives
    // 160, not 40.
    return CashBookTotalQuery(day == 0 ? SqlCondition() : SqlCondition{"POS_Vouchers.Trans_date <= ?", {day}},
                              terminals);
}

Currency TotalOf(const TPrintData& data) {
    const db::RecordSet& rows = data.Rows(kTotalSet);
    return rows.Empty() ? Currency() : rows.Value(0, 0).AsCurrency();
}

Currency ReadTotal(const TPrintDataSet& total) {
    db::Connection& conn = UniMainModule().Conn.Db();
    db::TransactionGuard unit(conn, db::TxMode::Read);
    const Currency amount = conn.Scalar(total.Sql, total.Params).AsCurrency();
    unit.Commit();
    return amount;
}

}  // namespace

// From limits the listed rows only; the total depends on To alone. EmptyPrints lets a day without
// vouchers still print its balance.
TDocumentPrint Rep470TerminalPrint(int32_t from, int32_t to) {
    const TAppSetupDataRec& setup = UniMainModule().SetupData;
    SqlCondition where = BoxVouchers();
    AppendCriteria(Period(from, to), where, true);
    AppendCriteria(SessionTerminal(), where, true);
    const bool roll = setup.UseReceiptinPOSEndOfDayRep;
    // A width of 0 or less falls back to 80 mm. PaperWidth is in tenths of a millimetre, so 58
    // becomes 580 and the fallback 800.
    const int width = setup.RecieptInfo.rWidth > 0 ? setup.RecieptInfo.rWidth : kDefaultReceiptWidth;
    // Copied into the callback below, which runs on the data read, after this function has
    // returned.
    const std::string dateName = PeriodName(from, to);
    return {.ScreenKey = kScreenKey,
            .Right = TPrintRight::Caller,
            .DataSets = {CashBookRows(where), InTheBox(to, SessionTerminal())},
            .Layout = roll ? "470_1" : "470",
            .PrinterIndex = roll ? setup.ReceiptPrinter : setup.DefaultPrinter,
            .Loader = roll ? TLayoutLoader::Paged : TLayoutLoader::Report,
            .PaperWidth = roll ? width * 10 : 0,
            .Variables =
                [dateName](const TPrintData& data) {
                    return TPrintVariables{{"DateName", report::Value::Text(dateName)},
                                           {"TotalAmount", report::Value::Money(TotalOf(data))}};
                },
            .EmptyPrints = true};
}

TRep470::TRep470(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep470", kScreenKey, "يومية صندوق نقاط بيع", "POS Cash book") {
    Setup.Holder(Fx);
    FinishCreate();
}

// The terminals are checked first, so with both boxes ticked and both left empty the user is asked
// for the cashier numbers.
void TRep470::CheckCriteria() {
    Cashier.Check(Fx.GetItem(5));
    Dates.Check(Fx.GetItem(4));
}

SqlCondition TRep470::Terminals() const { return Cashier.Criteria("POS_Vouchers.POS_id"); }

// Starts from the same voucher filter as the total, so the two can differ only by their dates.
SqlCondition TRep470::BuildCondition() {
    SqlCondition where = BoxVouchers();
    AppendCriteria(Dates.Criteria("POS_Vouchers.Trans_date"), where, true);
    AppendCriteria(Terminals(), where, true);
    return where;
}

TPrintDataSet TRep470::ReportQuery(const SqlCondition& where) { return CashBookRows(where); }

// The rows' condition is left unused because its first date would drop the earlier vouchers from
// the balance. Only the range's end is passed on, or 0 for every voucher while the date box is not
// ticked.
std::vector<TPrintDataSet> TRep470::MoreQueries(const SqlCondition&) {
    return {InTheBox(Dates.Ticked() ? Dates.Range().toDate : 0, Terminals())};
}

void TRep470::AddVariables(TPrintVariables& variables) {
    variables.emplace_back(
        "DateName", report::Value::Text(Dates.Ticked() ? PeriodName(Dates.BoundA, Dates.BoundB) : std::string()));
}

// TotalAmount is set here and not in AddVariables, which is given no data to read it from.
void TRep470::Compose(TPrintData& data) {
    data.Variables.emplace_back("TotalAmount", report::Value::Money(TotalOf(data)));
}

// Uses Period, not InTheBox, so it gives what the days moved: a period holding only the deposit of
// 40 returns 40, even with 120 in the box before it.
Currency TRep470::CashBookTotal(int32_t from, int32_t to, bool own) {
    return ReadTotal(CashBookTotalQuery(Period(from, to), own ? SessionTerminal() : Terminals()));
}

void PrintRep470() { ShowCriteriaReport<TRep470>(kScreenKey, false); }

bool PrintRep470Today() {
    // The print itself leaves the right to its caller, so it is tested here, before the form's
    // dates are touched.
    if (!CheckOpenPermission(kScreenKey)) return false;
    // Read once, so the form and the print keep the same day even if midnight passes between them.
    const int32_t today = DateToInt(Today());
    // The form, shown later, opens on today; its box is left as it is.
    UniMainModule().Form<TRep470>().Dates.SetRange(today, today);
    return RunDocumentPrint(Rep470TerminalPrint(today, today));
}

bool PrintRep470Period(int32_t from, int32_t to) { return RunDocumentPrint(Rep470TerminalPrint(from, to)); }

Currency CashBookTotal(int32_t from, int32_t to, bool own) {
    // The session terminal's total needs nothing from the form; the other case goes through it for
    // the terminals typed there.
    if (own) return ReadTotal(CashBookTotalQuery(Period(from, to), SessionTerminal()));
    return UniMainModule().Form<TRep470>().CashBookTotal(from, to, false);
}

}  // namespace tallyra
