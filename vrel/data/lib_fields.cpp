// Lib members that save a record: Field collects column and value pairs, Update and Insert write
// them in one statement.
#include "vrel/data/field_buffer.h"
#include "vrel/data/passed_connection.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

struct Quotes {
  std::string open;
  std::string close;
};

Quotes ColumnQuotes(const Variant& vConn) {
  ObjectPtr conn = PassedConnection(vConn);
  if (!conn) return {ThreadSettings().QuoteOpen, ThreadSettings().QuoteClose};
  if (ConnectionDialect(*conn) == "mssql") return {"[", "]"};
  return {"`", "`"};
}

std::string QuotedTable(const Variant& vTable) {
  const Settings& s = ThreadSettings();
  return s.QuoteOpen + vTable.Text() + s.QuoteClose;
}

// The buffer is emptied whatever the outcome, also when the page ends inside the statement.
struct EmptyBufferAtExit {
  ~EmptyBufferAtExit() { ResetFieldBuffer(); }
};

}  // namespace

void Lib::Field(const Variant& vField, const Variant& vValue) {
  ThreadFieldBuffer().emplace_back(vField.Text(), vValue);
}

bool Lib::Update(const Variant& vTable, const Variant& vWhere, const Variant& vConn) {
  EmptyBufferAtExit empty_buffer;
  Quotes q = ColumnQuotes(vConn);
  std::string assignments;
  for (const auto& [name, value] : ThreadFieldBuffer()) {
    if (!assignments.empty()) assignments += ",";
    assignments += q.open + name + q.close;
    // Values are written as they are: text from the request has its quotes doubled by Getvar.
    std::string text = value.Text();
    assignments += IsNum(value) && text.find('.') == std::string::npos ? "=" + text : "='" + text + "'";
  }
  Variant connection = vConn;
  std::string where;
  if (vWhere.IsObject()) {
    connection = vWhere;
  } else {
    where = vWhere.Text();
  }
  if (!where.empty()) where = " where " + where;
  return Execute("update " + QuotedTable(vTable) + " set " + assignments + where, connection);
}

bool Lib::Insert(const Variant& vTable, const Variant& vConn) {
  EmptyBufferAtExit empty_buffer;
  Quotes q = ColumnQuotes(vConn);
  std::string columns, values;
  for (const auto& [name, value] : ThreadFieldBuffer()) {
    if (!columns.empty()) {
      columns += ",";
      values += ",";
    }
    columns += q.open + name + q.close;
    std::string text = value.Text();
    values += IsNum(value) && text.find('.') == std::string::npos ? text : "'" + text + "'";
  }
  return Execute("insert into " + QuotedTable(vTable) + " (" + columns + ") values (" + values + ")", vConn);
}

}  // namespace vrel
