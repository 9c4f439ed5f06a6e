#pragma once
// Mail sent with the session's settings: the server and port, the sender's address as
// the login with its password, and the copies every message carries. The customers
// screen and the web shop's checkout send through these.
#include <string>
#include <string_view>

#include "common/AppSettings.h"
#include "platform/mail/Mail.h"

namespace tallyra {

// A sender or password still holding the placeholder "0" that fresh settings rows are
// written with counts as not set.
mail::Server MailServerFromSettings(const TAppSetupDataRec& settings);

// From the settings' sender, to the addresses typed in `to`, with the settings' CC and
// BCC lists added.
mail::Message MailFromSettings(const TAppSetupDataRec& settings, std::string_view to, std::string subject,
                               std::string textBody);

}  // namespace tallyra
