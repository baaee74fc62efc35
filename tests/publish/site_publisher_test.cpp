// Publishing a small site: pages in GBK and UTF-8 linking each other with queries, a failing
// page, a redirect, links that try to leave the site; rendered and crawled into a temporary folder.
#include "vrel/publish/site_publisher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "vrel/base/charset.h"

namespace vrel::publish {
namespace {

namespace fs = std::filesystem;

// Builds a small site on disk, publishes it with PublishSite and compares the report and the
// written files. SetUp lays out three neighbours under one temporary folder: the site, the output
// folder and a page outside both, so that a file written in the wrong place can be seen. Publish
// runs the publisher on given addresses, with or without crawling; Read and ReadText fetch output
// as bytes or as text decoded from GBK. The pages made in SetUp are shared by the tests, so
// changing a link there changes the expected files, failures and counts below.
class SitePublisherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in the buffer itself, so it needs a writable string and not a
    // constant.
    std::string pattern = (fs::temp_directory_path() / "vrel-publish-XXXXXX").string();
    top_ = mkdtemp(pattern.data());
    site_ = top_ / "site";
    out_ = top_ / "out";
    // A page beside the site, where a link climbing out of it would land.
    Write(top_ / "secret.asp", "secret");
    // The first two links name one page with the query in a different order. The others cover a
    // page in a subfolder, a static file, failures, climbing paths, foreign schemes, a posted form
    // and a link inside a script.
    WriteGbk("/index.asp",
             "<html><head><link href=\"/css/s.css\" rel=stylesheet></head><body><h1>首页</h1>\n"
             "<a href=\"news.asp?id=1&amp;p=2\">新闻一</a>\n"
             "<a href='/news.asp?p=2&id=1#more'>same page</a>\n"
             "<a href=\"news.asp?id=2\">新闻二</a>\n"
             "<a href=\"list/more.asp\">more</a> <a href=\"utf8.asp\">utf8</a> <a href=\"help.html\">help</a>\n"
             "<a href=\"fail.asp\">fail</a> <a href=\"go.asp\">go</a> <a href=\"missing.asp\">missing</a>\n"
             "<a href=\"../secret.asp\">up</a> <a href=\"/../../secret.asp\">root up</a>\n"
             "<a href=\"http://other.example/news.asp?id=1\">away</a> <a href=\"mailto:a@example.com\">mail</a>\n"
             "<a href=\"javascript:void(0)\">js</a> <a href=\"#top\">top</a> <a href=\"/inc/part.asp\">include</a>\n"
             "<form method=\"post\" action=\"news.asp?id=1&amp;p=2\"></form>\n"
             "<script>document.write('<a href=\"news.asp?id=3\">');</script>\n"
             "</body></html>");
    // Prints the id and page number it received, so the output shows whether the query of the link
    // reached the page.
    WriteGbk("/news.asp",
             "<% var lib = Server.CreateObject('Vrel.Lib'); %><p>新闻 <%= lib.This_id %> 第<%= lib.This_p %>页</p>"
             "<a href=\"index.asp\">首页</a>");
    WriteGbk("/list/more.asp", "<a href=\"../news.asp?id=1&p=2\">back</a><a href=\"../index.asp\">home</a>");
    // The source is saved in GBK like the other pages, while the answer is sent in UTF-8; the two
    // character sets are independent.
    WriteGbk("/utf8.asp", "<% Response.CharSet = 'utf-8'; %><p>中文</p><a href=\"list/more.asp\">more</a>");
    WriteGbk("/fail.asp", "<p>partial</p><%\nvar lib = Server.CreateObject('Vrel.Lib');\nlib.FormatDate('x'); %>");
    WriteGbk("/go.asp", "<% Server.CreateObject('Vrel.Lib').Go('index.asp'); %>");
    WriteGbk("/inc/part.asp", "never published");
    // A static file whose link is the one way to /from_help.asp, so that page is found only if the
    // crawl reads static HTML too.
    Write(site_ / "help.html", "<a href=\"from_help.asp\">x</a><a href=\"index.asp\">home</a>");
    WriteGbk("/from_help.asp", "found through help.html");
    Write(site_ / "css/s.css", "body{}");
  }
  void TearDown() override { fs::remove_all(top_); }

  static void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The leading slash is cut because joining an absolute path with `/` would discard site_ and
  // write at the root of the file system.
  void WriteGbk(const std::string& site_path, const std::string& text) { Write(site_ / site_path.substr(1), FromUtf8(text, "gbk")); }

  std::string Read(const std::string& file) const {
    // A missing file reads as an empty string, so a page that was not written fails the comparison
    // of its content.
    std::ifstream in(out_ / file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string ReadText(const std::string& file) const { return ToUtf8(Read(file), "gbk"); }

  std::set<std::string> OutputFiles() const {
    std::set<std::string> files;
    // Walks the common top folder and not just out_, so that files written beside the output are
    // listed as well.
    for (const auto& entry : fs::recursive_directory_iterator(top_)) {
      if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(top_).generic_string());
    }
    return files;
  }

  PublishReport Publish(std::vector<std::string> addresses, bool crawl = false) {
    PublishOptions options;
    options.site_root = site_.string();
    options.out_dir = out_.string();
    options.addresses = std::move(addresses);
    options.crawl = crawl;
    return PublishSite(options);
  }

  // Joins address and reason into one string, so that a mismatch prints readable text.
  static std::vector<std::string> Failures(const PublishReport& report) {
    std::vector<std::string> texts;
    for (const PublishFailure& f : report.failures) texts.push_back(f.address + ": " + f.reason);
    return texts;
  }

  fs::path top_, site_, out_;
};

TEST_F(SitePublisherTest, RendersTheGivenPagesAndLinksOnlyThoseToEachOther) {
  // The second address has no leading slash and names p before id.
  PublishReport report = Publish({"/index.asp", "news.asp?p=2&id=1"});
  EXPECT_TRUE(report.failures.empty()) << testing::PrintToString(Failures(report));
  ASSERT_EQ(report.pages.size(), 2u);
  // The address gains the slash but keeps its query order, whereas the file name sorts the
  // parameters: p=2&id=1 gives news_id-1_p-2.html. That is how links written in either order reach
  // one file.
  EXPECT_EQ(report.pages[1].address, "/news.asp?p=2&id=1");
  EXPECT_EQ(report.pages[1].file, "news_id-1_p-2.html");

  // The bytes are the page's own, in GBK, with only the links to published pages changed.
  EXPECT_EQ(Read("news_id-1_p-2.html"), FromUtf8("<p>新闻 1 第2页</p><a href=\"index.html\">首页</a>", "gbk"));
  std::string index = ReadText("index.html");
  EXPECT_NE(index.find("<a href=\"news_id-1_p-2.html\">新闻一</a>"), std::string::npos) << index;
  // The fragment moves to the new link, although it plays no part in choosing the file.
  EXPECT_NE(index.find("<a href=\"news_id-1_p-2.html#more\">same page</a>"), std::string::npos);
  // Not published, posted to, in a script, or elsewhere: as they were.
  for (const char* kept : {"<a href=\"news.asp?id=2\">", "<a href=\"list/more.asp\">", "<a href=\"help.html\">",
                           "<link href=\"/css/s.css\"", "<form method=\"post\" action=\"news.asp?id=1&amp;p=2\">",
                           "document.write('<a href=\"news.asp?id=3\">')", "<a href=\"../secret.asp\">",
                           "<a href=\"http://other.example/news.asp?id=1\">", "<a href=\"#top\">"}) {
    EXPECT_NE(index.find(kept), std::string::npos) << kept;
  }
  // The whole tree is listed: two new files in the output, and the site as SetUp left it.
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"out/index.html", "out/news_id-1_p-2.html", "secret.asp",
                                                  "site/index.asp", "site/news.asp", "site/list/more.asp",
                                                  "site/utf8.asp", "site/fail.asp", "site/go.asp",
                                                  "site/inc/part.asp", "site/help.html", "site/from_help.asp",
                                                  "site/css/s.css"}));
}

TEST_F(SitePublisherTest, CrawlingFollowsLinksWithinTheSiteAndReportsWhatFailed) {
  PublishReport report = Publish({"/index.asp"}, true);
  std::vector<std::string> files;
  for (const PublishedFile& page : report.pages) files.push_back(page.address + " " + page.file);
  // Pages come in the order in which their links were found, starting from the index.
  // /from_help.asp is last because it was found later, through help.html. The address is the one
  // of the first link seen, id=1&p=2; the second spelling adds no page.
  EXPECT_EQ(files, (std::vector<std::string>{"/index.asp index.html", "/news.asp?id=1&p=2 news_id-1_p-2.html",
                                             "/news.asp?id=2 news_id-2.html", "/list/more.asp list/more.html",
                                             "/utf8.asp utf8.html", "/from_help.asp from_help.html"}));
  // The links to missing.asp and /inc/part.asp are passed over without a report, unlike the same
  // kind of address given by hand in a later test.
  EXPECT_EQ(Failures(report), (std::vector<std::string>{"/fail.asp: /fail.asp, line 3: error 13: Type mismatch",
                                                        "/go.asp: redirects to index.asp"}));
  EXPECT_FALSE(fs::exists(out_ / "fail.html"));
  EXPECT_FALSE(fs::exists(out_ / "go.html"));

  // Links are relative to the folder of the page that holds them, hence the "../" here.
  EXPECT_EQ(Read("list/more.html"), "<a href=\"../news_id-1_p-2.html\">back</a><a href=\"../index.html\">home</a>");
  // A page that sets its own character set is written in it.
  EXPECT_EQ(Read("utf8.html"), "<p>中文</p><a href=\"list/more.html\">more</a>");
  std::string index = ReadText("index.html");
  EXPECT_NE(index.find("<a href=\"news_id-2.html\">"), std::string::npos);
  // Links to failed and missing pages, and to the static file, are left alone.
  for (const char* kept : {"<a href=\"fail.asp\">", "<a href=\"go.asp\">", "<a href=\"missing.asp\">",
                           "<a href=\"help.html\">", "<a href=\"/inc/part.asp\">"}) {
    EXPECT_NE(index.find(kept), std::string::npos) << kept;
  }
  // Nothing outside the output folder, nothing of the site's own.
  for (const std::string& file : OutputFiles()) {
    EXPECT_TRUE(file.starts_with("out/") || file.starts_with("site/") || file == "secret.asp") << file;
  }
  // The index links to "/../../secret.asp", which stops at the site's root and becomes
  // /secret.asp, a page the site does not have.
  EXPECT_FALSE(fs::exists(out_ / "secret.html"));
  EXPECT_FALSE(fs::exists(out_ / "inc"));
}

TEST_F(SitePublisherTest, CrawlingIsBoundedByMaxPages) {
  PublishOptions options;
  options.site_root = site_.string();
  options.out_dir = out_.string();
  options.addresses = {"/index.asp"};
  options.crawl = true;
  options.max_pages = 2;
  PublishReport report = PublishSite(options);
  // The limit is used up by the index and the first news page. What was found but not rendered is
  // counted in `unvisited`.
  EXPECT_EQ(report.pages.size(), 2u);
  EXPECT_EQ(report.unvisited, 5u);  // news?id=2, more, utf8, fail, go (from_help was not found yet)
}

TEST_F(SitePublisherTest, CopiedAssetsAreLinkedRelativelyAndKeepTheirBytes) {
  // Sits in a subfolder, so the links to copied files must change from absolute to relative.
  WriteGbk("/list/deep.asp", "<img src=\"/css/s.css?v=2\"><a href=\"../help.html#x\">h</a>");
  PublishOptions options;
  options.site_root = site_.string();
  options.out_dir = out_.string();
  options.addresses = {"/list/deep.asp"};
  options.copy_assets = true;
  PublishReport report = PublishSite(options);
  EXPECT_TRUE(report.failures.empty()) << testing::PrintToString(Failures(report));
  // The query ?v=2 and the fragment #x stay on the links, while the copied files are named without
  // them.
  EXPECT_EQ(Read("list/deep.html"), "<img src=\"../css/s.css?v=2\"><a href=\"../help.html#x\">h</a>");
  EXPECT_EQ(Read("css/s.css"), "body{}");
  // An asset is copied as it is: the links inside help.html still name the .asp pages.
  EXPECT_EQ(Read("help.html"), "<a href=\"from_help.asp\">x</a><a href=\"index.asp\">home</a>");
  EXPECT_EQ(report.assets.size(), 2u);
}

TEST_F(SitePublisherTest, AddressesThatAreNoPagesAndFilesThatClashAreReported) {
  // /news.js and /news.asp both map to news.html, so giving the two together makes them clash.
  WriteGbk("/news.js", "Response.Write('js page');");
  WriteGbk("/odd.asp", "<% Response.CharSet = 'klingon'; %>x");
  // A name of 5000 characters exceeds what common file systems accept; it has to end as "no such
  // page" and not as an exception from the file lookup.
  std::string too_long = "/" + std::string(5000, 'x') + ".asp";
  PublishReport report = Publish({"/news.asp?id=1", "/news.asp", "/news.js", "help.html", "/inc/part.asp",
                                  "/nope.asp", too_long, "/../secret.asp", "http://other.example/index.asp",
                                  "/news.asp?ID=1", "/odd.asp"});
  // Query names are read without regard to case: ?ID=1 is the page ?id=1 is.
  ASSERT_EQ(report.pages.size(), 2u);
  // The failures are not in the order of the addresses: those refused as addresses come first, and
  // /news.js and /odd.asp follow, though /news.js was given third.
  EXPECT_EQ(Failures(report),
            (std::vector<std::string>{"help.html: a static file, not a page",
                                      "/inc/part.asp: not a page the site serves", "/nope.asp: no such page",
                                      too_long + ": no such page", "/../secret.asp: no such page",
                                      "http://other.example/index.asp: not an address of the site",
                                      "/news.js: its file news.html is already that of /news.asp",
                                      "/odd.asp: answers in the unknown character set klingon"}));
}

TEST_F(SitePublisherTest, TheOutputFolderCannotBeTheSite) {
  PublishOptions options;
  options.site_root = site_.string();
  // The trailing "." spells the same folder differently, so comparing the two paths as plain
  // strings would not find them equal.
  options.out_dir = (site_ / "." ).string();
  options.addresses = {"/index.asp"};
  EXPECT_THROW(PublishSite(options), std::runtime_error);
  // A site folder that does not exist is refused with an exception too, not reported as a failed
  // page.
  options.site_root = (top_ / "none").string();
  EXPECT_THROW(PublishSite(options), std::runtime_error);
}

}  // namespace
}  // namespace vrel::publish
