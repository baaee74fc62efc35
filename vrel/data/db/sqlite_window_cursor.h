// The scrollable cursor of SQLite queries (keyset, dynamic and static recordsets): it reads no more
// than it is asked for. RecordCount comes from "SELECT count(*) FROM (query)", and rows from
// windows "SELECT * FROM (query) LIMIT n OFFSET m" of the same query when the position moves to
// them, so a page of a large table costs a count and one page of rows. The cursor keeps its
// position, the count and the row being read; values are decoded as rows are read. A window read to
// its end lets go of the file at once; one read on row by row (MoveNext, or GetRows page after
// page) stays open, stepping, until its last row or until the recordset closes.
//
// Windows must see the rows the count saw:
// - only plain queries (SELECT, WITH) whose rows come out the same on each run are read in windows:
//   not those with random(), the clock ('now'), changes() and the like. Others (PRAGMA, a write with
//   RETURNING, ...) are stepped through and kept as they are read, as any forward stream is;
// - a statement on the same connection that writes or ends a transaction makes the cursor read its
//   rows into memory first (PendingResult::Hold), so that what it shows does not move under it;
// - another connection may still delete rows between windows: positions past the rows left then
//   read as no row and the count shrinks to what is left, as an ADO keyset shows deleted rows as
//   holes.
#pragma once

#include <memory>
#include <optional>

#include "vrel/data/db/cursor.h"
#include "vrel/data/db/sqlite_session.h"
#include "vrel/data/db/statement_trace.h"

namespace vrel {

// A window cursor over the prepared `query` (which it does not run); null when the query cannot be
// read in windows. Raises when the count fails. With `first_read`, the window of those rows is
// opened in the read transaction the count was taken in, so that the file is locked once for the
// count and the page; the cursor then holds its read until those rows have been read.
std::unique_ptr<Cursor> OpenSqliteWindowCursor(std::shared_ptr<SqliteSession> session, const StatementTrace& trace,
                                               sqlite3_stmt* query, std::optional<FirstRead> first_read = {});

}  // namespace vrel
