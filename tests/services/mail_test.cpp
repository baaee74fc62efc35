// Mail against a local SMTP recorder: what arrives for GBK and UTF-8 pages (headers, body,
// authentication), the settings filled from MailUser, and the three failure messages.
#include <gtest/gtest.h>

#include <Poco/Net/MailMessage.h>

#include <sstream>

#include "tests/services/file_site.h"
#include "tests/services/smtp_recorder.h"
#include "tests/services/test_certificate.h"
#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/settings.h"
#include "vrel/services/mail_message.h"
#include "vrel/services/mail_send.h"

namespace vrel {
namespace {

using testing::FileSite;
using testing::SmtpOffers;
using testing::SmtpRecorder;
using testing::TrustedCertificate;

// Sets all five settings in one go, so nothing from an earlier call survives. Nick and sender are
// blank unless given, which leaves them for Mail to fill from the user.
void Account(const std::string& user, const std::string& pass, const std::string& server,
             const std::string& nick = "", const std::string& sender = "") {
  Settings& s = ThreadSettings();
  s.MailUser = user;
  s.MailPass = pass;
  s.MailServer = server;
  s.MailNick = nick;
  s.MailSender = sender;
}

// One recorder serves all three runs, so the mails lie in the order of the cases and index i fits
// both arrays.
TEST(MailTest, GbkAndUtf8MailsArriveWithTheirHeadersBodyAndLogin) {
  SmtpRecorder smtp("site@example.com", "pa55-word");
  FileSite site;
  struct Case {
    const char* response_charset;
    const char* charset;
  } cases[] = {{"", "gbk"}, {"GB2312", "gbk"}, {"UTF-8", "utf-8"}};
  for (const Case& c : cases) {
    site.Run([&](Lib& lib) {
      HostResponse().CharSet(c.response_charset);
      // No sender is passed; the check after the send expects the user's address to have been
      // filled in.
      Account("site@example.com", "pa55-word", smtp.Address(), "网站·通知");
      EXPECT_TRUE(lib.Mail("reader@example.com", "新闻标题—今日", "<p>中文正文€</p>").ToBool()) << lib.Errmsg.Text();
      EXPECT_EQ(lib.Errmsg.Text(), "");
      EXPECT_EQ(ThreadSettings().MailSender.Text(), "site@example.com");
    });
  }
  auto mails = smtp.Mails();
  // This has to be an ASSERT: the loop below indexes cases by the number of mails, and a fourth
  // mail would read past the array.
  ASSERT_EQ(mails.size(), 3u);
  for (size_t i = 0; i < mails.size(); ++i) {
    const auto& mail = mails[i];
    std::string charset = cases[i].charset;
    EXPECT_EQ(mail.auth_user, "site@example.com");
    EXPECT_EQ(mail.auth_password, "pa55-word");
    // The recorder keeps what follows "MAIL FROM:" as it came, hence the angle brackets.
    EXPECT_EQ(mail.mail_from, "<site@example.com>");
    EXPECT_EQ(mail.recipients, std::vector<std::string>{"<reader@example.com>"});
    std::istringstream in(mail.data);
    Poco::Net::MailMessage message;
    message.read(in);
    EXPECT_EQ(message.getContentType(), "text/html; charset=" + charset);
    // Compared as bytes in the mail's own character set, so a mail labelled gbk but written in
    // UTF-8 would fail here.
    EXPECT_EQ(message.getContent(), FromUtf8("<p>中文正文€</p>", charset));
    // Reading the message decodes the RFC 2047 words into the bytes of their character set.
    EXPECT_NE(mail.data.find("Subject: =?" + charset + "?"), std::string::npos);
    EXPECT_EQ(ToUtf8(message.getSubject(), charset), "新闻标题—今日");
    EXPECT_EQ(ToUtf8(message.getSender(), charset), "网站·通知 <site@example.com>");
    EXPECT_TRUE(message.has("Message-ID"));
    EXPECT_EQ(message.get("X-Priority", ""), "3");
    EXPECT_EQ(message.get("Mime-Version", ""), "1.0");
  }
}

// The order of the steps matters: the refusal of recipients comes last because the recorder has no
// way to switch it off again.
TEST(MailTest, TheThreeFailuresAndTheirMessages) {
  SmtpRecorder smtp("site@example.com", "right-pass");
  FileSite site;
  site.Run([&](Lib& lib) {
    // Nothing configured: the component is not even created.
    int created = 0;
    // Registered ahead of the two overrides, which live just for their blocks. The sends after
    // them talk to the recorder and need the real component.
    RegisterMailComponent();
    {
      // The factory counts its calls, so a count of 0 proves that the empty settings were noticed
      // before a component was asked for.
      RegistryOverride counting(kMailProgId, [&] {
        ++created;
        return std::make_shared<MailMessage>();
      });
      Account("", "", "");
      EXPECT_FALSE(lib.Mail("reader@example.com", "t", "b").ToBool());
      EXPECT_EQ(lib.Errmsg.Text(), kMailNotConfigured);
      EXPECT_EQ(created, 0);
    }
    {
      // A null factory stands for a component that is not installed. The account is complete,
      // which leaves that as the one reason to fail.
      RegistryOverride missing(kMailProgId, nullptr);
      Account("site@example.com", "right-pass", smtp.Address());
      EXPECT_FALSE(lib.Mail("reader@example.com", "t", "b").ToBool());
      EXPECT_EQ(lib.Errmsg.Text(), kMailComponentMissing);
    }
    // The server refuses: false, the reason, and never the password.
    Account("site@example.com", "wrong-pass", smtp.Address());
    EXPECT_FALSE(lib.Mail("reader@example.com", "t", "b").ToBool());
    EXPECT_NE(lib.Errmsg.Text(), "");
    EXPECT_EQ(lib.Errmsg.Text().find("wrong-pass"), std::string::npos);
    // The login is right this time, so the failure has to come from the recipient's address.
    Account("site@example.com", "right-pass", smtp.Address());
    EXPECT_FALSE(lib.Mail("not an address", "t", "b").ToBool());
    EXPECT_NE(lib.Errmsg.Text(), "");
    smtp.RefuseRecipients();
    EXPECT_FALSE(lib.Mail("reader@example.com", "t", "b").ToBool());
    // Finding the recorder's 550 shows that the server's own reply reaches Errmsg.
    EXPECT_NE(lib.Errmsg.Text().find("550"), std::string::npos) << lib.Errmsg.Text();
  });
  // The recorder stores a mail after its DATA part, so an empty list means no attempt got that
  // far.
  EXPECT_TRUE(smtp.Mails().empty());
}

// With no certificate set, this server offers neither AUTH nor STARTTLS. The name is sent back in
// the first line of the EHLO reply.
SmtpOffers NoAuth(const std::string& name) {
  SmtpOffers offers;
  offers.auth = false;
  offers.name = name;
  return offers;
}

// auth stays true, but the recorder holds AUTH back until TLS is on. Only the file paths are
// copied, so the certificate object must still exist when the recorder is constructed and loads
// the files.
SmtpOffers StartTls(const TrustedCertificate& certificate) {
  SmtpOffers offers;
  offers.certificate_file = certificate.certificate_file();
  offers.key_file = certificate.key_file();
  return offers;
}

// An account is configured in every case; the server decides whether it is used. The password
// crosses only a connection that offered AUTH, and only after TLS when the server offers STARTTLS.
TEST(MailTest, TheLoginFollowsWhatTheServerOffers) {
  // Has to outlive the loop: it owns the files named in the STARTTLS case and makes the client
  // trust them.
  TrustedCertificate certificate;
  struct Case {
    const char* what;
    SmtpOffers offers;
    bool logs_in, tls;
  } cases[] = {
      // The server's name holds "auth": only the keywords after it count.
      {"relay without AUTH", NoAuth("auth.example.com"), false, false},
      {"AUTH", SmtpOffers(), true, false},
      {"STARTTLS, then AUTH", StartTls(certificate), true, true},
  };
  FileSite site;
  for (const Case& c : cases) {
    // An empty user makes the recorder accept any login and note it. A new recorder per case keeps
    // the mails and the transcript apart.
    SmtpRecorder smtp("", "", c.offers);
    site.Run([&](Lib& lib) {
      Account("site@example.com", "pa55-word", smtp.Address());
      EXPECT_TRUE(lib.Mail("reader@example.com", "标题", "<p>正文</p>").ToBool()) << c.what << ": " << lib.Errmsg.Text();
    });
    auto mails = smtp.Mails();
    ASSERT_EQ(mails.size(), 1u) << c.what;
    EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"<reader@example.com>"}) << c.what;
    EXPECT_EQ(mails[0].auth_user, c.logs_in ? "site@example.com" : "") << c.what;
    EXPECT_EQ(mails[0].auth_password, c.logs_in ? "pa55-word" : "") << c.what;
    EXPECT_EQ(mails[0].tls, c.tls) << c.what;
    const std::string transcript = smtp.Transcript();
    if (c.tls) {
      // The transcript holds the client's lines alone, so the server's own offer of AUTH can't
      // match. The part before STARTTLS went in clear text and must hold no login. If STARTTLS
      // never came, find returns npos, the whole transcript is searched and any login fails the
      // test.
      EXPECT_EQ(transcript.substr(0, transcript.find("STARTTLS")).find("AUTH"), std::string::npos) << transcript;
    }
    if (!c.logs_in) {
      EXPECT_EQ(transcript.find("AUTH"), std::string::npos) << c.what << ":\n" << transcript;
    }
  }
}

// A server that offers STARTTLS with a certificate the client does not trust gets neither the mail
// nor the login over the plain connection.
TEST(MailTest, AnUntrustedStartTlsSendsNothing) {
  // The order of these two matters. The second certificate replaces the first in SSL_CERT_FILE,
  // while the recorder still presents the first. Destruction in reverse order then restores the
  // variable step by step.
  TrustedCertificate untrusted;
  SmtpRecorder smtp("", "", StartTls(untrusted));
  TrustedCertificate trusted;  // now the only one the client trusts
  FileSite site;
  site.Run([&](Lib& lib) {
    Account("site@example.com", "pa55-word", smtp.Address());
    EXPECT_FALSE(lib.Mail("reader@example.com", "t", "b").ToBool());
    EXPECT_NE(lib.Errmsg.Text(), "");
  });
  EXPECT_TRUE(smtp.Mails().empty());
  const std::string transcript = smtp.Transcript();
  EXPECT_EQ(transcript.find("AUTH"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("MAIL FROM"), std::string::npos) << transcript;
}

TEST(MailTest, OnlyTheUserConfiguredFillsNickAndSender) {
  FileSite site;
  site.Run([&](Lib& lib) {
    Account("only@example.com", "", "");
    EXPECT_FALSE(lib.Mail("reader@example.com", "t", "b").ToBool());  // no server to send through
    EXPECT_NE(lib.Errmsg.Text(), "");
    // Nick and sender are filled in although the send itself fails.
    EXPECT_EQ(ThreadSettings().MailNick.Text(), "only@example.com");
    EXPECT_EQ(ThreadSettings().MailSender.Text(), "only@example.com");
    Account("", "", "");
  });
}

TEST(MailServerAddressTest, HostOrHostAndPort) {
  using P = std::pair<std::string, unsigned short>;
  // Without a port the result is 25. Spaces around the text are dropped, and brackets separate an
  // IPv6 address from its port: "[::1]:2525" gives "::1" and 2525, while a bare "::1" is taken
  // whole as the host.
  EXPECT_EQ(MailServerAddress("smtp.example.com"), (P{"smtp.example.com", 25}));
  EXPECT_EQ(MailServerAddress(" smtp.example.com:587 "), (P{"smtp.example.com", 587}));
  EXPECT_EQ(MailServerAddress("[::1]:2525"), (P{"::1", 2525}));
  EXPECT_EQ(MailServerAddress("::1"), (P{"::1", 25}));
  // Rejected are an empty text, an empty port, port 0, a port above 65535, and digits followed by
  // a letter, which a lenient parse would read as 2.
  for (const char* bad : {"", "host:", "host:0", "host:70000", "host:2a"}) {
    EXPECT_THROW(MailServerAddress(bad), ScriptError) << bad;
  }
}

}  // namespace
}  // namespace vrel
