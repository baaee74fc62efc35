// SMS through a local gateway stand-in: the request as it arrives (escaped values, the digest, the
// send time), the success text of the reply, and the gateway address from SmsUrl.
#include <gtest/gtest.h>

#include <map>

#include "tests/services/file_site.h"
#include "tests/services/http_server.h"
#include "vrel/base/charset.h"
#include "vrel/base/date_value.h"
#include "vrel/frame/settings.h"
#include "vrel/services/sms.h"
#include "vrel/text/md5.h"

namespace vrel {
namespace {

using testing::CannedResponse;
using testing::FileSite;
using testing::LocalHttpServer;

// Splits a raw query at "&" and "=", undoes the percent escapes and turns the GBK bytes into
// UTF-8. From "x=%31&y=2" the first pair ends at position 5 and gives x = "1"; the search goes on
// at 6 and gives y = "2". A "+" stays a "+", a repeated name keeps its last value, and a part
// without "=" becomes both name and value.
std::map<std::string, std::string> Parameters(const std::string& query) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  while (i <= query.size()) {
    size_t amp = query.find('&', i);
    std::string pair = query.substr(i, amp == std::string::npos ? std::string::npos : amp - i);
    size_t eq = pair.find('=');
    std::string value = pair.substr(eq + 1), bytes;
    for (size_t k = 0; k < value.size(); ++k) {
      if (value[k] == '%' && k + 2 < value.size() + 1) {
        bytes += static_cast<char>(std::stoi(value.substr(k + 1, 2), nullptr, 16));
        // Stops on the second hex digit; the loop's own step moves past it.
        k += 2;
      } else {
        bytes += value[k];
      }
    }
    // Converted once the value is complete, because one GBK character can span two escapes.
    out[pair.substr(0, eq)] = ToUtf8(bytes, "gbk");
    if (amp == std::string::npos) break;
    i = amp + 1;
  }
  return out;
}

// The page is written in UTF-8 here but must arrive as GBK bytes to agree with the character set
// its meta tag names.
std::string Reply(const std::string& text) {
  return FromUtf8("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" /></head>"
                  "<body>" + text + "</body></html>",
                  "gbk");
}

void Account(const std::string& gateway) {
  ThreadSettings().SmsUser = "vuser";
  ThreadSettings().SmsKey = "k3y-secret";
  ThreadSettings().SmsUrl = gateway;
}

// The four sends differ in one point at a time: 0 has the awkward content, 1 a valid send time, 2
// an unusable one, and 3 repeats 1 with another key.
TEST(SmsTest, TheRequestCarriesEscapedValuesAndTheirDigest) {
  LocalHttpServer gateway;
  gateway.Serve(kSmsGatewayPath, {Reply("短信已提交到发送队列,谢谢")});
  FileSite site;
  // Each of these signs means something in a query. Sent raw, "&" would split the value and "#"
  // would cut it off; a space sent as "+" would also show, since Parameters does not turn it back.
  const std::string content = "验证码 a&b=c?d#e%f+g";
  site.Run([&](Lib& lib) {
    Account(gateway.Url(""));
    EXPECT_TRUE(lib.SMS("13800000000,13900000000", content).ToBool());
    EXPECT_EQ(lib.Errmsg.Text(), "");
    EXPECT_TRUE(lib.SMS("13800000000", "x", "2030-5-6 7:08:09").ToBool());
    EXPECT_TRUE(lib.SMS("13800000000", "x", "not a date").ToBool());
    ThreadSettings().SmsKey = "other-key";
    EXPECT_TRUE(lib.SMS("13800000000", "x", "2030-5-6 7:08:09").ToBool());
  });
  auto requests = gateway.Requests();
  ASSERT_EQ(requests.size(), 4u);
  std::vector<std::map<std::string, std::string>> p;
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, kSmsGatewayPath);
    EXPECT_EQ(r.query.find("k3y-secret"), std::string::npos);
    p.push_back(Parameters(r.query));
  }
  // The eight are id, username, content, sendnum, reserve, sendtiming, sendtime and md5string.
  EXPECT_EQ(p[0].size(), 8u) << "no value adds a parameter";
  EXPECT_EQ(p[0]["content"], content);
  EXPECT_EQ(p[0]["sendnum"], "13800000000,13900000000");
  EXPECT_EQ(p[0]["username"], "vuser");
  EXPECT_EQ(p[0]["reserve"], "Vrelpad");
  EXPECT_EQ(p[0]["sendtiming"], "0");
  EXPECT_TRUE(p[0]["id"].starts_with("vuser"));
  EXPECT_EQ(p[0]["id"].find_first_of(": -"), std::string::npos);
  EXPECT_TRUE(ParseDateText(p[0]["sendtime"]).has_value());
  for (int i = 0; i < 4; ++i) {
    auto& q = p[i];
    std::string key = i == 3 ? "other-key" : "k3y-secret";
    // The digest covers the unescaped values, joined in this order with no separator. The key
    // takes part in it but is not sent.
    EXPECT_EQ(q["md5string"], MD5Hex(q["id"] + q["username"] + key + q["sendnum"] + q["content"] + q["sendtiming"] +
                                     q["sendtime"]))
        << i;
  }
  EXPECT_EQ(p[1]["sendtiming"], "1");
  // The expected time goes through the same parser and formatter, so the test does not depend on
  // how single digits are padded.
  EXPECT_EQ(p[1]["sendtime"], FormatDateText(*ParseDateText("2030-5-6 7:08:09")));
  EXPECT_EQ(p[2]["sendtiming"], "0");
  EXPECT_NE(p[3]["md5string"], p[1]["md5string"]) << "the key changes the digest";
}

TEST(SmsTest, AReplyWithoutTheSuccessTextOrNoGatewayIsFalse) {
  LocalHttpServer gateway;
  gateway.Serve(kSmsGatewayPath, {Reply("余额不足")});
  std::string gone_url;
  {
    // This server stops at the end of the block, which leaves an address where nothing listens.
    LocalHttpServer gone;
    gone_url = gone.Url("") + kSmsGatewayPath;  // the full address is accepted as well
  }
  FileSite site;
  site.Run([&](Lib& lib) {
    Account(gateway.Url("/"));
    EXPECT_FALSE(lib.SMS("13800000000", "x").ToBool());
    // A gateway that answers without the success text gives false and no message; one that can't
    // be reached gives false and a message.
    EXPECT_EQ(lib.Errmsg.Text(), "");
    Account(gone_url);
    EXPECT_FALSE(lib.SMS("13800000000", "x").ToBool());
    EXPECT_NE(lib.Errmsg.Text(), "");
    EXPECT_EQ(lib.Errmsg.Text().find("k3y-secret"), std::string::npos);
    Account("");
    // Without an address the default gateway is used. Only the request text is built here, so
    // nothing is sent to it.
    EXPECT_TRUE(BuildSmsRequest("1", "x", "").starts_with(DefaultSmsGateway() + kSmsGatewayPath + "?id=vuser"));
  });
  // Only the first send got here; the one to the stopped server was not redirected.
  EXPECT_EQ(gateway.Requests().size(), 1u);
}

}  // namespace
}  // namespace vrel
