#pragma once
// The main form's two menus as data: the operations menu under "Operations" and the
// customer menu under "Hello . Log in". Every leaf names what it reaches, never how: a
// command of the command registry, or a screen the menu opens directly through the table
// of openers below. Screens that are not built yet are therefore only names here; when
// their units land and register, the menu reaches them without a change to the shell.
//
// A screen unit the menu opens directly fills in its opener beside its own registration:
//
//     static const TRegistrar registration([] {
//         RegisterScreen("List_Units", "Measurement units ", "الوحدات");
//         RegisterMenuOpener("ListUnits", [] { ListUnits().Show(); });
//     });
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "common/Registries.h"

namespace tallyra {

// Openers are registered while the program starts and only read afterwards, like the
// command registry; a name is found without regard to letter case.
void RegisterMenuOpener(std::string_view name, std::function<void()> opener);
// Runs the opener of that name. An unknown name shows the registry's own text, "The
// specified procedure [" + name + "] not registered.", and does nothing else; an opener
// asked for by a session without a staff login shows the permission text and runs nothing.
void CallMenuOpener(std::string_view name);
// The openers (the crawl over the menu asks which leaves reach something).
const TRegistries& MenuOpeners();
// Refuses every later opener; called with FreezeRegistries when the server starts listening.
void FreezeMenuOpeners();

enum class TMenuGroup : uint8_t { Items, Purchases, Custody, Sales, POS, Accounting, Reports, Tools, Users, Customer };

// What a leaf does once its group's handler lets the click through.
enum class TMenuAction : uint8_t {
    Command,         // CallRegisteredProc(Hint) when Hint is not empty
    Open,            // the opener named in Opener
    StoreThenOpen,   // the current-store test, then the opener
    None,            // kept hidden; no behaviour
    EndProgram,      // closes the main form, ending the session
    Options,         // the general settings, modal
    About,           // the About box, modal
    ChangeLanguage,  // the other language, through a session restart
    RecalcStock,     // the stock rebuild behind two confirmations
    UsersManager,    // the groups and users manager
    StoresAllowed,   // the allowed-stores editor
    LogOff,          // a new session, nobody logged in
    CustLogin,       // the customer login dialog
};

struct TMenuRow {
    TMenuGroup Group;
    const char* CaptionE;
    const char* CaptionA;
    const char* Hint;  // the command name the item carries; "" for none
    TMenuAction Action = TMenuAction::Command;
    const char* Opener = "";  // for Open and StoreThenOpen
    bool Hidden = false;
    const char* Name = "";  // the item's name; "" makes one of the group's name and the caption
};

struct TMenuGroupRow {
    TMenuGroup Group;
    const char* Name;
    const char* CaptionE;
    const char* CaptionA;
};

// Every leaf of both menus in menu order, and the operations menu's top-level items.
std::span<const TMenuRow> MenuRows();
std::span<const TMenuGroupRow> MenuGroups();

}  // namespace tallyra
