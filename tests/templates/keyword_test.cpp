#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "tests/data/db_fixture.h"
#include "vrel/base/error.h"
#include "vrel/base/regex.h"
#include "vrel/templates/keyword_linker.h"
#include "vrel/text/lib_reg.h"

namespace vrel {
namespace {

using testing::SiteDatabase;
using testing::SqliteExec;

// A site whose key table holds `rows` (SQL value lists: name, style, fontsize, url, replacenum,
// target, sitelink, rank).
class KeywordSite {
 public:
  explicit KeywordSite(const std::string& rows) {
    SqliteExec(site.file,
               "create table cms_key (id integer primary key, name text, style text, fontsize int, url text, "
               "replacenum int, target int, sitelink int, rank int);"
               "insert into cms_key (name, style, fontsize, url, replacenum, target, sitelink, rank) values " +
                   rows + ";");
  }

  std::string Linked(const std::string& html) {
    std::string out;
    PageResult r = site.Run([&](Lib& lib) { out = lib.ParserKey(html).Str(); });
    EXPECT_EQ(r.status, 200) << r.body;
    return out;
  }

  SiteDatabase site;
};

// The recorded articles: tables of keyword rows, each with articles and what linking them gives
// ("error N" for a call that raises error N).
nlohmann::json RecordedCases() {
  std::ifstream in(std::string(VREL_TEST_DATA) + "/templates/keyword_links_cases.json");
  return nlohmann::json::parse(in);
}

std::string SqlValue(const nlohmann::json& value) {
  if (value.is_null()) return "null";
  if (value.is_number()) return value.dump();
  return "'" + Replace(value.get<std::string>(), "'", "''") + "'";
}

// The rows of a recorded table as SQL value lists, linked and ranked in their order.
std::string KeywordRows(const nlohmann::json& keywords) {
  std::string rows;
  int rank = 0;
  for (const nlohmann::json& row : keywords) {
    if (!rows.empty()) rows += ", ";
    rows += "(";
    for (const nlohmann::json& value : row) rows += SqlValue(value) + ", ";
    rows += "1, " + std::to_string(++rank) + ")";
  }
  return rows;
}

std::string LinkedOrError(KeywordSite& site, const std::string& html) {
  std::string out;
  PageResult r = site.site.Run([&](Lib& lib) {
    try {
      out = lib.ParserKey(html).Str();
    } catch (const ScriptError& e) {
      out = "error " + std::to_string(e.number());
    }
  });
  EXPECT_EQ(r.status, 200) << r.body;
  return out;
}

TEST(ParserKeyTest, WhereLinksGo) {
  KeywordSite site("('Foo', '11', 0, '/foo', 0, 0, 1, 1), ('Bar', '11', 0, '/bar', 0, 0, 0, 2)");
  struct Case {
    const char* html;
    const char* expected;
  };
  const Case cases[] = {
      // Only the last occurrence in one stretch of text is linked (the part before it is greedy).
      {"<p>ab Foo cd Foo ef</p>", "<p>ab Foo cd <a href=\"/foo\">Foo</a> ef</p>"},
      // Already a link's text; inside an attribute; before the first tag; after the last.
      {"<a href=\"/x\">Foo</a>", "<a href=\"/x\">Foo</a>"},
      {"<img alt=\"Foo\" src=\"/Foo.gif\">", "<img alt=\"Foo\" src=\"/Foo.gif\">"},
      {"Foo<br>", "Foo<br>"},
      {"<br>Foo", "<br>Foo"},
      // Matched without regard to case, once the stored form occurs: the link shows the stored case.
      {"<b>a foo b</b>", "<b>a foo b</b>"},
      {"<b>Foo and foo</b>", "<b>Foo and <a href=\"/foo\">Foo</a></b>"},
      // Text before any closing tag that begins with "/a" (here </abbr>) stays unlinked.
      {"<abbr>Foo</abbr>", "<abbr>Foo</abbr>"},
      // Linking a stretch links the identical ones too, but never one inside a link.
      {"<p>Foo</p><a href=\"/x\">Foo</a>", "<p><a href=\"/foo\">Foo</a></p><a href=\"/x\">Foo</a>"},
      // Keywords whose sitelink is not 1 are not read.
      {"<p>Bar</p>", "<p>Bar</p>"},
      {"<p>nothing</p>", "<p>nothing</p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(site.Linked(c.html), c.expected) << c.html;
}

TEST(ParserKeyTest, ReplaceCountAndIdenticalStretches) {
  KeywordSite once("('Foo', '11', 0, '/f', 1, 0, 1, 1)");
  EXPECT_EQ(once.Linked("<p>a Foo</p><p>b Foo</p><p>c Foo</p>"),
            "<p>a <a href=\"/f\">Foo</a></p><p>b Foo</p><p>c Foo</p>");
  // One match replaces every identical stretch, and counts once; links are not nested.
  EXPECT_EQ(once.Linked("<p>Foo</p><p>Foo</p><p>Foo</p>"),
            "<p><a href=\"/f\">Foo</a></p><p><a href=\"/f\">Foo</a></p><p><a href=\"/f\">Foo</a></p>");
  KeywordSite all("('Foo', '11', 0, '/f', 0, 0, 1, 1)");
  EXPECT_EQ(all.Linked("<p>a Foo</p><p>b Foo</p><p>c Foo</p>"),
            "<p>a <a href=\"/f\">Foo</a></p><p>b <a href=\"/f\">Foo</a></p><p>c <a href=\"/f\">Foo</a></p>");
  EXPECT_EQ(all.Linked("<p>Foo</p><p>Foo</p>"), "<p><a href=\"/f\">Foo</a></p><p><a href=\"/f\">Foo</a></p>");
}

TEST(ParserKeyTest, StylesTargetsAndOrder) {
  KeywordSite site(
      "('中国人', '22', 12, '/people', 0, 1, 1, 1), ('中国', '11', 0, '/cn', 0, -1, 1, 2), "
      "('Web', '12', 0, '/web', 0, 0, 1, 3)");
  EXPECT_EQ(site.Linked("<p>我是中国人</p>"),
            "<p>我是<a href=\"/people\" target=\"_blank\" style=\"font-weight:bold;color:red;font-size:12px;\">"
            "中国人</a></p>");
  // A true value of a yes/no column (-1) is not 1; a later keyword inside an earlier link stays.
  EXPECT_EQ(site.Linked("<p>中国</p>"), "<p><a href=\"/cn\">中国</a></p>");
  EXPECT_EQ(site.Linked("<p>Web</p>"), "<p><a href=\"/web\" style=\"font-weight:bold;\">Web</a></p>");
}

TEST(ParserKeyTest, NamesAreTheirTextNotPatterns) {
  KeywordSite site("('C++', '11', 0, '/cpp', 0, 0, 1, 1), ('(株)', '11', 0, '/k', 0, 0, 1, 2), "
                   "('a.b', '11', 0, '/ab', 0, 0, 1, 3), ('(x', '11', 0, '/x', 0, 0, 1, 4)");
  site.site.Run([](Lib& lib) {
    EXPECT_EQ(lib.ParserKey("<p>C++ 与 C</p><p>东京(株)公司</p><p>a.b axb</p><p>(x</p>").Str(),
              "<p><a href=\"/cpp\">C++</a> 与 C</p><p>东京<a href=\"/k\">(株)</a>公司</p>"
              "<p><a href=\"/ab\">a.b</a> axb</p><p><a href=\"/x\">(x</a></p>");
    // The last keyword looked at leaves its pattern, its name taken literally.
    EXPECT_EQ(LibReg(lib).Pattern(), "(>[^><]*)\\(x([^><]*<)(?!/a)");
  });
}

TEST(ParserKeyTest, KeywordsAreCached) {
  KeywordSite site("('Foo', '11', 0, '/f', 0, 0, 1, 1)");
  EXPECT_EQ(site.Linked("<p>x</p>"), "<p>x</p>");
  SqliteExec(site.site.file, "update cms_key set url = '/new'");
  std::string out;
  site.site.Run([&](Lib& lib) {
    out = lib.ParserKey("<p>Foo</p>", "select nothing from nowhere").Str();  // the fresh entry wins
    EXPECT_EQ(lib.DataQuerys.ToLong(), 0);
  });
  EXPECT_EQ(out, "<p><a href=\"/f\">Foo</a></p>");
  site.site.Run([&](Lib& lib) {
    lib.ClsCache();
    out = lib.ParserKey("<p>Foo</p>").Str();
  });
  EXPECT_EQ(out, "<p><a href=\"/new\">Foo</a></p>");
}

TEST(ParserKeyTest, FailedQueryRaisesAndCachesNothing) {
  KeywordSite site("('Foo', '11', 0, '/f', 0, 0, 1, 1)");
  site.site.Run([](Lib& lib) {
    try {
      lib.ParserKey("<p>Foo</p>", "select name from missing_table");
      ADD_FAILURE() << "a failed keyword query must raise";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kObjectRequired);
    }
    EXPECT_NE(lib.Errmsg.Text().find("missing_table"), std::string::npos);
    EXPECT_EQ(lib.ParserKey("<p>Foo</p>").Str(), "<p><a href=\"/f\">Foo</a></p>");
  });
}

TEST(ParserKeyTest, EmptyKeyTableIsCachedAsEmpty) {
  KeywordSite site("('Foo', '11', 0, '/f', 0, 0, 0, 1)");
  site.site.Run([](Lib& lib) {
    EXPECT_EQ(lib.ParserKey("<p>Foo</p>").Str(), "<p>Foo</p>");
    EXPECT_TRUE(lib.CacheExist("parserkey", 9999));
    EXPECT_EQ(lib.Cache("parserkey").Str(), "");
  });
}

TEST(ParserKeyTest, RecordedArticles) {
  const nlohmann::json recorded = RecordedCases();
  for (const nlohmann::json& table : recorded["tables"]) {
    KeywordSite site(KeywordRows(table["keywords"]));
    for (const nlohmann::json& c : table["cases"]) {
      const std::string html = c["html"];
      EXPECT_EQ(LinkedOrError(site, html), c["linked"].get<std::string>())
          << table["title"].get<std::string>() << ": " << html;
    }
  }
}

struct KeywordRow {
  std::string name;
  std::string url;
  int64_t limit;
  std::string Link() const { return "<a href=\"" + url + "\">" + name + "</a>"; }
};

// The linking rules the slow way, as they are stated: one pattern per keyword run over the whole
// text, and each match replacing every identical stretch that may be linked. Names here hold no
// pattern syntax.
std::string LinkedOneByOne(std::string html, const std::vector<KeywordRow>& rows) {
  RegExp reg;
  reg.Global(true);
  reg.IgnoreCase(true);
  for (const KeywordRow& row : rows) {
    if (html.find(row.name) == std::string::npos) continue;
    reg.Pattern("(>[^><]*)" + row.name + "([^><]*<)(?!/a)");
    std::set<std::string> done;
    int64_t count = 0;
    for (const RegMatch& m : reg.Execute(html)) {
      if (done.insert(m.Value).second) {
        const std::string with = *m.SubMatches[0] + row.Link() + *m.SubMatches[1];
        std::string out;
        std::size_t from = 0;
        for (std::size_t at = html.find(m.Value); at != std::string::npos; at = html.find(m.Value, from)) {
          const std::size_t after = at + m.Value.size();
          const bool closes_a = after + 1 < html.size() && html[after] == '/' && (html[after + 1] | 0x20) == 'a';
          out.append(html, from, at - from);
          out += closes_a ? m.Value : with;
          from = after;
        }
        html = out + html.substr(from);
      }
      if (row.limit > 0 && ++count >= row.limit) break;
    }
  }
  return html;
}

TEST(KeywordLinkerTest, AgreesWithLinkingOneKeywordAtATime) {
  const std::vector<std::string> pieces = {
      "<p>", "</p>", "<a href=\"/x\">", "</a>", "</A>", "<abbr>", "</abbr>", "<br/>", "<img alt=\"", "\">",
      "Foo", "foo", "FOO", "oo", " and ", "x", "中国", "中国人", "人民", "国", "\xE2\x84\xAA", "k", "K",
      ">", "<", " ", "\xFF"};
  const std::vector<std::string> names = {"Foo", "foo", "oo", "Foo and", "中国", "中国人", "国人",
                                          "人民", "k", "x", "FOOk", "中国人民", "a"};
  std::mt19937 random(20240601);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  for (int table = 0; table < 200; ++table) {
    std::vector<KeywordRow> rows;
    const int keywords = 1 + static_cast<int>(random() % 5);
    for (int k = 0; k < keywords; ++k)
      rows.push_back({pick(names), "/t/" + pick(names), static_cast<int64_t>(random() % 4)});
    std::vector<std::string> row_names;
    for (const KeywordRow& row : rows) row_names.push_back(row.name);
    KeywordLinker linker(row_names);
    for (int article = 0; article < 40; ++article) {
      std::string html;
      const int length = static_cast<int>(random() % 30);
      for (int p = 0; p < length; ++p) html += pick(pieces);
      const std::string linked = linker.Link(html, [&](std::size_t k) {
        return KeywordLinkTarget{rows[k].Link(), rows[k].limit};
      });
      std::string keys;
      for (const KeywordRow& row : rows) keys += row.name + "/" + std::to_string(row.limit) + " ";
      ASSERT_EQ(linked, LinkedOneByOne(html, rows)) << keys << "on " << html;
    }
  }
}

}  // namespace
}  // namespace vrel
