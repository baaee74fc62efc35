// The databases the list tests page through, each holding the news tables of news_model.h under
// the table prefix "cms_": an SQLite file as the Access database, the same file standing in for
// SQL Server (statements built for SQL Server run on it through the Jet rewrite, since no SQL
// Server runs here), and a database of its own on the suite's MariaDB server.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "vrel/base/text.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/sqlite_driver.h"
#include "tests/data/db_fixture.h"
#include "tests/lists/news_model.h"

namespace vrel::testing {

class PagingSite {
 public:
  virtual ~PagingSite() = default;
  virtual std::string dialect() const = 0;
  // The DB setting of this site's pages.
  virtual std::string db() const = 0;
  virtual MemoryHost& host() = 0;

  // Runs /admin/news.asp with this site's DB setting and the table prefix "cms_"; `form` holds the
  // request values ("p", "key", ...).
  PageResult Run(const std::function<void(Lib&)>& page, const NameValues& form = {},
                 PageEnding ending = RunsToItsEnd()) {
    PageRequest request;
    request.script_name = "/admin/news.asp";
    request.form = form;
    return RunLibPage(
        host(), request,
        [&](Lib& lib) {
          lib.Prm->DB = db();
          lib.Prm->tbPre = "cms_";
          page(lib);
        },
        ending);
  }
};

// SQLite, as "access" or as "mssql".
class SqliteSite : public PagingSite {
 public:
  explicit SqliteSite(std::string dialect)
      : dialect_(std::move(dialect)),
        host_(folder_.path()),
        file_(folder_.File("site.mdb")),
        sql_server_([this](std::string_view cs) -> std::unique_ptr<Driver> {
          if (LCase(cs).find("sqloledb") == std::string::npos) return nullptr;
          return OpenSqliteDriver(file_);
        }) {
    SqliteExec(file_, "");
  }

  void CreateTable(const std::string& table, const std::vector<NewsRow>& rows) {
    SqliteExec(file_, "create table " + table + " (id integer primary key, title varchar(20), hits int, sort int, a int);"
                      "create index " + table + "_hits on " + table + " (hits);" + NewsInsert(table, rows));
  }

  std::string dialect() const override { return dialect_; }
  MemoryHost& host() override { return host_; }
  const std::string& file() const { return file_; }

  std::string db() const override {
    return dialect_ == "mssql" ? "Provider=Sqloledb;Data Source=(local);Initial Catalog=site;User ID=sa;"
                               : "access:///site.mdb";
  }

 private:
  std::string dialect_;
  TempFolder folder_;
  MemoryHost host_;
  std::string file_;
  ScopedDriverOverride sql_server_;
};

// A database of its own on the MariaDB server that scripts/test.sh starts (VREL_TEST_MYSQL_SOCKET).
// Check available() first: without the server the test is skipped, or fails inside the suite.
class MariaDbSite : public PagingSite {
 public:
  static constexpr const char* kServer = "Driver={MySQL ODBC 3.51 Driver};Server=localhost;User=vrel;Password=vrel;";

  MariaDbSite() {
    const char* socket = std::getenv("VREL_TEST_MYSQL_SOCKET");
    if (!socket || !*socket) return;
    setenv("MYSQL_UNIX_PORT", socket, 1);
    static int counter = 0;
    database_ = "vrel_lists_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Connection server;
    server.Open(kServer);
    server.Execute("CREATE DATABASE " + database_ + " CHARACTER SET utf8mb4");
  }
  ~MariaDbSite() override {
    if (database_.empty()) return;
    try {
      Connection server;
      server.Open(kServer);
      server.Execute("DROP DATABASE IF EXISTS " + database_);
    } catch (...) {
    }
  }

  bool available() const { return !database_.empty(); }

  void CreateTable(const std::string& table, const std::vector<NewsRow>& rows) {
    Connection conn;
    conn.Open(std::string(kServer) + "database=" + database_ + ";");
    conn.Execute("create table " + table + " (id int primary key, title varchar(20), hits int, sort int, a int,"
                 " index (hits))");
    conn.Execute(NewsInsert(table, rows));
  }

  std::string dialect() const override { return "mysql"; }
  MemoryHost& host() override { return host_; }

  std::string db() const override { return "mysql://vrel:vrel@" + database_; }

 private:
  std::string database_;
  MemoryHost host_;
};

// Skips (or, inside the suite, fails) a test that needs the MariaDB server when none runs.
#define VREL_REQUIRE_MARIADB(site)                                                                   \
  do {                                                                                               \
    if (!(site).available()) {                                                                       \
      if (std::getenv("VREL_TEST_SUITE")) FAIL() << "scripts/test.sh started no MariaDB server";     \
      GTEST_SKIP() << "no MariaDB test server: run scripts/test.sh, or set VREL_TEST_MYSQL_SOCKET";  \
    }                                                                                                \
  } while (0)

}  // namespace vrel::testing
