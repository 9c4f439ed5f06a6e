/*
 * Checks both builders on a record with "0" placeholders first, then on the same record filled in.
 */
#include "common/SettingsMail.h"

#include <gtest/gtest.h>

using namespace tallyra;

TEST(SettingsMail, ServerAndCopiesComeFromTheSettings) {
    TAppSetupDataRec s;
    s.MailHost = "mail.example.com";
    s.MailPort = 0;
    s.MailSenderAdress = "0";
    s.MailSenderPassword = "0";
    mail::Server fresh = MailServerFromSettings(s);
    EXPECT_EQ(fresh.port, 587);
    // Empty because no password is set; the address "0" would read as empty as well.
    EXPECT_TRUE(fresh.user.empty());
    EXPECT_TRUE(fresh.password.empty());
    EXPECT_TRUE(MailFromSettings(s, "a@x.com", "S", "B").from.empty());

    s.MailPort = 465;
    s.MailSenderAdress = "shop@example.com";
    s.MailSenderPassword = "pw";
    s.MailCC = "boss@example.com";
    s.MailBCC = "log@example.com; audit@example.com";
    mail::Server set = MailServerFromSettings(s);
    EXPECT_EQ(set.port, 465);
    EXPECT_EQ(set.user, "shop@example.com");
    mail::Message m = MailFromSettings(s, "a@x.com, b@y.com", "Subject", "Body");
    EXPECT_EQ(m.from, "shop@example.com");
    // Commas separate the typed addresses here and a semicolon the BCC list; both must split into
    // two.
    EXPECT_EQ(m.to.size(), 2u);
    EXPECT_EQ(m.cc, std::vector<std::string>{"boss@example.com"});
    EXPECT_EQ(m.bcc.size(), 2u);
    EXPECT_TRUE(mail::CheckMessage(m).empty());
}
