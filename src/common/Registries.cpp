/*
 * Collects screens, commands, shop keys and report entries at program start and looks them up by
 * key afterwards. Every registration passes through CheckOpen, which throws once the registries
 * are frozen; the free functions forward to the single program-wide instance. CallRegisteredProcIn
 * is where a command's audience is enforced, before its routine runs.
 */
#include "common/Registries.h"

#include "common/Messages.h"
#include "common/UserRights.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Session.h"

namespace tallyra {

void TRegistries::CheckOpen(std::string_view what, std::string_view name) const {
    if (frozen_)
        throw RegistrationError(std::string(what) + " \"" + std::string(name) +
                                "\" registered after the server started");
}

void TRegistries::RegisterScreen(std::string_view key, std::string_view screenNameE, std::string_view screenNameA,
                                 TProcAudience audience) {
    CheckOpen("Screen", key);
    // The packed rights text separates its fields with "|" and does not escape it.
    if (key.find('|') != std::string_view::npos)
        throw RegistrationError("Screen key \"" + std::string(key) + "\" holds \"|\"");
    // A repeated key is stored as well, but FindScreen returns the first, so a later title under
    // the same key is not the one shown.
    screens_.push_back({std::string(key), std::string(screenNameE), std::string(screenNameA), audience});
}

void TRegistries::RegisterProc(std::string_view name, std::function<void()> proc, TProcAudience audience) {
    CheckOpen("Command", name);
    // Repeated names are not refused: the first one registered is the one that runs.
    procs_.push_back({std::string(name), std::move(proc), audience});
}

void TRegistries::RegisterShopKey(std::string_view key) {
    CheckOpen("Shop key", key);
    shopKeys_.emplace_back(key);
}

bool TRegistries::IsShopKey(std::string_view key) const {
    for (const std::string& k : shopKeys_)
        if (k == key) return true;
    return false;
}

void TRegistries::RegisterReportEntry(std::string_view key, std::string_view screenKey, std::function<void()> routine) {
    CheckOpen("Report entry", key);
    // The lookup ignores letter case, so "printrep403" is refused once "PrintRep403" is there.
    if (FindReportEntry(key)) throw RegistrationError("Report entry \"" + std::string(key) + "\" registered twice");
    reportEntries_.push_back({std::string(key), std::string(screenKey), std::move(routine)});
}

// The pointer leads into the vector, which a further registration may reallocate; it is stable
// once the registries are frozen. The same holds for the two lookups below.
const TScreen_List* TRegistries::FindScreen(std::string_view key) const {
    for (const TScreen_List& s : screens_)
        if (s.Key == key) return &s;
    return nullptr;
}

const ProcListItemRec* TRegistries::FindProc(std::string_view name) const {
    for (const ProcListItemRec& p : procs_)
        if (SameText(p.Proc_Name, name)) return &p;
    return nullptr;
}

const TReportEntry* TRegistries::FindReportEntry(std::string_view key) const {
    for (const TReportEntry& e : reportEntries_)
        if (SameText(e.Key, key)) return &e;
    return nullptr;
}

TRegistries& Registries() {
    // Built on the first call, so registrars at namespace scope can use it whatever order the
    // units are initialised in. A plain global could still be unconstructed when the first of them
    // runs.
    static TRegistries registries;
    return registries;
}

void RegisterShopKey(std::string_view key) { Registries().RegisterShopKey(key); }

void RegisterScreen(std::string_view key, std::string_view screenNameE, std::string_view screenNameA,
                    TProcAudience audience) {
    Registries().RegisterScreen(key, screenNameE, screenNameA, audience);
}

void RegisterProc(std::string_view name, std::function<void()> proc, TProcAudience audience) {
    Registries().RegisterProc(name, std::move(proc), audience);
}

void RegisterReportEntry(std::string_view key, std::string_view screenKey, std::function<void()> routine) {
    Registries().RegisterReportEntry(key, screenKey, std::move(routine));
}

const TReportEntry* FindReportEntry(std::string_view key) { return Registries().FindReportEntry(key); }

void FreezeRegistries() { Registries().Freeze(); }

// The checks run in order: an unknown name is reported first, then a staff command needs a staff
// login, and only then is the routine called. A shop command runs without looking at the session.
void CallRegisteredProcIn(const TRegistries& registries, std::string_view name) {
    const ProcListItemRec* proc = registries.FindProc(name);
    if (!proc) {
        ShowMsg(nullptr, "The specified procedure [" + std::string(name) + "] not registered.");
        return;
    }
    if (proc->Audience == TProcAudience::Staff) {
        const TSessionUser* session = CurrentSessionUser();
        // Having no session user counts as not logged in, so a staff command is refused there too.
        if (!session || !session->StaffLoggedIn()) {
            ShowMsg(nullptr,
                    SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"));
            return;
        }
    }
    // A command may be registered with an empty function; calling that would throw
    // std::bad_function_call, so it does nothing instead.
    if (proc->Proc_Ptr) proc->Proc_Ptr();
}

void CallRegisteredProc(std::string_view name) { CallRegisteredProcIn(Registries(), name); }

// An unknown key gives an empty title and no message, unlike an unknown command.
std::string ScreenName(std::string_view key) {
    const TScreen_List* screen = Registries().FindScreen(key);
    if (!screen) return {};
    return SessionBiText(screen->ScreenNameA, screen->ScreenNameE);
}

}  // namespace tallyra
