#pragma once
// The list of vendors (TRep417) or customers (TRep428): the master rows chosen by numbers,
// a name or a contact ("*" for any run of characters), a phone, a fax or a mobile number
// as typed, and the active state, sorted by number or by name.
#include <initializer_list>
#include <string>

#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

// What tells the two lists apart.
struct TPartyListKind {
    const TPartyKind& Party;
    std::string NumbersCaptionA, NumbersCaptionE, NameCaptionA, NameCaptionE;
    std::string ByNumberA, ByNumberE, ByNameA, ByNameE;
    int PartyMessage;  // the Fx item of a ticked list of numbers left blank
    std::string Layout;
};

class TPartyListForm : public TCriteriaReportForm {
public:
    TPartyCriterion Party;  // C1, F1 (hidden), B1, the code and name edits
    TTextCriterion PartyName;
    TTextCriterion Contact{*this, "3", "الشخص المسئول", "Contact", 50, TTextCriterion::TMatch::Pattern};
    TTextCriterion Phone1{*this, "4", "تليفون 1", "Phone 1", 15, TTextCriterion::TMatch::Exact};
    TTextCriterion Phone2{*this, "5", "تليفون 2", "Phone 2", 15, TTextCriterion::TMatch::Exact};
    TTextCriterion Fax{*this, "6", "فاكس", "Fax", 15, TTextCriterion::TMatch::Exact};
    TTextCriterion Mobile{*this, "7", "جوال", "Moblie", 15, TTextCriterion::TMatch::Exact};
    TStatusCriterion Status{*this, "F8", true, ActiveStatusTexts()};
    TCriteriaList Sorting;
    Tx60MsgHolder Fx;

protected:
    TPartyListForm(TUniMainModule& module, std::string name, std::string screenKey, std::string captionA,
                   std::string captionE, const TPartyListKind& kind, std::initializer_list<MsgHolderItemRec> fx);

    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return kind_.Layout; }

private:
    const TPartyListKind& kind_;
};

}  // namespace tallyra
