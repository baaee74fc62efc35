// Fixtures of the data-access tests: a temporary site folder with SQLite files, direct SQLite access
// to seed and check them (bypassing the code under test), and a recording driver that stands in
// for SQL Server, which cannot run here.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vrel/base/text.h"
#include "vrel/data/db/driver.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"
#include "tests/support/lib_page.h"

namespace vrel::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs SQL on an SQLite file directly (creating it); throws on error.
inline void SqliteExec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + message + " in " + sql);
}

// The rows of a query, read directly: each row's columns joined by "|", rows by ";" (NULL as "NULL").
inline std::string SqliteRows(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string out;
  auto callback = [](void* arg, int n, char** values, char**) {
    auto& text = *static_cast<std::string*>(arg);
    if (!text.empty()) text += ";";
    for (int i = 0; i < n; ++i) {
      if (i) text += "|";
      text += values[i] ? values[i] : "NULL";
    }
    return 0;
  };
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), callback, &out, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + message + " in " + sql);
  return out;
}

// A database that answers with canned rows and records what it was sent. It stands in for SQL Server
// (and, where only the statement text matters, for other servers).
struct RecordedStatements {
  std::vector<std::string> sent;
  // The rows for a statement; no rows by default. Throw a ScriptError to make a statement fail.
  std::function<ResultData(const std::string&)> answer;
};

class RecordingDriver : public Driver {
 public:
  RecordingDriver(std::string provider, RecordedStatements& log) : provider_(std::move(provider)), log_(log) {}
  std::string Provider() const override { return provider_; }
  std::unique_ptr<RowStream> Execute(const StatementTrace& statement) override {
    log_.sent.push_back(statement.sent);
    return StreamOf(log_.answer ? log_.answer(statement.sent) : ResultData{});
  }

 private:
  std::string provider_;
  RecordedStatements& log_;
};

// While it lives, connection strings that contain `marker` (any case) open a RecordingDriver.
class RecordingServer {
 public:
  explicit RecordingServer(std::string marker, std::string provider = "SQLOLEDB.1")
      : override_([this, marker = LCase(marker), provider](std::string_view cs) -> std::unique_ptr<Driver> {
          if (LCase(cs).find(marker) == std::string::npos) return nullptr;
          opened.push_back(std::string(cs));
          return std::make_unique<RecordingDriver>(provider, log);
        }) {}

  RecordedStatements log;
  std::vector<std::string> opened;

 private:
  ScopedDriverOverride override_;
};

// Every statement the thread's connections run while it lives: as given, and as sent after the
// driver's translation; and apart from them, the statements cursors sent to read their rows (counts
// and windows).
class StatementLog {
 public:
  StatementLog()
      : observer_([this](const StatementTrace& t) {
          if (t.role != StatementRole::kStatement) return reads.push_back(t.sent);
          given.push_back(t.statement);
          sent.push_back(t.sent);
        }) {}
  std::vector<std::string> given;
  std::vector<std::string> sent;
  std::vector<std::string> reads;

 private:
  ScopedStatementObserver observer_;
};

// A site folder with the SQLite file "site.mdb" at its root, and pages that run with the DB setting
// "access:///site.mdb" and the table prefix "cms_".
class SiteDatabase {
 public:
  SiteDatabase() : host(folder.path()), file(folder.File("site.mdb")) { SqliteExec(file, ""); }

  PageResult Run(const std::function<void(Lib&)>& page, const std::string& script = "/news.asp",
                 PageEnding ending = RunsToItsEnd()) {
    PageRequest request;
    request.script_name = script;
    return RunLibPage(
        host, request,
        [&](Lib& lib) {
          lib.Prm->DB = "access:///site.mdb";
          lib.Prm->tbPre = "cms_";
          page(lib);
        },
        ending);
  }

  TempFolder folder;
  MemoryHost host;
  std::string file;
};

inline ResultData Rows(std::vector<std::string> columns, std::vector<Variant> values) {
  ResultData data;
  data.columns = std::move(columns);
  data.values = std::move(values);
  return data;
}

}  // namespace vrel::testing
