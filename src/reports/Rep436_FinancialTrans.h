#pragma once
// Financial transactions: money vouchers by period, customer or vendor, the sales or
// purchase invoices they settle, their numbers, deleted state, type and pay method. When
// purchases do not move the cash box (the setting PurchaseAffectCashBox off) the vendor
// criteria are hidden and the vouchers are those of customers, deposits and draws
// (types 0 to 4), which the type list then offers.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep436 : public TCriteriaReportForm {
public:
    explicit TRep436(TUniMainModule& module);

    TPartyCriterion Customer{*this, "Cust_id", "عميل محدد", "Specific customer", CustomerParty()};
    TNumbersCriterion Sales{*this, "Sales", "أرقام فواتير البيع", "Sales invoice(s)"};
    TNumbersCriterion Trans{*this, "Trans_id", "أرقام السندات", "Transaction number(s)"};
    TDateCriterion Dates{*this, "DateRange", "خلال فترة", "Date range"};
    TStatusCriterion Status{*this, "Status", true, VoucherStatusTexts()};
    TCodeCriterion VType{*this, "VType", "نوع السند", "Voucher type", VoucherTypesSql(), "Item_id", "Name_a", "Name_E"};
    TCodeCriterion PayMode{
        *this,     "PayMode", "طريقة السداد", "Pay method", "Select * From LPayMethod Order By Item_id",
        "Item_id", "Name_a",  "Name_E"};
    // The vendor's rows come last: without the setting they are hidden.
    TPartyCriterion Vendor{*this, "Vendor_id", "مورد محدد", "Specific vendor", VendorParty()};
    TNumbersCriterion Purchases{*this, "Purchases", "أرقام فواتير الشراء", "Purchase invoice(s)"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل التاريخ أو مجال الفترة.", "Please enter date or date range."},
                         {5, "من فضلك أدخل رقم أو أرقام فواتير الشراء.", "Please enter purchase invoice number(s)."},
                         {6, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter voucher number(s)."},
                         {7, "رقم العميل غير صحيح.", "Incorrect customer number."},
                         {9, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {10, "من فضلك أدخل رقم أو أرقام فواتير البيع.", "Please enter sales invoice number(s)."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "436"; }

private:
    // The types offered: customers' vouchers (0 to 2), with deposits and draws (3, 4) when
    // purchases do not move the cash box.
    static std::string VoucherTypesSql();
    bool vendors_;
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep436();

}  // namespace tallyra
