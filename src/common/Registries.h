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

// Thrown by a registration the registries refuse: after the freeze, or a screen key
// holding "|" (the separator of the packed rights text).
struct RegistrationError : std::logic_error {
    using std::logic_error::logic_error;
};

// One pair of registries. The program has one (Registries()); tests make their own.
class TRegistries {
public:
    void RegisterScreen(std::string_view key, std::string_view screenNameE, std::string_view screenNameA,
                        TProcAudience audience = TProcAudience::Staff);
    void RegisterProc(std::string_view name, std::function<void()> proc, TProcAudience audience = TProcAudience::Staff);
    // Refuses every later registration.
    void Freeze() { frozen_ = true; }
    bool Frozen() const { return frozen_; }

    // Screens in registration order, repeated keys included (the rights editor's walk).
    const std::vector<TScreen_List>& Screens() const { return screens_; }
    const std::vector<ProcListItemRec>& Procs() const { return procs_; }
    // The first screen whose key equals Key with its letter case; null when none.
    const TScreen_List* FindScreen(std::string_view key) const;
    // The first command whose name equals Name ignoring letter case; null when none.
    const ProcListItemRec* FindProc(std::string_view name) const;

private:
    void CheckOpen(std::string_view what, std::string_view name) const;
    std::vector<TScreen_List> screens_;
    std::vector<ProcListItemRec> procs_;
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
