#pragma once
// The custody report catalogue: a tree of two groups, the custody reports (the asset lists
// and the asset criteria reports) and the custody financial reports (the money
// transactions of the custody box). A double click on a leaf runs its report: a list
// prints at once, a criteria report opens its form, and the money transactions ask their
// criteria in a dialog and print here. Each report tests its own right, silently; a double
// click on a group runs nothing. The catalogue stays open.
#include <map>
#include <span>
#include <string>

#include "common/Criteria.h"
#include "common/FormSetup.h"
#include "common/MyTreeNode.h"
#include "platform/ui/Form.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"
#include "reports/DocumentPrint.h"

namespace tallyra {

class TUniMainModule;

// One leaf: its key, its captions and the routine a double click runs (none for the money
// transactions, which the catalogue runs itself).
struct TCustodyReportLeaf {
    bool Financial;  // in the financial group
    const char* Key;
    const char* CaptionE;
    const char* CaptionA;
    void (*Routine)();
};
std::span<const TCustodyReportLeaf> CustodyReportLeaves();

// The key of the money-transactions leaf, and its layout's name as the file is spelt.
inline constexpr const char* kMoneyTransactionsKey = "CL_Money_transactions";

class TCustodyRepGenric : public ui::TUniForm {
public:
    // Closes as it is made without a staff login.
    explicit TCustodyRepGenric(TUniMainModule& module);

    // The upper-cased key of the leaf run last ("Subject" when opened from the menu, ""
    // after an asset report ran); the node chosen last.
    std::string CurrentReportKey;
    const TMyTreeNode* SelectedReportNode = nullptr;
    // What the money-transactions dialog handed over.
    SqlCondition WhereText;
    std::string OrderText, DateStartText, DateEndText;

    void BuildCustodyReportTree();
    // Runs the chosen node's report.
    void tv1DblClick();
    // Prints the money transactions when they are the current key.
    void btnPRintClick();

    ui::TUniPanel FormCap{*this, "FormCap"};
    ui::TUniButton btnOk{FormCap, "btnOk"};
    ui::TUniPanel x60GroupBox2{*this, "x60GroupBox2"};
    ui::TUniTreeView tv1{x60GroupBox2, "tv1"};
    ui::TUniEdit Edit1{*this, "Edit1"};
    ui::TUniButton btnPRint{*this, "btnPRint"};

private:
    void FxBeforeOpen();
    void tv1Change(ui::TUniTreeNode* node);
    void RunMoneyTransactions();

    std::map<const ui::TUniTreeNode*, TMyTreeNode> nodes_;
    TFormSetup Setup{*this};
};

// The session's catalogue (made on first use) with Key as its current key, shown.
void ShowCustodyReports(const std::string& key);

// Silent right "CustodyRep_Generic". "db": the custody vouchers that meet Where with their
// dates as texts in the session's order, type, pay method, user, custodian (Cust_Name, in
// the session's language as every custody print names him) and expense names, ordered by
// Order; variables DateStart, DateEnd and ShowHijriInReport; layout
// "CL_Money_transactions" in the session's language ("_e", then "e" for English). A
// selection that matches nothing prints its empty pages.
TDocumentPrint MoneyTransactionsPrint(const SqlCondition& where, const std::string& order, const std::string& dateStart,
                                      const std::string& dateEnd);

}  // namespace tallyra
