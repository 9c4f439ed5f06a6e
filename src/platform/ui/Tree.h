#pragma once
// A tree of nodes, each with a text and a value for the program (a group id, a report
// number).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"
#include "platform/ui/Control.h"

namespace tallyra::ui {

class TUniTreeView;

class TUniTreeNode {
public:
    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    const Variant& Data() const { return data_; }
    void SetData(Variant data) { data_ = std::move(data); }
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool expanded);

    TUniTreeNode* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<TUniTreeNode>>& Children() const { return children_; }
    int Level() const;
    int Id() const { return id_; }
    TUniTreeNode& Add(std::string text, Variant data = {});

private:
    friend class TUniTreeView;
    TUniTreeNode(TUniTreeView& tree, TUniTreeNode* parent, int id, std::string text, Variant data);
    TUniTreeView* tree_;
    TUniTreeNode* parent_;
    int id_;
    std::string text_;
    Variant data_;
    bool expanded_ = false;
    std::vector<std::unique_ptr<TUniTreeNode>> children_;
};

class TUniTreeView : public TUniControl {
public:
    explicit TUniTreeView(TUniControl& parent, std::string name = {});
    ~TUniTreeView() override;

    // A top-level node.
    TUniTreeNode& Add(std::string text, Variant data = {});
    void Clear();
    const std::vector<std::unique_ptr<TUniTreeNode>>& Items() const { return roots_; }
    TUniTreeNode* FindNode(int id) const;
    // Depth-first, the first node with that data; null when none.
    TUniTreeNode* FindData(const Variant& data) const;
    void FullExpand();

    TUniTreeNode* Selected() const { return selected_; }
    // Selects a node from code (its parents open); OnChange does not run.
    void Select(TUniTreeNode* node);

    // The user selected another node: a click on it, or the arrow keys.
    std::function<void(TUniTreeNode*)> OnChange;
    // A click on a node's row, the selected one included; the node is selected first (and
    // OnChange runs when it was not). The arrow keys never click.
    std::function<void(TUniTreeNode*)> OnClick;
    // A double click, or Enter on the selected node.
    std::function<void(TUniTreeNode*)> OnDblClick;

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;

private:
    friend class TUniTreeNode;
    void NodesChanged() { Touch(); }
    std::vector<std::unique_ptr<TUniTreeNode>> roots_;
    TUniTreeNode* selected_ = nullptr;
    int nextNodeId_ = 1;
};

}  // namespace tallyra::ui
