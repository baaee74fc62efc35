// Cursor: how a Recordset moves through the rows of a statement. Rows are counted from 0; a
// cursor reads (and decodes) a row only when it is asked for.
//
// Forward-only cursors keep the row being read and forget those behind it. Scrollable cursors over
// a stream keep the rows read so far and read on when a position beyond them is asked for; the
// SQLite driver has its own scrollable cursor, which counts the rows with a statement and reads them
// in windows (sqlite_window_cursor.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrel/base/variant.h"
#include "vrel/data/db/row_stream.h"

namespace vrel {

enum class CursorKind { kForwardOnly, kScrollable };

// The rows a reader will read first, when it knows them before it opens the cursor (a list page:
// its page of rows): rows [first, first + count), counted from 0.
struct FirstRead {
  int64_t first = 0;
  int64_t count = 0;
};

class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual const std::vector<std::string>& Columns() const = 0;
  // Whether row `index` exists, as far as the cursor can tell without reading it.
  virtual bool Has(int64_t index) = 0;
  // The values of row `index` (one per column), valid until the next call on the cursor; null when
  // the row is not there after all (rows deleted since they were counted). `ahead`: how many rows
  // from `index` on the reader means to read, when it knows (0 when it does not).
  virtual const Variant* Row(int64_t index, int64_t ahead) = 0;
  // The number of rows.
  virtual int64_t Count() = 0;
  // The reader will not come back to rows before `index`; a forward-only cursor lets them go.
  virtual void Forget(int64_t) {}
};

// A cursor over a stream of rows; null when `rows` is null.
std::unique_ptr<Cursor> CursorOver(std::unique_ptr<RowStream> rows, CursorKind kind);

}  // namespace vrel
