#pragma once
// The point of sale's cash book: the money vouchers of the terminals' boxes (customer
// receipts and outlays, deposits and draws: types 0, 1, 3, 4) that are not deleted and were
// taken in the user's stores, by terminal and pay method, with what the box holds at the
// end of the last day printed ("In the box", TotalAmount). It prints three ways: from its
// criteria form (the command "PrintRep470"), at once for today's vouchers of the session's
// terminal (the catalogue's leaf), and for a period of that terminal from the cashier's
// end of day; over the same terminal and days the three state the same figure. A print's
// rows and its total are read in one read unit, so the total always belongs to the rows
// listed.
#include <cstdint>

#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/Currency.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep470 : public TCriteriaReportForm {
public:
    explicit TRep470(TUniMainModule& module);

    TDateCriterion Dates{*this, "DateRange", "خلال فترة", "Date range"};
    TNumbersCriterion Cashier{*this, "Cashier", "ارقام الكاشير", "Cashier number(s)"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل التاريخ أو مجال الفترة.", "Please enter specific date or date range."},
                         {5, "من فضلك أدخل رقم أو أرقام الكاشير.", "Please enter cahier number(s)."},
                     }};

    // What the boxes hold from their vouchers dated From to To (From 0: all dates): the
    // session's terminal (Own), else the terminals typed on this form while its box is
    // ticked, else every terminal. See CashBookTotal below.
    Currency CashBookTotal(int32_t from, int32_t to, bool own);

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    // The total of the terminals listed, in the rows' read unit.
    std::vector<TPrintDataSet> MoreQueries(const SqlCondition& where) override;
    std::string LayoutName() override { return "470"; }
    void AddVariables(TPrintVariables& variables) override;
    void Compose(TPrintData& data) override;

private:
    // The terminals the form asks for: the typed list while its box is ticked, else all.
    SqlCondition Terminals() const;
};

// The print of the session terminal's vouchers dated From to To, with what its box holds
// at the end of To ("In the box"); on roll paper as wide as the receipt with
// UseReceiptinPOSEndOfDayRep. Its caller tests the right.
TDocumentPrint Rep470TerminalPrint(int32_t from, int32_t to);

// The command "PrintRep470": the Open right tested silently, then the session's form.
void PrintRep470();
// The catalogue's leaf: the Open right (told when refused), then today's vouchers of the
// session's terminal and what its box holds at the end of today, at once. The session's form
// is left hidden with today as both dates, and a later PrintRep470 shows it so.
bool PrintRep470Today();
// The cashier's end of day: the vouchers of the session's terminal dated From to To
// (yyyymmdd) and what its box holds at the end of To. The end-of-day screen guards its
// own right.
bool PrintRep470Period(int32_t from, int32_t to);
// What the boxes hold: cash (an empty pay mode is cash) received less paid out, and card
// and cheque money not yet taken out of the box at a check-out, over the undeleted
// vouchers of types 0, 1, 3 and 4 of the user's stores dated From to To (From 0: all
// dates). Own: the session's terminal; otherwise the terminals of the session's cash book
// form (see TRep470::CashBookTotal).
Currency CashBookTotal(int32_t from, int32_t to, bool own);

}  // namespace tallyra
