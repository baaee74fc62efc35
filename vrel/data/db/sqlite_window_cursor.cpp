#include "vrel/data/db/sqlite_window_cursor.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/data/db/sql_tokens.h"
#include "vrel/data/db/statement_text_memo.h"

namespace vrel {
namespace {

// Moving back row by row reads the rows before in one window of this many, not a window per row.
constexpr int64_t kBackwardWindow = 64;

// The next significant token after tokens[i], or null.
const SqlToken* NextSignificant(const std::vector<SqlToken>& tokens, size_t i) {
  for (size_t k = i + 1; k < tokens.size(); ++k) {
    if (tokens[k].Significant()) return &tokens[k];
  }
  return nullptr;
}

// Whether the query gives the same rows each time it runs: not with random(), the clock ('now')
// or the counters of the connection.
bool SameRowsEachRun(const std::vector<SqlToken>& tokens) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    const SqlToken& t = tokens[i];
    if (t.kind == SqlTokenKind::Word &&
        (t.IsWord("random") || t.IsWord("randomblob") || t.IsWord("changes") || t.IsWord("total_changes") ||
         t.IsWord("last_insert_rowid"))) {
      const SqlToken* next = NextSignificant(tokens, i);
      if (next && next->IsPunct('(')) return false;
    }
    if (t.kind == SqlTokenKind::String && t.text.size() >= 2 &&
        LCase(Trim(t.text.substr(1, t.text.size() - 2))) == "now") {
      return false;
    }
  }
  return true;
}

// The text of tokens [from, to) without the blanks and comments at its end.
std::string TextOf(const std::vector<SqlToken>& tokens, size_t from, size_t to) {
  while (to > from && !tokens[to - 1].Significant()) --to;
  std::string text;
  for (size_t i = from; i < to; ++i) text += tokens[i].text;
  return text;
}

// Where the query ends: before the semicolon, blanks and comments that may close it.
size_t QueryEnd(const std::vector<SqlToken>& tokens) {
  size_t end = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].Significant() && !tokens[i].IsPunct(';')) end = i + 1;
  }
  return end;
}

// The query for its count: without its own last ORDER BY, which changes no count but keeps SQLite
// from counting through the parentheses (it would produce every row to count it: 55 ms instead of
// 7 ms for a million rows). A LIMIT after it stays.
std::string CountBody(const std::vector<SqlToken>& tokens, size_t end) {
  int depth = 0;
  size_t order = end, order_end = end;
  for (size_t i = 0; i < end; ++i) {
    const SqlToken& t = tokens[i];
    if (t.IsPunct('(')) ++depth;
    if (t.IsPunct(')')) --depth;
    if (depth != 0 || t.kind != SqlTokenKind::Word) continue;
    const SqlToken* next = NextSignificant(tokens, i);
    if (t.IsWord("order") && next && next->IsWord("by")) {
      order = i;
      order_end = end;
    } else if (order != end && order_end == end && t.IsWord("limit")) {
      order_end = i;
    }
  }
  if (order == end) return TextOf(tokens, 0, end);
  return TextOf(tokens, 0, order) + (order_end == end ? "" : " " + TextOf(tokens, order_end, end));
}

// What the window cursor makes of a query's text: whether it may be read in windows, its count
// statement and the body the windows select from.
struct WindowQuery {
  bool same_rows_each_run = false;
  std::string count_sql, body;
};

WindowQuery WindowQueryOf(std::string_view text) {
  thread_local StatementTextMemo<WindowQuery> memo;
  if (const WindowQuery* known = memo.Find(text)) return *known;
  std::vector<SqlToken> tokens = TokenizeSql(text);
  WindowQuery shape;
  shape.same_rows_each_run = SameRowsEachRun(tokens);
  if (shape.same_rows_each_run) {
    const size_t end = QueryEnd(tokens);
    shape.count_sql = "SELECT count(*) FROM (\n" + CountBody(tokens, end) + "\n)";
    shape.body = TextOf(tokens, 0, end);
  }
  memo.Keep(text, shape);
  return shape;
}

class WindowCursor final : public Cursor, public PendingResult {
 public:
  WindowCursor(std::shared_ptr<SqliteSession> session, const StatementTrace& trace, const std::string& body,
               sqlite3_stmt* query, int64_t count)
      : session_(std::move(session)),
        trace_(trace),
        windows_("SELECT * FROM (\n" + body + "\n) LIMIT "),
        window_sql_(windows_ + "?1 OFFSET ?2"),
        names_(SqliteColumnNames(query)),
        kinds_(SqliteColumnsOf(query)),
        width_(static_cast<int64_t>(names_.size())),
        count_(count) {
    session_->pending->Add(this);
  }
  ~WindowCursor() override {
    if (!held_) session_->pending->Remove(this);
  }

  const std::vector<std::string>& Columns() const override { return names_; }

  bool Has(int64_t index) override {
    if (index >= count_ && held_failure_) std::rethrow_exception(held_failure_);
    return index >= 0 && index < count_;
  }

  int64_t Count() override { return count_; }

  const Variant* Row(int64_t index, int64_t ahead) override {
    if (index < 0 || index >= count_) return nullptr;
    if (index >= block_first_ && index < block_first_ + block_rows_) return RowInBlock(index);
    if (held_) return nullptr;
    if (block_rows_ > 0 && index == block_first_ - 1) {
      int64_t first = std::max<int64_t>(0, index - kBackwardWindow + 1);
      OpenWindow(first, index + 1 - first);
      ReadBlock(first, index + 1 - first);
      return index < block_first_ + block_rows_ ? RowInBlock(index) : nullptr;
    }
    if (!reader_ || index < reader_next_ || index >= reader_end_) {
      // A window of the rows asked for; one that goes on where the last ended (a walk through
      // every page) runs to the end instead, so the walk costs one offset, not one per page.
      bool walking = index == reader_end_;
      OpenWindow(index, ahead > 0 && !walking ? std::min(ahead, count_ - index) : count_ - index);
    }
    while (reader_next_ < index) {
      if (!Step()) return nullptr;
    }
    ReadBlock(index, 1);
    return block_rows_ == 1 ? RowInBlock(index) : nullptr;
  }

  // Starts reading the window of rows [first, first + rows): its first row is read now.
  void ReadFirst(int64_t first, int64_t rows) {
    OpenWindow(first, rows);
    ReadBlock(first, 1);
  }

  // The rows are read into memory: from now on the cursor no longer reads the database.
  void Hold() override {
    if (held_) return;
    held_ = true;
    session_->pending->Remove(this);
    block_.clear();
    block_first_ = block_rows_ = 0;
    try {
      if (count_ > 0) {
        OpenWindow(0, count_);
        ReadBlock(0, count_);
      }
    } catch (...) {
      // The rows read so far stay; reading past them raises the failure (Has).
      held_failure_ = std::current_exception();
      block_.resize(static_cast<size_t>(block_rows_ * width_));
    }
    reader_ = SqliteStatement();
    count_ = block_rows_;
  }

 private:
  const Variant* RowInBlock(int64_t index) const { return block_.data() + (index - block_first_) * width_; }

  // The window's text takes its bounds as parameters, so that one prepared statement serves every
  // window; it is reported with the bounds written in.
  void OpenWindow(int64_t first, int64_t rows) {
    reader_ = SqliteStatement();
    ReportStatement(ReadOf(trace_,
                           windows_ + std::to_string(rows) + " OFFSET " + std::to_string(first),
                           StatementRole::kRows));
    reader_ = SqliteStatement(*session_, window_sql_);
    sqlite3_bind_int64(reader_.get(), 1, rows);
    sqlite3_bind_int64(reader_.get(), 2, first);
    reader_next_ = first;
    reader_end_ = first + rows;
  }

  // Moves the window on by one row; false when the query has no more rows than this (rows were
  // deleted since the count), and the count then shrinks to the rows there are.
  bool Step() {
    bool on_row = false;
    try {
      on_row = reader_.Step();
    } catch (...) {
      reader_ = SqliteStatement();
      throw;
    }
    if (!on_row) {
      count_ = reader_next_;
      reader_ = SqliteStatement();
      return false;
    }
    ++reader_next_;
    return true;
  }

  // Decodes up to `rows` rows from the window, starting at row `first` (where the window stands).
  void ReadBlock(int64_t first, int64_t rows) {
    block_.clear();
    block_first_ = first;
    block_rows_ = 0;
    while (block_rows_ < rows && reader_) {
      if (!Step()) break;
      AppendSqliteRow(reader_.get(), kinds_, block_);
      ++block_rows_;
      // The last row of a window ends its read of the database at once, so no lock is kept.
      if (reader_next_ == reader_end_) reader_ = SqliteStatement();
    }
  }

  std::shared_ptr<SqliteSession> session_;
  StatementTrace trace_;
  std::string windows_;     // the window's text up to its bounds
  std::string window_sql_;  // with the bounds as parameters
  std::vector<std::string> names_;
  std::vector<SqliteColumn> kinds_;
  int64_t width_;
  int64_t count_;
  std::vector<Variant> block_;  // decoded rows block_first_ .. block_first_ + block_rows_ - 1
  int64_t block_first_ = 0, block_rows_ = 0;
  SqliteStatement reader_;  // the window being read; its next row is row reader_next_
  int64_t reader_next_ = 0, reader_end_ = -1;  // -1: no window yet
  bool held_ = false;
  std::exception_ptr held_failure_;
};

// The state of the file for the count memo, read in a read transaction that `reading` is left
// holding (its statement stays on its row until it is reset), so that a count taken while it
// holds counts the file in that state, and the file is locked once for both.
std::optional<SqliteCountMemo::FileState> ReadFileState(SqliteSession& session, SqliteStatement& reading) {
  try {
    reading = SqliteStatement(session, "PRAGMA schema_version");
    if (!reading.Step()) return std::nullopt;
    int64_t schema = sqlite3_column_int64(reading.get(), 0);
    SqliteStatement data(session, "PRAGMA data_version");
    if (!data.Step()) return std::nullopt;
    return SqliteCountMemo::FileState{sqlite3_column_int64(data.get(), 0), schema,
                                      sqlite3_total_changes64(session.db)};
  } catch (const ScriptError&) {
    // A file that cannot be read now fails in the count or the window with its own message.
    reading = SqliteStatement();
    return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<Cursor> OpenSqliteWindowCursor(std::shared_ptr<SqliteSession> session, const StatementTrace& trace,
                                               sqlite3_stmt* query, std::optional<FirstRead> first_read) {
  if (!IsPlainQuery(query) || sqlite3_column_count(query) == 0) return nullptr;
  const char* text = sqlite3_sql(query);
  WindowQuery shape = WindowQueryOf(text ? text : "");
  if (!shape.same_rows_each_run) return nullptr;
  // The count is prepared only when it has to run: a remembered count was taken with the same
  // schema, under which the count statement prepared before.
  bool stands_in_parentheses = true;
  int64_t rows = 0;
  SqliteStatement reading;
  std::optional<SqliteCountMemo::FileState> state;
  try {
    state = ReadFileState(*session, reading);
    rows = session->counts.CountOf(state, shape.count_sql, [&]() -> int64_t {
      SqliteStatement count;
      try {
        count = SqliteStatement(*session, shape.count_sql);
      } catch (const ScriptError&) {
        stands_in_parentheses = false;
        throw;
      }
      ReportStatement(ReadOf(trace, shape.count_sql, StatementRole::kRowCount));
      count.Step();
      return sqlite3_column_int64(count.get(), 0);
    });
  } catch (const ScriptError&) {
    if (stands_in_parentheses) throw;
    return nullptr;  // a query that cannot stand in parentheses is stepped through instead
  }
  // The columns of a query prepared before the handle saw another connection change the schema
  // are the old ones: the handle reads the schema again (a statement on it steps) and the query is
  // prepared anew for its columns.
  SqliteStatement current;
  if (!state || session->statements->SchemaMoved(state->schema_version)) {
    SqliteStatement(*session, "SELECT 1 FROM sqlite_schema LIMIT 1").Step();
    current = SqliteStatement(session->db, text ? text : "");
  }
  auto cursor = std::make_unique<WindowCursor>(std::move(session), trace, shape.body,
                                               current ? current.get() : query, rows);
  if (first_read && first_read->count > 0 && first_read->first >= 0 && first_read->first < rows) {
    cursor->ReadFirst(first_read->first, std::min(first_read->count, rows - first_read->first));
  }
  // Otherwise the recordset holds no lock until it reads rows.
  reading = SqliteStatement();
  return cursor;
}

}  // namespace vrel
