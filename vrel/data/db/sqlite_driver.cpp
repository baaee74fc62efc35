#include "vrel/data/db/sqlite_driver.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vrel/base/drive_map.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/jet_sql.h"
#include "vrel/data/db/sql_tokens.h"
#include "vrel/data/db/sql_values.h"
#include "vrel/data/db/sqlite_session.h"
#include "vrel/data/db/sqlite_statement_rows.h"
#include "vrel/data/db/sqlite_window_cursor.h"
#include "vrel/data/db/statement_text_memo.h"
#include "vrel/data/db/sortable_date_literals.h"
#include "vrel/data/db/sqlite_table_columns.h"

namespace vrel {
namespace {

constexpr const char* kProvider = "Microsoft.Jet.OLEDB.4.0";

std::string PosixPathOfSource(std::string_view data_source) {
  std::string source = Trim(data_source);
  if (!source.empty() && source.front() == '/') return source;
  if (auto posix = PosixPathOf(source)) return *posix;
  db_err::Raise(db_err::kOpenFailed, "Could not find file '" + source +
                                         "': it is not a path on a mapped drive.");
}

// The identity of the database file at `path`, which must be a regular file.
SqliteFileId DatabaseFileId(const std::string& path, std::string_view shown, bool& empty) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    db_err::Raise(db_err::kOpenFailed, "Could not find file '" + std::string(shown) + "'.");
  }
  if (!S_ISREG(info.st_mode)) {
    db_err::Raise(db_err::kOpenFailed, "'" + std::string(shown) + "' is not a database file.");
  }
  empty = info.st_size == 0;
  return SqliteFileId{info.st_dev, info.st_ino};
}

// Jet keeps "Standard Jet DB" (ACE: "Standard ACE DB") at offset 4 of its files; SQLite starts its
// own with "SQLite format 3".
void CheckDatabaseHead(const std::string& path, std::string_view shown) {
  char head[32] = {};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) db_err::Raise(db_err::kOpenFailed, "Cannot open '" + std::string(shown) + "': " + std::strerror(errno));
  ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  std::string_view bytes(head, got > 0 ? static_cast<size_t>(got) : 0);
  if (bytes.find("Standard Jet DB") != std::string_view::npos ||
      bytes.find("Standard ACE DB") != std::string_view::npos) {
    db_err::Raise(db_err::kOpenFailed,
                  "'" + std::string(shown) +
                      "' is a Microsoft Access (Jet) database. This server opens Access addresses as "
                      "SQLite databases: convert it with `vrel import-mdb " + path +
                      " OUT.db` and set DB to the new file.");
  }
  if (!bytes.starts_with(std::string_view("SQLite format 3\0", 16))) {
    db_err::Raise(db_err::kOpenFailed, "'" + std::string(shown) + "' is not a database file.");
  }
}

// SQLite's memory statistics take one process-wide mutex on every allocation, which serialises
// the worker threads (under load most of their time went to that lock); nothing here reads them.
// The setting only takes before SQLite starts, hence at load time.
[[maybe_unused]] const int kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

bool OnlyBlanksLeft(const char* tail) {
  if (!tail) return true;
  for (const SqlToken& t : TokenizeSql(tail)) {
    if (t.Significant() && !t.IsPunct(';')) return false;
  }
  return true;
}

// Tells whether the date literal rewrite looked at the tables' columns.
struct ColumnsAsked : TableColumnSource {
  explicit ColumnsAsked(TableColumnSource& source) : source(source) {}
  std::vector<TableColumn> ColumnsOf(std::string_view table) override {
    asked = true;
    return source.ColumnsOf(table);
  }
  TableColumnSource& source;
  bool asked = false;
};

class SqliteDriver : public Driver {
 public:
  SqliteDriver(KeptSqliteHandle handle, SqliteFileId file)
      : session_(std::make_shared<SqliteSession>(std::move(handle), file)),
        db_(session_->db),
        table_columns_(session_->db) {}

  std::string Provider() const override { return kProvider; }
  // The Jet rewrite depends on the text alone; the date literals depend on the tables' columns
  // only when the rewrite has to ask for them, and only a translation that did not ask is kept.
  std::string Translate(std::string_view sql) const override {
    thread_local StatementTextMemo<std::string> translations;
    if (const std::string* known = translations.Find(sql)) return *known;
    ColumnsAsked columns(table_columns_);
    std::string sent = MakeDateLiteralsSortable(JetToSqlite(sql), columns);
    if (!columns.asked) translations.Keep(sql, sent);
    return sent;
  }

  std::unique_ptr<RowStream> Execute(const StatementTrace& statement) override {
    return WithJetColumnDefaults(statement.sent, [&] { return Rows(statement, Prepare(statement.sent)); });
  }

  std::unique_ptr<Cursor> OpenCursor(const StatementTrace& statement, CursorKind kind,
                                     std::optional<FirstRead> first_read) override {
    return WithJetColumnDefaults(statement.sent, [&]() -> std::unique_ptr<Cursor> {
      SqliteStatement query = Prepare(statement.sent);
      if (kind == CursorKind::kScrollable) {
        if (auto windows = OpenSqliteWindowCursor(session_, statement, query.get(), first_read)) return windows;
      }
      return CursorOver(Rows(statement, std::move(query)), kind);
    });
  }

 private:
  template <typename Run>
  auto WithJetColumnDefaults(const std::string& sql, Run run) -> decltype(run()) {
    try {
      return run();
    } catch (const ScriptError& e) {
      if (e.description().find("non-constant default") == std::string::npos) throw;
      AddColumnWithNonConstantDefault(sql);
      return nullptr;
    }
  }

  SqliteStatement Prepare(const std::string& sql) {
    const char* tail = nullptr;
    SqliteStatement statement(*session_, sql, &tail);
    if (!statement) db_err::Raise(db_err::kStatementFailed, "Invalid SQL statement: the statement is empty.");
    // One statement per call, as Jet has it: a second one is refused rather than run unseen.
    if (!OnlyBlanksLeft(tail)) db_err::Raise(db_err::kStatementFailed, "Characters found after end of SQL statement.");
    return statement;
  }

  // A plain query streams. Anything else may change what the open cursors read, or end their
  // transaction: they read their rows into memory first, and the statement runs to its end here,
  // so that its effect does not wait on a reader (rows it returns, as with RETURNING, are kept).
  std::unique_ptr<RowStream> Rows(const StatementTrace& trace, SqliteStatement statement) {
    if (IsPlainQuery(statement.get())) return SqliteStatementRows(session_, std::move(statement), trace);
    session_->pending->HoldAll();
    ResultData result;
    result.columns = SqliteColumnNames(statement.get());
    std::vector<SqliteColumn> kinds = SqliteColumnsOf(statement.get());
    while (statement.Step()) AppendSqliteRow(statement.get(), kinds, result.values);
    return StreamOf(std::move(result));
  }

  void Exec(const std::string& sql) { Rows(StatementTrace{kProvider, sql, sql}, Prepare(sql)); }

  // SQLite adds a column whose default is an expression (Now()) only to an empty table. Jet adds it
  // to any table, leaving the existing rows Null: add the column without the default, then write
  // the default into the table's definition, as SQLite documents for changing a column default.
  void AddColumnWithNonConstantDefault(const std::string& sql) {
    std::vector<SqlToken> tokens = TokenizeSql(sql);
    std::vector<size_t> sig;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].Significant()) sig.push_back(i);
    }
    if (sig.size() < 5 || !tokens[sig[0]].IsWord("alter") || !tokens[sig[1]].IsWord("table") ||
        !tokens[sig[3]].IsWord("add")) {
      db_err::Raise(db_err::kStatementFailed, "Cannot add a column with non-constant default");
    }
    std::string table = SqlNameOf(tokens[sig[2]]);
    size_t def_start = sig[tokens[sig[4]].IsWord("column") ? 5 : 4];
    size_t default_at = tokens.size(), default_end = tokens.size();
    for (size_t k = 0; k < sig.size(); ++k) {
      if (sig[k] > def_start && tokens[sig[k]].IsWord("default") && k + 1 < sig.size() &&
          tokens[sig[k + 1]].IsPunct('(')) {
        default_at = sig[k];
        int depth = 0;
        for (size_t i = sig[k + 1]; i < tokens.size(); ++i) {
          if (tokens[i].IsPunct('(')) ++depth;
          if (tokens[i].IsPunct(')') && --depth == 0) {
            default_end = i + 1;
            break;
          }
        }
        break;
      }
    }
    if (default_at == tokens.size() || default_end == tokens.size() + 1) {
      db_err::Raise(db_err::kStatementFailed, "Cannot add a column with non-constant default");
    }
    auto join = [&](size_t from, size_t to) {
      std::string text;
      for (size_t i = from; i < to && i < tokens.size(); ++i) text += tokens[i].text;
      return text;
    };
    std::string before_default = RTrim(join(0, default_at));
    std::string plain_definition = Trim(join(def_start, default_at));
    std::string full_definition = Trim(join(def_start, default_end)) + join(default_end, tokens.size());
    while (!full_definition.empty() && (full_definition.back() == ';' || full_definition.back() == ' ')) {
      full_definition.pop_back();
    }

    Exec("SAVEPOINT jet_add_column");
    try {
      Exec(before_default + join(default_end, tokens.size()));
      std::string schema_sql;
      {
        const char* tail = nullptr;
        SqliteStatement read(db_, "SELECT sql FROM sqlite_schema WHERE type='table' AND name=?1 COLLATE NOCASE", &tail);
        sqlite3_bind_text(read.get(), 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(read.get()) == SQLITE_ROW) {
          schema_sql = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
        }
      }
      size_t at = schema_sql.rfind(plain_definition);
      if (at == std::string::npos) db_err::Raise(db_err::kStatementFailed, "Cannot add a column with non-constant default");
      schema_sql.replace(at, plain_definition.size(), full_definition);
      int version = 0;
      {
        const char* tail = nullptr;
        SqliteStatement read(db_, "PRAGMA schema_version", &tail);
        if (sqlite3_step(read.get()) == SQLITE_ROW) version = sqlite3_column_int(read.get(), 0);
      }
      Exec("PRAGMA writable_schema=ON");
      {
        const char* tail = nullptr;
        SqliteStatement write(db_, "UPDATE sqlite_schema SET sql=?1 WHERE type='table' AND name=?2 COLLATE NOCASE", &tail);
        sqlite3_bind_text(write.get(), 1, schema_sql.c_str(), static_cast<int>(schema_sql.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(write.get(), 2, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(write.get()) != SQLITE_DONE) db_err::Raise(db_err::kStatementFailed, sqlite3_errmsg(db_));
      }
      Exec("PRAGMA schema_version=" + std::to_string(version + 1));
      Exec("PRAGMA writable_schema=OFF");
      Exec("RELEASE jet_add_column");
    } catch (...) {
      sqlite3_exec(db_, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, "ROLLBACK TO jet_add_column; RELEASE jet_add_column", nullptr, nullptr, nullptr);
      throw;
    }
  }

  std::shared_ptr<SqliteSession> session_;
  sqlite3* db_;  // the session's
  mutable SqliteTableColumns table_columns_;  // a cache: Translate stays a question about the text
};

}  // namespace

Variant SqliteColumnValue(sqlite3_stmt* stmt, int c, const SqliteColumn& column) {
  switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_NULL: return Variant::Null();
    case SQLITE_INTEGER: {
      sqlite3_int64 v = sqlite3_column_int64(stmt, c);
      if (column.is_boolean) return Variant(v != 0);
      if (column.is_currency) return Variant::FromCurrency(static_cast<double>(v));
      return Variant::FromInt64(v);
    }
    case SQLITE_FLOAT: {
      double v = sqlite3_column_double(stmt, c);
      if (column.is_currency) return Variant::FromCurrency(v);
      return Variant(v);
    }
    case SQLITE_BLOB:
      return ByteArrayValue(sqlite3_column_blob(stmt, c), static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
    default: {
      std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                            static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
      if (column.is_date) {
        if (auto serial = DateSerialFromSqlText(text)) return Variant::Date(*serial);
      }
      return Variant(std::string(text));
    }
  }
}

std::unique_ptr<Driver> OpenSqliteDriver(std::string_view data_source) {
  std::string path = PosixPathOfSource(data_source);
  bool empty = false;
  SqliteFileId file = DatabaseFileId(path, Trim(data_source), empty);
  // A kept handle has read this very file as a database already.
  if (auto kept = TakeKeptSqliteHandle(file)) return std::make_unique<SqliteDriver>(std::move(*kept), file);
  if (!empty) CheckDatabaseHead(path, Trim(data_source));  // an empty file is an empty SQLite database
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    db_err::Raise(db_err::kOpenFailed, "Cannot open '" + Trim(data_source) + "': " + message);
  }
  KeptSqliteHandle opened;
  opened.db = db;
  return std::make_unique<SqliteDriver>(std::move(opened), file);
}

void CreateSqliteDatabase(std::string_view data_source) {
  std::string path = PosixPathOfSource(data_source);
  // O_EXCL: two pages creating the same file at once must not both think they made it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) db_err::Raise(db_err::kDatabaseExists);
    db_err::Raise(db_err::kOpenFailed, "Cannot create '" + Trim(data_source) + "': " + std::strerror(errno));
  }
  ::close(fd);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // VACUUM writes the file header, so that the new file is a database file from the start.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    std::remove(path.c_str());
    db_err::Raise(db_err::kOpenFailed, "Cannot create '" + Trim(data_source) + "': " + message);
  }
  sqlite3_close_v2(db);
}

}  // namespace vrel
