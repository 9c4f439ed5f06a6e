#pragma once
// The library's own dialogs and logs. A dialog never blocks the server: it is described
// here (TT11FormMsg) and handed to the dialog sink of the session whose event is running
// on this thread, which renders it in that browser and calls back with the answer. With
// no session on the thread (start-up, background work) the message goes to the library
// log and questions are answered with their default.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

enum class TMsgIcon { Question = 0, Error = 1, Information = 2 };
enum class TMsgButton { Ok, Cancel, Yes, No };

// The library's bilingual message form: what the browser shows.
struct TT11FormMsg {
    std::string caption;
    std::string message;
    TMsgIcon icon = TMsgIcon::Information;
    bool rightToLeft = false;
    bool boldMessage = false;
    // In reading order: a left-to-right box shows the first on the left, a right-to-left
    // one on the right (so Yes, No reads No, Yes from the left in Arabic).
    std::vector<TMsgButton> buttons;
    TMsgButton focused = TMsgButton::Ok;
    bool systemBox = false;           // the plain system-style box (ShowErrorBox, SureBox)

    static std::string ButtonCaption(TMsgButton b, bool rightToLeft);
    // Builds the form as the library's dialog does for the given icon.
    static TT11FormMsg CreateForm(std::string_view message, TMsgIcon icon);
};

// Receives dialogs for one session; installed by the UI layer while it runs an event.
class LibraryDialogSink {
public:
    virtual ~LibraryDialogSink() = default;
    // result: true for Ok or Yes, false for Cancel or No.
    virtual void ShowDialog(TT11FormMsg dialog, std::function<void(bool)> onResult) = 0;
};

// Installs the sink for the calling thread; returns the one it replaces.
LibraryDialogSink* SetThreadDialogSink(LibraryDialogSink* sink);
LibraryDialogSink* ThreadDialogSink();

// "Operation aborted" (the silent abort's text) shows nothing.
void ShowError(std::string_view msg);
[[noreturn]] void ShowErrorThenAbort(std::string_view msg);
// Msg plus "Are you sure?"; onResult(true) when Yes was chosen.
void Sure(std::string_view msg, bool defaultYes, std::function<void(bool)> onResult);
void SelectYes(std::string_view msg, bool defaultYes, std::function<void(bool)> onResult);
void ShowErrorBox(std::string_view msg);
[[noreturn]] void ShowErrorBoxThenAbort(std::string_view msg);
void ShowErrorBoxBiDi(std::string_view arabic, std::string_view english, bool rightToLeft);
[[noreturn]] void ShowErrorBoxBiDiThenAbort(std::string_view arabic, std::string_view english, bool rightToLeft);
void SureBox(std::string_view msg, bool defaultYes, std::function<void(bool)> onResult);
void AskYesNoBox(std::string_view msg, bool defaultYes, std::function<void(bool)> onResult);

// One line appended to the library log "TallyraWeb.LOG" in the program folder. Never
// raises: a line the log cannot take goes to the standard error stream.
void WriteDebugLog(std::string_view text) noexcept;
// The error log; the program has one log file for both.
void AppendErrorLog(std::string_view text) noexcept;

}  // namespace tallyra
