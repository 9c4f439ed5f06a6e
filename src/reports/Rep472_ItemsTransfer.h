#pragma once
// Items transfers: the transfers that left one of the user's stores, optionally to one
// store, of some items or item groups, in a period typed as one or two dates, or only the
// lines already expired when they left. Four variants, each with its layout and dataset:
// item totals per source store, destination and item ("dbxTotal"); the lines ("dbx");
// voucher totals and the summary per store pair ("dbx3"). Deleted transfers are in none.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep472 : public TCriteriaReportForm {
public:
    explicit TRep472(TUniMainModule& module);

    enum TVariant { ItemTotals, ItemDetails, VoucherTotals, Summary };
    enum TOrder { ByVoucher, ByItemCode, ByItemName };

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::One};  // the source: F1 B1 StoreName
    TAnyStoreCriterion ToStore{*this, "ToStore", "txtToStoreName", "إلى مستودع", "To Store"};
    TItemCriterion Item{*this, "2", true};  // C2 F2 B2 ItemName
    TGroupCriterion Group{*this, "3"};      // C3 F3 B3 GroupName
    TDateCriterion Dates{*this, "DateRange", "مجال التاريخ", "Date Range", TDateCriterion::TEntry::Typed};
    TCriteriaChoice ArrangeBy{*this,
                              "ArrangeBy",
                              "ترتيب حسب",
                              "Arrange by",
                              {{"رقم السند", "Voucher ID"}, {"كود الصنف", "Item Code"}, {"اسم الصنف", "Item name"}},
                              3};
    TCriteriaChoice Type{*this,
                         "Type",
                         "النوع",
                         "  Type  ",
                         {{"إجمالي الأصناف", "Item Totals "},
                          {"تفاصيل الأصناف", "Item Details"},
                          {"إجمالي السندات", "Voucher Totals"},
                          {"ملخص", "Summary"}},
                         4};
    TCriteriaFlag cbShowOnlyExpired{*this, "cbShowOnlyExpired", "عرض الأصناف المنتهية فقط", "Show only Expired Items"};

    Tx60MsgHolder Fx{
        "Fx",
        {
            {1, "من فضلك أدخل رقم صحيح للمستودع الصادر منه أصناف.", "Please, Enter a valid no. for the source store."},
            {2, "من فضلك أدخل رقم صحيح للمستودع المحول إليه أصناف",
             "Please, Enter a valid no. for the destination store."},
            {4, "من فضلك أدخل تاريخ الفترة أو مجال الفترة.", "Please enter date or date range."},
            {5, "رقم المجموعة غير صحيح.", "Incorrect group number(s)."},
            {6, "رقم الصنف غير صحيح.", "Incorrect Item code."},
            // The item name's column in the session's language, for the order by name.
            {7, "ItemNameA", "ItemNameE"},
        }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override;
    // DateName: the period as its two dates show it, or blanks without one.
    void AddVariables(TPrintVariables& variables) override;

private:
    TVariant Chosen() const { return TVariant(Type.ItemIndex() < 0 ? 0 : Type.ItemIndex()); }
    bool ItemVariant() const { return Chosen() == ItemTotals || Chosen() == ItemDetails; }
    // The groups, which stand outside the item totals' sums.
    SqlCondition groups_;
    TDateRange period_;
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep472();

}  // namespace tallyra
