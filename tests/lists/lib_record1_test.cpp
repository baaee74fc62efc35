// Lib_Record1: setters, filters and ordering, the preparation steps, the choice of strategy and
// the statements each strategy builds, the count cache and debug lines. Rows of every strategy
// are checked in paging_rows_test.cpp.
#include <gtest/gtest.h>

#include "tests/support/script_error.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/db_error.h"
#include "vrel/lists/lib_record1.h"
#include "vrel/lists/list_state.h"
#include "tests/lists/paging_sites.h"

namespace vrel {
namespace {

using testing::SqliteSite;
using testing::StatementLog;

using testing::ErrorOf;

// Holds one site for each of two SQL dialects, filled with the same rows, so a test can compare
// the statements built for each. The sites belong to the fixture, so each test starts with new
// ones.
class LibRecord1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // With 95 rows and 10 a page there are ten pages, the last with only five rows. Many expected
    // numbers below rest on this.
    sql_server_.CreateTable("news", testing::NewsRows(95));
    access_.CreateTable("news", testing::NewsRows(95));
  }

  // Sets up DB1 as the edge cases of the strategies have it: [news], key id, [id],[title], 10 a page.
  static Lib_Record1& NewsList(Lib& lib, int page) {
    Lib_Record1& db = *lib.DB1;
    // Init comes before the setters, so this helper can be called again on the same page and start
    // a new list, as the count cache test does.
    db.Init();
    db.Table("news");
    db.PrimaryKey("id");
    db.Fields("id,title");
    db.PageSize(10);
    db.Current(page);
    return db;
  }

  SqliteSite sql_server_{"mssql"};
  SqliteSite access_{"access"};
};

TEST_F(LibRecord1Test, SettersQuoteNamesForTheDialect) {
  sql_server_.Run([](Lib& lib) {
    Lib_Record1& db = *lib.DB1;
    struct Case {
      const char* table;
      const char* want;
    } tables[] = {{"news", "[news]"}, {"news n", "news n"}, {"a,b", "a,b"}, {"[news]", "[news]"}};
    // Only a plain name is quoted. A name with a space, a comma or its own brackets is taken as
    // finished SQL and kept unchanged.
    for (const Case& c : tables) {
      db.Table(c.table);
      EXPECT_EQ(db.m_Table.Text(), c.want);
    }
    // The struct is reused here, so its table member holds a field list. A simple list is quoted
    // name by name; a dot, a space or a star leaves the whole text as it is.
    Case fields[] = {{"id,title", "[id],[title]"}, {"a.id,a.title", "a.id,a.title"}, {"id, title", "id, title"},
                     {"*", "*"}};
    for (const Case& c : fields) {
      db.Field(c.table);
      EXPECT_EQ(db.m_Fields.Text(), c.want);
    }
    db.ID("ID");
    // The key is kept in lower case and without quotes, which is why the statements below say id
    // and not [id].
    EXPECT_EQ(db.m_PrimaryKey.Text(), "id");
  });
  access_.Run([](Lib& lib) {
    lib.DB1->Table("news");
    EXPECT_EQ(lib.DB1->m_Table.Text(), "`news`");
  });
}

TEST_F(LibRecord1Test, ConditionsAreParenthesisedAndJoined) {
  sql_server_.Run([](Lib& lib) {
    Lib_Record1& db = *lib.DB1;
    db.Init_Where();
    EXPECT_EQ(db.m_Where.Text(), "");
    // With no condition m_WhereAND is still a usable opening: a strategy can append its own key
    // condition to it without asking whether a filter exists.
    EXPECT_EQ(db.m_WhereAND.Text(), " WHERE ");
    db.Init();
    db.AddWhere("a=1");
    db.Where("b=2");
    EXPECT_EQ(db.m_Where.Text(), "(a=1) AND (b=2)");
    db.Init_Where();
    // Init_Where rewrites m_Where in place: before the call it holds the bare conditions,
    // afterwards the complete clause with its leading space.
    EXPECT_EQ(db.m_Where.Text(), " WHERE (a=1) AND (b=2)");
    EXPECT_EQ(db.m_WhereAND.Text(), " WHERE (a=1) AND (b=2) AND ");
  });
}

TEST_F(LibRecord1Test, OrderingClauses) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> entries;
    // Four texts come from one list: the ordering as given, the same with the key added as a
    // tie-breaker, its exact reverse for reading from the end, and the columns a derived table
    // must carry to be sorted again. For hits DESC these are "hits DESC", "hits DESC,id ASC",
    // "hits ASC,id DESC" and "id,hits".
    const char *order, *asc, *desc, *pre;
  } cases[] = {
      {{}, "", " ORDER BY id ASC", " ORDER BY id DESC", "id"},
      {{{"id", "DESC"}}, " ORDER BY id DESC", " ORDER BY id DESC", " ORDER BY id ASC", "id"},
      {{{" Hits ", "desc"}}, " ORDER BY hits DESC", " ORDER BY hits DESC,id ASC", " ORDER BY hits ASC,id DESC",
       "id,hits"},
      {{{"sort", "DESC"}, {"id", "DESC"}, {"x", "ASC"}}, " ORDER BY sort DESC,id DESC", " ORDER BY sort DESC,id DESC",
       " ORDER BY sort ASC,id ASC", "id,sort"},
      {{{"a", ""}, {"b", "asc"}, {"c", "down"}}, " ORDER BY a ASC,b ASC,c ASC", " ORDER BY a ASC,b ASC,c ASC,id ASC",
       " ORDER BY a DESC,b DESC,c DESC,id DESC", "id,a,b,c"},
      // The key in another form still ends the ordering: no second key, no repeated derived column.
      {{{"hits", "desc"}, {"A.ID", "asc"}, {"x", ""}}, " ORDER BY hits DESC,a.id ASC", " ORDER BY hits DESC,a.id ASC",
       " ORDER BY hits ASC,a.id DESC", "id,hits"},
      {{{"[id]", "desc"}}, " ORDER BY [id] DESC", " ORDER BY [id] DESC", " ORDER BY [id] ASC", "id"},
      {{{"`id`", ""}}, " ORDER BY `id` ASC", " ORDER BY `id` ASC", " ORDER BY `id` DESC", "id"},
  };
  for (const Case& c : cases) {
    sql_server_.Run([&](Lib& lib) {
      Lib_Record1& db = *lib.DB1;
      db.PrimaryKey("id");
      // Names are trimmed and put in lower case, and a direction other than DESC counts as ASC, as
      // "down" shows. The list ends at the primary key: its values are unique, so a later column
      // such as x could not change the order.
      for (const auto& [column, direction] : c.entries) db.Order(column, direction);
      db.Init_Order();
      EXPECT_EQ(db.m_Order.Text(), c.order);
      EXPECT_EQ(db.m_OrderASC.Text(), c.asc);
      EXPECT_EQ(db.m_OrderDESC.Text(), c.desc);
      EXPECT_EQ(db.m_PreFields.Text(), c.pre);
    });
  }
}

TEST_F(LibRecord1Test, OrderListGrowsBeyondFiveEntries) {
  sql_server_.Run([](Lib& lib) {
    Lib_Record1& db = *lib.DB1;
    db.Init();
    db.PrimaryKey("id");
    // The size is the capacity, not the number of entries: it is 5 before anything has been added.
    EXPECT_EQ(ThreadListState().order.size(), 5u);
    for (int i = 1; i <= 7; ++i) {
      // Odd entries get desc and even ones an empty direction, so the expected clause alternates
      // between DESC and ASC.
      db.AddOrder("c" + std::to_string(i), i % 2 ? "desc" : "");
      if (i == 5) {
        EXPECT_EQ(ThreadListState().order.size(), 5u);
      } else if (i == 6) {
        EXPECT_EQ(ThreadListState().order.size(), 10u);  // last index 2 x 5 - 1
      }
    }
    EXPECT_EQ(ThreadListState().order[2].column, "c3");
    EXPECT_EQ(ThreadListState().order[2].direction, "DESC");
    db.Init_Order();
    // All seven columns survive the growth in the order they were added, and the key follows as
    // the tie-breaker.
    EXPECT_EQ(db.m_OrderASC.Text(), " ORDER BY c1 DESC,c2 ASC,c3 DESC,c4 ASC,c5 DESC,c6 ASC,c7 DESC,id ASC");
    // Init cuts the capacity back to five and keeps their entries.
    db.Init();
    EXPECT_EQ(ThreadListState().order.size(), 5u);
    EXPECT_EQ(ThreadListState().order[4].column, "c5");
  });
}

TEST_F(LibRecord1Test, PageNumberIsClamped) {
  struct Case {
    double rows;
    Variant page;
    // want_pre is the page number times the page size, the rows up to the end of the page. It is
    // not held to the row count: page 10 of 95 rows gives 100.
    double want_pages, want_page, want_pre;
  } cases[] = {{95, 12, 10, 10, 100}, {95, -2, 10, 1, 10}, {95, 3, 10, 3, 30}, {0, 3, 0, 0, 0},
               {100, 10, 10, 10, 100}, {95, Variant(), 10, 4, 40} /* from the request's p */};
  for (const Case& c : cases) {
    sql_server_.Run(
        [&](Lib& lib) {
          Lib_Record1& db = *lib.DB1;
          db.PageSize(10);
          // The count is set by hand, so no table is read. 95 rows at 10 a page round up to 10
          // pages; page 12 is then pulled back to 10 and page -2 raised to 1, while zero rows give
          // page 0 of 0.
          db.m_RecordCount = c.rows;
          db.Current(c.page);
          db.Init_CurrentPage();
          EXPECT_EQ(db.PageCount().ToDouble(), c.want_pages);
          EXPECT_EQ(db.CurrentPage().ToDouble(), c.want_page);
          EXPECT_EQ(db.m_PreRecordCount.ToDouble(), c.want_pre);
        },
        {{"p", "4"}});
  }
  sql_server_.Run([](Lib& lib) {
    // The setter accepts zero; the failure comes only when the number of pages is worked out.
    lib.DB1->PageSize(0);
    lib.DB1->m_RecordCount = 5.0;
    EXPECT_EQ(ErrorOf([&] { lib.DB1->Init_CurrentPage(); }), err::kDivisionByZero);
  });
}

TEST_F(LibRecord1Test, ToLong) {
  sql_server_.Run([](Lib& lib) {
    EXPECT_EQ(lib.DB1->ToLong("12", 5).ToLong(), 12);
    // The second argument is the result for text that is not a number.
    EXPECT_EQ(lib.DB1->ToLong("x", 5).ToLong(), 5);
    // Halves round to the even neighbour: 2.5 goes down to 2, while 3.5 goes up to 4.
    EXPECT_EQ(lib.DB1->ToLong("2.5", 0).ToLong(), 2);
    EXPECT_EQ(lib.DB1->ToLong("3.5", 0).ToLong(), 4);
    // A number too large for 32 bits, whose maximum is 2147483647, raises an overflow; the
    // fallback covers only text that is no number.
    EXPECT_EQ(ErrorOf([&] { lib.DB1->ToLong("3000000000", 0); }), err::kOverflow);
  });
}

// The strategy Query picks for a page of the 95 rows (10 pages), and the statement it builds.
TEST_F(LibRecord1Test, SqlServerStrategyByPageAndOrdering) {
  // Early pages are reached from the start and late ones from the end. Page 3 passes over (3 - 1)
  // x 10 = 20 rows and takes the next ten above their largest id. Page 8 has 95 - 80 = 15 rows
  // after it, so it passes over those in reverse order, takes ten and turns them round. Ordering
  // by hits rules out the cut by key: page 3 takes the first 30 rows and keeps the last ten, and
  // page 7 takes the last 95 - 60 = 35.
  struct Case {
    int page;
    // An empty list means ordering by the primary key, ascending. With id DESC the comparison and
    // the aggregate swap: the cut uses id< with MIN where the ascending order uses id> with MAX.
    std::vector<std::pair<const char*, const char*>> order;
    const char* where;
    const char* label;
    const char* statement;  // exact, or a part of it when `whole` is false
    bool whole;
  } cases[] = {
      {1, {}, "", "debug1:", "SELECT TOP 10 [id],[title] FROM [news] ORDER BY id ASC", true},
      {3, {}, "", "debug3:",
       "SELECT TOP 10 [id],[title] FROM [news] WHERE id>(SELECT MAX(id) FROM (SELECT TOP 20 id FROM [news] ORDER BY id "
       "ASC) AS derivedtbl_1) ORDER BY id ASC",
       true},
      {3, {}, "hits>=0", "debug3:",
       "SELECT TOP 10 [id],[title] FROM [news] WHERE (hits>=0) AND id>(SELECT MAX(id) FROM (SELECT TOP 20 id FROM "
       "[news] WHERE (hits>=0) ORDER BY id ASC) AS derivedtbl_1) ORDER BY id ASC",
       true},
      {8, {}, "", "debug4:",
       "SELECT [id],[title] FROM (SELECT TOP 10 [id],[title] FROM [news] WHERE id<(SELECT MIN(id) FROM (SELECT TOP 15 "
       "id FROM [news] ORDER BY id DESC) AS derivedtbl_1) ORDER BY id DESC) AS derivedtbl_2 ORDER BY id ASC",
       true},
      {10, {{"hits", "desc"}}, "", "debug6:", "SELECT TOP 5 id,hits FROM [news] ORDER BY hits ASC,id DESC) A ", false},
      {10, {}, "", "debug6:", "(SELECT TOP 5 id FROM [news] ORDER BY id DESC) A ", false},
      {3, {{"id", "desc"}}, "", "debug3:", "WHERE id<(SELECT MIN(id) FROM (SELECT TOP 20 id FROM", false},
      {8, {{"id", "desc"}}, "", "debug4:", "WHERE id>(SELECT MAX(id) FROM (SELECT TOP 15 id FROM", false},
      {3, {{"hits", "desc"}}, "", "debug5:",
       "SELECT [id],[title] FROM [news] WHERE id IN(SELECT TOP 10 id FROM (SELECT TOP 30 id,hits FROM [news] ORDER BY "
       "hits DESC,id ASC) A  ORDER BY hits ASC,id DESC) ORDER BY hits DESC,id ASC",
       true},
      {7, {{"hits", "desc"}}, "", "debug6:", "(SELECT TOP 35 id,hits FROM [news] ORDER BY hits ASC,id DESC) A ", false},
  };
  for (const Case& c : cases) {
    PageResult page = sql_server_.Run([&](Lib& lib) {
      Lib_Record1& db = NewsList(lib, c.page);
      for (const auto& [column, direction] : c.order) db.AddOrder(column, direction);
      if (*c.where) db.AddWhere(c.where);
      // The argument true turns on the debug lines, which the check after the run looks for in the
      // page body.
      Variant rows = db.Query(true);
      // A failed ASSERT leaves only this lambda, which is enough to keep the Array calls below
      // from running on a value that is no array.
      ASSERT_TRUE(rows.IsArray());
      // Length is the last row index and not the number of rows: a full page of ten gives 9.
      EXPECT_EQ(db.Length.ToLong(), rows.Array().UBound(2));
      std::string text = db.m_CommandText.Text();
      if (c.whole) {
        EXPECT_EQ(text, c.statement) << "page " << c.page;
      } else {
        EXPECT_NE(text.find(c.statement), std::string::npos) << text;
      }
    });
    // The leading break belongs to the count's debug line, so a match also shows that the count
    // ran before the page statement. The digit in the label tells which strategy was used.
    EXPECT_NE(page.body.find(std::string("<br />") + c.label + "SELECT"), std::string::npos)
        << "page " << c.page << ": " << page.body;
  }
}

TEST_F(LibRecord1Test, DebugLinesOfThePreparationAndTheFetch) {
  PageResult page = sql_server_.Run([&](Lib& lib) { NewsList(lib, 1).Query(true); });
  // The count comes first, because the page number can only be clamped, and a strategy chosen,
  // once the number of rows is known.
  EXPECT_EQ(page.body,
            "debug: SELECT COUNT(id) FROM [news]<br />"
            "debug1:SELECT TOP 10 [id],[title] FROM [news] ORDER BY id ASC<br />");
}

TEST_F(LibRecord1Test, NoMatchingRowRunsOnlyTheCount) {
  // Declared before the run so that it records every statement the page sends.
  StatementLog log;
  sql_server_.Run([&](Lib& lib) {
    Lib_Record1& db = NewsList(lib, 3);
    // A marker value: a query without rows must not touch Length, so a caller cannot read it as
    // the size of the empty result.
    db.Length = 4;
    db.AddWhere("id<0");
    Variant rows = db.Query();
    // Callers have to test for an array before indexing, since a query without rows gives an empty
    // string.
    EXPECT_EQ(rows.Type(), VarType::String);
    EXPECT_EQ(rows.Str(), "");
    EXPECT_EQ(db.Length.ToLong(), 4);  // left as it was
    EXPECT_EQ(db.PageCount().ToLong(), 0);
    EXPECT_EQ(db.CurrentPage().ToLong(), 0);
  });
  // With a count of zero no strategy is run, so no page statement follows.
  EXPECT_EQ(log.given, std::vector<std::string>{"SELECT COUNT(id) FROM [news] WHERE (id<0)"});
}

TEST_F(LibRecord1Test, AccessCutsThePageFromAKeysetRecordset) {
  StatementLog log;
  access_.Run([&](Lib& lib) {
    Lib_Record1& db = NewsList(lib, 3);
    Variant rows = db.Query();
    // TOP 30 is page 3 times 10 rows: the statement reads up to the end of the page, and the rows
    // before it are skipped in the recordset. The result therefore starts at row 21.
    EXPECT_EQ(db.m_CommandText.Text(), "SELECT TOP 30 `id`,`title` FROM `news`");
    EXPECT_EQ(testing::RowTexts(rows).front(), "21|t21");
    EXPECT_EQ(testing::RowTexts(rows).back(), "30|t30");
    EXPECT_EQ(db.Length.ToLong(), 9);
    // The counter covers both statements of one Query, the same two that the log shows below.
    EXPECT_EQ(lib.DataQuerys.ToLong(), 2);  // the count, and the keyset statement
  });
  EXPECT_EQ(log.given, (std::vector<std::string>{"SELECT COUNT(id) FROM `news`", "SELECT TOP 30 `id`,`title` FROM `news`"}));
}

TEST(LibRecord1MySqlTest, LimitStatement) {
  testing::RecordingServer server("mysql odbc", "MSDASQL.1");
  // Scripted answers stand in for a database: 95 for the count, an empty result for SET
  // statements, and a single row for anything else. The row's content does not matter, as only the
  // statement text is checked.
  server.log.answer = [](const std::string& sql) {
    if (sql.starts_with("SELECT COUNT")) return testing::Rows({"c"}, {Variant(95)});
    if (sql.starts_with("SET")) return ResultData{};
    return testing::Rows({"id"}, {Variant(21)});
  };
  MemoryHost host;
  testing::RunLibPage(host, PageRequest(), [&](Lib& lib) {
    lib.Prm->DB = "mysql://u:p@cms";
    Lib_Record1& db = *lib.DB1;
    db.Table("news");
    db.PrimaryKey("id");
    db.Fields("id,title");
    db.PageSize(10);
    db.Current(3);
    db.Query();
    // LIMIT takes the rows to skip and then the rows to read: (3 - 1) x 10 = 20, then 10. This
    // dialect needs no derived tables, and the ordering by key is added although none was asked
    // for.
    EXPECT_EQ(db.m_CommandText.Text(), "SELECT `id`,`title` FROM `news` ORDER BY id ASC LIMIT 20,10");
  });
}

TEST_F(LibRecord1Test, CountCacheRunsTheCountOncePerLifetime) {
  // Returns how many COUNT statements reached the database while one page ran the same query twice
  // with the given lifetime. The log is new for each call, so earlier calls do not add to the
  // result.
  auto counts = [&](const Variant& lifetime) {
    StatementLog log;
    sql_server_.Run([&](Lib& lib) {
      for (int i = 0; i < 2; ++i) {
        Lib_Record1& db = NewsList(lib, 2);
        db.Cache(lifetime);
        // Checked on both rounds: a count taken from the cache must lead to the same page and the
        // same total as a fresh one.
        EXPECT_EQ(testing::RowTexts(db.Query()).front(), "11|t11");
        EXPECT_EQ(db.RecordCount().ToDouble(), 95);
      }
    });
    return std::count_if(log.given.begin(), log.given.end(),
                         [](const std::string& s) { return s.starts_with("SELECT COUNT"); });
  };
  // The key is the cache prefix, a fixed middle part and the count statement itself. A different
  // table or condition changes the statement and so gets its own entry.
  const std::string key = "Vrelpadvrel_sql_count_cache_SELECT COUNT(id) FROM [news]";
  // Lifetime 0 has to come first: the next line expects the application to hold nothing under the
  // key, and the run with 300 fills it.
  EXPECT_EQ(counts(0), 2);
  EXPECT_TRUE(sql_server_.host().application().Get(key).IsEmpty());  // no caching: nothing stored
  // The first round counts and stores, the second finds the stored value, so a single COUNT is
  // sent.
  EXPECT_EQ(counts(300), 1);
  // The entry is an array with the count as its first element.
  EXPECT_EQ(sql_server_.host().application().Get(key).Array().At(0).ToLong(), 95);
}

TEST_F(LibRecord1Test, StrategiesFailOnAPageThatDoesNotExist) {
  sql_server_.Run([&](Lib& lib) {
    Lib_Record1& db = NewsList(lib, 1);
    // Does the preparation that Query would do, so that a strategy can be called directly, past
    // the choice that would not have picked it for page 1.
    db.initSelf();
    // The key cut of page 1 passes over no rows: its bound is Null and no row follows it.
    EXPECT_EQ(ErrorOf([&] { db.PosPKCutGetRows(">", "MAX"); }), db_err::kNoCurrentRecord);
    // The number of rows to pass over is (1 - 1) x 10 = 0. The statement text stays in
    // m_CommandText after the failure and can still be inspected.
    EXPECT_NE(db.m_CommandText.Text().find("SELECT TOP 0 id"), std::string::npos);
  });
  sql_server_.Run([&](Lib& lib) {
    Lib_Record1& db = NewsList(lib, 1);
    // Replaces the table after the other setters, so the first statement to fail is the count. Its
    // failure reaches the caller as a missing object and not as a database error.
    db.Table("missing");
    EXPECT_EQ(ErrorOf([&] { db.Query(); }), err::kObjectRequired);  // the count failed
  });
}

}  // namespace
}  // namespace vrel
