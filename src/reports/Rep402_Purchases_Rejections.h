#pragma once
// Purchases and returns: the purchase invoices (type 5) and purchase returns (type 6) of
// the user's stores, by numbers, a period, one vendor, kind and deleted state; postponed
// invoices are left out only when no kind is ticked.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep402 : public TCriteriaReportForm {
public:
    explicit TRep402(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::Ranges};
    TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)"};
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
    TPartyCriterion Vendor{*this, "4", "مورد محدد", "Specific vendor", VendorParty()};
    TCriteriaFlag C5{*this, "C5", "الفواتير", "Invoices"};
    TCriteriaFlag C6{*this, "C6", "المرتجعات", "Rejections", TRowPlace::SameRow};
    TStatusCriterion Status{*this, "F5"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "رقم المستودع غير صحيح.", "Incorrect Store number."},
                         {21, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {43, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter transaction(s) number(s)."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "402"; }
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep402();

}  // namespace tallyra
