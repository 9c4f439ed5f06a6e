#pragma once
// Menus: the main menu bar of a form and the popup menu dropped down under a button. A click
// on an item posts only the item's id; the command an item runs stays on the server.
#include <functional>
#include <string>

#include "platform/ui/Control.h"

namespace tallyra::ui {

class TUniMenuItem : public TUniControl {
public:
    // Items are made on a menu or on another item (Add below).
    TUniMenuItem(TUniControl& parent, std::string caption, std::string command = {}, std::string name = {});

    Prop<std::string> Caption{this};
    Prop<std::string> Picture{this};  // a picture of the program's "imgs" folder by name
    // The command name this item stands for; it is never sent to the browser.
    std::string Command;
    std::function<void()> OnClick;

    TUniMenuItem& Add(std::string caption, std::string command = {}, std::string name = {});
    // A line between items.
    TUniMenuItem& AddSeparator();
    bool IsSeparator() const { return separator_; }
    bool IsLeaf() const { return Controls().empty(); }

protected:
    void Describe(TDescription& p) const override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;

private:
    friend class TUniCustomMenu;
    bool separator_ = false;
};

class TUniCustomMenu : public TUniControl {
public:
    TUniMenuItem& Add(std::string caption, std::string command = {}, std::string name = {});
    // A line between items.
    TUniMenuItem& AddSeparator();
    // Runs for a clicked leaf that has no OnClick of its own.
    std::function<void(TUniMenuItem&)> OnItemClick;
    // The first item (at any depth) with that command, ignoring case; null when none.
    TUniMenuItem* FindCommand(std::string_view command) const;

protected:
    TUniCustomMenu(TUniControl& parent, std::string_view type, std::string name);
};

// The form's menu bar, above the form's other controls.
class TUniMainMenu : public TUniCustomMenu {
public:
    explicit TUniMainMenu(TUniForm& form, std::string name = {});
    ~TUniMainMenu() override;
};

// A menu shown by the browser under the button it drops down from.
class TUniPopupMenu : public TUniCustomMenu {
public:
    explicit TUniPopupMenu(TUniControl& parent, std::string name = {});
};

}  // namespace tallyra::ui
