/*
 * Finds the calling session's services by a cast at run time, so a current session that does not
 * implement TSessionServices also gives null. The defaults here serve sessions that override
 * neither method.
 */
#include "common/SessionServices.h"

#include "common/AppSettings.h"
#include "common/Messages.h"
#include "platform/ui/Session.h"

namespace tallyra {

TSessionServices* CurrentSessionServices() { return dynamic_cast<TSessionServices*>(ui::CurrentSession()); }

const TAppSetupDataRec& TSessionServices::SessionSettings() const {
    static const TAppSetupDataRec defaults;
    return defaults;
}

bool TSessionServices::DeleteStockDocument(int32_t, int32_t, int32_t, std::string& refusal) {
    refusal = SessionBiText("لا يمكن إلغاء السند: لا يوجد محرك مخزون لهذه الجلسة.",
                            "The document cannot be deleted: this session has no stock engine.");
    return false;
}

}  // namespace tallyra
