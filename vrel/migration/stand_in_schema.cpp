/*
 * Turns the definition of one Jet table into the SQL that recreates it in SQLite: a CREATE TABLE,
 * the CREATE INDEX statements and a parameterised INSERT, with lists of what was dropped or
 * altered. StandInTableFor drives the rest. It picks the row-number column first, then maps each
 * column to a type and a default, and only then writes the remaining keys and indexes, because
 * those depend on which columns were carried over. The list of carried positions ties the INSERT
 * parameters back to the source row. Nothing here runs the SQL.
 */
#include "vrel/migration/stand_in_schema.h"

#include <cctype>
#include <optional>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/data/db/jet_sql.h"

namespace vrel {
namespace {

// Doubles quotes inside an identifier, so a"b becomes "a""b" and a name with spaces stays one
// name.
std::string Quoted(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// Takes an optional sign, digits with at most one point and an optional exponent, and insists that
// nothing is left over: -1.5e3, .5 and 5. pass, while 1+1, 1e and a lone point do not. The
// strictness matters because StandInDefaultFor pastes the text into the table definition unquoted.
bool IsNumberLiteral(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == exponent) return false;
  }
  return i == s.size();
}

// The text of a Jet string literal, "..." or '...' with the quote doubled inside; nullopt otherwise.
std::optional<std::string> StringLiteral(std::string_view s) {
  if (s.size() < 2 || (s.front() != '"' && s.front() != '\'') || s.back() != s.front()) return std::nullopt;
  char quote = s.front();
  std::string text;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == quote) {
      // A quote inside must be doubled, and the closing quote cannot serve as the second of a
      // pair. This rejects "a" & "b", which begins and ends like a literal but is an expression.
      if (i + 2 >= s.size() || s[i + 1] != quote) return std::nullopt;
      ++i;
    }
    text += s[i];
  }
  return text;
}

std::string SqlString(std::string_view text) {
  std::string literal = "'";
  for (char c : text) {
    literal += c;
    if (c == '\'') literal += '\'';
  }
  return literal + "'";
}

// Expects lower-case text, as StandInDefaultFor passes it. Spaces are dropped, so "now ( )"
// matches too.
bool IsClockCall(const std::string& lower) {
  std::string compact;
  for (char c : lower) {
    if (c != ' ') compact += c;
  }
  return compact == "now()" || compact == "date()" || compact == "time()";
}

// The column that numbers the rows: the AutoNumber column that is the whole primary key, or the
// only AutoNumber column of a table without one.
std::optional<size_t> RowNumberColumn(const JetTable& table, const JetIndex* primary, bool& made_key) {
  made_key = false;
  if (primary) {
    // An existing primary key is never replaced. If it is composite, or not a LongInteger
    // AutoNumber, there is no row-number column and StandInTableFor writes the key as a table
    // constraint.
    if (primary->keys.size() != 1) return std::nullopt;
    const JetColumn& key = table.columns[primary->keys[0].column];
    if (key.auto_number && key.type == JetType::LongInteger) return primary->keys[0].column;
    return std::nullopt;
  }
  std::optional<size_t> found;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (!table.columns[i].auto_number || table.columns[i].type != JetType::LongInteger) continue;
    // With two candidates neither is chosen, and the table stays without a primary key.
    if (found) return std::nullopt;
    found = i;
  }
  made_key = found.has_value();
  return found;
}

}  // namespace

// An empty result makes StandInTableFor leave the column out. LongInteger has to be exactly
// INTEGER, because SQLite accepts AUTOINCREMENT on no other declared type.
std::string StandInType(const JetColumn& column) {
  switch (column.type) {
    case JetType::Boolean: return "BIT";
    case JetType::Byte: return "BYTE";
    case JetType::Integer: return "SMALLINT";
    case JetType::LongInteger: return "INTEGER";
    case JetType::Currency: return "CURRENCY";
    case JetType::Single: return "REAL";
    case JetType::Double: return "DOUBLE";
    case JetType::Decimal:
      return "DECIMAL(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
    case JetType::DateTime: return "DATETIME";
    case JetType::Text: return "VARCHAR(" + std::to_string(column.size) + ")";
    // LONGTEXT, not MEMO: the word TEXT gives the column text affinity, so "007" stays text.
    case JetType::Memo: return "LONGTEXT";
    case JetType::ReplicationId: return "GUID";
    case JetType::Binary: return "VARBINARY(" + std::to_string(column.size) + ")";
    case JetType::OleObject: return "LONGBINARY";
    case JetType::Complex:
    case JetType::Unknown: return "";
  }
  return "";
}

StandInDefault StandInDefaultFor(const JetColumn& column) {
  std::string expr = Trim(column.default_value);
  // The property may hold its expression with a leading equals sign, so =Now() and Now() are
  // treated alike.
  if (!expr.empty() && expr.front() == '=') expr = Trim(expr.substr(1));
  std::string lower = LCase(expr);
  if (expr.empty() || lower == "null") return {};
  if (column.type == JetType::Boolean) {
    if (lower == "yes" || lower == "true" || lower == "on") return {true, " DEFAULT 1"};
    if (lower == "no" || lower == "false" || lower == "off") return {true, " DEFAULT 0"};
    // A nonzero number counts as Yes: -1, Jet's own True, becomes DEFAULT 1.
    if (IsNumberLiteral(expr)) return {true, std::stod(expr) != 0 ? " DEFAULT 1" : " DEFAULT 0"};
    return {false, ""};
  }
  if (IsNumberLiteral(expr)) return {true, " DEFAULT " + expr};
  if (auto text = StringLiteral(expr)) return {true, " DEFAULT " + SqlString(*text)};
  if (IsClockCall(lower) || (expr.size() > 2 && expr.front() == '#' && expr.back() == '#')) {
    // The driver's own rewrite, so that these defaults write dates as every statement does.
    try {
      // A ScriptError from the rewrite costs only this default, which is then reported as omitted,
      // and does not end the import.
      return {true, JetToSqlite(" DEFAULT " + expr)};
    } catch (const ScriptError&) {
      return {false, ""};
    }
  }
  return {false, ""};
}

StandInTable StandInTableFor(const JetTable& table) {
  StandInTable out;
  std::vector<bool> carried(table.columns.size(), false);
  const JetIndex* primary = nullptr;
  for (const JetIndex& index : table.indexes) {
    if (index.primary) primary = &index;
  }
  bool made_key = false;
  std::optional<size_t> row_number = RowNumberColumn(table, primary, made_key);

  std::string definitions;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const JetColumn& column = table.columns[i];
    std::string type = StandInType(column);
    if (type.empty()) {
      out.omitted.push_back("column " + column.name + ": its type (code " + std::to_string(column.type_code) +
                            ") has no SQLite counterpart");
      continue;
    }
    carried[i] = true;
    out.columns.push_back(i);
    std::string definition = Quoted(column.name) + " " + type;
    // An empty row_number equals no index, so without a row-number column this branch is not
    // taken.
    if (row_number == i) {
      definition += " PRIMARY KEY AUTOINCREMENT";
      if (made_key) out.notes.push_back("AutoNumber column " + column.name + " made the primary key (the table had none)");
    } else if (column.auto_number) {
      out.notes.push_back("AutoNumber column " + column.name +
                          " is not the primary key: its numbers are kept, new rows get none");
    }
    StandInDefault default_clause = StandInDefaultFor(column);
    if (default_clause.ok) {
      definition += default_clause.clause;
    } else {
      out.omitted.push_back("default of column " + column.name + ": " + column.default_value +
                            " is an expression SQLite cannot evaluate");
    }
    definitions += (definitions.empty() ? "" : ", ") + definition;
  }
  // SQLite has no tables without columns. create_table stays empty here, which ImportTable takes
  // as the sign to skip the table.
  if (out.columns.empty()) {
    out.omitted.push_back("table " + table.name + ": none of its columns has an SQLite counterpart");
    return out;
  }

  // Gives the quoted key columns, or an empty string with the culprit's name in missing as soon as
  // one was not carried over. The whole key is given up rather than shortened: unique over (a, b)
  // cut down to (a) would refuse rows that the source allows. A position outside the table is
  // reported as "?".
  auto key_list = [&](const JetIndex& index, std::string& missing) {
    std::string keys;
    for (const JetIndexKey& key : index.keys) {
      if (key.column >= table.columns.size() || !carried[key.column]) {
        missing = key.column < table.columns.size() ? table.columns[key.column].name : "?";
        return std::string();
      }
      keys += (keys.empty() ? "" : ", ") + Quoted(table.columns[key.column].name) + (key.descending ? " DESC" : "");
    }
    return keys;
  };
  // A row-number column already carries PRIMARY KEY in its own definition, and SQLite rejects a
  // second one.
  if (primary && !row_number) {
    std::string missing;
    std::string keys = key_list(*primary, missing);
    if (keys.empty()) {
      out.omitted.push_back("primary key " + primary->name + ": its column " + missing + " was not carried over");
    } else {
      definitions += ", PRIMARY KEY (" + keys + ")";
    }
  }
  out.create_table = "CREATE TABLE " + Quoted(table.name) + " (" + definitions + ")";

  for (const JetIndex& index : table.indexes) {
    if (index.primary) continue;
    std::string missing;
    std::string keys = key_list(index, missing);
    if (keys.empty()) {
      out.omitted.push_back("index " + index.name + ": its column " + missing + " was not carried over");
      continue;
    }
    // Named as the driver names the indexes of Jet statements, so DROP INDEX x ON t finds them.
    out.create_indexes.push_back(std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                                 Quoted(JetIndexName(table.name, index.name)) + " ON " + Quoted(table.name) +
                                 " (" + keys + ")");
  }

  std::string names, parameters;
  // Parameters are numbered by place in out.columns, not by source position, so two carried
  // columns give (?1, ?2) wherever they stood in the Jet table.
  for (size_t i = 0; i < out.columns.size(); ++i) {
    names += (i ? ", " : "") + Quoted(table.columns[out.columns[i]].name);
    parameters += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  out.insert = "INSERT INTO " + Quoted(table.name) + " (" + names + ") VALUES (" + parameters + ")";
  return out;
}

}  // namespace vrel
