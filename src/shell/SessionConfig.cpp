/*
 * Turns a session's folders, log and message box into the plain values and callbacks that the
 * shared configuration routines take, so that those routines need no session type.
 */
#include "shell/SessionConfig.h"

#include "common/AppLog.h"
#include "common/Messages.h"
#include "platform/rtl/ProgramFolders.h"
#include "shell/MainModule.h"

namespace tallyra {

TConfigFiles SessionConfigFiles(const TUniMainModule& session) {
    return TConfigFiles{std::filesystem::path(session.FilesPath), Folders().iniFile};
}

TSettingsContext SessionSettingsContext(const TUniMainModule& session) {
    TSettingsContext context;
    context.programFolder = std::filesystem::path(session.ServerPath);
    context.appLog = [](const std::string& line) { WriteAppLog(line); };
    return context;
}

TBiMessageSink SessionMessageSink() {
    // Nothing is captured: SessionBiText runs at each message, so the language is picked when the
    // box is shown.
    return [](const TBiText& text) { ShowMsg(nullptr, SessionBiText(text.arabic, text.english)); };
}

bool InitDatabaseType(TDatabaseTypeInfo& info) {
    return InitDatabaseType(SessionConfigFiles(UniMainModule()), info, SessionMessageSink());
}

}  // namespace tallyra
