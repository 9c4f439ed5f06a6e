#pragma once
// What the report routines read of the calling session: its files folder (layouts are
// read from its "Reports/" first), the program folder (the layouts shipped with the
// program in "Reports/"), its settings record (firm data, the 12-hour setting) and its
// report tools. The session module installs it around each of its events; outside a
// session the report routines throw std::logic_error.
#include <filesystem>
#include <functional>

#include "common/AppSettings.h"

namespace tallyra {

namespace ui {
class TUniSession;
}
class TDataFrTools;

struct TReportContext {
    ui::TUniSession* session = nullptr;
    std::filesystem::path filesFolder;
    std::filesystem::path programFolder;
    const TAppSetupDataRec* setup = nullptr;
    TDataFrTools* tools = nullptr;
    // Whether a user is logged in; report windows close at once when nobody is.
    std::function<bool()> loggedIn;
};

class TReportContextScope {
public:
    explicit TReportContextScope(const TReportContext& context);
    ~TReportContextScope();
    TReportContextScope(const TReportContextScope&) = delete;
    TReportContextScope& operator=(const TReportContextScope&) = delete;

private:
    const TReportContext* previous_;
};

const TReportContext& ReportContext();

}  // namespace tallyra
