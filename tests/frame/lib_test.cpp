/*
 * Checks how a Lib takes its fields from the page request and how long it stays tied to the page.
 * Creating a Lib inside a page run reads the script name and the common parameters into the This
 * fields, makes it the current Lib and attaches the host objects; Term undoes the attachment. The
 * tests vary the request, run a page and compare the fields, and the last ones follow Term and a
 * second Lib on the same page.
 */
#include "vrel/frame/lib.h"

#include <gtest/gtest.h>

#include "vrel/base/error.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/settings.h"
#include "tests/support/lib_page.h"

namespace vrel {
namespace {

using testing::RunLibPage;

// A Lib needs the object context of a running page. Without one the constructor throws the error
// of a component that cannot be created.
TEST(LibTest, CreationOutsideAPageRunFails) {
  try {
    Lib lib;
    FAIL() << "created without an object context";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), err::kCannotCreateObject);
  }
}

TEST(LibTest, ThisAndQueryStringComeFromTheScriptName) {
  MemoryHost host;
  PageRequest request;
  request.script_name = "/site/admin/news.asp";
  request.query_string = "Act=Edit&ID=5";
  RunLibPage(host, request, [](Lib& lib) {
    EXPECT_EQ(lib.This.Str(), "news.asp");
    // The query part is put in lower case, while the folders of the script name are dropped.
    EXPECT_EQ(lib.This_QS.Str(), "news.asp?act=edit&id=5");
    EXPECT_EQ(lib.This_act.Str(), "edit");
    EXPECT_EQ(lib.This_id.ToLong(), 5);
  });
  request.script_name = "/site/admin/News.asp";
  request.query_string = "";
  // With no query there is no question mark either, and the script name keeps its capital letter.
  RunLibPage(host, request, [](Lib& lib) { EXPECT_EQ(lib.This_QS.Str(), "News.asp"); });
  // A script_name among the server variables wins over the request's own field. The name is
  // matched without regard to case, and backslashes also separate folders.
  request.server_variables = {{"script_name", "c:\\inetpub\\Index.ASP"}};
  RunLibPage(host, request, [](Lib& lib) { EXPECT_EQ(lib.This.Str(), "Index.ASP"); });
}

TEST(LibTest, PageAndIdAreWholeNumbersClamped) {
  struct Case {
    const char* raw;
    int32_t page;
    int32_t id;
  };
  // Fractions are cut off, so 3.7 gives 3. The page is at least 1 and the id at least 0; text that
  // is no number gives those same minimums. &H10 is hexadecimal for 16, and 1e300 is held at
  // 2147483647, the 32-bit maximum, instead of overflowing.
  const Case cases[] = {
      {"3.7", 3, 3},  {"0", 1, 0},      {"-2", 1, 0},  {"1,2", 1, 0},          {"abc", 1, 0},
      {"", 1, 0},     {"+3", 3, 3},     {"-5", 1, 0},  {"12", 12, 12},        {"-1.5", 1, 0},
      {"&H10", 16, 16}, {"1e3", 1000, 1000}, {"1e300", 2147483647, 2147483647},
  };
  MemoryHost host;
  for (const Case& c : cases) {
    PageRequest request;
    request.form = {{"p", c.raw}, {"id", c.raw}};
    RunLibPage(host, request, [&](Lib& lib) {
      EXPECT_EQ(lib.This_p.ToLong(), c.page) << "p=" << c.raw;
      EXPECT_EQ(lib.This_id.ToLong(), c.id) << "id=" << c.raw;
    });
  }
}

TEST(LibTest, ActionAjaxKeyAndUrl) {
  MemoryHost host;
  PageRequest request;
  request.form = {{"act", "Edit"}, {"ajax", "TRUE"}, {"key", " 新闻 "}, {"url", "list.asp?p=2"}};
  RunLibPage(host, request, [](Lib& lib) {
    // The action is put in lower case and the key below loses its outer spaces.
    EXPECT_EQ(lib.This_act.Str(), "edit");
    EXPECT_EQ(lib.This_ajax.Type(), VarType::Boolean);
    EXPECT_TRUE(lib.This_ajax.ToBool());
    EXPECT_EQ(lib.This_key.Str(), "新闻");
    EXPECT_EQ(lib.This_url.Str(), "list.asp?p=2");
  });
  request.form = {{"ajax", "1"}};
  // Only the word true switches This_ajax on in these cases; the number 1 does not.
  RunLibPage(host, request, [](Lib& lib) { EXPECT_FALSE(lib.This_ajax.ToBool()); });
}

TEST(LibTest, GetvarDoublesQuotesTrimsSpacesAndCutsByWidth) {
  MemoryHost host;
  PageRequest request;
  request.form = {{"name", " O'Neil "}, {"title", "ab中文cd"}, {"tab", "\tx\t"}};
  request.query_string = "name=second";
  RunLibPage(host, request, [](Lib& lib) {
    EXPECT_EQ(lib.Getvar("name").Str(), "second");  // the query string comes first
    EXPECT_EQ(lib.Getvar("missing").Str(), "");
    // The letters ab take two columns and 中 brings the width to 4. The character that passes the
    // limit of 3 is still kept, and the text is cut after it.
    EXPECT_EQ(lib.Getvar("title", 3).Str(), "ab中");
    EXPECT_EQ(lib.Getvar("title", 100).Str(), "ab中文cd");
    EXPECT_EQ(lib.Getvar("tab").Str(), "\tx\t");  // only spaces are trimmed
  });
  request.query_string = "";
  // Without a query parameter the form value is used: its outer spaces go and its single quote is
  // doubled.
  RunLibPage(host, request, [](Lib& lib) { EXPECT_EQ(lib.Getvar("name").Str(), "O''Neil"); });
}

TEST(LibTest, VersionAndDatabaseType) {
  MemoryHost host;
  RunLibPage(host, {}, [](Lib& lib) {
    EXPECT_EQ(lib.Version().Str(), "1.2012");
    // Empty until a connection string is set. Each assignment below changes the answer at once, so
    // the type follows the current string.
    EXPECT_TRUE(lib.DatabaseType().IsEmpty());
    lib.Prm->DB = "Provider=SQLOLEDB;Data Source=x";
    EXPECT_EQ(lib.DatabaseType().Str(), "MsSQL");
    lib.Prm->DB = "Driver={MySQL ODBC 3.51 Driver};Server=x";
    EXPECT_EQ(lib.DatabaseType().Str(), "MySQL");
    lib.Prm->DB = "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=x.mdb";
    EXPECT_EQ(lib.DatabaseType().Str(), "Access");
  });
}

TEST(LibTest, TermReleasesHostObjectsAndIsHarmlessTwice) {
  MemoryHost host;
  RunLibPage(host, {}, [](Lib& lib) {
    lib.Term();
    EXPECT_FALSE(HostObjectsAttached());
    EXPECT_EQ(CurrentLib(), nullptr);
    // Prm is null from here on, so code that may run after Term must not go through it.
    EXPECT_EQ(lib.Prm, nullptr);
    EXPECT_NE(lib.Fso, nullptr);  // the file-system object stays until the Lib goes
    // A second call finds everything released already and must not throw.
    lib.Term();
    try {
      lib.ECHO("late");
      FAIL() << "wrote after Term";
    } catch (const ScriptError& e) {
      // Output needs the host objects that Term let go, hence the error for a missing object.
      EXPECT_EQ(e.number(), err::kObjectRequired);
    }
  });
}

TEST(LibTest, SecondLibReplacesTheCurrentOneAndTermEndsBoth) {
  MemoryHost host;
  testing::RunPage(host, {}, [] {
    Lib first;
    first.Prm->Title = "kept?";
    {
      Lib second;
      EXPECT_EQ(CurrentLib(), &second);
      // Settings belong to the thread and not to a Lib, so creating the second one also clears the
      // title set through the first.
      EXPECT_EQ(ThreadSettings().Title.Str(), "");  // display defaults reset for both
      second.Term();
    }
    // Ending the second Lib does not bring the first back as the current one, though it still
    // exists here.
    EXPECT_EQ(CurrentLib(), nullptr);
    EXPECT_FALSE(HostObjectsAttached());
  });
}

}  // namespace
}  // namespace vrel
