#pragma once
// The point of sale's shift (end of day) report: for a period and a set of terminals, the
// sales or the returns of the user's stores that are not deleted, totalled per terminal
// and kind ("dbx"), and in the detailed layout each terminal's lines item by item ("dby":
// each at its price less its own discount, LineValue, with the terminal's net beside it,
// TerminalNet). Totals and lines are read in one read unit, so they always agree, and a
// terminal's total is one figure wherever the report states it.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep444 : public TCriteriaReportForm {
public:
    explicit TRep444(TUniMainModule& module);

    TDateCriterion Dates{*this, "DateRange", "خلال فترة", "Date range"};
    TNumbersCriterion Cashier{*this, "Cashier", "ارقام الكاشير", "Cashier number(s)"};
    // One kind or the other, never both: sales invoices (7) or returns (8).
    TCriteriaChoice Kind{*this, "Kind", "النوع", "Kind", {{"الفواتير", "Invoices"}, {"المرتجعات ", "Rejections"}}};
    TCriteriaFlag cDetailed{*this, "cDetailed", "تقرير تفصيلي", "Detailed report"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل التاريخ أو مجال الفترة.", "Please enter date or date range."},
                         {5, "من فضلك أدخل رقم أو أرقام الكاشير.", "Please enter cahier number(s)."},
                     }};

protected:
    void CheckCriteria() override;
    // The condition on the documents' headers (Trans_pos_a).
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    // The lines ("dby") under the same criteria.
    std::vector<TPrintDataSet> MoreQueries(const SqlCondition& where) override;
    std::string LayoutName() override { return cDetailed.Checked ? "444-2" : "444-1"; }
    // DateName: the period as its two dates show it, or empty.
    void AddVariables(TPrintVariables& variables) override;

private:
    // The criteria on a table of the point of sale's documents: its columns are named
    // with the table, since the terminals' join makes the plain names ambiguous.
    SqlCondition Condition(const std::string& table) const;
};

// The catalogue's entry (the POS end-of-day and the shift report leaves): the right tested
// silently, then the session's form.
void PrintRep444();

}  // namespace tallyra
