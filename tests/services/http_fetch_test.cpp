// Geturl and Posturl against a local HTTP server: the request that arrives, the result kinds, the
// decoding by the page's declared character set, saving to a file, the component fallback, errors.
#include <gtest/gtest.h>

#include "tests/services/file_site.h"
#include "tests/services/http_server.h"
#include "vrel/base/charset.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/settings.h"
#include "vrel/services/http_fetch.h"
#include "vrel/services/stream.h"
#include "vrel/services/xmlhttp.h"

namespace vrel {
namespace {

using testing::CannedResponse;
using testing::FileSite;
using testing::LocalHttpServer;

Variant Property(const Variant& object, std::string_view name) {
  return object.ToObject()->Invoke(name, CallKind::PropertyGet, {});
}

const std::string kChinese = "新闻·中心—首页";

std::string Page(const std::string& meta_charset, const std::string& text) {
  return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + meta_charset +
         "\" /></head><body>" + text + "</body></html>";
}

TEST(HttpFetchTest, PostSendsTheQueryAsAFormBodyAndGetSendsNoHeader) {
  LocalHttpServer server;
  server.Serve("/form.asp", {"ok", "text/plain"});
  FileSite site;
  site.Run([&](Lib& lib) {
    EXPECT_EQ(lib.Posturl(server.Url("/form.asp?a=1&b=%E4%B8%AD"), "text").Str(), "ok");
    EXPECT_EQ(lib.Posturl(server.Url("/form.asp"), "text").Str(), "ok");
    EXPECT_EQ(lib.Geturl(server.Url("/form.asp?x=2"), "TEXT").Str(), "ok");
    EXPECT_EQ(lib.Errmsg.Text(), "");
  });
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].query, "");
  EXPECT_EQ(requests[0].body, "a=1&b=%E4%B8%AD");
  EXPECT_EQ(requests[0].content_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(requests[1].content_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[2].method, "GET");
  EXPECT_EQ(requests[2].query, "x=2");
  EXPECT_EQ(requests[2].content_type, "");
}

TEST(HttpFetchTest, DefaultKindDecodesInThePagesDeclaredCharset) {
  LocalHttpServer server;
  // No charset in the header: the component alone would read these GBK bytes as UTF-8.
  server.Serve("/gb.html", {FromUtf8(Page("gb2312", kChinese), "gbk")});
  server.Serve("/utf8.html", {Page("UTF-8", kChinese)});
  server.Serve("/plain.html", {FromUtf8("<p>" + kChinese + "</p>", "gbk")});
  server.Serve("/redirect", {"", "text/html", 302, "/utf8.html"});
  FileSite site;
  site.Run([&](Lib& lib) {
    EXPECT_EQ(lib.Geturl(server.Url("/gb.html")).Str(), Page("gb2312", kChinese));
    EXPECT_NE(lib.Geturl(server.Url("/gb.html"), "text").Str(), Page("gb2312", kChinese));
    EXPECT_EQ(lib.Geturl(server.Url("/utf8.html")).Str(), Page("UTF-8", kChinese));
    EXPECT_EQ(lib.Geturl(server.Url("/redirect")).Str(), Page("UTF-8", kChinese));
    EXPECT_EQ(lib.Errmsg.Text(), "");
    // Without a meta tag the response's character set decides.
    HostResponse().CharSet("gbk");
    EXPECT_EQ(lib.Geturl(server.Url("/plain.html")).Str(), "<p>" + kChinese + "</p>");
    HostResponse().CharSet("utf-8");
    EXPECT_NE(lib.Geturl(server.Url("/plain.html")).Str(), "<p>" + kChinese + "</p>");
  });
}

// Both forms of the declaration, quoted either way or not at all, in GBK and UTF-8 pages. The
// response's character set is the other one, so a page decodes right only by its own declaration.
TEST(HttpFetchTest, TheCharsetIsTakenFromEitherFormOfTheMetaTag) {
  struct Case {
    const char* head;
    const char* bytes_charset;
    bool decodes;
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />", "gbk", true},
      {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=GBK\">", "gbk", true},
      {"<meta http-equiv='Content-Type' content='text/html; charset=gbk'>", "gbk", true},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", "utf-8", true},
      {"<meta charset=\"utf-8\">", "utf-8", true},
      {"<meta charset=\"gbk\" />", "gbk", true},
      {"<meta charset='GB2312'>", "gbk", true},
      {"<meta charset=utf-8><link rel=\"stylesheet\" href=\"a.css\">", "utf-8", true},
      {"<meta name=\"keywords\" content=\"新闻\"><meta charset=\"gbk\">", "gbk", true},
      // A character set that does not exist still gives empty text.
      {"<meta charset=\"no-such-set\">", "gbk", false},
  };
  LocalHttpServer server;
  FileSite site;
  for (const Case& c : cases) {
    const std::string page = std::string("<html><head>") + c.head + "<title>" + kChinese + "</title></head></html>";
    server.Serve("/page.html", {FromUtf8(page, c.bytes_charset)});
    site.Run([&](Lib& lib) {
      HostResponse().CharSet(std::string(c.bytes_charset) == "gbk" ? "utf-8" : "gbk");
      EXPECT_EQ(lib.Geturl(server.Url("/page.html")).Str(), c.decodes ? page : "") << c.head;
      EXPECT_EQ(lib.Errmsg.Text(), "");
    });
  }
}

TEST(HttpFetchTest, BodyStreamXmlAndFileKindsKeepTheBytes) {
  LocalHttpServer server;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  server.Serve("/a.bin", {bytes, "application/octet-stream"});
  server.Serve("/doc.xml", {FromUtf8("<?xml version=\"1.0\" encoding=\"gb2312\"?><r><t>中&amp;文</t><![CDATA[<x>]]></r>",
                                     "gbk"),
                            "text/xml"});
  FileSite site;
  site.Run([&](Lib& lib) {
    Variant body = lib.Geturl(server.Url("/a.bin"), "Body");
    ASSERT_TRUE(body.IsArray());
    EXPECT_EQ(VariantBytes(body), bytes);
    EXPECT_EQ(body.Array().Elements()[200].Type(), VarType::Byte);

    Variant stream = lib.Geturl(server.Url("/a.bin"), "stream");
    ASSERT_TRUE(stream.IsObject());
    EXPECT_EQ(Property(stream, "Size").ToLong(), 256);
    std::vector<Variant> none;
    EXPECT_EQ(VariantBytes(stream.ToObject()->Invoke("Read", CallKind::Method, none)), bytes);

    Variant xml = lib.Geturl(server.Url("/doc.xml"), "xml");
    ASSERT_TRUE(xml.IsObject());
    EXPECT_EQ(Property(xml, "text").Str(), "中&文<x>");
    EXPECT_EQ(Property(Property(xml, "parseError"), "errorCode").ToLong(), 0);

    site.Write("site/files/old.txt", "");  // the folder is there; the fetch does not make folders
    EXPECT_TRUE(lib.Geturl(server.Url("/a.bin"), "files/a.bin").ToBool());
    EXPECT_EQ(site.Read("site/files/a.bin"), bytes);
    server.Serve("/a.bin", {"new", "application/octet-stream"});
    EXPECT_TRUE(lib.Geturl(server.Url("/a.bin"), "files/a.bin").ToBool());
    EXPECT_EQ(site.Read("site/files/a.bin"), "new");
  });
}

TEST(HttpFetchTest, FailuresGiveEmptyOrFalseWithTheReasonInErrmsg) {
  LocalHttpServer server;
  server.Serve("/a.bin", {"abc", "application/octet-stream"});
  std::string closed_port_url;
  {
    LocalHttpServer gone;
    closed_port_url = gone.Url("/x");
  }
  FileSite site;
  site.Run([&](Lib& lib) {
    EXPECT_EQ(lib.Geturl(closed_port_url).Str(), "");
    EXPECT_NE(lib.Errmsg.Text(), "");
    EXPECT_FALSE(lib.Geturl(closed_port_url, "files/x.bin").ToBool());
    EXPECT_NE(lib.Errmsg.Text(), "");
    EXPECT_FALSE(site.Exists("site/files/x.bin"));
    // Only http and https are fetched.
    EXPECT_EQ(lib.Geturl("file:///etc/passwd", "text").Str(), "");
    EXPECT_NE(lib.Errmsg.Text(), "");
    // A folder that does not exist: the fetch worked, the save did not.
    EXPECT_FALSE(lib.Geturl(server.Url("/a.bin"), "D:\\nowhere\\a.bin").ToBool());
    EXPECT_NE(lib.Errmsg.Text(), "");
    // The next good fetch clears the message; an error status is an ordinary page.
    EXPECT_EQ(lib.Geturl(server.Url("/missing"), "text").Str(), "not found");
    EXPECT_EQ(lib.Errmsg.Text(), "");
  });
}

TEST(HttpFetchTest, AnUncreatableComponentSwitchesTheSettingOrEndsThePage) {
  LocalHttpServer server;
  server.Serve("/a.txt", {"fine", "text/plain"});
  RegisterHttpComponents();
  FileSite site;
  site.Run([&](Lib& lib) {
    ThreadSettings().XmlHttp = "No.Such.Http";
    EXPECT_EQ(lib.Geturl(server.Url("/a.txt"), "text").Str(), "fine");
    EXPECT_EQ(ThreadSettings().XmlHttp.Str(), "microsoft.xmlhttp");
    ThreadSettings().XmlHttp = "Microsoft.XMLHTTP";
  });
  {
    RegistryOverride no_microsoft(kXmlHttpProgId, nullptr);
    site.Run([&](Lib& lib) {
      ThreadSettings().XmlHttp = "Microsoft.XMLHTTP";
      EXPECT_EQ(lib.Geturl(server.Url("/a.txt"), "text").Str(), "fine");
      EXPECT_EQ(ThreadSettings().XmlHttp.Str(), "msxml2.xmlhttp");
    });
    RegistryOverride no_msxml2(kMsxml2XmlHttpProgId, nullptr);
    bool after_fetch = false;
    PageResult result = site.Run([&](Lib& lib) {
      lib.Geturl(server.Url("/a.txt"), "text");
      after_fetch = true;
    }, {}, testing::EndsEarly());
    EXPECT_FALSE(after_fetch);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.body, "Faild Geturl");
  }
  site.Run([&](Lib&) { ThreadSettings().XmlHttp = "Microsoft.XMLHTTP"; });
}

TEST(HttpFetchTest, DecodeBytesInANamedCharset) {
  EXPECT_EQ(DecodeBytes(BytesVariant(FromUtf8(kChinese, "gbk")), "gb2312"), kChinese);
  EXPECT_EQ(DecodeBytes(BytesVariant("\xE4\xB8\xAD"), "utf-8"), "中");
  EXPECT_EQ(DecodeBytes(BytesVariant("abc"), "no-such-set"), "");
  EXPECT_EQ(DecodeBytes(Variant(), "gbk"), "");
}

}  // namespace
}  // namespace vrel
