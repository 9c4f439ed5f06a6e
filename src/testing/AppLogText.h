#pragma once
// What a screen session's application log holds so far: where a failure's own words go, out
// of the user's sight. Read it before and after the action, and look at what was added:
//
//     const size_t before = AppLogText(Session()).size();
//     Ui().Click(f.btnFind);
//     EXPECT_NE(AppLogText(Session()).substr(before).find("Trans_b"), std::string::npos);
#include <string>

#include "testing/ScreenFixture.h"

namespace tallyra::testing {

// "" when nothing was written yet.
std::string AppLogText(TScreenSession& session);

}  // namespace tallyra::testing
