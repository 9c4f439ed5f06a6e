#pragma once
// Bilingual texts and the message boxes through which screens report: the text of the
// session's language, an error box, and the pair of routines that show a message and then
// end the current action with the silent abort.
//     ShowErrorAbort(SessionBiText("الكمية مطلوبة", "Quantity is required."));
#include <exception>
#include <string>
#include <string_view>

namespace tallyra {

namespace ui {
class TUniForm;
}

// ArabicText in an Arabic session, EnglishText otherwise (and outside any session).
std::string SessionBiText(std::string_view arabicText, std::string_view englishText);
// True on the thread of an Arabic session.
bool IsArabicSession();
// The SQL expression of a name kept in both languages, as the session prints it: the Arabic
// column in an Arabic session, else the English one, or the Arabic one where no English
// name was typed. A print and the report that lists the same row name it alike.
std::string SessionNameSql(std::string_view arabicColumn, std::string_view englishColumn);
// The engines' texts: like SessionBiText, so an Arabic cashier reads the engines'
// refusals in Arabic too.
std::string EngineBiText(std::string_view arabicText, std::string_view englishText);

// "This record was changed or deleted by another user." in the session's language: a save
// of a record whose row another session changed or deleted since it was shown.
std::string ChangedByAnotherUserText();

// An error box with one OK button, owned by Form (the main form when null). Returns at
// once; never fails towards its caller.
void ShowMsg(ui::TUniForm* form, std::string_view text);
// The same for the database connection wizard's form.
void ShowWizardMsg(ui::TUniForm* form, std::string_view text);
// What the user reads of an error that ended an action: the program's own refusal (TBiTextError) in the
// session's language; anything else carries a database's or a library's words, which go to the log under
// `where`, and reads as the bilingual failure text (the try-again text when another session held the rows).
std::string FailureShown(std::string_view where, const std::exception& error);
// FailureShown in an error box.
void ShowFailure(ui::TUniForm* form, std::string_view where, const std::exception& error);
// ShowFailure, then the silent abort.
[[noreturn]] void ShowFailureAbort(ui::TUniForm* form, std::string_view where, const std::exception& error);
// ShowMsg, then the silent abort.
[[noreturn]] void ShowErrorAbort(std::string_view text, ui::TUniForm* form = nullptr);
// An information box, then the silent abort.
[[noreturn]] void ShowInfoAbort(std::string_view text, ui::TUniForm* form = nullptr);
// ShowErrorAbort; in an Arabic session a few known English texts are shown in Arabic.
[[noreturn]] void ShowTranslatedError(std::string_view text, ui::TUniForm* form = nullptr);

}  // namespace tallyra
