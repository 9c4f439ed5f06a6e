/*
 * Turns a party and a period into the rows, opening balance and variables of a printed statement,
 * for a vendor or a customer as a TStatementKind decides. BuildCondition notes the party and first
 * day, ReportQuery and MoreQueries fetch documents and vouchers as two named sets, and Compose
 * merges them into DataRecType lines, runs the balance through them and hands them to the layout
 * as a data source. Compose needs the noted party and day for the opening, so BuildCondition must
 * have run before it. The free functions hold no state and work on what they are given.
 */
#include "reports/AccountStatement.h"

#include <algorithm>
#include <utility>

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/UserRights.h"
#include "engine/CashLedgerss.h"
#include "engine/LedgerMonths.h"
#include "lib/DateTextFormat.h"
#include "platform/rtl/Text.h"
#include "reports/ReportStores.h"

namespace tallyra {

namespace {

// The documents of the statement's stores: the user's.
SqlCondition DocumentStores(std::string_view column) { return AllowedStoresCriteria(column); }

std::string Text(const db::RecordSet& rows, size_t row, int arabic, int english) {
    return rows.Value(row, IsArabicSession() ? arabic : english).AsString();
}

// An empty database value counts as zero, so a voucher with one side unfilled still adds up.
Currency Amount(const db::RecordSet& rows, size_t row, int field) {
    const Variant& value = rows.Value(row, field);
    return value.IsNothing() ? Currency() : value.AsCurrency();
}

// A document line: its net cost on the side its type takes.
DataRecType DocumentLine(const TStatementKind& kind, const db::RecordSet& rows, size_t row) {
    // The aliases read here are those ReportQuery selects, PayMothodA with its spelling included,
    // so a change to one must be made in both.
    DataRecType line;
    line.Trans_date = rows.Value(row, rows.FieldIndex("Trans_date")).AsInt();
    line.Trans_type = Text(rows, row, rows.FieldIndex("TransTypeA"), rows.FieldIndex("TransTypeE"));
    line.Trans_id = rows.Value(row, rows.FieldIndex("Trans_id")).AsInt();
    line.Net_cost = Amount(rows, row, rows.FieldIndex("Net_cost"));
    line.Pay_Method = Text(rows, row, rows.FieldIndex("PayMothodA"), rows.FieldIndex("PayMethodE"));
    // One comparison serves both kinds. A vendor's invoice (type 5, InvoicesDebit false) gives
    // true == false and goes to Credits; its return (type 6) gives false == false and goes to
    // Debits. For a customer, type 7 goes to Debits and type 8 to Credits.
    const bool invoice = rows.Value(row, rows.FieldIndex("Trans_type")).AsInt() == kind.InvoiceType;
    (invoice == kind.InvoicesDebit ? line.Debits : line.Credits) = line.Net_cost;
    return line;
}

// A voucher keeps both sides as stored, whatever the kind of party, so no TStatementKind is
// needed. Net_cost stays zero and Pay_Method stays empty.
DataRecType VoucherLine(const db::RecordSet& rows, size_t row) {
    DataRecType line;
    line.Trans_date = rows.Value(row, rows.FieldIndex("Trans_date")).AsInt();
    line.Trans_type = Text(rows, row, rows.FieldIndex("TypeNameA"), rows.FieldIndex("TypeNameE"));
    line.Trans_id = rows.Value(row, rows.FieldIndex("Trans_id")).AsInt();
    line.Pay_mode = Text(rows, row, rows.FieldIndex("PayModeA"), rows.FieldIndex("PayModeE"));
    line.Debits = Amount(rows, row, rows.FieldIndex("Debits"));
    line.Credits = Amount(rows, row, rows.FieldIndex("Credits"));
    return line;
}

report::Value LineField(const DataRecType& line, std::string_view field) {
    using report::Value;
    auto is = [field](const char* name) { return SameText(field, name); };
    if (is("Trans_date")) return Value::Date(line.Trans_date);
    if (is("Trans_type")) return Value::Text(line.Trans_type);
    if (is("Trans_id")) return Value::Integer(line.Trans_id);
    if (is("Pay_mode")) return Value::Text(line.Pay_mode);
    if (is("Debits")) return Value::Money(line.Debits);
    if (is("Credits")) return Value::Money(line.Credits);
    if (is("Net_cost")) return Value::Money(line.Net_cost);
    // The balance answers to three names on each side, all reading the same field, so they cannot
    // differ within a line.
    if (is("ED") || is("CurD") || is("FDebits")) return Value::Money(line.ED);
    if (is("EC") || is("CurC") || is("FCredits")) return Value::Money(line.EC);
    if (is("Pay_Method")) return Value::Text(line.Pay_Method);
    // A name not matched above gives an empty value and no error, so a misspelt field shows up as
    // a blank.
    return Value();
}

}  // namespace

// Built once, on the first call, and alive until the program ends. The forms keep a reference to
// it in kind_, which is why it cannot be a temporary.
const TStatementKind& VendorStatement() {
    static const TStatementKind kind{.Party = VendorParty(),
                                     .PartyColumn = "Vendor_id",
                                     .InvoiceType = 5,
                                     .ReturnType = 6,
                                     .InvoicesDebit = false,
                                     .Layout = "423",
                                     .NumberVariable = "Vendor_id",
                                     .NameVariable = "VendorName"};
    return kind;
}

const TStatementKind& CustomerStatement() {
    static const TStatementKind kind{.Party = CustomerParty(),
                                     .PartyColumn = "Cust_id",
                                     .InvoiceType = 7,
                                     .ReturnType = 8,
                                     .InvoicesDebit = true,
                                     .Layout = "430",
                                     .NumberVariable = "Cust_id",
                                     .NameVariable = "CustName"};
    return kind;
}

// A customer's 500 gives {500, 0} and -200 gives {0, 200}; a vendor's 500 gives {0, 500}. The
// negative is turned positive before it changes sides, so neither side is ever below zero.
TOpening StatementOpening(const TStatementKind& kind, Currency balance) {
    const Currency owed = balance < Currency() ? Currency() : balance;
    const Currency owing = balance < Currency() ? -balance : Currency();
    return kind.InvoicesDebit ? TOpening{owed, owing} : TOpening{owing, owed};
}

void StatementBalances(std::vector<DataRecType>& lines, TOpening opening) {
    // Documents and vouchers arrive as two runs, each ordered by its query, so they have to be
    // merged by date before any balance is taken. A plain sort could shuffle lines of one date and
    // change the balances printed between them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const DataRecType& a, const DataRecType& b) { return a.Trans_date < b.Trans_date; });
    Currency debits = opening.Debits, credits = opening.Credits;
    for (DataRecType& line : lines) {
        // Carrying the netted pair forward loses nothing, because netting keeps the difference of
        // the sides. From a customer's opening of 500/0, an invoice of 200 gives 700/0; a receipt
        // of 900 then makes 700 against 900, netted to 0/200.
        const ledger::TPair balance = ledger::Net(debits + line.Debits, credits + line.Credits);
        debits = line.ED = balance.debits;
        credits = line.EC = balance.credits;
    }
}

// Each name here needs its branch in LineField; one added only here would read as empty.
const std::vector<std::string>& StatementFields() {
    static const std::vector<std::string> fields{"Trans_date", "Trans_type", "Trans_id", "Pay_mode", "Debits",
                                                 "Credits",    "Net_cost",   "ED",       "EC",       "Pay_Method",
                                                 "CurD",       "CurC",       "FDebits",  "FCredits"};
    return fields;
}

std::unique_ptr<report::DataSource> StatementSource(std::shared_ptr<const std::vector<DataRecType>> lines) {
    // The count is taken in its own statement because the call below moves the pointer into the
    // lambda, and the order in which arguments are evaluated is not fixed.
    const size_t count = lines->size();
    // The lambda shares ownership of the lines, so they live as long as the source does. It
    // indexes without a bounds check and relies on the count to keep rows in range.
    return std::make_unique<report::CountedSource>(
        count,
        [lines = std::move(lines)](size_t row, std::string_view field) { return LineField((*lines)[row], field); });
}

// Party takes its kind from the parameter and not from kind_, which is declared after it and is
// not yet bound when Party is built.
TAccountStatement::TAccountStatement(TUniMainModule& module, std::string name, std::string screenKey,
                                     std::string captionA, std::string captionE, const TStatementKind& kind,
                                     std::string partyCaptionA, std::string partyCaptionE,
                                     std::initializer_list<MsgHolderItemRec> fx)
    : TCriteriaReportForm(module, std::move(name), std::move(screenKey), std::move(captionA), std::move(captionE)),
      Party(*this, "1", std::move(partyCaptionA), std::move(partyCaptionE), kind.Party, TPartyEntry::Always),
      Dates(*this, "", "الفترة", "Date range", TDateCriterion::TEntry::Typed),
      Fx("Fx", fx),
      kind_(kind) {
    Setup.Holder(Fx);
    CheckOpenPermission(ScreenKey());
    // Ten characters hold one full date, such as 01-03-2024, so each edit takes a single date.
    for (ui::TUniEdit* edit : {&Dates.DateRange_a, &Dates.DateRange_b}) edit->MaxLength = 10;
    // Today's movements, as the other reports open on.
    Dates.StartToday();
}

void TAccountStatement::CheckCriteria() {
    // An empty number is refused too: the cash customer is number 0.
    Party.Check(Fx.GetItem(1));
    Dates.Check();
}

// Noted together with the condition, so that the opening Compose asks for belongs to the same
// party and first day as the lines.
SqlCondition TAccountStatement::BuildCondition() {
    party_ = Party.Party();
    from_ = Dates.Range().fromDate;
    return PartyInPeriod("Trans_a");
}

// Table and column names cannot be bound, so they are joined into the text, while the values are
// bound in the order of the marks: first day, last day, party. Both end days are included. For a
// customer's documents the text is (Trans_a.Trans_date Between ? And ?) And (Trans_a.Cust_id = ?).
SqlCondition TAccountStatement::PartyInPeriod(const std::string& table) const {
    const TDateRange range = Dates.Range();
    return {"(" + table + ".Trans_date Between ? And ?) And (" + table + "." + kind_.PartyColumn + " = ?)",
            {range.fromDate, range.toDate, Party.Party()}};
}

TPrintDataSet TAccountStatement::ReportQuery(const SqlCondition& where) {
    // The documents on the party's account, completed and not deleted, of the user's
    // stores, in a fixed order so that lines of one date always print alike.
    SqlCondition documents = where;
    AppendCriteria({"Trans_a.Trans_type In (" + std::to_string(kind_.InvoiceType) + ", " +
                        std::to_string(kind_.ReturnType) + ") And Trans_a.Deleted = 0 And Trans_a.Postponed = 0",
                    {}},
                   documents, true);
    AppendCriteria(DocumentStores("Trans_a.Store_id"), documents, true);
    // Left joins keep a document whose type or payment method has no row in the lookup table; an
    // inner join would drop its amount from the balance. The order within a date set here survives
    // the stable sort in StatementBalances.
    TPrintDataSet set = WhereQuery(
        "Select Trans_a.Trans_type, Trans_a.Trans_date, LTType.Name_a As TransTypeA, LTType.Name_e As TransTypeE, "
        "Trans_a." +
            kind_.PartyColumn +
            ", Trans_a.Trans_id, Trans_a.Net_cost, Payment_methods.Name_a As PayMothodA, "
            "Payment_methods.Name_e As PayMethodE "
            "From Trans_a "
            "Left Join LTType On Trans_a.Trans_type = LTType.Item_id "
            "Left Join Payment_methods On Trans_a.Pay_Method_no = Payment_methods.id",
        documents, " Order By Trans_a.Trans_date, Trans_a.Trans_type, Trans_a.Trans_id, Trans_a.Store_id");
    // Compose finds the rows by this name.
    set.Name = "Documents";
    return set;
}

// The condition passed in goes unused: it is written on Trans_a, and this query reads Vouchers, so
// the same party and period are stated again for that table.
std::vector<TPrintDataSet> TAccountStatement::MoreQueries(const SqlCondition&) {
    // The vouchers of every type that carry the party, not deleted, those settling an
    // invoice only with the invoice's store.
    SqlCondition where = PartyInPeriod("Vouchers");
    AppendCriteria({"Vouchers.Deleted = 0", {}}, where, true);
    AppendCriteria(VouchersFollowingDocuments(kind_.InvoiceType, DocumentStores("Trans_a.Store_id")), where, true);
    TPrintDataSet vouchers = WhereQuery(
        "Select Vouchers.Trans_type, LVType.Name_a As TypeNameA, LVType.Name_e As TypeNameE, Vouchers.Trans_date, "
        "Vouchers.Trans_id, LPayMethod.Name_a As PayModeA, LPayMethod.Name_e As PayModeE, Vouchers.Debits, "
        "Vouchers.Credits "
        "From Vouchers "
        "Left Join LVType On Vouchers.Trans_type = LVType.Item_id "
        "Left Join LPayMethod On Vouchers.Pay_mode = LPayMethod.Item_id",
        where, " Order By Vouchers.Trans_date, Vouchers.Trans_type, Vouchers.Trans_id");
    vouchers.Name = "Vouchers";
    return {std::move(vouchers)};
}

void TAccountStatement::Compose(TPrintData& data) {
    auto lines = std::make_shared<std::vector<DataRecType>>();
    const db::RecordSet& documents = data.Rows("Documents");
    const db::RecordSet& vouchers = data.Rows("Vouchers");
    lines->reserve(documents.RowCount() + vouchers.RowCount());
    // Documents go in before vouchers, and the stable sort keeps that order within a date.
    for (size_t r = 0; r < documents.RowCount(); ++r) lines->push_back(DocumentLine(kind_, documents, r));
    for (size_t r = 0; r < vouchers.RowCount(); ++r) lines->push_back(VoucherLine(vouchers, r));
    // Read in the same unit as the lines, so the opening and the lines agree.
    TCashLedger& ledger = *UniMainModule().CashLedger;
    // The same store rule as in ReportQuery. If the two differed, a document could count in the
    // opening of one period and be missing from the lines of another.
    const SqlCondition stores = DocumentStores("Trans_a.Store_id");
    const Currency balance = kind_.InvoicesDebit ? ledger.CustBalanceBefore(party_, from_, stores)
                                                 : ledger.VendorBalanceBefore(party_, from_, stores);
    const TOpening opening = StatementOpening(kind_, balance);
    // Must come before AddSource, which moves the pointer away and passes the lines on as
    // read-only.
    StatementBalances(*lines, opening);
    data.Variables.emplace_back("StartDebits", report::Value::Money(opening.Debits));
    data.Variables.emplace_back("StartCredits", report::Value::Money(opening.Credits));
    data.AddSource("db1", StatementFields(), StatementSource(std::move(lines)));
}

void TAccountStatement::AddVariables(TPrintVariables& variables) {
    const TDateRange range = Dates.Range();
    // Party.F holds the party's number and not the code typed: after c5 is entered it reads 5.
    variables.emplace_back(kind_.NumberVariable, report::Value::Text(Party.F.Text()));
    variables.emplace_back(kind_.NameVariable, report::Value::Text(Party.Name.Text()));
    variables.emplace_back("DateName",
                           report::Value::Text(Fx.GetItem(3) + " (" + SessionDateText(range.fromDate) + ") " +
                                               Fx.GetItem(4) + " (" + SessionDateText(range.toDate) + ")"));
}

}  // namespace tallyra
