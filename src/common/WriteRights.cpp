/*
 * Tests a user's rights at the moment of writing. RequireWriteRight brings the session up to date,
 * demands a staff login and then the right itself, and each refusal aborts, so code after the call
 * runs just when all of it holds. DeclareWriteRights attaches that test, and the one for the
 * stores, to the click of each control.
 */
#include "common/WriteRights.h"

#include "common/Messages.h"
#include "common/StoreRights.h"
#include "common/UserRights.h"
#include "platform/rtl/Text.h"
#include "platform/ui/ClickChecks.h"

namespace tallyra {

void RequireWriteRight(std::string_view screenKey, std::string_view action, TRightRefusal refusal) {
    TSessionUser* session = CurrentSessionUser();
    if (session) session->FollowStoredState();
    // An account deleted, expired or made a group since the login logged the session out.
    if (!session || !session->StaffLoggedIn())
        ShowErrorAbort(SessionBiText("انتهى حسابك أو لم يعد يسمح له بالدخول: سجّل الدخول من جديد.",
                                     "Your account has ended or may no longer log in: log in again."));
    if (refusal == TRightRefusal::ScreenWide) {
        if (!HasPermission(screenKey, action))
            ShowErrorAbort(
                SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"));
        return;
    }
    // An action that is none of these three is tested as the right to open.
    if (SameText(action, "Add"))
        CheckAddPermission(screenKey);
    else if (SameText(action, "Edit"))
        CheckEditPermission(screenKey);
    else if (SameText(action, "Delete"))
        CheckDeletePermission(screenKey);
    else
        CheckOpenPermission(screenKey);
}

void RequireConversionRight(std::string_view screenKey) {
    RequireWriteRight(screenKey, "Add");
    RequireWriteRight(screenKey, "Edit");
}

void DeclareWriteRights(std::string screenKey, std::vector<TWriteRight> rights, TWriteStores stores,
                        TRightRefusal refusal) {
    for (TWriteRight& right : rights)
        ui::GuardClick(*right.control, [screenKey, action = std::move(right.action), stores, refusal] {
            const std::string needed = action();
            if (needed.empty()) return;  // the click writes nothing now
            RequireWriteRight(screenKey, needed, refusal);
            if (!stores) return;
            if (const auto refused = FirstStoreNotAllowed(stores())) ShowErrorAbort(StoreNotAllowedText(*refused));
        });
}

}  // namespace tallyra
