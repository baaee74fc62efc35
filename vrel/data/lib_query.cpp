// Lib members that run SQL text: Query, Queryx, QueryGetString, Execute, and NewConn.
#include <exception>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/data/connection_address.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/passed_connection.h"
#include "vrel/data/shared_connection.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

std::string WithPrefix(const std::string& sql) {
  return Replace(sql, "{pre}", ThreadSettings().tbPre.Text());
}

// "select top n rest" becomes "SELECT rest Limit 0,n;" for MySQL, word by word as the statement
// is split at single spaces.
std::string MySqlTopRewrite(const std::string& sql) {
  if (LCase(sql).find(" top ") == std::string::npos) return sql;
  std::vector<std::string> words = Split(sql, " ");
  // " top " may also stand further on, for instance inside a text value; only as the second word
  // does it lead to a rewrite.
  if (words.size() < 2 || LCase(words[1]) != "top") return sql;
  std::string out = "SELECT";
  // Words 0 to 2 are dropped: "select top 5 id from t" becomes "SELECT id from t Limit 0,5;".
  for (size_t i = 3; i < words.size(); ++i) out += " " + words[i];
  return out + " Limit 0," + (words.size() > 2 ? words[2] : std::string()) + ";";
}

std::string DescriptionOf(const std::exception& e) {
  if (auto* script = dynamic_cast<const ScriptError*>(&e)) return script->description();
  return e.what();
}

// A counter that holds no number, or one that ToLong refuses, is taken as 0 and so becomes 1.
void CountStatement(Variant& data_querys) {
  int32_t count = 0;
  try {
    if (data_querys.IsNumeric()) count = data_querys.ToLong();
  } catch (const ScriptError&) {
  }
  data_querys = Variant(count + 1);
}

std::shared_ptr<Recordset> RequireRecordset(const Variant& result) {
  auto rs = RecordsetOf(result);
  if (!rs) Raise(err::kObjectRequired);
  return rs;
}

}  // namespace

// Runs on the passed connection if there is one, else on the shared one. A failure while running
// does not reach the caller as an exception: the result stays empty and Errmsg holds the reason
// and the SQL as sent, after the rewrite and the prefix.
Variant Lib::Query(const Variant& vSQL, const Variant& vConn) {
  ThrowIfPageEnded();
  ObjectPtr conn = PassedConnection(vConn);
  std::string dialect = conn ? ConnectionDialect(*conn) : ThreadSettings().Dialect;
  Errmsg = "";
  std::string sql = vSQL.Text();
  if (LCase(dialect) == "mysql") sql = MySqlTopRewrite(sql);
  sql = WithPrefix(sql);
  Variant result;
  if (conn) {
    try {
      if (ConnectionState(*conn) == 1) result = ExecuteOn(*conn, sql);
    } catch (const std::exception& e) {
      Errmsg = DescriptionOf(e) + "<br />" + sql;
      result = Variant();
    }
    return result;
  }
  try {
    // Inside the try, so that a connection that cannot be made is reported in Errmsg like a failed
    // statement.
    EnsureConnection();
    result = Variant(SharedConnection()->Execute(sql));
  } catch (const std::exception& e) {
    Errmsg = DescriptionOf(e) + "<br />" + sql;
  }
  // Failed statements count too; those on a passed connection have returned above and do not.
  CountStatement(DataQuerys);
  ThrowIfPageEnded();
  return result;
}

int32_t Lib::Queryx(const Variant& vSQL, const Variant& vConn) {
  auto rs = RequireRecordset(Query(vSQL, vConn));
  std::string text = rs->Item(size_t{0}).ToString();
  if (text.empty()) return 0;
  return Variant(text).ToLong();
}

// Builds "value:label" pairs joined by ";", after the default if there is one. With default
// "0:All" and the rows (1, News) and (2, A:B) it gives "0:All;1:News;2:AB": separators inside
// values are removed so that the pairs can be split again. No rows leave just the default. The
// field list must yield at least two columns.
Variant Lib::QueryGetString(const Variant& vField, const Variant& vTableAndSQL, const Variant& vDefault) {
  std::string result = vDefault.Text();
  auto rs = RequireRecordset(Query("select " + vField.Text() + " from " + vTableAndSQL.Text()));
  auto clean = [](const Variant& value) { return Replace(Replace(value.ToString(), ":", ""), ";", ""); };
  while (!rs->Eof()) {
    if (!result.empty()) result += ";";
    result += clean(rs->Item(size_t{0})) + ":" + clean(rs->Item(size_t{1}));
    rs->MoveNext();
  }
  rs->Close();
  return result;
}

// Unlike Query it makes no MySQL rewrite of "top"; only {pre} is replaced. Success is the return
// value, and the reason for a failure is in Errmsg.
bool Lib::Execute(const Variant& vSQL, const Variant& vConn) {
  ThrowIfPageEnded();
  Errmsg = "";
  std::string sql = WithPrefix(vSQL.Text());
  ObjectPtr conn = PassedConnection(vConn);
  if (conn) {
    try {
      if (ConnectionState(*conn) == 1) ExecuteOn(*conn, sql);
    } catch (const std::exception& e) {
      Errmsg = DescriptionOf(e) + "<br />" + sql;
      return false;
    }
    return true;
  }
  bool ok = true;
  try {
    EnsureConnection();
    SharedConnection()->Execute(sql);
  } catch (const std::exception& e) {
    Errmsg = DescriptionOf(e) + "<br />" + sql;
    ok = false;
  }
  CountStatement(DataQuerys);
  ThrowIfPageEnded();
  return ok;
}

// Nothing is caught here: a bad address or a failed Open raises to the caller instead of filling
// Errmsg.
std::shared_ptr<Connection> Lib::NewConn(const Variant& Connstr, const Variant& MySqlSet) {
  std::string text = Connstr.Text();
  auto address = ParseConnectionAddress(text);
  if (!address) Raise(err::kInvalidCall, "NewConn needs a connection address (scheme://...): \"" + text + "\"");
  // An address without a provider string of its own goes to Open as it was given.
  std::string connection_string = ProviderConnectionString(*address).value_or(text);
  auto conn = NewConnectionObject();
  conn->Open(connection_string, "", "", -1);
  if (LCase(address->scheme) == "mysql") conn->Execute("SET Names '" + MySqlSet.Text() + "';");
  return conn;
}

}  // namespace vrel
