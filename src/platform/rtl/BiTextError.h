#pragma once
// A refusal of bad input whose message exists in Arabic and in English. Routines that
// check typed input throw it; the screen that called them catches it, shows Text(the
// session's language flag) and ends the action. One that reaches the session's event
// guard is shown there the same way, and is not logged as an error. what() is the
// English text.
#include <stdexcept>
#include <string>

namespace tallyra {

struct TBiText {
    std::string arabic;
    std::string english;

    const std::string& Text(bool arabicSession) const { return arabicSession ? arabic : english; }
    bool operator==(const TBiText&) const = default;
};

class TBiTextError : public std::runtime_error {
public:
    explicit TBiTextError(TBiText message) : std::runtime_error(message.english), message_(std::move(message)) {}

    const TBiText& Message() const { return message_; }
    const std::string& Text(bool arabicSession) const { return message_.Text(arabicSession); }

private:
    TBiText message_;
};

// Marks an exception (beside its std::exception base) whose own words are for the log, not
// for the user: a database engine's message names tables, columns and values, and says
// nothing a user can act on. A handler that shows other errors' words (the migration) logs
// these and shows FailureText(), as the session's event guard does for every fault.
class TLogOnlyError {
public:
    virtual ~TLogOnlyError() = default;
};

inline const TBiText& FailureText() {
    static const TBiText text{"تعذر إتمام العملية؛ التفاصيل في سجل البرنامج.",
                              "The operation could not be completed; the details are in the program's log."};
    return text;
}

}  // namespace tallyra
