#pragma once
// The monthly ledger of the vendors (TRep424) or the customers (TRep431): each account's
// row of one month (opening, movements, closing), chosen by numbers and the party's active
// state. Before it reads, every account with an earlier month and without this one gets
// its row for the month (opened at its last closing), so the month lists every account
// even where nothing moved; all of them are written as one unit.
#include <initializer_list>
#include <string>

#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

// What tells the two ledgers apart.
struct TPartyLedgerKind {
    const TPartyKind& Party;
    std::string Ledger;  // the ledger table
    std::string NumbersCaptionA, NumbersCaptionE;
    std::string PartyColumns;  // the master's columns the layout prints
    // The customers' condition takes the month by the code its entry shows, the vendors'
    // by its place in the list (the same month for the months of LMonth).
    bool MonthByCode;
    bool Customers;  // the customers' ledger is prepared, else the vendors'
    std::string Layout;
};

class TPartyLedgerForm : public TCriteriaReportForm {
public:
    TMonthCriterion Month{*this};
    TPartyCriterion Party;  // C1, F1 (hidden), B1, the code and name edits
    TStatusCriterion Status{*this, "Status", true, ActiveStatusTexts()};
    // 4 no month, 5 the year, 6 the party, 7 no status.
    Tx60MsgHolder Fx;

protected:
    TPartyLedgerForm(TUniMainModule& module, std::string name, std::string screenKey, std::string captionA,
                     std::string captionE, const TPartyLedgerKind& kind, std::initializer_list<MsgHolderItemRec> fx);

    // Years 1980 to 2099, or Hijri years 1400 to 1499.
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    void BeforeQuery() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return kind_.Layout; }
    // "DateName": the month's name and the year.
    void AddVariables(TPrintVariables& variables) override;

private:
    const TPartyLedgerKind& kind_;
};

}  // namespace tallyra
