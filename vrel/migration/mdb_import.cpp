/*
 * Copies an Access file into a fresh SQLite database, table by table. ImportMdb opens the source,
 * checks the target and writes to a staged file in one transaction; ImportTable obtains the SQL
 * that stands in for a Jet table, creates it, streams the rows through one prepared INSERT and
 * builds the indexes last. A shared ImportSummary collects what was written, altered or left out.
 * The order at the end matters: commit, close the database, then move the staged file into place.
 * A throw unwinds the database first and the staged file after it, which deletes the partial
 * output.
 */
#include "vrel/migration/mdb_import.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>

#include "vrel/base/text.h"
#include "vrel/migration/mdb_file.h"
#include "vrel/migration/staged_file.h"
#include "vrel/migration/stand_in_schema.h"
#include "vrel/migration/stand_in_value.h"

namespace vrel {
namespace {

class Database {
 public:
  explicit Database(const std::string& path) {
    // The file must already exist, since the flags lack SQLITE_OPEN_CREATE; StagedFile has made it
    // empty, which SQLite takes for a new database. A failed open can still leave a handle, and
    // the destructor does not run after a throwing constructor, so it is closed here once its
    // message is copied.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close_v2(db_);
      throw ImportError("cannot open '" + path + "': " + message);
    }
  }
  ~Database() { sqlite3_close_v2(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(const std::string& sql, const std::string& context) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw ImportError(context + ": " + message);
    }
  }
  sqlite3* get() const { return db_; }

  // Closes now, so that a failure to finish the file is reported rather than lost in a destructor.
  void Close(const std::string& path) {
    // sqlite3_close refuses while a statement is still open, where sqlite3_close_v2 would put the
    // closing off. On failure db_ stays set, so the destructor still releases it.
    if (sqlite3_close(db_) != SQLITE_OK) throw ImportError("cannot finish '" + path + "': " + sqlite3_errmsg(db_));
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

struct StatementDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string OmittedObject(const MdbCatalogObject& object) {
  if (object.kind == "query") return "query " + object.name + ": saved queries are not imported";
  if (object.kind == "linked table") return "linked table " + object.name + ": its rows live in another database";
  if (object.kind == "relationship") return "relationship " + object.name + ": foreign keys are not carried over";
  return object.kind + " " + object.name + ": Access " + object.kind + "s are not data";
}

void CheckTarget(const std::string& source, const std::string& target, bool replace) {
  struct stat out {};
  if (::stat(target.c_str(), &out) != 0) return;
  if (S_ISDIR(out.st_mode)) throw ImportError("'" + target + "' is a folder");
  struct stat in {};
  // Device and inode identify the file itself, so a link or another spelling of the path is caught
  // too, even with replace set.
  if (::stat(source.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    throw ImportError("'" + target + "' is the Access file itself");
  }
  if (!replace) throw OutputExistsError(target);
}

void ImportTable(MdbFile& file, const std::string& name, Database& db, ImportSummary& summary) {
  std::unique_ptr<MdbTableReader> reader = file.OpenTable(name);
  const JetTable& table = reader->definition();
  if (LCase(name).starts_with("sqlite_")) {
    summary.omitted.push_back("table " + name + ": SQLite keeps names that begin with sqlite_ for itself");
    return;
  }
  StandInTable stand_in = StandInTableFor(table);
  for (const std::string& what : stand_in.omitted) summary.omitted.push_back(name + ": " + what);
  for (const std::string& what : stand_in.notes) summary.notes.push_back(name + ": " + what);
  if (stand_in.create_table.empty()) return;

  std::string context = "table " + name;
  db.Exec(stand_in.create_table, context);
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db.get(), stand_in.insert.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    throw ImportError(context + ": " + sqlite3_errmsg(db.get()));
  }
  Statement insert(raw);
  std::vector<JetValue> row;
  uint64_t rows = 0, odd_dates = 0;
  while (reader->Next(row)) {
    // stand_in.columns lists the source positions carried over: with column 1 of 0, 1 and 2
    // dropped it is {0, 2}, and parameter 2 takes row[2].
    for (size_t i = 0; i < stand_in.columns.size(); ++i) {
      if (!BindStandInValue(insert.get(), static_cast<int>(i + 1), row[stand_in.columns[i]])) ++odd_dates;
    }
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
      throw ImportError(context + ", row " + std::to_string(rows + 1) + ": " + sqlite3_errmsg(db.get()));
    }
    sqlite3_reset(insert.get());
    ++rows;
  }
  // Indexes after the rows: one sort each instead of an update per row.
  for (const std::string& index : stand_in.create_indexes) db.Exec(index, context);

  // The recorded count is the check on reading: 100 recorded and 97 read reports 3 of 100.
  if (rows < table.recorded_rows) {
    summary.omitted.push_back(name + ": " + std::to_string(table.recorded_rows - rows) + " of " +
                              std::to_string(table.recorded_rows) +
                              " rows could not be read (the file is damaged)");
  }
  if (odd_dates) {
    summary.notes.push_back(name + ": " + std::to_string(odd_dates) +
                            " dates outside the years 100 to 9999 kept as numbers");
  }
  summary.tables.push_back({name, rows});
}

}  // namespace

ImportSummary ImportMdb(const std::string& source, const std::string& target, const ImportOptions& options) {
  MdbFile file(source);
  CheckTarget(source, target, options.replace);

  ImportSummary summary;
  StagedFile staged(target);
  {
    Database db(staged.temporary_path());
    // The staged file is thrown away on failure, so its rollback journal can stay in memory.
    db.Exec("PRAGMA journal_mode=MEMORY", "cannot write '" + target + "'");
    db.Exec("BEGIN", "cannot write '" + target + "'");
    for (const std::string& name : file.TableNames()) {
      ImportTable(file, name, db, summary);
      // ImportTable can return without adding a table; comparing the last name keeps progress from
      // reporting the previous table again.
      if (options.progress && !summary.tables.empty() && summary.tables.back().name == name) {
        options.progress(summary.tables.back());
      }
    }
    db.Exec("COMMIT", "cannot write '" + target + "'");
    db.Close(target);
  }
  for (const MdbCatalogObject& object : file.OtherObjects()) summary.omitted.push_back(OmittedObject(object));
  staged.Commit(options.replace);
  return summary;
}

}  // namespace vrel
