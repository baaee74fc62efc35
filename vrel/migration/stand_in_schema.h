// The SQLite table that stands in for a Jet table: its CREATE statements and the INSERT that fills
// it, with declared types chosen so that the SQLite driver reads each value back as Jet would
// (a Yes/No as a Boolean, a Currency as a Currency, a DateTime as a Date):
//
//   Jet                      declared type                       stored as
//   Yes/No                   BIT                                 1 or 0 (SQLite's true is 1)
//   Byte, Integer, Long      BYTE, SMALLINT, INTEGER             integer
//   AutoNumber key           INTEGER PRIMARY KEY AUTOINCREMENT   integer, the file's numbers kept
//   Currency                 CURRENCY                            real
//   Single, Double           REAL, DOUBLE                        real (a Single as the Double that
//                                                                prints the same)
//   Decimal                  DECIMAL(p,s)                        number, text beyond 15 digits
//   DateTime                 DATETIME                            text "yyyy-mm-dd hh:nn:ss"
//   Text(n), Memo            VARCHAR(n), LONGTEXT                text
//   Replication ID           GUID                                text "{...}"
//   Binary(n), OLE Object    VARBINARY(n), LONGBINARY            blob
//
// Attachment and multi-valued columns (ACE) have no stand-in and are left out, with their indexes.
#pragma once

#include <string>
#include <vector>

#include "vrel/migration/jet_table.h"

namespace vrel {

struct StandInTable {
  std::string create_table;
  std::vector<std::string> create_indexes;
  std::string insert;                // INSERT with one parameter per carried column
  std::vector<size_t> columns;       // positions in JetTable::columns of the carried columns
  std::vector<std::string> omitted;  // what was not carried over, each with its reason
  std::vector<std::string> notes;    // what was carried over in another form
};

StandInTable StandInTableFor(const JetTable& table);

// The declared type of a column, without key or default; "" for a type that has no stand-in.
std::string StandInType(const JetColumn& column);

// The DEFAULT clause for a column's Jet default expression (" DEFAULT ...", or "" when it has
// none). Constants, Now(), Date(), Time() and date literals are carried; `ok` is false for any other
// expression, which the stand-in could not evaluate.
struct StandInDefault {
  bool ok = true;
  std::string clause;
};
StandInDefault StandInDefaultFor(const JetColumn& column);

}  // namespace vrel
