/*
 * Builds the mail server and the message from the settings record, passing its host, sender and
 * password through Setting so that "0" reads as empty.
 */
#include "common/SettingsMail.h"

namespace tallyra {
namespace {

std::string Setting(const std::string& value) { return value == "0" ? std::string() : value; }

}  // namespace

mail::Server MailServerFromSettings(const TAppSetupDataRec& s) {
    mail::Server server;
    server.host = Setting(s.MailHost);
    // A port of 0 or below becomes 587.
    server.port = s.MailPort > 0 ? s.MailPort : 587;
    server.password = Setting(s.MailSenderPassword);
    // Without a password the user stays empty too, even when a sender is set.
    if (!server.password.empty()) server.user = Setting(s.MailSenderAdress);
    return server;
}

mail::Message MailFromSettings(const TAppSetupDataRec& s, std::string_view to, std::string subject,
                               std::string textBody) {
    mail::Message m;
    m.from = Setting(s.MailSenderAdress);
    m.to = mail::SplitAddresses(to);
    m.cc = mail::SplitAddresses(s.MailCC);
    m.bcc = mail::SplitAddresses(s.MailBCC);
    m.subject = std::move(subject);
    m.textBody = std::move(textBody);
    return m;
}

}  // namespace tallyra
