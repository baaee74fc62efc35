// Mail against a local SMTP recorder: what arrives for GBK and UTF-8 pages (headers, body,
// authentication), the settings filled from MailUser, and the three failure messages.
#include <gtest/gtest.h>

#include <Poco/Net/MailMessage.h>

#include <sstream>

#include "tests/services/file_site.h"
#include "tests/services/smtp_recorder.h"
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
using testing::SmtpRecorder;

void Account(const std::string& user, const std::string& pass, const std::string& server,
             const std::string& nick = "", const std::string& sender = "") {
  Settings& s = ThreadSettings();
  s.MailUser = user;
  s.MailPass = pass;
  s.MailServer = server;
  s.MailNick = nick;
  s.MailSender = sender;
}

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
      Account("site@example.com", "pa55-word", smtp.Address(), "网站·通知");
      EXPECT_TRUE(lib.Mail("reader@example.com", "新闻标题—今日", "<p>中文正文€</p>").ToBool()) << lib.Errmsg.Text();
      EXPECT_EQ(lib.Errmsg.Text(), "");
      EXPECT_EQ(ThreadSettings().MailSender.Text(), "site@example.com");
    });
  }
  auto mails = smtp.Mails();
  ASSERT_EQ(mails.size(), 3u);
  for (size_t i = 0; i < mails.size(); ++i) {
    const auto& mail = mails[i];
    std::string charset = cases[i].charset;
    EXPECT_EQ(mail.auth_user, "site@example.com");
    EXPECT_EQ(mail.auth_password, "pa55-word");
    EXPECT_EQ(mail.mail_from, "<site@example.com>");
    EXPECT_EQ(mail.recipients, std::vector<std::string>{"<reader@example.com>"});
    std::istringstream in(mail.data);
    Poco::Net::MailMessage message;
    message.read(in);
    EXPECT_EQ(message.getContentType(), "text/html; charset=" + charset);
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

TEST(MailTest, TheThreeFailuresAndTheirMessages) {
  SmtpRecorder smtp("site@example.com", "right-pass");
  FileSite site;
  site.Run([&](Lib& lib) {
    // Nothing configured: the component is not even created.
    int created = 0;
    RegisterMailComponent();
    {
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
    Account("site@example.com", "right-pass", smtp.Address());
    EXPECT_FALSE(lib.Mail("not an address", "t", "b").ToBool());
    EXPECT_NE(lib.Errmsg.Text(), "");
    smtp.RefuseRecipients();
    EXPECT_FALSE(lib.Mail("reader@example.com", "t", "b").ToBool());
    EXPECT_NE(lib.Errmsg.Text().find("550"), std::string::npos) << lib.Errmsg.Text();
  });
  EXPECT_TRUE(smtp.Mails().empty());
}

TEST(MailTest, OnlyTheUserConfiguredFillsNickAndSender) {
  FileSite site;
  site.Run([&](Lib& lib) {
    Account("only@example.com", "", "");
    EXPECT_FALSE(lib.Mail("reader@example.com", "t", "b").ToBool());  // no server to send through
    EXPECT_NE(lib.Errmsg.Text(), "");
    EXPECT_EQ(ThreadSettings().MailNick.Text(), "only@example.com");
    EXPECT_EQ(ThreadSettings().MailSender.Text(), "only@example.com");
    Account("", "", "");
  });
}

TEST(MailServerAddressTest, HostOrHostAndPort) {
  using P = std::pair<std::string, unsigned short>;
  EXPECT_EQ(MailServerAddress("smtp.example.com"), (P{"smtp.example.com", 25}));
  EXPECT_EQ(MailServerAddress(" smtp.example.com:587 "), (P{"smtp.example.com", 587}));
  EXPECT_EQ(MailServerAddress("[::1]:2525"), (P{"::1", 2525}));
  EXPECT_EQ(MailServerAddress("::1"), (P{"::1", 25}));
  for (const char* bad : {"", "host:", "host:0", "host:70000", "host:2a"}) {
    EXPECT_THROW(MailServerAddress(bad), ScriptError) << bad;
  }
}

}  // namespace
}  // namespace vrel
