#pragma once
// One item's movements in one store over a date range, with its stock before the range
// (QtyStart), so the layout prints a running balance that ends on the item's stock: the
// store's own document lines, the transfers it received and its point-of-sale lines,
// each counted as the stock counts it (bookings and the documents that move no stock are
// left out). The opening balance and the lines are read in one read unit, so the print
// agrees with the stock while other sessions post.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep408_ : public TCriteriaReportForm {
public:
    explicit TRep408_(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::One};
    TItemCriterion Item{*this, "2", true, false, TItemCriterion::TEntry::One};
    TDateCriterion Dates{*this, "", "خلال فترة", " Date range", TDateCriterion::TEntry::Typed};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {36, "رقم الصنف غير صحيح.", "Incorrect item number."},
                         {45, "من فضلك أدخل رقم المستودع.", "Please, Enter the Store number."},
                     }};

    // The range of the last confirm, as the documents store their dates.
    TDateRange Range;

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::vector<TPrintDataSet> MoreQueries(const SqlCondition& where) override;
    std::string LayoutName() override { return "408"; }
    void AddVariables(TPrintVariables& variables) override;
    void Compose(TPrintData& data) override;
};

// The condition on the dates of a line table's lines ("Trans_b.Trans_date < 20240301" for
// the table "Trans_b").
using TLineDates = std::function<std::string(std::string_view table)>;
// The lines of one item counted in one store's stock whose dates meet Dates, with every
// column the report lists, ordered by date and then quantity issued. Bound: the store and
// the item, for each of the three kinds of line.
std::string ItemMovementsSql(bool arabic, const TLineDates& dates);
// The net quantity of the same lines, "QtyStart".
std::string ItemMovementsSumSql(const TLineDates& dates);
// Its values: store, item, three times.
db::Params ItemMovementsParams(int32_t store, const std::string& item);

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep408();

}  // namespace tallyra
