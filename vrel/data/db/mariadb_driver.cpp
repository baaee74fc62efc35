#include "vrel/data/db/mariadb_driver.h"

#include <mysql.h>

#include <charconv>
#include <cstdlib>
#include <mutex>

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/sql_tokens.h"
#include "vrel/data/db/sql_values.h"

namespace vrel {
namespace {

constexpr unsigned kBinaryCharset = 63;

// The iconv name of a MySQL character set; "" for binary (bytes pass unchanged).
std::string WireCharsetOf(std::string_view mysql_name) {
  std::string name = LCase(mysql_name);
  if (name == "utf8" || name == "utf8mb3" || name == "utf8mb4") return "utf-8";
  if (name == "binary") return "";
  if (name == "latin1") return "windows-1252";  // MySQL's latin1 is code page 1252
  if (name == "gb2312" || name == "gbk") return "gbk";
  if (name == "sjis" || name == "cp932") return "shift_jis";
  if (name == "ujis" || name == "eucjpms") return "euc-jp";
  if (name == "euckr") return "euc-kr";
  if (name == "ascii") return "us-ascii";
  if (name == "koi8r") return "koi8-r";
  if (name.starts_with("cp125")) return "windows-" + name.substr(2);
  if (IsKnownCharset(name)) return name;
  db_err::Raise(db_err::kStatementFailed, "Unknown character set: '" + std::string(mysql_name) + "'");
}

// The character set of a "SET NAMES x [COLLATE y]" statement, or "" for any other statement.
std::string SetNamesCharset(std::string_view sql, bool& has_collate) {
  std::vector<SqlToken> sig;
  for (const SqlToken& t : TokenizeSql(sql)) {
    if (t.Significant() && !t.IsPunct(';')) sig.push_back(t);
  }
  if (sig.size() < 3 || !sig[0].IsWord("set") || !sig[1].IsWord("names") || sig[2].IsWord("default")) return "";
  has_collate = sig.size() > 3;
  if (sig.size() != 3 && !(sig.size() == 5 && sig[3].IsWord("collate"))) return "";
  if (sig[2].kind == SqlTokenKind::String) {
    std::string_view text = sig[2].text.substr(1);
    if (!text.empty() && text.back() == '\'') text.remove_suffix(1);
    return std::string(text);
  }
  return SqlNameOf(sig[2]);
}

Variant IntegerValue(std::string_view text, bool is_unsigned) {
  if (is_unsigned) {
    uint64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v <= static_cast<uint64_t>(INT64_MAX) ? Variant::FromInt64(static_cast<int64_t>(v))
                                                 : Variant(static_cast<double>(v));
  }
  int64_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return Variant::FromInt64(v);
}

Variant DoubleValue(std::string_view text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return Variant(v);
}

// The connection, shared by the driver and the results still being read from it.
struct MariaDbSession {
  explicit MariaDbSession(MYSQL* handle) : mysql(handle) {}
  ~MariaDbSession() { mysql_close(mysql); }
  MariaDbSession(const MariaDbSession&) = delete;
  MariaDbSession& operator=(const MariaDbSession&) = delete;

  [[noreturn]] void Fail() const { db_err::Raise(db_err::kStatementFailed, Text(mysql_error(mysql), wire)); }

  // Sends `bytes`; its result, not yet read, or null for a statement without rows. The protocol
  // has one result pending per connection: the results still open are held in memory first.
  MYSQL_RES* Query(const std::string& bytes) {
    pending->HoldAll();
    if (mysql_real_query(mysql, bytes.data(), bytes.size()) != 0) Fail();
    MYSQL_RES* res = mysql_use_result(mysql);
    if (!res && mysql_field_count(mysql) != 0) Fail();
    return res;
  }

  static std::string Text(std::string_view bytes, const std::string& wire) {
    return wire.empty() || wire == "utf-8" ? ToUtf8(bytes, "utf-8") : ToUtf8(bytes, wire);
  }

  MYSQL* mysql;
  std::string wire = "utf-8";  // the character set of the connection, after SET NAMES
  std::shared_ptr<PendingResults> pending = std::make_shared<PendingResults>();
};

// What decoding a column needs of its MYSQL_FIELD, which lives only as long as the result.
struct FieldType {
  enum_field_types type;
  unsigned flags;
  unsigned charsetnr;
  unsigned long length;
};

class MariaDbRows final : public StreamedRows {
 public:
  MariaDbRows(std::shared_ptr<MariaDbSession> session, const StatementTrace& trace, std::string bytes, MYSQL_RES* res)
      : StreamedRows(session->pending, trace),
        session_(std::move(session)),
        bytes_(std::move(bytes)),
        wire_(session_->wire),
        res_(res) {
    try {
      unsigned columns = mysql_num_fields(res_);
      MYSQL_FIELD* fields = mysql_fetch_fields(res_);
      for (unsigned c = 0; c < columns; ++c) {
        columns_.push_back(MariaDbSession::Text({fields[c].name, fields[c].name_length}, wire_));
        fields_.push_back({fields[c].type, fields[c].flags, fields[c].charsetnr, fields[c].length});
      }
      Begin();
    } catch (...) {
      Release();  // the connection must not be left with a result pending
      throw;
    }
  }
  ~MariaDbRows() override { Release(); }

 private:
  void Start() override {
    if (!res_) res_ = session_->Query(bytes_);
    if (!res_) session_->Fail();
  }

  bool Fetch(std::vector<Variant>& values) override {
    MYSQL_ROW row = mysql_fetch_row(res_);
    if (!row) {
      if (mysql_errno(session_->mysql) != 0) session_->Fail();
      return false;
    }
    unsigned long* lengths = mysql_fetch_lengths(res_);
    for (size_t c = 0; c < fields_.size(); ++c) {
      values.push_back(row[c] ? Value(fields_[c], std::string_view(row[c], lengths[c])) : Variant::Null());
    }
    return true;
  }

  // Freeing a result that is still being read reads the rest of it off the connection.
  void Release() override {
    if (res_) mysql_free_result(res_);
    res_ = nullptr;
  }

  Variant Value(const FieldType& field, std::string_view text) const {
    switch (field.type) {
      case MYSQL_TYPE_TINY:
      case MYSQL_TYPE_SHORT:
      case MYSQL_TYPE_LONG:
      case MYSQL_TYPE_INT24:
      case MYSQL_TYPE_LONGLONG:
      case MYSQL_TYPE_YEAR: return IntegerValue(text, (field.flags & UNSIGNED_FLAG) != 0);
      case MYSQL_TYPE_FLOAT:
      case MYSQL_TYPE_DOUBLE:
      case MYSQL_TYPE_DECIMAL:
      case MYSQL_TYPE_NEWDECIMAL: return DoubleValue(text);
      case MYSQL_TYPE_BIT: {
        uint64_t v = 0;
        for (unsigned char b : text) v = (v << 8) | b;
        if (field.length == 1) return Variant(v != 0);
        return Variant::FromInt64(static_cast<int64_t>(v));
      }
      case MYSQL_TYPE_DATE:
      case MYSQL_TYPE_NEWDATE:
      case MYSQL_TYPE_DATETIME:
      case MYSQL_TYPE_TIMESTAMP:
      case MYSQL_TYPE_TIME: {
        if (auto serial = DateSerialFromSqlText(text)) return Variant::Date(*serial);
        // The zero date stands for no date; a time beyond one day stays text.
        if (text.starts_with("0000-00-00")) return Variant::Null();
        return Variant(std::string(text));
      }
      case MYSQL_TYPE_NULL: return Variant::Null();
      case MYSQL_TYPE_GEOMETRY: return ByteArrayValue(text.data(), text.size());
      default:
        if (field.charsetnr == kBinaryCharset) return ByteArrayValue(text.data(), text.size());
        return Variant(MariaDbSession::Text(text, wire_));
    }
  }

  std::shared_ptr<MariaDbSession> session_;
  std::string bytes_;  // the statement as sent, for a restart
  std::string wire_;   // the character set the result came in
  std::vector<FieldType> fields_;
  MYSQL_RES* res_;
};

class MariaDbDriver : public Driver {
 public:
  explicit MariaDbDriver(MYSQL* mysql) : session_(std::make_shared<MariaDbSession>(mysql)) {}

  std::string Provider() const override { return "MSDASQL.1"; }

  std::unique_ptr<RowStream> Execute(const StatementTrace& statement) override {
    const std::string& sql = statement.sent;
    bool has_collate = false;
    std::string charset = SetNamesCharset(sql, has_collate);
    if (!charset.empty()) {
      std::string wire = WireCharsetOf(charset);
      session_->pending->HoldAll();
      if (mysql_set_character_set(session_->mysql, charset.c_str()) != 0) session_->Fail();
      session_->wire = wire;
      if (!has_collate) return nullptr;
    }
    const std::string& wire = session_->wire;
    std::string bytes = wire.empty() || wire == "utf-8" ? sql : FromUtf8(sql, wire);
    MYSQL_RES* res = session_->Query(bytes);
    if (!res) return nullptr;
    return std::make_unique<MariaDbRows>(session_, statement, std::move(bytes), res);
  }

 private:
  std::shared_ptr<MariaDbSession> session_;
};

}  // namespace

std::unique_ptr<Driver> OpenMariaDbDriver(const ConnectionString& settings) {
  static std::once_flag library_once;
  std::call_once(library_once, [] { mysql_library_init(0, nullptr, nullptr); });

  MYSQL* mysql = mysql_init(nullptr);
  if (!mysql) db_err::Raise(db_err::kOpenFailed, "Out of memory");
  unsigned timeout = 10;
  mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // LOAD DATA LOCAL would let the server ask for any file this process can read.
  unsigned no_local_files = 0;
  mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &no_local_files);

  std::string host = settings.Get({"server", "host"}, "localhost");
  std::string user = settings.Get({"user id", "uid", "user"});
  std::string password = settings.Get({"password", "pwd"});
  std::string database = settings.Get({"database", "db"});
  std::string socket = settings.Get({"socket"});
  // libmariadb reads MYSQL_UNIX_PORT once per process; read it at each connection instead.
  if (const char* env = std::getenv("MYSQL_UNIX_PORT"); socket.empty() && env) socket = env;
  unsigned port = 0;
  std::string port_text = settings.Get({"port"});
  std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);

  if (!mysql_real_connect(mysql, host.c_str(), user.c_str(), password.c_str(),
                          database.empty() ? nullptr : database.c_str(), port,
                          socket.empty() ? nullptr : socket.c_str(), 0)) {
    std::string message = mysql_error(mysql);
    mysql_close(mysql);
    db_err::Raise(db_err::kOpenFailed, ToUtf8(message, "utf-8"));
  }
  auto driver = std::make_unique<MariaDbDriver>(mysql);
  // With backslashes as ordinary characters, a literal whose quotes are doubled cannot be ended
  // early by a "\'" from the request.
  try {
    const std::string sql = "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_BACKSLASH_ESCAPES')";
    driver->Execute(StatementTrace{driver->Provider(), sql, sql});
  } catch (const ScriptError& e) {
    db_err::Raise(db_err::kOpenFailed, e.description());
  }
  return driver;
}

}  // namespace vrel
