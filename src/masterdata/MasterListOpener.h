#pragma once
// The command of a record browser: the open right, then the session's instance of the
// screen on a new record.
#include <string_view>

#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

template <class F>
F& OpenMasterList(std::string_view screenKey) {
    CheckOpenPermission(screenKey);
    F& form = UniMainModule().Form<F>();
    form.StartKey = 0;
    form.Show();
    return form;
}

}  // namespace tallyra
