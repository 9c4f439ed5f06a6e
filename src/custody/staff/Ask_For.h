#pragma once
// The one-value prompt the custody screens open instead of building their own: a text
// (AskForText) or a whole number within a range (AskForNumber). Neither blocks: the
// callback receives the prompt and the modal result and, on OK, reads the value.
//
//     AskForText([this](TUniFormAskFor& f, ui::TModalResult r) {
//         if (r == ui::mrOk) GoToEmployee(f.Text());
//     }, Msg.GetItem(10), Msg.GetItem(12), false, "");
//
//     AskForNumber([this](TUniFormAskFor& f, ui::TModalResult r) {
//         if (r == ui::mrOk) SetCopies(f.Number());
//     }, "Copies", "How many copies?", 1, 1, 99);
//
// OK refuses a blank value unless it is allowed, and for a number a text that is no whole
// number or lies outside the range (both ends included). The prompt stays open after the
// message; nothing reaches the callback until OK succeeds or the user cancels (Cancel or
// Esc). Enter is OK. The prompt exists once per session: while one is shown, a second
// call brings it to the front and the first caller keeps it.
#include <cstdint>
#include <functional>
#include <string>

#include "common/FormSetup.h"
#include "common/ListPicker.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniFormAskFor : public ui::TUniForm {
public:
    explicit TUniFormAskFor(ui::TUniSession& session);

    // The value as typed.
    std::string Text() const { return F1.Text(); }
    // The number of a number prompt that was confirmed.
    int64_t Number() const;

    ui::TUniLabel Prompt_1{*this, "Prompt_1"};
    ui::TUniEdit F1{*this, "F1"};
    ui::TUniButton btnOk{*this, "btnOk"};
    ui::TUniButton btnCancel{*this, "btnCancel"};
    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "من فضلك أدخل البيانات المطلوبة أو إضغط مفتاح [إهمال].",
                          "Please enter specified data or press [Cancel] button."},
                         {2, "القيمة المدخلة غير صحيحة. من فضلك أدخل رقم بين @1 و @2.",
                          "Incorrect number. Please enter number between @1 and @2."},
                     }};

    bool AllowEmpty = false;
    bool CheckInteger = false;
    int64_t MinValue = 0, MaxValue = 0;

    // OK: the checks above, then the modal result OK.
    void btnOkClick();

private:
    TFormSetup Setup{*this};
};

using TAskForCallback = std::function<void(TUniFormAskFor&, ui::TModalResult)>;

// The prompt for a text, its box holding DefaultText and taking at most MaxLength
// characters (a search: the width of the column the text is looked for in).
void AskForText(TAskForCallback callback, const std::string& caption, const std::string& prompt, bool allowEmpty,
                const std::string& defaultText, int maxLength = kPromptMaxLength);
// The prompt for a whole number from MinValue to MaxValue, its box holding Value.
void AskForNumber(TAskForCallback callback, const std::string& caption, const std::string& prompt, int64_t value,
                  int64_t minValue, int64_t maxValue);

// Text read as a whole number ("12", " -3 "); false for anything else, a number too long
// for 64 bits included.
bool ParseWholeNumber(const std::string& text, int64_t& number);

}  // namespace tallyra
