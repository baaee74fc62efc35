// Lib_Record.Item and List: column definitions, the placeholders of the cells, and the table.
#include <gtest/gtest.h>

#include "vrel/base/error.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/list_state.h"
#include "tests/lists/paging_sites.h"

namespace vrel {
namespace {

// Renders a two-row SQLite table through a page's Lib_Record and compares the HTML with the
// expected text. SetUp fills the table before each test. Render sets the fields, queries, lets the
// test define its columns and then calls List, in that order, because Init empties the columns and
// List reads the rows that Query left. Rows and columns are kept in the thread's list state rather
// than in the object, so several tests check what one list leaves for the next. Tests that inspect
// this state directly run their own page instead of Render.
class LibRecordListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SqliteExec(site_.file(),
                        "create table items (id integer primary key, title text, note text);"
                        "insert into items values (5, 'Hello', 'n5'), (7, 'World', null);");
  }

  // Runs a page that queries the items table (newest first) with `field`, defines the columns and
  // renders the list; the page's body.
  std::string Render(const char* field, const std::function<void(Lib_Record&)>& columns,
                     const NameValues& form = {}, const char* script = "/admin/news.asp",
                     testing::PageEnding ending = testing::RunsToItsEnd()) {
    PageRequest request;
    request.script_name = script;
    request.form = form;
    PageResult page = testing::RunLibPage(site_.host(), request, [&](Lib& lib) {
      lib.Prm->DB = "Provider=Sqloledb;Data Source=(local);Initial Catalog=site;";
      Lib_Record& db = *lib.DB;
      db.Init();
      db.Table = "items";
      db.Field = field;
      db.Current = 1;
      db.Query();
      // The columns must come after Init, which would drop them, and before List, which renders
      // from them.
      columns(db);
      db.List();
    }, ending);
    return page.body;
  }

  testing::SqliteSite site_{"mssql"};
};

TEST_F(LibRecordListTest, ItemStylesBecomeAttributes) {
  struct Case {
    Variant style;
    const char* attributes;
  } cases[] = {{80, " style=\"width:80px;\""},
               {"title", " class=\"title\""},
               {"align=\"left\"", " align=\"left\""},
               {"", ""}};
  // A number becomes a width in pixels (80 gives width:80px), a bare word becomes a class, text
  // that already is an attribute is taken as it stands, and an empty style adds nothing.
  for (const Case& c : cases) {
    testing::RunLibPage(site_.host(), PageRequest(), [&](Lib& lib) {
      lib.DB->Item("T $this", "v", c.style);
      ASSERT_EQ(ThreadListState().columns.size(), 1u);
      EXPECT_EQ(ThreadListState().columns[0].attributes, c.attributes);
      // A placeholder in the title is filled as soon as Item returns, whereas the row placeholders
      // of a cell wait for List.
      EXPECT_EQ(ThreadListState().columns[0].title, "T default.asp");
    });
  }
}

TEST_F(LibRecordListTest, CellsAreFilledFromTheRowAndTheRequest) {
  std::string body = Render(
      "id,title",
      [](Lib_Record& db) {
        db.Item("ID", "rs[0]", 40);
        db.Item("标题", "rs[title] ($key)");
      },
      {{"key", "a b"}});
  // The style 40 is repeated on the header and on both cells of its column; the second column
  // passes no style and gets bare tags.
  EXPECT_EQ(body,
            "<table border=\"0\" cellspacing=\"1\" cellpadding=\"0\" class=\"table\"><tr>"
            "<th style=\"width:40px;\">ID</th><th>标题</th></tr>"
            "<tr id=\"record7\"><td style=\"width:40px;\">7</td><td>World (a b)</td></tr>"
            "<tr id=\"record5\"><td style=\"width:40px;\">5</td><td>Hello (a b)</td></tr></table>");
}

// The same key is written in two forms: $keyx encodes it for a URL and $key escapes it for HTML.
// $keyx must be recognised before $key, or the cell would show the escaped key followed by a stray
// x.
TEST_F(LibRecordListTest, PlaceholdersOfTheRequestAndTheDeleteLink) {
  std::string body = Render(
      "id,title,note",
      [](Lib_Record& db) { db.Item("x", "?p=$p&key=$keyx|$key|$this|$record|rs[2]|rs[note]|rs[3]|$delete"); },
      {{"key", "a b&<c>"}, {"p", "2"}}, "/news");
  // A null column gives ""; rs[3] is beyond the columns and stays.
  EXPECT_NE(body.find("<td>?p=2&key=a+b%26%3Cc%3E|a b&amp;&lt;c&gt;|news|record7|||rs[3]|"
                      "<a href='javascript:;' onclick=\"if(confirm('您确定要删除这条记录吗?')){ajaxdel('news?ajax=true"
                      "&act=del&id=7','record7');}\"><font color=red>删!</font></a></td>"),
            std::string::npos)
      << body;
  // Row 5 has a note, so the index rs[2] and the name rs[note] both give n5.
  EXPECT_NE(body.find("|record5|n5|n5|rs[3]|"), std::string::npos) << body;
}

TEST_F(LibRecordListTest, ValuesPutInEarlierAreFilledByLaterSteps) {
  // The search key holds a placeholder: the classic list filled it from the row too.
  std::string body = Render("id,title", [](Lib_Record& db) { db.Item("x", "$key"); }, {{"key", "rs[1]"}});
  // $key first turns into rs[1], which is then filled with the title of row 7, World.
  EXPECT_NE(body.find("<td>World</td>"), std::string::npos) << body;
}

TEST_F(LibRecordListTest, EachListIsFilledFromItsOwnTemplatesAndRequest) {
  // One thread writes the lists one after the other, as a worker serves requests: whatever a list
  // keeps from the one before must not show in the next.
  struct Case {
    const char* field;
    const char* cell;
    const char* key;
    const char* expected;
  } cases[] = {
      {"id,title", "rs[1] $key $delete", "a", "<td>World a <a href='javascript:;'"},
      {"id,title", "rs[1] $key $delete", "b", "<td>World b <a href='javascript:;'"},
      {"id,title", "rs[1] $key", "b", "<td>World b</td>"},
      {"title,id", "rs[1] $key", "b", "<td>7 b</td>"},
      {"title,id", "rs[1]", "rs[0]", "<td>7</td>"},
      {"title,id", "$key", "rs[0]", "<td>World</td>"},
      {"title,id", "$key", "c", "<td>c</td>"},
  };
  for (const Case& c : cases) {
    // Neighbouring cases change the key, the cell or the field order. With "title,id" rs[1] is the
    // id, so row 7 shows 7; the key rs[0] has no effect until the cell contains $key, and then it
    // gives the title.
    std::string body = Render(c.field, [&](Lib_Record& db) { db.Item("x", c.cell); }, {{"key", c.key}});
    EXPECT_NE(body.find(c.expected), std::string::npos) << c.cell << " key " << c.key << ": " << body;
  }
}

TEST_F(LibRecordListTest, StarFillsOnlyTheFirstColumn) {
  std::string body = Render("*", [](Lib_Record& db) { db.Item("x", "rs[0]/rs[*]/rs[1]"); });
  // The table has three columns, yet with the field "*" only index 0 can be addressed, and rs[1]
  // stays as plain text.
  EXPECT_NE(body.find("<td>7/7/rs[1]</td>"), std::string::npos) << body;
}

TEST_F(LibRecordListTest, WithoutItemsRowsHaveNoCells) {
  std::string body = Render("id", [](Lib_Record&) {});
  EXPECT_EQ(body,
            "<table border=\"0\" cellspacing=\"1\" cellpadding=\"0\" class=\"table\"><tr></tr>"
            "<tr id=\"record7\"></tr><tr id=\"record5\"></tr></table>");
}

TEST_F(LibRecordListTest, NoRowsWriteNoData) {
  PageResult page = testing::RunLibPage(site_.host(), PageRequest(), [&](Lib& lib) {
    // Init alone is enough for List to write the message: no query runs here.
    lib.DB->Init();
    lib.DB->Item("x", "rs[0]");
    lib.DB->List("list");
  });
  EXPECT_EQ(page.body, "<center style='color:red'>No Data</center>");
}

TEST_F(LibRecordListTest, ListWithoutAnyRowsOnTheThreadFails) {
  testing::RunLibPage(site_.host(), PageRequest(), [&](Lib& lib) {
    // Rows still held by the thread could be read instead, so they are cleared to make the read of
    // row 0 fail.
    ThreadListState().rows = Variant();
    EXPECT_THROW(lib.DB->List(), ScriptError);  // Length is Empty: row 0 is read, and there is none
  });
}

TEST_F(LibRecordListTest, InitAndANewLibEmptyTheColumns) {
  testing::RunLibPage(site_.host(), PageRequest(), [&](Lib& lib) {
    lib.DB->Item("a", "1");
    lib.DB->Item("b", "2");
    EXPECT_EQ(ThreadListState().columns.size(), 2u);
    lib.DB->Init();
    EXPECT_TRUE(ThreadListState().columns.empty());
    lib.DB->Item("c", "3");
  });
  // This page never calls Init, so column c of the page before can only have been dropped by the
  // creation of the new Lib.
  testing::RunLibPage(site_.host(), PageRequest(), [&](Lib&) { EXPECT_TRUE(ThreadListState().columns.empty()); });
}

}  // namespace
}  // namespace vrel
