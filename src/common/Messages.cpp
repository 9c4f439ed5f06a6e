#include "common/Messages.h"

#include <optional>

#include "common/AppLog.h"
#include "common/Registries.h"
#include "lib/LibraryDialogs.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Conflict.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FaultWords.h"
#include "platform/ui/Session.h"

namespace tallyra {

namespace {

void Box(ui::TUniForm* form, std::string_view text, ui::TMsgDlgType type) {
    ui::TMessageBox box;
    box.Text = std::string(text);
    box.Type = type;
    box.Owner = form;
    ui::ShowMessageBox(std::move(box));
}

const TBiText& ChangedByAnotherUser() {
    static const TBiText text{"تم تعديل هذا السجل أو حذفه من قبل مستخدم آخر.",
                              "This record was changed or deleted by another user."};
    return text;
}

// The words of the database's refusals a user can act on: a row another session changed
// or deleted since the form read it (the dataset wrote nothing), or a unit the database
// gave up to another session's. Every other fault is for the log.
std::optional<std::string> RefusalWords(const std::exception& error, bool arabic) {
    if (dynamic_cast<const TRowChangedError*>(&error)) return ChangedByAnotherUser().Text(arabic);
    const auto* dbError = dynamic_cast<const db::DbError*>(&error);
    if (dbError && db::IsConcurrencyConflict(*dbError)) return db::ConcurrencyConflictText(arabic);
    return std::nullopt;
}

// A handler that let such a refusal escape still tells the user in the same words.
const TRegistrar faultWords([] { ui::SetFaultWords(RefusalWords); });

}  // namespace

std::string ChangedByAnotherUserText() { return ChangedByAnotherUser().Text(IsArabicSession()); }

bool IsArabicSession() {
    ui::TUniSession* s = ui::CurrentSession();
    return s && s->RTL();
}

std::string SessionNameSql(std::string_view arabicColumn, std::string_view englishColumn) {
    if (IsArabicSession()) return std::string(arabicColumn);
    return "Coalesce(NullIf(" + std::string(englishColumn) + ", ''), " + std::string(arabicColumn) + ")";
}

std::string SessionBiText(std::string_view arabicText, std::string_view englishText) {
    return std::string(IsArabicSession() ? arabicText : englishText);
}

std::string EngineBiText(std::string_view arabicText, std::string_view englishText) {
    return SessionBiText(arabicText, englishText);
}

void ShowMsg(ui::TUniForm* form, std::string_view text) {
    try {
        Box(form, text, ui::mtError);
    } catch (const std::exception& e) {
        // A box that cannot be shown (no session on this thread) still leaves a trace.
        try {
            WriteDebugLog("ShowMsg: " + std::string(text) + " (" + e.what() + ")");
        } catch (...) {
        }
    }
}

void ShowWizardMsg(ui::TUniForm* form, std::string_view text) { ShowMsg(form, text); }

std::string FailureShown(std::string_view where, const std::exception& error) {
    if (const auto* refusal = dynamic_cast<const TBiTextError*>(&error)) return refusal->Text(IsArabicSession());
    // A form saved a row another session changed or deleted since the form read it: the
    // dataset wrote nothing, and every form tells the user so in the same words.
    if (dynamic_cast<const TRowChangedError*>(&error)) return ChangedByAnotherUserText();
    WriteAppLogQuietly(std::string(where) + ": " + error.what());
    if (std::optional<std::string> words = RefusalWords(error, IsArabicSession())) return *words;
    return FailureText().Text(IsArabicSession());
}

void ShowFailure(ui::TUniForm* form, std::string_view where, const std::exception& error) {
    ShowMsg(form, FailureShown(where, error));
}

void ShowFailureAbort(ui::TUniForm* form, std::string_view where, const std::exception& error) {
    ShowFailure(form, where, error);
    Abort();
}

void ShowErrorAbort(std::string_view text, ui::TUniForm* form) {
    ShowMsg(form, text);
    Abort();
}

void ShowInfoAbort(std::string_view text, ui::TUniForm* form) {
    Box(form, text, ui::mtInformation);
    Abort();
}

void ShowTranslatedError(std::string_view text, ui::TUniForm* form) {
    static const std::pair<std::string_view, std::string_view> known[] = {
        {"Port already used by another program", "رقم البورت مشغول بواسطة برنامج اخر"},
        {"You have no premission to do this task", "ليس لديك الصلاحية لتنفيذ هذا الامر"},
        {"Select directory", "اختيار مجلد"},
        {"You do not have permission to do this task", "ليس لديك الصلاحية لعمل هذه الوظيفة"},
        {"Data Already used.It will not be deleted", "البيان مستخدم بالفعل . لن يتم حذف البيان"},
        {"Out of stock for item.", "الصنف غير موجود بالمخزن."},
        {"Kit item (@1) contains itself.", "الصنف المجمع (@1) يحتوي على نفسه."},
    };
    if (IsArabicSession()) {
        // An engine's text keeps its tag line; the message after it is what is known.
        std::string_view tag, message = text;
        if (const size_t end = text.find("]\r\n"); text.starts_with('[') && end != std::string_view::npos) {
            tag = text.substr(0, end + 3);
            message = text.substr(end + 3);
        }
        for (auto& [english, arabic] : known) {
            // "@1" in a known text stands for any item code.
            const size_t at = english.find("@1");
            if (at == std::string_view::npos) {
                if (message == english) ShowErrorAbort(std::string(tag) + std::string(arabic), form);
                continue;
            }
            const std::string_view head = english.substr(0, at), tail = english.substr(at + 2);
            if (message.size() > head.size() + tail.size() && message.starts_with(head) && message.ends_with(tail)) {
                const std::string_view code = message.substr(head.size(), message.size() - head.size() - tail.size());
                std::string shown(arabic);
                shown.replace(shown.find("@1"), 2, code);
                ShowErrorAbort(std::string(tag) + shown, form);
            }
        }
    }
    ShowErrorAbort(text, form);
}

}  // namespace tallyra
