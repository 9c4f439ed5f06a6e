#pragma once
// The vendors' vouchers: every voucher that carries a vendor, of any type, by period,
// purchase invoices settled, voucher numbers, one vendor, deleted state, voucher type and
// pay method, in date, type and number order.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep426 : public TCriteriaReportForm {
public:
    explicit TRep426(TUniMainModule& module);

    TDateCriterion Dates{*this, "1", "خلال فترة", "Date range"};
    TNumbersCriterion Invoices{*this, "2", "فواتير المشتريات", "Purchase invoice(s)"};
    TNumbersCriterion Trans{*this, "3", "أرقام السندات", "Transaction number(s)"};
    TPartyCriterion Vendor{*this, "4", "مورد محدد", "Specific vendor", VendorParty()};
    TStatusCriterion Status{*this,
                            "Status",
                            true,
                            {{"جميع السجلات", "All records"},
                             {"الملغية فقط", "Deleted records only"},
                             {"غير الملغية", "Undeleted records"}}};
    TCodeCriterion VType{*this,
                         "VType",
                         "نوع السند",
                         "Voucher type",
                         "Select * From LVType Where Item_id In (5,6,7) Order By Item_id",
                         "Item_id",
                         "Name_a",
                         "Name_e"};
    TCodeCriterion PayMode{
        *this,     "PayMode", "طريقة الدفع", "Pay method", "Select * From LPayMethod Order By Item_id",
        "Item_id", "Name_a",  "Name_e"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {5, "من فضلك أدخل رقم أو أرقام فواتير المشتريات.", "Please enter purchase invoice number(s)."},
                         {6, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter voucher number(s)."},
                         {7, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {8, "من فضلك حدد حالة السجلات.", "Please select records' status."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "426"; }
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep426();

}  // namespace tallyra
