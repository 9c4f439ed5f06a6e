#pragma once
// What the configured-database and settings routines need from the calling session: its
// "Database.ini" with the program ini, its program folder and application log, and its
// message box in its own language.
//
//     LoadSettings(m.Conn, userId, m.SetupData, SessionSettingsContext(m));
//     TDatabaseTypeInfo type;
//     if (!InitDatabaseType(type)) {
//         const TBiText refusal = NoConfiguredDatabaseText();
//         ShowErrorAbort(SessionBiText(refusal.arabic, refusal.english));
//     }
#include "common/AppSettings.h"
#include "common/ConnectionSettings.h"

namespace tallyra {

class TUniMainModule;

// "Database.ini" in the session's files folder, and the program ini.
TConfigFiles SessionConfigFiles(const TUniMainModule& session);
// The program folder and the session's application log.
TSettingsContext SessionSettingsContext(const TUniMainModule& session);
// Shows a bilingual message in the calling session's language (its error box).
TBiMessageSink SessionMessageSink();
// InitDatabaseType for the calling session. False when no database is configured: the
// login is refused (NoConfiguredDatabaseText), the server goes on.
bool InitDatabaseType(TDatabaseTypeInfo& info);

}  // namespace tallyra
