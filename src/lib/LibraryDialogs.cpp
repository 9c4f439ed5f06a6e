/*
 * Turns a message or question into a TT11FormMsg and hands it to Deliver, which passes it to the
 * calling thread's sink or, with no sink, logs it and answers with the focused button. A sink may
 * answer after the call has returned, so work that depends on a question belongs in its callback.
 * The box variants take their direction from the letters of the message, the others from
 * ApplicationRightToLeft. The variants that abort hand the dialog over first, since Abort does not
 * return.
 */
#include "lib/LibraryDialogs.h"

#include <iostream>

#include "lib/TextUtils.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/LogFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"

namespace tallyra {
namespace {

// One per thread and not owned: whoever installs a sink keeps it alive until another pointer
// replaces it.
thread_local LibraryDialogSink* t_sink = nullptr;

// Diagnostic logging is called from catch blocks and from routines that must not raise:
// a log that cannot be written (full disk, no rights) sends the line to the standard
// error stream instead, and nothing is thrown.
void AppendLine(const std::filesystem::path& file, std::string_view text) noexcept {
    try {
        if (TLogWriter::Process().Append(file, text, "\n")) return;
    } catch (...) {
    }
    // Reached when Append returns false as well as when it throws. This try is needed too:
    // building the file name can throw, and an exception leaving a noexcept function ends the
    // program.
    try {
        std::cerr << text << " (the library log " << file.string() << " cannot be written)\n";
    } catch (...) {
    }
}

void Deliver(TT11FormMsg dialog, std::function<void(bool)> onResult) {
    if (t_sink) {
        t_sink->ShowDialog(std::move(dialog), std::move(onResult));
        return;
    }
    WriteDebugLog("[" + dialog.caption + "] " + dialog.message);
    // Errors come with a null callback. For a question the focused button is its default: with
    // defaultYes false, Question focuses No and this answers false.
    if (onResult) onResult(dialog.focused == TMsgButton::Yes || dialog.focused == TMsgButton::Ok);
}

TT11FormMsg Question(std::string_view text, bool defaultYes, bool systemBox) {
    TT11FormMsg d = TT11FormMsg::CreateForm(text, TMsgIcon::Question);
    d.systemBox = systemBox;
    d.caption = systemBox ? (d.rightToLeft ? " تنبيه " : " Alert ") : PickByDirection("تنبيه", "Alert");
    // Yes first: a right-to-left box shows it on the right, so No stands to its left.
    d.buttons = {TMsgButton::Yes, TMsgButton::No};
    d.focused = defaultYes ? TMsgButton::Yes : TMsgButton::No;
    return d;
}

}  // namespace

std::string TT11FormMsg::ButtonCaption(TMsgButton b, bool rightToLeft) {
    switch (b) {
        case TMsgButton::Ok: return rightToLeft ? "موافق" : "Ok";
        case TMsgButton::Cancel: return rightToLeft ? "إهمال" : "Cancel";
        case TMsgButton::Yes: return rightToLeft ? "نعم" : "Yes";
        case TMsgButton::No: return rightToLeft ? "لا" : "No";
    }
    return {};
}

TT11FormMsg TT11FormMsg::CreateForm(std::string_view message, TMsgIcon icon) {
    TT11FormMsg d;
    d.message = std::string(message);
    d.icon = icon;
    d.rightToLeft = ApplicationRightToLeft();
    d.boldMessage = d.rightToLeft;
    d.buttons = {TMsgButton::Ok};
    return d;
}

// Keep the returned pointer and install it again when done, so that an event run inside another
// gives the outer one its sink back.
LibraryDialogSink* SetThreadDialogSink(LibraryDialogSink* sink) {
    LibraryDialogSink* old = t_sink;
    t_sink = sink;
    return old;
}

LibraryDialogSink* ThreadDialogSink() { return t_sink; }

void ShowError(std::string_view msg) {
    // Only the whole text counts, in any letter case; an empty message is still shown.
    if (SameText(msg, "Operation aborted")) return;
    TT11FormMsg d = TT11FormMsg::CreateForm(msg, TMsgIcon::Error);
    d.caption = PickByDirection("خطأ", "Error");
    Deliver(std::move(d), nullptr);
}

void ShowErrorThenAbort(std::string_view msg) {
    ShowError(msg);
    Abort();
}

void Sure(std::string_view msg, bool defaultYes, std::function<void(bool)> onResult) {
    std::string text = std::string(msg) + " " + PickByDirection("هل أنت متأكد؟", "Are you sure?");
    Deliver(Question(text, defaultYes, false), std::move(onResult));
}

void SelectYes(std::string_view msg, bool defaultYes, std::function<void(bool)> onResult) {
    Deliver(Question(msg, defaultYes, false), std::move(onResult));
}

void ShowErrorBox(std::string_view msg) {
    TT11FormMsg d = TT11FormMsg::CreateForm(msg, TMsgIcon::Error);
    d.systemBox = true;
    d.rightToLeft = HasArabicChars(msg);
    d.caption = d.rightToLeft ? " خطأ " : " Error ";
    Deliver(std::move(d), nullptr);
}

void ShowErrorBoxThenAbort(std::string_view msg) {
    ShowErrorBox(msg);
    Abort();
}

// The flag only picks the text; ShowErrorBox then works out the direction from the letters of the
// picked text.
void ShowErrorBoxBiDi(std::string_view arabic, std::string_view english, bool rightToLeft) {
    ShowErrorBox(rightToLeft ? arabic : english);
}

void ShowErrorBoxBiDiThenAbort(std::string_view arabic, std::string_view english, bool rightToLeft) {
    ShowErrorBoxBiDi(arabic, english, rightToLeft);
    Abort();
}

namespace {
void AskBox(std::string_view msg, bool defaultYes, bool addSure, std::function<void(bool)> onResult) {
    bool arabic = HasArabicChars(msg);
    std::string text(msg);
    if (addSure) text += arabic ? "\r\nهل أنت متأكد ؟" : "\r\nAre you sure ?";
    // Question fills in direction and caption from the application's direction; the lines after it
    // replace both by what the letters of the message say.
    TT11FormMsg d = Question(text, defaultYes, true);
    d.rightToLeft = arabic;
    d.caption = arabic ? " تنبيه " : " Alert ";
    Deliver(std::move(d), std::move(onResult));
}
}  // namespace

void SureBox(std::string_view msg, bool defaultYes, std::function<void(bool)> onResult) {
    AskBox(msg, defaultYes, true, std::move(onResult));
}

void AskYesNoBox(std::string_view msg, bool defaultYes, std::function<void(bool)> onResult) {
    AskBox(msg, defaultYes, false, std::move(onResult));
}

void WriteDebugLog(std::string_view text) noexcept { AppendLine(Folders().libraryLog, text); }

void AppendErrorLog(std::string_view text) noexcept { AppendLine(Folders().libraryLog, text); }

}  // namespace tallyra
