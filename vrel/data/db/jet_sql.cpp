#include "vrel/data/db/jet_sql.h"

#include <vector>

#include "vrel/base/text.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/jet_date_functions.h"
#include "vrel/data/db/sql_tokens.h"
#include "vrel/data/db/sql_values.h"

namespace vrel {
namespace {

std::string QuoteName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

bool IsWholeNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

class Rewriter {
 public:
  explicit Rewriter(std::string_view sql) : tokens_(TokenizeSql(sql)), n_(tokens_.size()) {
    text_.reserve(n_);
    for (const SqlToken& t : tokens_) text_.emplace_back(t.text);
    before_.resize(n_ + 1);
  }

  std::string Run() {
    RewriteStatementHead();
    RewriteBody();
    std::string out;
    for (size_t i = 0; i < n_; ++i) out += before_[i] + text_[i];
    return out + before_[n_];
  }

 private:
  // Index of the next significant token after i (n_ when none); Next(npos) is the first.
  size_t Next(size_t i) const {
    for (size_t j = i == std::string::npos ? 0 : i + 1; j < n_; ++j) {
      if (tokens_[j].Significant()) return j;
    }
    return n_;
  }
  size_t Prev(size_t i) const {
    while (i-- > 0) {
      if (tokens_[i].Significant()) return i;
    }
    return n_;
  }
  bool WordAt(size_t i, std::string_view word) const { return i < n_ && tokens_[i].IsWord(word); }
  bool PunctAt(size_t i, char c) const { return i < n_ && tokens_[i].IsPunct(c); }
  bool NameAt(size_t i) const {
    return i < n_ && (tokens_[i].kind == SqlTokenKind::Word || tokens_[i].kind == SqlTokenKind::QuotedName);
  }
  void Erase(size_t from, size_t to) {  // tokens from..to inclusive
    for (size_t i = from; i <= to && i < n_; ++i) text_[i].clear();
  }
  // Erases a parenthesised group that starts at `open`; returns the index of its ")".
  size_t EraseGroup(size_t open) {
    int depth = 0;
    for (size_t i = open; i < n_; ++i) {
      if (tokens_[i].IsPunct('(')) ++depth;
      if (tokens_[i].IsPunct(')')) --depth;
      text_[i].clear();
      if (depth == 0) return i;
    }
    return n_ - 1;
  }

  // Statements known by their first words: index names and ALTER TABLE ... DROP.
  void RewriteStatementHead() {
    size_t a = Next(std::string::npos), b = Next(a), c = Next(b);
    if (WordAt(a, "create") && (WordAt(b, "index") || (WordAt(b, "unique") && WordAt(c, "index")))) {
      size_t name = WordAt(b, "index") ? c : Next(c);
      size_t on = Next(name), table = Next(on);
      if (NameAt(name) && WordAt(on, "on") && NameAt(table)) {
        text_[name] = QuoteName(JetIndexName(SqlNameOf(tokens_[table]), SqlNameOf(tokens_[name])));
      }
    } else if (WordAt(a, "drop") && WordAt(b, "index")) {
      size_t on = Next(c), table = Next(on);
      if (NameAt(c) && WordAt(on, "on") && NameAt(table)) {
        text_[c] = QuoteName(JetIndexName(SqlNameOf(tokens_[table]), SqlNameOf(tokens_[c])));
        Erase(c + 1, table);
      }
    } else if (WordAt(a, "alter") && WordAt(b, "table")) {
      size_t drop = Next(c), what = Next(drop);
      if (NameAt(c) && WordAt(drop, "drop") && NameAt(what) && !WordAt(what, "column") &&
          !WordAt(what, "constraint") && !WordAt(what, "index")) {
        text_[drop] += " COLUMN";
      }
    }
    create_table_ = WordAt(a, "create") && WordAt(b, "table");
  }

  void RewriteBody() {
    struct Limit {
      int depth;
      std::string count;
    };
    std::vector<Limit> limits;
    int depth = 0;
    bool in_columns = false;
    for (size_t i = 0; i < n_; ++i) {
      const SqlToken& t = tokens_[i];
      if (t.IsPunct('(')) {
        if (create_table_ && depth == 0 && !columns_done_) in_columns = true;
        ++depth;
        continue;
      }
      if (t.IsPunct(')')) {
        size_t at = i;
        while (at > 0 && !tokens_[at - 1].Significant()) --at;
        while (!limits.empty() && limits.back().depth == depth) {
          before_[at] += " LIMIT " + limits.back().count;
          limits.pop_back();
        }
        if (in_columns && depth == 1) {
          EndColumn(i);
          in_columns = false;
          columns_done_ = true;
        }
        --depth;
        continue;
      }
      if (in_columns && depth == 1 && t.IsPunct(',')) {
        EndColumn(i);
        continue;
      }
      if (t.IsWord("select")) {
        size_t j = Next(i);
        if (WordAt(j, "distinctrow")) text_[j] = "DISTINCT";
        size_t top = WordAt(j, "distinct") || WordAt(j, "distinctrow") || WordAt(j, "all") ? Next(j) : j;
        size_t count = Next(top);
        if (WordAt(top, "top") && count < n_ && tokens_[count].kind == SqlTokenKind::Number &&
            IsWholeNumber(tokens_[count].text) && !WordAt(Next(count), "percent")) {
          limits.push_back({depth, std::string(tokens_[count].text)});
          Erase(top, Next(count) - 1);
        }
        continue;
      }
      if (in_columns && depth == 1 && RewriteIdentity(i)) continue;  // moves i past its own tokens
      if (t.IsWord("datediff") && PunctAt(Next(i), '(')) {
        i = RewriteDateDiff(i);
        continue;
      }
      if (t.IsWord("now") || t.IsWord("date") || t.IsWord("time")) {
        size_t open = Next(i), close = Next(open);
        if (PunctAt(open, '(') && PunctAt(close, ')')) {
          text_[i] = ClockExpression(t, WordAt(Prev(i), "default"));
          Erase(i + 1, close);
          i = close;
        }
        continue;
      }
      if (t.IsPunct('#')) i = RewriteDateLiteral(i);
    }
    size_t end = n_;
    while (end > 0 && (!tokens_[end - 1].Significant() || tokens_[end - 1].IsPunct(';'))) --end;
    while (!limits.empty()) {
      before_[end] += " LIMIT " + limits.back().count;
      limits.pop_back();
    }
  }

  // Now(), Date() and Time() in the one form every date is stored in (SortableDateText): Date() is
  // today at midnight and Time() the time of day on day 0, as Jet has them.
  static std::string ClockExpression(const SqlToken& t, bool in_default) {
    if (t.IsWord("time")) return "('1899-12-30 ' || time('now','localtime'))";
    std::string expr = t.IsWord("now") ? "datetime('now','localtime')" : "datetime('now','localtime','start of day')";
    return in_default ? "(" + expr + ")" : expr;
  }

  // A Jet date literal, "#2009-1-5 8:03:09#", becomes the text literal '2009-01-05 08:03:09', which
  // compares with stored dates as the dates do. Returns the index of the closing "#"; a "#" without
  // one on its line is left to SQLite, which refuses it.
  size_t RewriteDateLiteral(size_t open) {
    std::string inside;
    for (size_t j = open + 1; j < n_; ++j) {
      const SqlToken& t = tokens_[j];
      if (t.IsPunct('#')) {
        auto serial = ParseJetDateLiteral(inside);
        if (!serial) {
          db_err::Raise(db_err::kStatementFailed,
                        "Syntax error in date in query expression '#" + inside + "#'.");
        }
        text_[open] = "'" + SortableDateText(*serial) + "'";
        Erase(open + 1, j);
        return j;
      }
      bool same_line = t.kind == SqlTokenKind::Number || t.kind == SqlTokenKind::Word ||
                       t.kind == SqlTokenKind::Punct ||
                       (t.kind == SqlTokenKind::Blank && t.text.find('\n') == std::string_view::npos);
      if (!same_line) break;
      inside += t.text;
    }
    return open;
  }

  // DateDiff(interval, date1, date2) in SQLite's date functions, each date rewritten on its own (a
  // text date in the stored form, as Jet reads it as a date). Returns the index of its ")"; other
  // forms (a fourth argument, an interval that is not a literal) are left to SQLite, which knows no
  // DateDiff and says so.
  size_t RewriteDateDiff(size_t name) {
    std::vector<std::string> args;
    std::string arg;
    int depth = 0;
    size_t close = n_;
    for (size_t j = Next(name); j < n_ && close == n_; ++j) {
      const SqlToken& t = tokens_[j];
      if (t.IsPunct('(') && depth++ == 0) continue;
      if (t.IsPunct(')') && --depth == 0) close = j;
      if (close != n_ || (depth == 1 && t.IsPunct(','))) {
        args.push_back(Trim(arg));
        arg.clear();
      } else {
        arg += t.text;
      }
    }
    if (close == n_ || args.size() != 3) return name;
    std::vector<SqlToken> unit = TokenizeSql(args[0]);
    if (unit.size() != 1 || (unit[0].kind != SqlTokenKind::String && unit[0].kind != SqlTokenKind::QuotedName)) {
      return name;
    }
    std::string interval = unit[0].kind == SqlTokenKind::String ? SqlStringOf(unit[0]) : SqlNameOf(unit[0]);
    auto expr = SqliteDateDiff(interval, DateOperand(args[1]), DateOperand(args[2]));
    if (!expr) {
      db_err::Raise(db_err::kStatementFailed, "Invalid procedure call or argument: DateDiff knows no interval '" +
                                                  interval + "'.");
    }
    text_[name] = *expr;
    Erase(name + 1, close);
    return close;
  }

  static std::string DateOperand(const std::string& jet) {
    std::string sqlite = JetToSqlite(jet);
    std::vector<SqlToken> tokens = TokenizeSql(sqlite);
    if (tokens.size() == 1 && tokens[0].kind == SqlTokenKind::String) {
      if (auto serial = DateSerialFromSqlText(SqlStringOf(tokens[0]))) return "'" + SortableDateText(*serial) + "'";
    }
    return sqlite;
  }

  // An auto-numbered column of CREATE TABLE: "INT IDENTITY (1, 1)", "COUNTER", "AUTOINCREMENT".
  bool RewriteIdentity(size_t& i) {
    const SqlToken& t = tokens_[i];
    if (t.IsWord("key") && WordAt(Prev(i), "primary")) {
      key_index_ = i;
      return true;
    }
    bool identity = t.IsWord("identity");
    bool counter = t.IsWord("counter") || (t.IsWord("autoincrement") && !WordAt(Prev(i), "key"));
    if (!identity && !counter) return false;
    if (identity) {
      size_t type = Prev(i);
      if (type < n_ && tokens_[type].kind == SqlTokenKind::Word) text_[type] = "INTEGER";
      Erase(type + 1, i);
    } else {
      text_[i] = "INTEGER";
    }
    size_t open = Next(i);
    if (PunctAt(open, '(')) {
      Erase(i + 1, open - 1);
      i = EraseGroup(open);
    }
    auto_number_ = true;
    return true;
  }

  void EndColumn(size_t end) {
    if (auto_number_) {
      if (key_index_ != std::string::npos) {
        text_[key_index_] += " AUTOINCREMENT";
      } else {
        before_[end] += " PRIMARY KEY AUTOINCREMENT";
      }
    }
    auto_number_ = false;
    key_index_ = std::string::npos;
  }

  std::vector<SqlToken> tokens_;
  size_t n_;
  std::vector<std::string> text_;
  std::vector<std::string> before_;
  bool create_table_ = false;
  bool columns_done_ = false;
  bool auto_number_ = false;
  size_t key_index_ = std::string::npos;
};

}  // namespace

std::string JetIndexName(std::string_view table, std::string_view index) {
  return std::string(table) + "." + std::string(index);
}

std::string JetToSqlite(std::string_view sql) { return Rewriter(sql).Run(); }

}  // namespace vrel
