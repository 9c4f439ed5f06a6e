#pragma once
// Customers' vouchers: the money vouchers that belong to a customer (receipts, outlays and
// adjustments), by period, the sales invoices they settle, their numbers, one customer,
// deleted state, voucher type and pay method.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep434 : public TCriteriaReportForm {
public:
    explicit TRep434(TUniMainModule& module);

    TDateCriterion Dates{*this, "1", "خلال فترة", "Date range"};
    TNumbersCriterion Invoices{*this, "2", "أرقام فواتير البيع", "Sales invoice(s)"};
    TNumbersCriterion Trans{*this, "3", "أرقام السندات", "Transaction number(s)"};
    TPartyCriterion Customer{*this, "4", "عميل محدد", "Specific customer", CustomerParty()};
    TStatusCriterion Status{*this, "Status", true, VoucherStatusTexts()};
    TCodeCriterion VType{*this,
                         "VType",
                         "نوع السند",
                         "Voucher type",
                         "Select * From LVType Where Item_id In (0,1,2) Order By Item_id",
                         "Item_id",
                         "Name_a",
                         "Name_E"};
    TCodeCriterion PayMode{
        *this,     "PayMode", "طريقة السداد", "Pay method", "Select * From LPayMethod Order By Item_id",
        "Item_id", "Name_a",  "Name_E"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل التاريخ أو مجال الفترة.", "Please enter date or date range."},
                         {5, "من فضلك أدخل رقم أو أرقام فواتير البيع.", "Please enter sales invoice number(s)."},
                         {6, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter voucher number(s)."},
                         {7, "رقم العميل غير صحيح.", "Incorrect customer number."},
                         {8, "من فضلك حدد حالة السجلات.", "Please select records' status."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "434"; }
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep434();

// The customer vouchers' columns, with the voucher type, the customer and the pay method
// by name (both languages, and in the session's language VTypeName, CustName and
// PayModeName), from Vouchers and its joins; MoreColumns (", ...") and MoreJoins
// (" Left Join ...") add the report's own.
std::string CustomerVouchersSelect(std::string_view moreColumns = {}, std::string_view moreJoins = {});

}  // namespace tallyra
