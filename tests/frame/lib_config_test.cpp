/*
 * Checks that assigning to the properties of lib.Prm changes the settings of the running thread,
 * sometimes with extra work on the way. A page creates a Lib, assigns through Prm, and the tests
 * read the stored result back through ThreadSettings. Some assignments use the script name or
 * search key of the current request, so those tests shape the request first. Later tests cover
 * which settings survive into the next page, which assignments need a Lib, and the separation of
 * threads.
 */
#include "vrel/frame/lib_config.h"

#include <gtest/gtest.h>

#include <thread>

#include "vrel/base/error.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "tests/support/lib_page.h"

namespace vrel {
namespace {

PageRequest RequestFor(std::string script, std::string query = "") {
  PageRequest request;
  request.script_name = std::move(script);
  request.query_string = std::move(query);
  return request;
}

TEST(LibConfigTest, AssignmentsWithSideEffects) {
  MemoryHost host("/", "utf-8");
  testing::RunPage(host, RequestFor("/news.asp", "key=%E6%96%B0%E9%97%BB"), [] {
    Lib lib;
    // A reference to the stored settings, so each assignment below shows through it at once.
    Settings& s = ThreadSettings();
    lib.Prm->Search = "list.asp";
    EXPECT_EQ(s.Search.Str(), "list.asp?key=%E6%96%B0%E9%97%BB");
    lib.Prm->Search = "list.asp?type=1";
    // The key of the request is appended in encoded form, with ? when the address has no query yet
    // and with & when it has one.
    EXPECT_EQ(s.Search.Str(), "list.asp?type=1&key=%E6%96%B0%E9%97%BB");
    lib.Prm->Search = "$this?k=1";
    EXPECT_EQ(s.Search.Str(), "news.asp?k=1&key=%E6%96%B0%E9%97%BB");
    // The words true and false, in either case, are switches and not addresses: they are stored as
    // given and get no key.
    lib.Prm->Search = "TRUE";
    EXPECT_EQ(s.Search.Str(), "TRUE");
    lib.Prm->Search = "false";
    EXPECT_EQ(s.Search.Str(), "false");

    lib.Prm->Navs = "Home:$this?act=list";
    EXPECT_EQ(s.Navs.Str(), "Home:news.asp?act=list");
    lib.Prm->Help = "help.asp?from=$this";
    EXPECT_EQ(s.Help.Str(), "help.asp?from=news.asp");

    // Src is stored as a folder: backslashes turn into slashes and a missing final slash is added,
    // so an empty value becomes "/" while "/skin/" stays unchanged.
    lib.Prm->Src = "admin\\skin";
    EXPECT_EQ(s.Src.Str(), "admin/skin/");
    lib.Prm->Src = "";
    EXPECT_EQ(s.Src.Str(), "/");
    lib.Prm->Src = "/skin/";
    EXPECT_EQ(s.Src.Str(), "/skin/");

    lib.Prm->SearchUrl = "a.asp";
    lib.Prm->SearchForm = "b.asp";
    // Reading SearchForm gives the later value, b.asp, after both properties were assigned.
    EXPECT_EQ(s.SearchForm.Str(), "b.asp");

    lib.Prm->Charset = "gb2312";
    // Charset is checked on the response, because the assignment reaches the page's output
    // directly.
    EXPECT_EQ(HostResponse().CharSet(), "gb2312");
  });
}

TEST(LibConfigTest, SearchKeyIsEncodedInTheSiteCodePage) {
  MemoryHost host("/", "gbk");
  testing::RunPage(host, RequestFor("/news.asp", "key=%D0%C2%CE%C5"), [] {
    Lib lib;
    EXPECT_EQ(lib.This_key.Str(), "新闻");
    lib.Prm->Search = "list.asp";
    // The key was decoded from GBK into 新闻 and is encoded back with the site's code page, giving
    // the original bytes and not the UTF-8 ones of the first test.
    EXPECT_EQ(ThreadSettings().Search.Str(), "list.asp?key=%D0%C2%CE%C5");
  });
}

TEST(LibConfigTest, DefaultsAreRenewedAndKeptSettingsCarryOver) {
  MemoryHost host;
  testing::RunPage(host, {}, [] {
    Lib lib;
    lib.Prm->Title = "News";
    lib.Prm->tbPre = "cms_";
    lib.Prm->CachePre = "Site";
    lib.Prm->MailServer = "mail.example.com";
    EXPECT_EQ(lib.Prm->CachePre.value().Str(), "Site");
  });
  testing::RunPage(host, {}, [] {
    Lib lib;
    Settings& s = ThreadSettings();
    EXPECT_EQ(s.Title.Str(), "");
    EXPECT_EQ(s.tbPre.Str(), "cms_");
    EXPECT_EQ(s.MailServer.Str(), "mail.example.com");
    // CachePre is back at its default on the second page, unlike tbPre and MailServer, which keep
    // the values of the first.
    EXPECT_EQ(Variant(lib.Prm->CachePre).Str(), "Vrelpad");
    EXPECT_EQ(s.XmlHttp.Str(), "Microsoft.XMLHTTP");
    EXPECT_EQ(s.UserName.Str(), "username");
    EXPECT_EQ(s.DiyMenu.Str(), "diymenu");
    EXPECT_EQ(s.SysMenu.Str(), "sysmenu");
    EXPECT_FALSE(s.Search.ToBool());
    EXPECT_FALSE(s.Message.ToBool());
    EXPECT_EQ(s.Src.Str(), "");
  });
}

TEST(LibConfigTest, ThisDependentAssignmentsNeedALib) {
  MemoryHost host;
  testing::RunPage(host, {}, [] {
    Lib_Config prm;
    // These three accept $this, which takes the script name from a Lib. None exists on this page,
    // so the assignment throws.
    for (auto* property : {&prm.Navs, &prm.Help, &prm.Search}) {
      EXPECT_THROW(*property = "x", ScriptError);
    }
    prm.tbPre = "fine_";  // the others need no Lib
  });
}

TEST(LibConfigTest, SettingsNeverLeakBetweenThreads) {
  MemoryHost host;
  auto page = [&](const std::string& prefix, std::string& seen) {
    for (int i = 0; i < 200; ++i) {
      testing::RunPage(host, {}, [&] {
        Lib lib;
        lib.Prm->tbPre = prefix + std::to_string(i);
        lib.Prm->Title = prefix;
        lib.ECHO(prefix);
        // Gives the other thread a chance to store its own values between the assignments above
        // and the comparison below.
        std::this_thread::yield();
        if (ThreadSettings().tbPre.Str() != prefix + std::to_string(i) ||
            ThreadSettings().Title.Str() != prefix) {
          seen = "leak";
        }
      });
    }
  };
  std::string seen_a, seen_b;
  // std::thread copies its arguments, so std::ref is needed for the page function to write into
  // the caller's string. Each thread has its own string, and both are read only after the joins.
  std::thread a(page, "a", std::ref(seen_a));
  std::thread b(page, "b", std::ref(seen_b));
  a.join();
  b.join();
  EXPECT_EQ(seen_a, "");
  EXPECT_EQ(seen_b, "");
}

}  // namespace
}  // namespace vrel
