#pragma once
// The screen and command registries: every screen unit registers its screen (key, English
// title, Arabic title; the key is also the permission key) and, when the menu opens it by
// name, one command. Both are filled while the program starts, before the server listens,
// and frozen when it does: sessions then read them on parallel threads without a lock, and
// a registration after the freeze throws.
//
// A screen unit registers itself with a registrar at namespace scope:
//
//     static const TRegistrar registration([] {
//         RegisterScreen("Purchase_Invoice", "Purchase invoice", "فاتورة مشتريات");
//         RegisterProc("PurchaseInvoice", [] { UniMainModule().Form<TPurchaseInvoice>().Show(); });
//     });
//
// A unit whose only use is its registrar would be dropped from a static library by the
// linker, so a folder of screens is declared with tallyra_library(... REGISTERS), which
// links its archive whole wherever it is used.
//
// Commands serve staff only unless registered for the shop audience (the web shop's
// screens for visitors and customers): CallRegisteredProc refuses a staff command to a
// session without a staff login, whatever the menu showed.
//
// Reports are chosen from the report catalogue, one tree of fixed keys ("PrintRep403").
// A report unit makes its report reachable by registering the routine behind its key,
// with the screen key whose Open right shows the leaf, beside its own screen:
//
//     static const TRegistrar registration([] {
//         RegisterScreen("Rep403_Items", "Items' list", "قوائم الأصناف");
//         RegisterReportEntry("PrintRep403", "Rep403_Items", [] { PrintRep403(); });
//     });
//
// The entry needs no command of its own: a key and a command of one name may run different
// routines (the key "PrintRep470" prints today's cash book, the command "PrintRep470"
// opens its criteria form). A leaf whose key has no entry is not shown, so a report
// appears in the catalogue the day its unit lands. The routine tests its own right as its
// report does (silently, or with the refusal shown): the catalogue only hides what the
// user may not open.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

enum class TProcAudience {
    Staff,  // needs a staff login
    Shop    // visitors and customers of the web shop (and staff)
};

struct TScreen_List {
    std::string Key;
    std::string ScreenNameE;
    std::string ScreenNameA;
    // Who may use the screen without a staff login: nobody but for the shop's own screens.
    TProcAudience Audience = TProcAudience::Staff;
};

struct ProcListItemRec {
    std::string Proc_Name;
    std::function<void()> Proc_Ptr;
    TProcAudience Audience = TProcAudience::Staff;
};

// One report's entry: the catalogue key it answers, the screen key whose "Open" right
// shows its leaf, and the routine it runs (no arguments).
struct TReportEntry {
    std::string Key;
    std::string ScreenKey;
    std::function<void()> Routine;
};

// Thrown by a registration the registries refuse: after the freeze, a screen key holding
// "|" (the separator of the packed rights text), or a report key registered twice.
struct RegistrationError : std::logic_error {
    using std::logic_error::logic_error;
};

// One pair of registries. The program has one (Registries()); tests make their own.
class TRegistries {
public:
    void RegisterScreen(std::string_view key, std::string_view screenNameE, std::string_view screenNameA,
                        TProcAudience audience = TProcAudience::Staff);
    void RegisterProc(std::string_view name, std::function<void()> proc, TProcAudience audience = TProcAudience::Staff);
    // A permission key of the shop's own that no screen registers: staff hold every right
    // on it unless a rights row says otherwise (it is not in the rights editor), and
    // visitors and customers may use it as they may use the shop's screens.
    void RegisterShopKey(std::string_view key);
    bool IsShopKey(std::string_view key) const;
    // A key already registered (letter case aside) throws: one key runs one routine.
    void RegisterReportEntry(std::string_view key, std::string_view screenKey, std::function<void()> routine);
    // Refuses every later registration.
    void Freeze() { frozen_ = true; }
    bool Frozen() const { return frozen_; }

    // Screens in registration order, repeated keys included (the rights editor's walk).
    const std::vector<TScreen_List>& Screens() const { return screens_; }
    const std::vector<ProcListItemRec>& Procs() const { return procs_; }
    const std::vector<TReportEntry>& ReportEntries() const { return reportEntries_; }
    // The first screen whose key equals Key with its letter case; null when none.
    const TScreen_List* FindScreen(std::string_view key) const;
    // The first command whose name equals Name ignoring letter case; null when none.
    const ProcListItemRec* FindProc(std::string_view name) const;
    // The entry of a catalogue key, found ignoring letter case; null when none.
    const TReportEntry* FindReportEntry(std::string_view key) const;

private:
    void CheckOpen(std::string_view what, std::string_view name) const;
    std::vector<TScreen_List> screens_;
    std::vector<ProcListItemRec> procs_;
    std::vector<std::string> shopKeys_;
    std::vector<TReportEntry> reportEntries_;
    bool frozen_ = false;
};

// The program's registries.
TRegistries& Registries();

// Runs a registration routine while the program starts (at namespace scope of a unit).
struct TRegistrar {
    explicit TRegistrar(const std::function<void()>& registration) { registration(); }
};

void RegisterScreen(std::string_view key, std::string_view screenNameE, std::string_view screenNameA,
                    TProcAudience audience = TProcAudience::Staff);
void RegisterProc(std::string_view name, std::function<void()> proc, TProcAudience audience = TProcAudience::Staff);
void RegisterReportEntry(std::string_view key, std::string_view screenKey, std::function<void()> routine);
void RegisterShopKey(std::string_view key);
// The program's entry of a catalogue key, ignoring letter case; null when none.
const TReportEntry* FindReportEntry(std::string_view key);
// Called by the server module when it starts listening.
void FreezeRegistries();

// Runs the first command whose name equals Name ignoring letter case (whole text, no
// trimming) on the calling thread; its exceptions reach the caller. An unknown name shows
// "The specified procedure [" + Name + "] not registered." and returns; a staff command in
// a session without a staff login shows "You do not have permission to do this task" (in
// the session's language) and runs nothing.
void CallRegisteredProc(std::string_view name);
// The same on given registries (tests).
void CallRegisteredProcIn(const TRegistries& registries, std::string_view name);

// The title of the first screen whose key equals Key with its letter case, in the
// session's language; empty when none.
std::string ScreenName(std::string_view key);

}  // namespace tallyra
