/*
 * Builds menus as trees of controls, describes each item to the browser and routes a click on a
 * leaf to its handler. The session's click checks run first, then the item's own OnClick or,
 * without one, the OnItemClick of the menu found up the parent chain. A main menu also registers
 * itself with its form and withdraws when destroyed.
 */
#include "platform/ui/Menu.h"

#include "platform/rtl/Text.h"
#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

TUniMenuItem::TUniMenuItem(TUniControl& parent, std::string caption, std::string command, std::string name)
    : TUniControl(parent, "menuitem", std::move(name)), Command(std::move(command)) {
    Caption = std::move(caption);
}

TUniMenuItem& TUniMenuItem::Add(std::string caption, std::string command, std::string name) {
    Touch();
    return TUniControl::Add<TUniMenuItem>(std::move(caption), std::move(command), std::move(name));
}

TUniMenuItem& TUniMenuItem::AddSeparator() {
    auto& item = TUniControl::Add<TUniMenuItem>(std::string("-"));
    // This flag, not the "-" caption, makes the item a separator: Describe and HandlesEvent look
    // only at it.
    item.separator_ = true;
    return item;
}

void TUniMenuItem::Describe(TDescription& p) const {
    // Menus lay themselves out; bounds mean nothing here.
    if (!Name().empty()) p["name"] = Name();
    if (separator_) {
        p["sep"] = true;
        return;
    }
    p["caption"] = Caption();
    if (!Picture->empty()) p["picture"] = Picture();
    // Only departures from the default are sent; once the item is visible again the member
    // disappears and the browser gets null for it.
    if (!Visible) p["hidden"] = true;
    if (!Enabled) p["disabled"] = true;
}

bool TUniMenuItem::HandlesEvent(std::string_view type) const { return type == "click" && !separator_ && IsLeaf(); }

void TUniMenuItem::HandleEvent(const detail::TUiEvent&) {
    // Must come before both handlers: a check that throws ends the click here, and the Guard
    // around the event deals with the exception.
    detail::TSessionCore::Of(*this).CheckClick(*this);
    if (OnClick) {
        OnClick();
        return;
    }
    // Climbs through enclosing items to the menu holding them. The search ends there even if that
    // menu has no OnItemClick.
    for (TUniControl* c = Parent(); c; c = c->Parent())
        if (auto* menu = dynamic_cast<TUniCustomMenu*>(c)) {
            if (menu->OnItemClick) menu->OnItemClick(*this);
            return;
        }
}

TUniCustomMenu::TUniCustomMenu(TUniControl& parent, std::string_view type, std::string name)
    : TUniControl(parent, type, std::move(name)) {}

TUniMenuItem& TUniCustomMenu::Add(std::string caption, std::string command, std::string name) {
    return TUniControl::Add<TUniMenuItem>(std::move(caption), std::move(command), std::move(name));
}

TUniMenuItem& TUniCustomMenu::AddSeparator() {
    TUniMenuItem& item = Add("-");
    item.separator_ = true;
    return item;
}

namespace {
// Searches depth first: an item, then its children, then its next sibling. An item without a
// command never matches, but its children are still searched.
TUniMenuItem* FindIn(const TUniControl& c, std::string_view command) {
    for (TUniControl* child : c.Controls()) {
        auto* item = dynamic_cast<TUniMenuItem*>(child);
        if (!item) continue;
        if (!item->Command.empty() && SameText(item->Command, command)) return item;
        if (TUniMenuItem* found = FindIn(*item, command)) return found;
    }
    return nullptr;
}
}  // namespace

TUniMenuItem* TUniCustomMenu::FindCommand(std::string_view command) const { return FindIn(*this, command); }

TUniMainMenu::TUniMainMenu(TUniForm& form, std::string name) : TUniCustomMenu(form, "mainmenu", std::move(name)) {
    // The form keeps one menu pointer, so a later main menu takes the place of an earlier one.
    form.menu_ = this;
    form.Touch();
}

TUniMainMenu::~TUniMainMenu() {
    auto& form = OwnerForm();
    // With two menus made on one form, destroying the first must leave the second registered,
    // hence the comparison.
    if (form.menu_ == this) form.menu_ = nullptr;
}

TUniPopupMenu::TUniPopupMenu(TUniControl& parent, std::string name) : TUniCustomMenu(parent, "popup", std::move(name)) {}

}  // namespace tallyra::ui
