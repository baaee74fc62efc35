// The Jet SQL that the library and its pages send to an "access" database, rewritten for SQLite,
// which stands in for the Jet provider.
//
// Rewritten, outside string literals and quoted names, in any letter case:
// - "SELECT [DISTINCT] TOP n ..." becomes "SELECT [DISTINCT] ... LIMIT n", the limit closing the
//   select it belongs to, so TOP in sub-selects (IN (...), FROM (...) AS x) works too;
//   DISTINCTROW is DISTINCT;
// - an IDENTITY (a, b), COUNTER or AUTOINCREMENT column of CREATE TABLE becomes
//   "INTEGER ... PRIMARY KEY AUTOINCREMENT";
// - Now(), Date() and Time() read the local clock (a DEFAULT gets the parenthesised form SQLite needs),
//   and date literals (#2009-1-5#) become text; both in the sortable form of stored dates,
//   "yyyy-mm-dd hh:nn:ss" (sql_values.h). A literal that is not a date is refused, as Jet does;
// - DateDiff(interval, date1, date2) becomes an expression of SQLite's date functions
//   (jet_date_functions.h);
// - index names, which Jet keeps per table and SQLite per database, become "table.index":
//   "CREATE INDEX x ON t (...)" and "DROP INDEX x ON t" name the index "t.x";
// - "ALTER TABLE t DROP c" drops the column c.
// Everything else passes through unchanged: SQLite already reads [name], `name` and "name".
#pragma once

#include <string>
#include <string_view>

namespace vrel {

std::string JetToSqlite(std::string_view sql);

// The SQLite name of index `index` of `table`, as JetToSqlite writes it (unquoted).
std::string JetIndexName(std::string_view table, std::string_view index);

}  // namespace vrel
