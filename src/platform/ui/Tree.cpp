/*
 * Keeps a tree of nodes, the view owning the roots and each node its children, and sends it to the
 * browser as nested lists. A node's setters report changes through NodesChanged, the view's own
 * methods through Touch. Browser events name a node by its number, which FindNode turns back into
 * a pointer by searching the tree.
 */
#include "platform/ui/Tree.h"

#include <nlohmann/json.hpp>

#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

TUniTreeNode::TUniTreeNode(TUniTreeView& tree, TUniTreeNode* parent, int id, std::string text, Variant data)
    : tree_(&tree), parent_(parent), id_(id), text_(std::move(text)), data_(std::move(data)) {}

void TUniTreeNode::SetText(std::string text) {
    text_ = std::move(text);
    tree_->NodesChanged();
}

void TUniTreeNode::SetExpanded(bool expanded) {
    expanded_ = expanded;
    tree_->NodesChanged();
}

// A root has level 0, its children level 1.
int TUniTreeNode::Level() const {
    int level = 0;
    for (TUniTreeNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

TUniTreeNode& TUniTreeNode::Add(std::string text, Variant data) {
    // Numbers come from the view's one counter, so they are unique across all branches. The list
    // holds pointers, so the returned reference stays valid when more nodes are added.
    children_.push_back(std::unique_ptr<TUniTreeNode>(
        new TUniTreeNode(*tree_, this, tree_->nextNodeId_++, std::move(text), std::move(data))));
    tree_->NodesChanged();
    return *children_.back();
}

TUniTreeView::TUniTreeView(TUniControl& parent, std::string name) : TUniControl(parent, "tree", std::move(name)) {
    Width = 200;
    Height = 300;
}

TUniTreeView::~TUniTreeView() = default;

TUniTreeNode& TUniTreeView::Add(std::string text, Variant data) {
    roots_.push_back(
        std::unique_ptr<TUniTreeNode>(new TUniTreeNode(*this, nullptr, nextNodeId_++, std::move(text), std::move(data))));
    Touch();
    return *roots_.back();
}

void TUniTreeView::Clear() {
    // The counter is not reset, so a late event for a removed node finds nothing instead of a new
    // node.
    roots_.clear();
    // The selected node was just destroyed with its tree.
    selected_ = nullptr;
    Touch();
}

namespace {
// Tests a node before its children and returns the first match from the top, or null.
template <class Pred>
TUniTreeNode* FindIn(const std::vector<std::unique_ptr<TUniTreeNode>>& nodes, const Pred& pred) {
    for (auto& n : nodes) {
        if (pred(*n)) return n.get();
        if (TUniTreeNode* found = FindIn(n->Children(), pred)) return found;
    }
    return nullptr;
}

void ExpandAll(const std::vector<std::unique_ptr<TUniTreeNode>>& nodes) {
    for (auto& n : nodes) {
        // Leaves and open nodes are skipped, so only real changes are reported.
        if (!n->Children().empty() && !n->Expanded()) n->SetExpanded(true);
        ExpandAll(n->Children());
    }
}

nlohmann::json NodesJson(const std::vector<std::unique_ptr<TUniTreeNode>>& nodes) {
    nlohmann::json list = nlohmann::json::array();
    for (auto& n : nodes) {
        nlohmann::json node = {{"id", n->Id()}, {"text", n->Text()}};
        if (!n->Children().empty()) {
            node["kids"] = NodesJson(n->Children());
            if (n->Expanded()) node["open"] = true;
        }
        list.push_back(std::move(node));
    }
    return list;
}
}  // namespace

TUniTreeNode* TUniTreeView::FindNode(int id) const {
    return FindIn(roots_, [id](const TUniTreeNode& n) { return n.Id() == id; });
}

TUniTreeNode* TUniTreeView::FindData(const Variant& data) const {
    return FindIn(roots_, [&data](const TUniTreeNode& n) { return n.Data() == data; });
}

void TUniTreeView::FullExpand() { ExpandAll(roots_); }

// Null clears the selection. Otherwise all closed ancestors are opened, so that the node can be
// seen.
void TUniTreeView::Select(TUniTreeNode* node) {
    selected_ = node;
    for (TUniTreeNode* p = node ? node->Parent() : nullptr; p; p = p->Parent())
        if (!p->Expanded()) p->SetExpanded(true);
    Touch();
}

void TUniTreeView::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["nodes"] = NodesJson(roots_);
    // 0 tells the browser that nothing is selected.
    p["sel"] = selected_ ? selected_->Id() : 0;
    if (OnDblClick) p["dbl"] = true;
    if (OnClick) p["click"] = true;
}

// The browser reports opened and closed nodes so that a later answer keeps them so.
bool TUniTreeView::ApplyValue(const nlohmann::json& value) {
    auto it = value.find("open");
    if (it == value.end() || !it->is_object()) return false;
    for (auto& [key, open] : it->items()) {
        int id = std::atoi(key.c_str());
        TUniTreeNode* node = FindNode(id);
        if (!node || !open.is_boolean()) return false;
        // Set directly, not through SetExpanded: the browser already shows this state, so no
        // change is reported.
        node->expanded_ = open.get<bool>();
    }
    return true;
}

bool TUniTreeView::HandlesEvent(std::string_view type) const {
    // A selection is accepted even without a handler, because the view must record it.
    return type == "select" || (type == "dblclick" && OnDblClick) || (type == "click" && OnClick);
}

void TUniTreeView::HandleEvent(const detail::TUiEvent& event) {
    TUniTreeNode* node = FindNode(event.Int("node"));
    if (!node) return;
    if (event.type == "select" || event.type == "click") {
        // Compared before selected_ is overwritten: OnChange runs only for a different node,
        // OnClick also for the same one.
        bool changed = node != selected_;
        selected_ = node;
        Touch();
        if (changed && OnChange) OnChange(node);
        if (event.type == "click" && OnClick) OnClick(node);
    } else {
        selected_ = node;
        Touch();
        // Needs no check here, as HandlesEvent admits a double click only when the handler is set.
        OnDblClick(node);
    }
}

}  // namespace tallyra::ui
