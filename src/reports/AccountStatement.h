#pragma once
// The account statement of one party: every movement of a vendor (TRep423) or a customer
// (TRep430) within a period, after the opening balance, each line with the balance after it
// on one side. It is the document that settles disputes over money, so its opening
// balance, its lines and its closing balance agree with each other and with the next
// period's statement: the lines and the opening count the same documents (completed, not
// deleted, of the user's stores) and the same vouchers (any type that carries the party,
// not deleted), all read in one read unit.
//
// The lines are the documents (invoices and returns) and then the vouchers, as collected,
// sorted by date; lines of one date keep the order they were collected in. They go to the
// layout as the data source "db1", one row a line, with the line's fields and the balance
// after it also as CurD and FDebits (debit side) and CurC and FCredits (credit side). The
// party's number and name, "DateName", "StartDebits" and "StartCredits" are variables;
// the vendor's statement also sets "VendorCode" and its own "DateName".
//
// The lines belong to one run: each confirm builds its own and the print holds them.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "lib/Tx60MsgHolder.h"
#include "platform/report/DataSource.h"
#include "platform/rtl/Currency.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

// One movement of a statement.
struct DataRecType {
    int32_t Trans_date = 0;
    std::string Trans_type;  // the kind of document or voucher, in the session's language
    int32_t Trans_id = 0;
    std::string Pay_mode;  // vouchers: how the money moved
    Currency Debits, Credits;
    Currency Net_cost;       // documents: their net cost; vouchers: 0
    Currency ED, EC;         // the balance after the line, on one side
    std::string Pay_Method;  // documents: cash or credit
};

// What tells the vendor's statement from the customer's.
struct TStatementKind {
    const TPartyKind& Party;
    std::string PartyColumn;      // of Trans_a and Vouchers
    int InvoiceType, ReturnType;  // the document types on the party's account
    bool InvoicesDebit;           // a customer's invoice debits it, a vendor's credits it
    std::string Layout;
    std::string NumberVariable, NameVariable;
};
const TStatementKind& VendorStatement();
const TStatementKind& CustomerStatement();

// The opening balance's two sides from a balance owed (by the customer, to the vendor):
// the side the kind's invoices take, or the other one for a negative balance.
struct TOpening {
    Currency Debits, Credits;
};
TOpening StatementOpening(const TStatementKind& kind, Currency balance);

// Sorts the lines by date, keeping the order of lines of one date, and writes the balance
// after each: the sides summed from the opening, netted to one side (both 0 when equal).
void StatementBalances(std::vector<DataRecType>& lines, TOpening opening);

// The fields each line answers, and a source of the lines (a summary reading past the last
// line reads nothing).
const std::vector<std::string>& StatementFields();
std::unique_ptr<report::DataSource> StatementSource(std::shared_ptr<const std::vector<DataRecType>> lines);

// The statement's criteria form: the party (always; its code typed or picked) and the
// period typed ("DateRange_a", "DateRange_b", read in the session's order; one date is
// one day).
class TAccountStatement : public TCriteriaReportForm {
public:
    TPartyCriterion Party;
    TDateCriterion Dates;
    // 1 the party refused, 3 "from", 4 "to".
    Tx60MsgHolder Fx;

protected:
    TAccountStatement(TUniMainModule& module, std::string name, std::string screenKey, std::string captionA,
                      std::string captionE, const TStatementKind& kind, std::string partyCaptionA,
                      std::string partyCaptionE, std::initializer_list<MsgHolderItemRec> fx);

    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return kind_.Layout; }
    void AddVariables(TPrintVariables& variables) override;
    // The vouchers that carry the party.
    std::vector<TPrintDataSet> MoreQueries(const SqlCondition& where) override;
    // The lines with their running balance after the opening balance of the party and the
    // first day the confirm read.
    void Compose(TPrintData& data) override;
    // The party's rows of Table dated in the period.
    SqlCondition PartyInPeriod(const std::string& table) const;

    const TStatementKind& kind_;

private:
    // The party and the first day of the last confirm: its print, run again, reads them and
    // not what the edits hold by then.
    int32_t party_ = 0, from_ = 0;
};

}  // namespace tallyra
