// The rows of a prepared SQLite query, stepped as they are read. The statement steps one row ahead
// of the reader without decoding it, so that it knows where the rows end and lets go of its read
// lock as soon as the last row has been read, not when the recordset goes.
#pragma once

#include <memory>

#include "vrel/data/db/row_stream.h"
#include "vrel/data/db/sqlite_session.h"

namespace vrel {

std::unique_ptr<RowStream> SqliteStatementRows(std::shared_ptr<SqliteSession> session, SqliteStatement statement,
                                               const StatementTrace& trace);

}  // namespace vrel
