// Dates that a statement writes as text into the date columns of an SQLite database, put in the one
// sortable form of stored dates (SortableDateText, "yyyy-mm-dd hh:nn:ss").
//
// SQLite keeps the text a statement gives, so '2009-10-1' and '2009-9-30' would sort as text and
// "order by addtime" would put October before September; Jet stores dates, whatever text wrote them.
// Rewritten, when the literal reads as a date (DateSerialFromSqlText):
// - a value of INSERT ... VALUES (...) for a date column, by position in the column list (or in the
//   table when there is none);
// - a literal compared (=, <>, !=, <, >, <=, >=, BETWEEN ... AND) with a column that holds dates in
//   every table of the statement that has it, which covers UPDATE ... SET col = '...' too.
// Other text is left as it stands: a literal that is not a date, or one whose column is unknown
// (an expression, a name that a joined table holds as text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrel {

struct TableColumn {
  std::string name;
  bool holds_dates = false;
};

// The columns of the database's tables, as the rewrite asks for them.
class TableColumnSource {
 public:
  virtual ~TableColumnSource() = default;
  // The columns of `table` (any letter case) in their order; empty for an unknown table.
  virtual std::vector<TableColumn> ColumnsOf(std::string_view table) = 0;
};

// The statement with its date literals rewritten; unchanged, and without asking `columns`, when no
// text literal in it reads as a date in another form.
std::string MakeDateLiteralsSortable(std::string_view sql, TableColumnSource& columns);

}  // namespace vrel
