#include "vrel/data/db/odbc_driver.h"

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <mutex>

#include "vrel/base/date_value.h"
#include "vrel/base/text.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/sql_values.h"

namespace vrel {
namespace {

// The process's one ODBC environment: the driver manager keeps its state there and is thread-safe.
SQLHENV Environment() {
  static SQLHENV env = [] {
    SQLHENV h = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h))) return SQLHENV(SQL_NULL_HENV);
    SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return h;
  }();
  return env;
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  SQLCHAR state[6];
  SQLCHAR message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length) == SQL_SUCCESS; ++i) {
    if (!text.empty()) text += " ";
    text += reinterpret_cast<char*>(message);
  }
  return text.empty() ? "ODBC call failed" : text;
}

class StatementHandle {
 public:
  explicit StatementHandle(SQLHDBC dbc) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_))) {
      db_err::Raise(db_err::kStatementFailed, Diagnostics(SQL_HANDLE_DBC, dbc));
    }
  }
  ~StatementHandle() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
  StatementHandle(const StatementHandle&) = delete;
  StatementHandle& operator=(const StatementHandle&) = delete;
  SQLHSTMT get() const { return stmt_; }

 private:
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// The connection, shared by the driver and the results still being read from it.
struct OdbcSession {
  explicit OdbcSession(SQLHDBC handle) : dbc(handle) {}
  ~OdbcSession() {
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  }
  OdbcSession(const OdbcSession&) = delete;
  OdbcSession& operator=(const OdbcSession&) = delete;

  SQLHDBC dbc;
  std::shared_ptr<PendingResults> pending = std::make_shared<PendingResults>();
};

[[noreturn]] void Fail(SQLHSTMT stmt) { db_err::Raise(db_err::kStatementFailed, Diagnostics(SQL_HANDLE_STMT, stmt)); }

// Runs `sql` on the handle; false for a statement that has no rows to give. Many drivers (SQL
// Server without MARS among them) allow one pending result per connection: the results still open
// are held in memory first.
bool ExecuteOn(OdbcSession& session, SQLHSTMT stmt, const std::string& sql) {
  session.pending->HoldAll();
  SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                               static_cast<SQLINTEGER>(sql.size()));
  if (rc == SQL_NO_DATA) return false;
  if (!SQL_SUCCEEDED(rc)) Fail(stmt);
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  return columns > 0;
}

struct ColumnInfo {
  SQLSMALLINT type = SQL_VARCHAR;
  bool is_unsigned = false;
  bool is_money = false;
};

class OdbcRows final : public StreamedRows {
 public:
  OdbcRows(std::shared_ptr<OdbcSession> session, const StatementTrace& trace, std::unique_ptr<StatementHandle> handle)
      : StreamedRows(session->pending, trace),
        session_(std::move(session)),
        sql_(trace.sent),
        handle_(std::move(handle)) {
    SQLHSTMT stmt = handle_->get();
    try {
      SQLSMALLINT columns = 0;
      SQLNumResultCols(stmt, &columns);
      info_.resize(static_cast<size_t>(columns));
      for (SQLSMALLINT c = 1; c <= columns; ++c) {
        SQLCHAR name[512];
        SQLSMALLINT name_length = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        ColumnInfo& column = info_[static_cast<size_t>(c - 1)];
        SQLDescribeCol(stmt, c, name, sizeof name, &name_length, &column.type, &size, &decimals, &nullable);
        columns_.emplace_back(reinterpret_cast<char*>(name));
        SQLLEN is_unsigned = SQL_FALSE;
        SQLColAttribute(stmt, c, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &is_unsigned);
        column.is_unsigned = is_unsigned == SQL_TRUE;
        SQLCHAR type_name[128] = {};
        SQLSMALLINT type_name_length = 0;
        SQLColAttribute(stmt, c, SQL_DESC_TYPE_NAME, type_name, sizeof type_name, &type_name_length, nullptr);
        column.is_money = IsCurrencyTypeName(reinterpret_cast<char*>(type_name));
      }
      open_ = true;
      Begin();
    } catch (...) {
      Release();
      throw;
    }
  }
  ~OdbcRows() override { Release(); }

 private:
  void Start() override {
    if (!open_) open_ = ExecuteOn(*session_, handle_->get(), sql_);
    if (!open_) Fail(handle_->get());
  }

  bool Fetch(std::vector<Variant>& values) override {
    SQLHSTMT stmt = handle_->get();
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(rc)) Fail(stmt);
    for (SQLSMALLINT c = 1; c <= static_cast<SQLSMALLINT>(info_.size()); ++c) {
      values.push_back(Value(stmt, c, info_[static_cast<size_t>(c - 1)]));
    }
    return true;
  }

  // Closing the cursor frees the connection for the next statement; the handle stays for a restart.
  void Release() override {
    if (open_) SQLFreeStmt(handle_->get(), SQL_CLOSE);
    open_ = false;
  }

  // Reads a character or binary value in pieces; nullopt for NULL.
  static std::optional<std::string> Chunks(SQLHSTMT stmt, SQLSMALLINT c, SQLSMALLINT c_type) {
    std::string data;
    char buffer[8192];
    const size_t terminator = c_type == SQL_C_CHAR ? 1 : 0;
    for (;;) {
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), c_type, buffer, sizeof buffer, &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) Fail(stmt);
      if (indicator == SQL_NULL_DATA) return std::nullopt;
      size_t piece = sizeof buffer - terminator;
      if (indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) < piece) piece = static_cast<size_t>(indicator);
      data.append(buffer, piece);
      if (rc == SQL_SUCCESS) break;  // the last piece
    }
    return data;
  }

  static Variant Value(SQLHSTMT stmt, SQLSMALLINT c, const ColumnInfo& column) {
    SQLLEN indicator = 0;
    switch (column.type) {
      case SQL_BIT: {
        unsigned char v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_BIT, &v, sizeof v, &indicator))) Fail(stmt);
        return indicator == SQL_NULL_DATA ? Variant::Null() : Variant(v != 0);
      }
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT: {
        if (column.is_unsigned && column.type == SQL_BIGINT) {
          SQLUBIGINT v = 0;
          if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_UBIGINT, &v, sizeof v, &indicator))) Fail(stmt);
          if (indicator == SQL_NULL_DATA) return Variant::Null();
          return v <= static_cast<SQLUBIGINT>(INT64_MAX) ? Variant::FromInt64(static_cast<int64_t>(v))
                                                        : Variant(static_cast<double>(v));
        }
        SQLBIGINT v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_SBIGINT, &v, sizeof v, &indicator))) Fail(stmt);
        return indicator == SQL_NULL_DATA ? Variant::Null() : Variant::FromInt64(v);
      }
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_DECIMAL:
      case SQL_NUMERIC: {
        double v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_DOUBLE, &v, sizeof v, &indicator))) Fail(stmt);
        if (indicator == SQL_NULL_DATA) return Variant::Null();
        return column.is_money ? Variant::FromCurrency(v) : Variant(v);
      }
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIME:
      case SQL_TYPE_TIMESTAMP:
      case SQL_DATE:
      case SQL_TIME:
      case SQL_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator))) Fail(stmt);
        if (indicator == SQL_NULL_DATA) return Variant::Null();
        DateParts parts;
        if (column.type != SQL_TYPE_TIME && column.type != SQL_TIME) {
          parts.year = ts.year;
          parts.month = ts.month;
          parts.day = ts.day;
        }
        parts.hour = ts.hour;
        parts.minute = ts.minute;
        parts.second = ts.second;
        auto serial = SerialFromParts(parts);
        return serial ? Variant::Date(*serial) : Variant::Null();
      }
      case SQL_BINARY:
      case SQL_VARBINARY:
      case SQL_LONGVARBINARY: {
        auto bytes = Chunks(stmt, c, SQL_C_BINARY);
        return bytes ? ByteArrayValue(bytes->data(), bytes->size()) : Variant::Null();
      }
      default: {
        auto text = Chunks(stmt, c, SQL_C_CHAR);
        return text ? Variant(std::move(*text)) : Variant::Null();
      }
    }
  }

  std::shared_ptr<OdbcSession> session_;
  std::string sql_;  // for a restart
  std::unique_ptr<StatementHandle> handle_;
  std::vector<ColumnInfo> info_;
  bool open_ = false;
};

class OdbcDriver : public Driver {
 public:
  OdbcDriver(SQLHDBC dbc, std::string provider)
      : session_(std::make_shared<OdbcSession>(dbc)), provider_(std::move(provider)) {}

  std::string Provider() const override { return provider_; }

  std::unique_ptr<RowStream> Execute(const StatementTrace& statement) override {
    auto handle = std::make_unique<StatementHandle>(session_->dbc);
    if (!ExecuteOn(*session_, handle->get(), statement.sent)) return nullptr;
    return std::make_unique<OdbcRows>(session_, statement, std::move(handle));
  }

 private:
  std::shared_ptr<OdbcSession> session_;
  std::string provider_;
};

}  // namespace

std::string FreeTdsConnectionString(const ConnectionString& settings) {
  std::string server = settings.Get({"data source", "server", "address"}, "(local)");
  std::string port;
  if (size_t comma = server.find(','); comma != std::string::npos) {
    port = Trim(server.substr(comma + 1));
    server = Trim(server.substr(0, comma));
  }
  std::string lower = LCase(server);
  if (lower == "(local)" || lower == "." || lower == "localhost" || lower.empty()) server = "127.0.0.1";
  else if (lower.starts_with("(local)\\") || lower.starts_with(".\\")) server = "127.0.0.1" + server.substr(server.find('\\'));
  auto braced = [](const std::string& value) {
    std::string out = "{";
    for (char ch : value) {
      out += ch;
      if (ch == '}') out += '}';
    }
    return out + "}";
  };
  std::string text = "Driver=FreeTDS;Server=" + braced(server) + ";";
  text += "Port=" + (port.empty() ? std::string("1433") : port) + ";";
  text += "Database=" + braced(settings.Get({"initial catalog", "database"})) + ";";
  text += "UID=" + braced(settings.Get({"user id", "uid"})) + ";";
  text += "PWD=" + braced(settings.Get({"password", "pwd"})) + ";";
  text += "TDS_Version=7.3;ClientCharset=UTF-8;";
  return text;
}

std::unique_ptr<Driver> OpenOdbcDriver(std::string_view connection_string, const ConnectionString& settings) {
  SQLHENV env = Environment();
  if (env == SQL_NULL_HENV) db_err::Raise(db_err::kOpenFailed, "The ODBC driver manager cannot be started.");
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    db_err::Raise(db_err::kOpenFailed, Diagnostics(SQL_HANDLE_ENV, env));
  }
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
  // ADO's "Provider=MSDASQL" names ODBC itself; the driver manager has no use for it.
  std::string text;
  ConnectionString given(connection_string);
  for (const auto& [key, value] : given.pairs()) {
    if (key == "provider") continue;
    text += key + "=";
    text += value.find_first_of(";{} ") == std::string::npos ? value : "{" + Replace(value, "}", "}}") + "}";
    text += ";";
  }
  SQLCHAR out[1024];
  SQLSMALLINT out_length = 0;
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLSMALLINT>(text.size()),
                                  out, sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    std::string message = Diagnostics(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    db_err::Raise(db_err::kOpenFailed, message);
  }
  std::string provider = LCase(settings.Get({"provider"}));
  return std::make_unique<OdbcDriver>(dbc, provider.starts_with("sqloledb") ? "SQLOLEDB.1" : "MSDASQL.1");
}

}  // namespace vrel
