#pragma once
// The report catalogue: the one tree from which every report of the system is chosen, six
// groups (Items, Purchases, Sales, POS, Accounting, User Reports) of leaves in a fixed
// order. A leaf is shown only when its key has a registered entry (RegisterReportEntry,
// common/Registries.h) and the user holds the "Open" right of that entry's screen key; a
// group left without leaves is left out. A click on a leaf, a double click or Enter runs
// its entry; the arrow keys only choose. The catalogue holds no report logic: the entry
// tests its own right and opens its criteria form or prints, and the forms it opens stay
// open when the catalogue closes.
#include <map>
#include <span>
#include <string>

#include "common/FormSetup.h"
#include "common/MyTreeNode.h"
#include "common/Registries.h"
#include "platform/ui/Form.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

enum class TReportGroup { Items, Purchases, Sales, POS, Accounting, UserReports };

// One leaf of the catalogue, captions as stored ("&&" stands for one "&").
struct TCatalogueLeaf {
    TReportGroup Group;
    const char* CaptionE;
    const char* CaptionA;
    const char* Key;
    bool Hidden = false;  // never shown, whatever is registered
};

struct TCatalogueGroup {
    TReportGroup Group;
    const char* CaptionE;
    const char* CaptionA;
};

// The catalogue in display order.
std::span<const TCatalogueGroup> CatalogueGroups();
std::span<const TCatalogueLeaf> CatalogueLeaves();
// A stored caption as the tree shows it: "&&" becomes "&".
std::string CatalogueCaption(std::string_view stored);

class TRepGenric : public ui::TUniForm {
public:
    // Closes as it is made without a staff login.
    explicit TRepGenric(TUniMainModule& module);

    // Builds the tree again from these registries' entries and the user's rights as they
    // are now; the leaves then run these registries' entries. The form builds it from the
    // program's registries as it is made.
    void BuildTree(const TRegistries& entries);

    // The data of the node chosen last (null before a choice) and the key being run.
    const TMyTreeNode* ChosenNode() const { return chosen_; }

    ui::TUniPanel FormCap{*this, "FormCap"};
    ui::TUniButton btnClose{FormCap, "btnClose"};
    ui::TUniPanel x60GroupBox2{*this, "x60GroupBox2"};
    ui::TUniTreeView tv1{x60GroupBox2, "tv1"};
    ui::TUniEdit Edit1{*this, "Edit1"};

private:
    void UniFormCreate();
    void tv1Change(ui::TUniTreeNode* node);
    // Runs the chosen leaf's entry (the double click does the same).
    void tv1Click();
    void FormKeyDown(ui::TKeyEvent& key);

    const TRegistries* entries_ = nullptr;
    std::map<const ui::TUniTreeNode*, TMyTreeNode> nodes_;
    const TMyTreeNode* chosen_ = nullptr;
    std::string chosenKey_;
    TFormSetup Setup{*this};
};

// The session's catalogue, made on first use.
TRepGenric& RepGenric();

}  // namespace tallyra
