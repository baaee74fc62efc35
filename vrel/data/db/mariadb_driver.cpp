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

class MariaDbDriver : public Driver {
 public:
  explicit MariaDbDriver(MYSQL* mysql) : mysql_(mysql) {}
  ~MariaDbDriver() override { mysql_close(mysql_); }

  std::string Provider() const override { return "MSDASQL.1"; }

  ResultData Run(const std::string& sql) override {
    bool has_collate = false;
    std::string charset = SetNamesCharset(sql, has_collate);
    if (!charset.empty()) {
      std::string wire = WireCharsetOf(charset);
      if (mysql_set_character_set(mysql_, charset.c_str()) != 0) Fail();
      wire_ = wire;
      if (!has_collate) return {};
    }
    std::string bytes = wire_.empty() || wire_ == "utf-8" ? sql : FromUtf8(sql, wire_);
    if (mysql_real_query(mysql_, bytes.data(), bytes.size()) != 0) Fail();
    MYSQL_RES* res = mysql_store_result(mysql_);
    if (!res) {
      if (mysql_field_count(mysql_) != 0) Fail();
      return {};
    }
    ResultData result;
    try {
      Read(res, result);
    } catch (...) {
      mysql_free_result(res);
      throw;
    }
    mysql_free_result(res);
    return result;
  }

 private:
  [[noreturn]] void Fail() {
    std::string message = mysql_error(mysql_);
    db_err::Raise(db_err::kStatementFailed, Text(message));
  }

  std::string Text(std::string_view bytes) const {
    return wire_.empty() || wire_ == "utf-8" ? ToUtf8(bytes, "utf-8") : ToUtf8(bytes, wire_);
  }

  void Read(MYSQL_RES* res, ResultData& result) {
    unsigned columns = mysql_num_fields(res);
    MYSQL_FIELD* fields = mysql_fetch_fields(res);
    for (unsigned c = 0; c < columns; ++c) result.columns.push_back(Text({fields[c].name, fields[c].name_length}));
    result.values.reserve(static_cast<size_t>(mysql_num_rows(res)) * columns);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      unsigned long* lengths = mysql_fetch_lengths(res);
      for (unsigned c = 0; c < columns; ++c) {
        result.values.push_back(row[c] ? Value(fields[c], std::string_view(row[c], lengths[c])) : Variant::Null());
      }
    }
  }

  Variant Value(const MYSQL_FIELD& field, std::string_view text) const {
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
        return Variant(Text(text));
    }
  }

  MYSQL* mysql_;
  std::string wire_ = "utf-8";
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
    driver->Run("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_BACKSLASH_ESCAPES')");
  } catch (const ScriptError& e) {
    db_err::Raise(db_err::kOpenFailed, e.description());
  }
  return driver;
}

}  // namespace vrel
