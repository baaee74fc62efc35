// A recordset's columns as page scripts see them: rs("title"), rs(0) and rs.Fields("title") are
// Field objects, read as their value wherever a value is needed.
#include <gtest/gtest.h>

#include <string>

#include "tests/automation/script_site.h"

namespace vrel::testing {
namespace {

class ScriptFieldsTest : public ::testing::Test {
 protected:
  // Runs `code` after opening `rs` on two news rows (id 1 "头条" with 3 hits, id 2 "b" with no
  // hits), in a database of its own.
  std::string Run(const std::string& code) {
    const std::string database = "/site" + std::to_string(++runs_) + ".mdb";
    site_.Write(database, "");
    return site_.Page("<% var lib = Server.CreateObject('Vrel.Lib'); lib.Prm.DB = 'access://" + database + "';\n"
                      "lib.Execute('create table news (id integer, title varchar(50), hits integer)');\n"
                      "lib.Execute(\"insert into news values (1, '头条', 3)\");\n"
                      "lib.Execute(\"insert into news values (2, 'b', null)\");\n"
                      "var rs = lib.Query('select id, title, hits from news order by id');\n" +
                      code + " %>");
  }

  ScriptSite site_;
  int runs_ = 0;
};

TEST_F(ScriptFieldsTest, AFieldIsAnObjectWithValueNameAndType) {
  EXPECT_EQ(Run("var f = rs('title');\n"
                "Response.Write([typeof f, typeof rs(0), typeof rs.Fields('id'), f.Value, f.name, f.Type,\n"
                "                rs(0).Type, rs.Fields(0).Name].join('|'));"),
            "object|object|object|头条|title|202|3|id");
}

TEST_F(ScriptFieldsTest, WhereAValueIsNeededTheFieldGivesItsValue) {
  struct Case {
    const char* code;
    const char* output;
  } cases[] = {
      {"Response.Write(rs('title') + '!')", "头条!"},
      {"Response.Write(String(rs('title')) + Number(rs('hits')))", "头条3"},
      {"Response.Write((rs('id') == 1) + ' ' + (rs('hits') > 2) + ' ' + (rs(0) * 10))", "true true 10"},
      {"Response.Write(rs('title'))", "头条"},
      {"lib.ECHO(rs('title')); lib.ECHO(lib.IsNum(rs('hits')))", "头条True"},
      {"Session.t = rs('title'); Response.Write(typeof Session('t'))", "string"},
      {"lib.Prm.CachePre = rs('title'); Response.Write(lib.Prm.CachePre)", "头条"},
      // The field follows the recordset: kept across MoveNext it gives the new row's value.
      {"var f = rs('title'); rs.MoveNext(); Response.Write(f + ' ' + rs('hits').Value + ' ' + (rs('hits') + ''))",
       "b null null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.output) << c.code;
}

TEST_F(ScriptFieldsTest, WrongColumnsAndEndsAreTheRecordsetErrors) {
  EXPECT_NE(Run("rs('nosuch');").find("3265"), std::string::npos);
  EXPECT_NE(Run("rs(7);").find("3265"), std::string::npos);
  EXPECT_NE(Run("var f = rs('id'); rs.MoveNext(); rs.MoveNext(); Response.Write(f.Value);").find("3021"),
            std::string::npos);
  EXPECT_NE(Run("var f = rs('id'); rs.Close(); Response.Write(f + '');").find("3704"), std::string::npos);
  EXPECT_NE(Run("rs('title').Value = 'x';").find("3251"), std::string::npos);
}

}  // namespace
}  // namespace vrel::testing
