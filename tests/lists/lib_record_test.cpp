// Lib_Record: the fields Query normalises, the statements it builds per dialect and mode, the
// count and its cache, debug lines, and what it leaves in its fields. SQL Server statements run on
// SQLite (paging_sites.h); MySQL texts are taken from a recording server where no rows matter.
#include <gtest/gtest.h>

#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/db_error.h"
#include "vrel/frame/settings.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/list_state.h"
#include "tests/lists/paging_sites.h"

namespace vrel {
namespace {

using testing::SqliteSite;
using testing::StatementLog;

// Checks what Query writes back into its fields, which statements it sends and which rows it
// returns. The fixture holds one site for the SQL Server dialect and one for Access, both with the
// same 95 news rows, while the MySQL tests at the end bring their own servers. A typical page
// calls Init, sets fields, runs Query and reads the same fields again, since Query replaces them
// with normalised values. That is also why a second query on one object starts with Init and sets
// the table anew. The rows of the last successful query stay in the thread's list state.
class LibRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sql_server_.CreateTable("news", testing::NewsRows(95));
    access_.CreateTable("news", testing::NewsRows(95));
  }

  // Runs `page` with DB.Init done and DB.Table = "news"; the statements the page sent.
  std::vector<std::string> Statements(SqliteSite& site, const std::function<void(Lib&, Lib_Record&)>& page,
                                      testing::PageEnding ending = testing::RunsToItsEnd()) {
    // Created after SetUp has filled the tables, so the log holds only what the page itself sends.
    StatementLog log;
    site.Run(
        [&](Lib& lib) {
          lib.DB->Init();
          lib.DB->Table = "news";
          page(lib, *lib.DB);
        },
        {}, ending);
    return log.given;
  }

  SqliteSite sql_server_{"mssql"};
  SqliteSite access_{"access"};
};

// Without Init, Query falls back to the key ID and 20 rows; the tests that do call Init show the
// key id and 10 rows.
TEST_F(LibRecordTest, EmptyFieldsTakeTheDefaultsOfQuery) {
  StatementLog log;
  sql_server_.Run([&](Lib& lib) {
    Lib_Record& db = *lib.DB;  // a new object: every field Empty, CutPage too (not True)
    db.Table = "news";
    Variant rows = db.Query();
    EXPECT_EQ(db.ID.Text(), "ID");
    EXPECT_EQ(db.Num.ToLong(), 20);
    EXPECT_EQ(db.Current.ToLong(), 1);
    EXPECT_EQ(db.Field.Text(), "*");
    EXPECT_EQ(db.Order.Text(), " order by ID desc");
    // The first dimension counts columns and the second rows, so an upper bound of 19 means 20
    // rows.
    EXPECT_EQ(rows.Array().UBound(2), 19);
    EXPECT_TRUE(db.RecordCount.IsEmpty());  // first-rows mode runs no count
  });
  // Where and Order each bring their own leading space and are joined with further spaces. An
  // empty Where therefore leaves three spaces before "order by", which matters because these texts
  // are compared exactly.
  EXPECT_EQ(log.given, std::vector<std::string>{"SELECT TOP 20 * FROM [news]   order by ID desc"});
}

TEST_F(LibRecordTest, NumbersAreRoundedDownAndTextFallsBackToTheDefaults) {
  struct Case {
    Variant num, current;
    int32_t want_num, want_current;
  } cases[] = {{"15.9", "2.7", 15, 2}, {"abc", "-3", 20, 1}, {10, "x", 10, 1}, {"", 3, 20, 3}};
  // 15.9 becomes 15 and 2.7 becomes 2. Text that is no number, the empty text included, gives 20
  // rows and page 1, and a page below 1 such as -3 is raised to 1.
  for (const Case& c : cases) {
    sql_server_.Run([&](Lib& lib) {
      Lib_Record& db = *lib.DB;
      db.Init();
      db.Table = "news";
      db.CutPage = false;
      db.Num = c.num;
      db.Current = c.current;
      db.Query();
      EXPECT_EQ(db.Num.ToLong(), c.want_num) << c.num.Text();
      EXPECT_EQ(db.Current.ToLong(), c.want_current) << c.current.Text();
    });
  }
}

TEST_F(LibRecordTest, TableAndFieldAreQuotedUnlessTheyAreExpressions) {
  struct Case {
    const char* table;
    const char* field;
    const char* want_table;
    const char* want_field;
  } cases[] = {
      {"news", "id,title", "[news]", "[id],[title]"},
      {"{pre}news", "*", "[cms_news]", "*"},
      {"[news]", "a.id,a.title", "[news]", "a.id,a.title"},
      {"news n", "n.id", "news n", "n.id"},
      {"a,b", "", "a,b", "*"},
  };
  // A plain name is put in brackets, and a field list is quoted name by name. Anything with a dot,
  // space, comma or bracket in these cases stays as it was. The prefix is put in first, so
  // {pre}news ends as [cms_news] with the prefix inside the brackets.
  for (const Case& c : cases) {
    sql_server_.Run([&](Lib& lib) {
      Lib_Record& db = *lib.DB;
      db.Init();
      db.Table = c.table;
      db.Field = c.field;
      db.CutPage = false;
      db.Num = 1;
      try {
        db.Query();  // the expressions name tables that do not exist: only the fields matter
      } catch (const ScriptError&) {
      }
      // Both fields are rewritten before the statement is sent, so they can be checked even when
      // Query threw.
      EXPECT_EQ(db.Table.Text(), c.want_table);
      EXPECT_EQ(db.Field.Text(), c.want_field);
    });
  }
}

TEST_F(LibRecordTest, SqlServerPageCutAndCount) {
  auto sent = Statements(sql_server_, [](Lib&, Lib_Record& db) {
    db.Current = 3;
    Variant rows = db.Query();
    EXPECT_EQ(rows.Array().At(0, 0).ToLong(), 75);  // newest first: page 3 starts at id 75
    EXPECT_EQ(db.RecordCount.ToLong(), 95);
    EXPECT_EQ(db.PageCount.ToLong(), 10);
    EXPECT_EQ(db.Where.Text(), "");
  });
  // Page 3 of 10 rows keeps the keys that are in the first 3*10 = 30 but not in the first 2*10 =
  // 20. Each inner select needs the ordering to choose its keys, and the outer one needs it again
  // to sort the page.
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "SELECT COUNT(id) FROM [news] ",
                      "SELECT * FROM [news] WHERE id not in ( select top 20 id from [news]   order by id desc ) and id "
                      "in ( select top 30 id from [news]   order by id desc )  order by id desc"}));

  sent = Statements(sql_server_, [](Lib&, Lib_Record& db) {
    db.Where = "hits>10";
    db.Order = "hits desc";
    db.Field = "id,hits";
    db.Query();
    EXPECT_EQ(db.Where.Text(), " where hits>10");
  });
  // The first page has nothing to skip, so a plain TOP replaces the two inner selects. The
  // condition goes into the count as well; otherwise the page count would cover rows that the list
  // leaves out.
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "SELECT COUNT(id) FROM [news]  where hits>10",
                      "SELECT TOP 10 [id],[hits] FROM [news]  where hits>10  order by hits desc,id desc"}));
}

// Rows with equal hits have no fixed order among themselves, so two page cuts could repeat one row
// and lose another; the unique key added at the end settles ties. The key is recognised as a whole
// name, whatever its case, quotes or table prefix: video_id contains id but does not count as the
// key.
TEST_F(LibRecordTest, OrderingWithTiesIsCompletedByTheKeyUnlessItNamesIt) {
  struct Case {
    const char* order;
    const char* want;
  } cases[] = {
      {"hits desc", " order by hits desc,id desc"},
      {"hits desc, [ID] asc", " order by hits desc, [ID] asc"},
      {"id", " order by id"},
      {"sort desc,id desc,hits", " order by sort desc,id desc,hits"},
      {"video_id desc", " order by video_id desc,id desc"},
      {"`id`", " order by `id`"},
      {"news.ID desc", " order by news.ID desc"},
      {"id+0 desc", " order by id+0 desc,id desc"},  // an expression of the key can still tie
  };
  for (const Case& c : cases) {
    Statements(sql_server_, [&](Lib&, Lib_Record& db) {
      db.CutPage = false;
      db.Order = c.order;
      try {
        db.Query();
      } catch (const ScriptError&) {
      }
      // Order is completed before the statement runs, so an ordering the table cannot satisfy
      // still leaves the text to compare.
      EXPECT_EQ(db.Order.Text(), c.want);
    });
  }
}

// A join of two tables that both have id: a key the ordering already names, in any form, is not
// added again, and an added key is the one the fields name, so the statement stays unambiguous.
TEST_F(LibRecordTest, OrderingOnAJoinNamesTheKeyAsTheFieldsDo) {
  const std::vector<testing::NewsRow> news = testing::NewsRows(95);
  access_.CreateTable("cms_news", news);
  // The names c0 to c3 sort like their ids, and the join ties b.id to a.sort. Ordering by b.name
  // or b.id is therefore the same as ordering by the sort column, which the expected keys rely on.
  testing::SqliteExec(access_.file(),
                      "create table cms_class (id integer primary key, name varchar(10));"
                      "insert into cms_class values (0,'c0'),(1,'c1'),(2,'c2'),(3,'c3')");
  // Works out the expected ids without SQL: the rows are sorted in memory by the given keys and
  // cut to one page of ten.
  auto ids = [&](const std::vector<testing::SortKey>& keys, int page) {
    std::vector<std::string> want;
    for (const testing::NewsRow& r : testing::Slice(testing::Sorted(news, false, keys), page, 10)) {
      want.push_back(std::to_string(r.id));
    }
    return want;
  };
  struct Case {
    const char* order;
    const char* want_order;
    // Each key is a column index with a flag for descending: {0, true} is id descending and {3,
    // false} is sort ascending.
    std::vector<testing::SortKey> keys;
  } cases[] = {
      {"a.id", " order by a.id", {{0, false}}},
      {"[a].[ID] desc", " order by [a].[ID] desc", {{0, true}}},
      {"A.Id ASC", " order by A.Id ASC", {{0, false}}},
      {"b.name", " order by b.name,a.id desc", {{3, false}, {0, true}}},
      {"b.id desc", " order by b.id desc,a.id desc", {{3, true}, {0, true}}},
      {"", " order by a.id desc", {{0, true}}},
  };
  for (const Case& c : cases) {
    access_.Run([&](Lib& lib) {
      Lib_Record& db = *lib.DB;
      db.Init();
      db.Field = "a.id,a.title,b.name";
      db.Table = "{pre}news a join {pre}class b on b.id=a.sort";
      db.Order = c.order;
      db.Current = 3;
      Variant rows = db.Query();
      // The added key is a.id and not id, taken from the field list. A bare id would be ambiguous
      // because both tables have that column.
      EXPECT_EQ(db.Order.Text(), c.want_order);
      std::vector<std::string> got;
      // The id is the text before the first bar, as it is the first field selected.
      for (const std::string& row : testing::RowTexts(rows)) got.push_back(row.substr(0, row.find('|')));
      EXPECT_EQ(got, ids(c.keys, 3)) << c.order;
      EXPECT_EQ(db.RecordCount.ToLong(), 95);
    });
  }
}

TEST_F(LibRecordTest, PageCountsRoundUp) {
  struct Case {
    const char* where;
    int32_t rows, pages;
  } cases[] = {{"id<=25", 25, 3}, {"id<=30", 30, 3}, {"id<=7", 7, 1}, {"id<0", 0, 0}};
  // 25 rows in pages of 10 make 3 pages, 30 also make exactly 3 and not 4, 7 make 1, and no rows
  // make 0.
  for (const Case& c : cases) {
    sql_server_.Run([&](Lib& lib) {
      Lib_Record& db = *lib.DB;
      db.Init();
      db.Table = "news";
      db.Where = c.where;
      Variant rows = db.Query();
      EXPECT_EQ(db.RecordCount.ToLong(), c.rows) << c.where;
      EXPECT_EQ(db.PageCount.ToLong(), c.pages) << c.where;
      // 7 rows with a page size of 10: the fetch is limited to the 7.
      EXPECT_EQ(db.Length.ToLong(), std::min(c.rows, 10) - 1) << c.where;
    });
  }
}

TEST_F(LibRecordTest, NoMatchingRowKeepsTheRowsOfTheLastQuery) {
  sql_server_.Run([&](Lib& lib) {
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "news";
    db.Query();
    // Taken before the second Init, so the comparison below covers both Init and the query that
    // finds nothing. A caller must go by Length or the result of Query to see that there are no
    // rows, since the thread still holds the old ones.
    Variant kept = ThreadListState().rows;
    db.Init();
    db.Table = "news";
    db.Where = "id<0";
    EXPECT_TRUE(db.Query().IsEmpty());
    EXPECT_EQ(db.Length.ToLong(), -1);
    EXPECT_EQ(testing::RowTexts(ThreadListState().rows), testing::RowTexts(kept));
    // Beyond the last page the page cut finds nothing.
    db.Init();
    db.Table = "news";
    // With 95 rows in pages of 10 the last page is 10; page 11 would start after row 100.
    db.Current = 11;
    EXPECT_TRUE(db.Query().IsEmpty());
    EXPECT_EQ(db.Length.ToLong(), -1);
  });
}

TEST_F(LibRecordTest, CountComesFromTheCacheWithinItsLifetime) {
  auto counts = [](const std::vector<std::string>& sent) {
    return std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.starts_with("SELECT COUNT"); });
  };
  // Runs two queries for different pages in one page run. The lifetime is given first through
  // Cache and then, after Init, through the CountCache field, so both ways of setting it are
  // covered.
  auto two_queries = [&](const Variant& lifetime) {
    return Statements(sql_server_, [&](Lib&, Lib_Record& db) {
      db.Cache(lifetime);
      db.Query();
      db.Init();
      db.Table = "news";
      db.CountCache = lifetime;
      db.Current = 2;
      // Only the count is shared between the queries. The rows are fetched anew, and page 2 starts
      // at id 85.
      EXPECT_EQ(db.Query().Array().At(0, 0).ToLong(), 85);
      EXPECT_EQ(db.RecordCount.ToLong(), 95);
      EXPECT_EQ(db.PageCount.ToLong(), 10);
    });
  };
  EXPECT_EQ(counts(two_queries(60)), 1);
  // The cache key ends with the whole count statement, so another table or condition gets an entry
  // of its own. The count is element 0 of the stored array.
  EXPECT_EQ(sql_server_.host().application().Get("Vrelpadvrel.db_SELECT COUNT(id) FROM [news] ").Array().At(0).ToLong(),
            95);
  // The entry made with 60 is there when this run begins, yet both queries count again: a lifetime
  // of -1 or 0 bypasses the cache.
  EXPECT_EQ(counts(two_queries(-1)), 2);
  EXPECT_EQ(counts(two_queries(0)), 2);
}

TEST_F(LibRecordTest, DebugLinesShowTheStatementsThatRun) {
  PageResult page = sql_server_.Run([&](Lib& lib) {
    Lib_Record& db = *lib.DB;
    // Both rounds are identical, so the only difference the output may show is the count line that
    // the cached second round lacks.
    for (int i = 0; i < 2; ++i) {
      db.Init();
      db.Table = "news";
      db.Current = 2;
      db.CountCache = 60;
      db.Query(true);
    }
  });
  const std::string cut =
      "debug: SELECT * FROM [news] WHERE id not in ( select top 10 id from [news]   order by id desc ) and id in ( "
      "select top 20 id from [news]   order by id desc )  order by id desc<br />";
  // The second query takes the count from the cache: no count line.
  EXPECT_EQ(page.body, "debug: SELECT COUNT(id) FROM [news] <br />" + cut + cut);
}

TEST_F(LibRecordTest, AccessPageModeUsesOneKeysetRecordset) {
  StatementLog log;
  PageResult page = access_.Run([&](Lib& lib) {
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "news";
    db.Field = "id,title";
    db.Current = 3;
    Variant rows = db.Query(true);
    // The statement has no TOP and no page condition. The page is cut from the open recordset
    // instead, whose third page of ten starts at id 75.
    EXPECT_EQ(rows.Array().At(0, 0).ToLong(), 75);
    EXPECT_EQ(db.Length.ToLong(), 9);
    EXPECT_EQ(db.RecordCount.ToLong(), 95);  // from the recordset: no count statement
    EXPECT_EQ(db.PageCount.ToLong(), 10);
    EXPECT_EQ(lib.DataQuerys.ToLong(), 1);
    // First-rows mode: TOP, no count.
    db.Init();
    db.Table = "news";
    db.CutPage = false;
    db.Num = 3;
    // Column 0 of the third row: the newest three ids are 95, 94 and 93.
    EXPECT_EQ(db.Query().Array().At(0, 2).ToLong(), 93);
    // No count runs in this mode, so these two values say nothing about the 95 rows in the table.
    EXPECT_EQ(db.RecordCount.ToLong(), 0);
    EXPECT_EQ(db.PageCount.ToLong(), 1);
    EXPECT_EQ(lib.DataQuerys.ToLong(), 2);
  });
  EXPECT_EQ(page.body, "debug: SELECT `id`,`title` FROM `news`   order by id desc<br />");
  EXPECT_EQ(log.given, (std::vector<std::string>{"SELECT `id`,`title` FROM `news`   order by id desc",
                                                 "SELECT TOP 3 * FROM `news`   order by id desc"}));
}

TEST_F(LibRecordTest, AccessPageBeyondTheLastFindsNoRows) {
  access_.Run([&](Lib& lib) {
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "news";
    db.Current = 11;
    EXPECT_TRUE(db.Query().IsEmpty());
    EXPECT_EQ(db.Length.ToLong(), -1);
    // The recordset knows its size even when the requested page is past the end, so both counts
    // are filled although no row comes back.
    EXPECT_EQ(db.RecordCount.ToLong(), 95);
    EXPECT_EQ(db.PageCount.ToLong(), 10);
  });
}

TEST_F(LibRecordTest, FailingStatementsReachTheCaller) {
  access_.Run([&](Lib& lib) {
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "missing";
    EXPECT_THROW(db.Query(), ScriptError);  // the keyset recordset cannot open
  });
  sql_server_.Run([&](Lib& lib) {
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "missing";
    try {
      db.Query();
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      // The count is sent before the page cut, so a missing table shows up there. The caller gets
      // an object-required error whose description carries the count statement.
      EXPECT_EQ(e.number(), err::kObjectRequired);
      EXPECT_NE(e.description().find("SELECT COUNT(id) FROM [missing]"), std::string::npos) << e.description();
    }
    db.Init();
    db.Table = "news";
    // Zero is a number, so it is not replaced by the default as text would be, and it reaches the
    // division that yields the page count. A caller that pages must set a Num other than 0.
    db.Num = 0;
    try {
      db.Query();
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kDivisionByZero);
    }
  });
}

TEST_F(LibRecordTest, AnUnknownDialectRunsNothing) {
  StatementLog log;
  sql_server_.Run([&](Lib& lib) {
    lib.Execute("select 1");  // opens the shared connection
    ThreadSettings().Dialect = "oracle";
    lib.DB->Init();
    lib.DB->Table = "news";
    EXPECT_TRUE(lib.DB->Query().IsEmpty());
    EXPECT_EQ(lib.DB->Length.ToLong(), -1);
    EXPECT_EQ(lib.DB->RecordCount.ToLong(), 0);
  });
  // The one logged statement is the "select 1" above; Query sent neither a count nor a select.
  EXPECT_EQ(log.given.size(), 1u);
}

// MySQL: LIMIT in both modes, a count named COUNTIT in page mode, and the debug line's own spelling.
// Only the statement texts: the recording server's answers are its own.
TEST(LibRecordMySqlTest, LimitStatementsAndCount) {
  testing::RecordingServer server("mysql odbc", "MSDASQL.1");
  // Answers by the start of the statement: 25 for the count, nothing for SET, and two fixed rows
  // for the rest. The count must come back under the name COUNTIT, the alias that the statement
  // asks for.
  server.log.answer = [](const std::string& sql) {
    if (sql.starts_with("SELECT COUNT")) return testing::Rows({"COUNTIT"}, {Variant(25)});
    if (sql.starts_with("SET")) return ResultData{};
    return testing::Rows({"id"}, {Variant(21), Variant(22)});
  };
  MemoryHost host;
  PageResult page = testing::RunLibPage(host, PageRequest(), [&](Lib& lib) {
    lib.Prm->DB = "mysql://u:p@cms";
    lib.Prm->tbPre = "cms_";
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "{pre}news";
    db.Current = 3;
    db.Query(true);
    db.Init();
    db.Table = "news";
    db.Current = 3;
    // Unlike the TOP statements, LIMIT still honours Current without the page cut: page 3 gives
    // offset (3-1)*10 = 20 in both modes. Only the count is left out.
    db.CutPage = false;
    db.Query();
  });
  // SET Names appears once, ahead of everything else, although two queries follow: they share one
  // connection.
  EXPECT_EQ(server.log.sent,
            (std::vector<std::string>{"SET Names 'gbk';", "SELECT COUNT(id) AS `COUNTIT` FROM `cms_news` ",
                                      "SELECT * FROM `cms_news`   order by id desc LIMIT 20,10",
                                      "SELECT * FROM `news`   order by id desc LIMIT 20,10"}));
  // The debug line writes "limit" in lower case while the statement sent has "LIMIT", so the two
  // texts cannot be compared with each other. The second query is not called with true and leaves
  // no line.
  EXPECT_EQ(page.body,
            "debug: SELECT COUNT(id) AS `COUNTIT` FROM `cms_news` <br />"
            "debug: SELECT * FROM `cms_news`   order by id desc limit 20,10<br />");
}

// The count that a MySQL server gives is kept as text; the pages follow from it.
TEST(LibRecordMySqlTest, TheCountIsKeptAsText) {
  testing::MariaDbSite site;
  VREL_REQUIRE_MARIADB(site);
  site.CreateTable("cms_news", testing::NewsRows(25));
  site.Run([](Lib& lib) {
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "{pre}news";
    db.Current = 3;
    Variant rows = db.Query();
    // Code that reads RecordCount has to convert it before calculating with it; PageCount below is
    // still 25 rows in tens, rounded up to 3.
    EXPECT_EQ(db.RecordCount.Type(), VarType::String);
    EXPECT_EQ(db.RecordCount.Str(), "25");
    EXPECT_EQ(db.PageCount.ToLong(), 3);
    EXPECT_EQ(db.Length.ToLong(), 4);  // rows 5 to 1, newest first
    // NewsRows lists the ids upwards from 1, so index 4 is id 5, the first row left after pages 25
    // to 16 and 15 to 6.
    EXPECT_EQ(testing::RowTexts(rows).front(), testing::NewsRows(25)[4].Text());
  });
}

}  // namespace
}  // namespace vrel
