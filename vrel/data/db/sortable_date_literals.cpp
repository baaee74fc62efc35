#include "vrel/data/db/sortable_date_literals.h"

#include <map>
#include <optional>
#include <set>

#include "vrel/base/date_value.h"
#include "vrel/base/text.h"
#include "vrel/data/db/sql_tokens.h"
#include "vrel/data/db/sql_values.h"

namespace vrel {
namespace {

// Words that end a table reference rather than alias it ("from news where ...").
bool EndsTableReference(const SqlToken& t) {
  static constexpr std::string_view kWords[] = {
      "where", "inner", "left",   "right",     "outer", "full",   "cross",  "join",  "natural",
      "on",    "using", "order",  "group",     "having", "limit", "union",  "except", "intersect",
      "set",   "values", "select", "default",  "window", "as",    "offset", "and",   "or"};
  for (std::string_view word : kWords) {
    if (t.IsWord(word)) return true;
  }
  return false;
}

constexpr size_t kLongestDateLiteral = 64;  // "September 30, 2009 11:59:59 PM" and its like, quoted

bool IsArithmetic(const SqlToken& t) {
  return t.IsPunct('|') || t.IsPunct('+') || t.IsPunct('-') || t.IsPunct('*') || t.IsPunct('/') ||
         t.IsPunct('%');
}

struct ColumnRef {
  std::string qualifier;  // table or alias, "" when the name stands alone
  std::string column;
};

class Rewriter {
 public:
  Rewriter(std::string_view sql, TableColumnSource& source) : tokens_(TokenizeSql(sql)), source_(source) {
    for (size_t i = 0; i < tokens_.size(); ++i) {
      if (tokens_[i].Significant()) sig_.push_back(i);
    }
    sortable_.resize(sig_.size());
  }

  // False when no literal needs a new form: the statement then goes as it is.
  bool FindCandidates() {
    bool any = false;
    for (size_t p = 0; p < sig_.size(); ++p) {
      // Dates are short: an article's text is not parsed for one.
      if (At(p).kind != SqlTokenKind::String || At(p).text.size() > kLongestDateLiteral) continue;
      std::string text = SqlStringOf(At(p));
      auto serial = DateSerialFromSqlText(text);
      if (!serial || !IsValidDateSerial(*serial)) continue;
      std::string sortable = SortableDateText(*serial);
      if (sortable == text) continue;
      sortable_[p] = "'" + sortable + "'";
      any = true;
    }
    return any;
  }

  std::string Run() {
    GatherTables();
    RewriteInsertValues();
    RewriteComparisons();
    RewriteBetween();
    std::string out;
    size_t p = 0;
    for (size_t i = 0; i < tokens_.size(); ++i) {
      if (p < sig_.size() && sig_[p] == i) {
        out += chosen_.contains(p) ? *sortable_[p] : std::string(tokens_[i].text);
        ++p;
      } else {
        out += tokens_[i].text;
      }
    }
    return out;
  }

 private:
  // The p-th significant token; past either end, a blank that matches nothing.
  const SqlToken& At(size_t p) const {
    static const SqlToken kNone{SqlTokenKind::Blank, {}};
    return p < sig_.size() ? tokens_[sig_[p]] : kNone;
  }
  bool IsName(size_t p) const {
    const SqlToken& t = At(p);
    return t.kind == SqlTokenKind::QuotedName || (t.kind == SqlTokenKind::Word && !EndsTableReference(t));
  }

  // Tables named after FROM (a list), JOIN, UPDATE and INTO, with their aliases.
  void GatherTables() {
    for (size_t p = 0; p < sig_.size(); ++p) {
      const SqlToken& t = At(p);
      if (t.IsWord("from")) {
        size_t q = p + 1;
        while (ReadTableReference(q) && At(q).IsPunct(',')) ++q;
      } else if (t.IsWord("join") || t.IsWord("update") || t.IsWord("into")) {
        size_t q = p + 1;
        ReadTableReference(q);
      }
    }
  }

  // A table name (schema-qualified or not) and its alias at p; p moves past them.
  bool ReadTableReference(size_t& p) {
    if (!IsName(p)) return false;
    std::string table = LCase(SqlNameOf(At(p++)));
    if (At(p).IsPunct('.') && IsName(p + 1)) {
      table = LCase(SqlNameOf(At(p + 1)));
      p += 2;
    }
    tables_.push_back(table);
    aliases_[table] = table;
    if (At(p).IsWord("as")) ++p;
    if (IsName(p) && !At(p + 1).IsPunct('(')) aliases_[LCase(SqlNameOf(At(p++)))] = table;
    return true;
  }

  const std::vector<TableColumn>& ColumnsOf(const std::string& table) {
    auto it = columns_.find(table);
    if (it == columns_.end()) it = columns_.emplace(table, source_.ColumnsOf(table)).first;
    return it->second;
  }

  // A column "holds dates" when its table (by qualifier) says so, or, unqualified, when every table
  // of the statement that has a column of that name holds dates in it.
  bool HoldsDates(const ColumnRef& ref) {
    std::vector<std::string> tables;
    if (!ref.qualifier.empty()) {
      auto alias = aliases_.find(LCase(ref.qualifier));
      tables.push_back(alias != aliases_.end() ? alias->second : LCase(ref.qualifier));
    } else {
      tables = tables_;
    }
    bool found = false;
    for (const std::string& table : tables) {
      for (const TableColumn& column : ColumnsOf(table)) {
        if (LCase(column.name) != LCase(ref.column)) continue;
        if (!column.holds_dates) return false;
        found = true;
      }
    }
    return found;
  }

  void Choose(size_t p) {
    if (p < sig_.size() && sortable_[p]) chosen_.insert(p);
  }

  // A column reference whose last name is at p.
  std::optional<ColumnRef> RefEndingAt(size_t p) const {
    if (p >= sig_.size() || !IsName(p)) return std::nullopt;
    ColumnRef ref{"", SqlNameOf(At(p))};
    if (p >= 2 && At(p - 1).IsPunct('.') && IsName(p - 2)) ref.qualifier = SqlNameOf(At(p - 2));
    return ref;
  }
  // A column reference that starts at p and is not a function call.
  std::optional<ColumnRef> RefStartingAt(size_t p) const {
    if (!IsName(p)) return std::nullopt;
    if (At(p + 1).IsPunct('.') && IsName(p + 2)) {
      if (At(p + 3).IsPunct('(') || At(p + 3).IsPunct('.')) return std::nullopt;
      return ColumnRef{SqlNameOf(At(p)), SqlNameOf(At(p + 2))};
    }
    if (At(p + 1).IsPunct('(')) return std::nullopt;
    return ColumnRef{"", SqlNameOf(At(p))};
  }

  // Comparison operators are lexed one character a token: "<", "=", "<" ">", "!" "=".
  static bool IsComparisonChar(const SqlToken& t) {
    return t.IsPunct('=') || t.IsPunct('<') || t.IsPunct('>') || t.IsPunct('!');
  }

  void RewriteComparisons() {
    for (size_t p = 0; p < sig_.size(); ++p) {
      if (!sortable_[p]) continue;
      // column op 'literal'
      size_t before = p;
      while (before > 0 && IsComparisonChar(At(before - 1)) && p - before < 2) --before;
      if (before < p && before > 0 && !IsArithmetic(At(p + 1))) {
        auto ref = RefEndingAt(before - 1);
        if (ref && HoldsDates(*ref)) Choose(p);
      }
      // 'literal' op column
      size_t after = p + 1;
      while (IsComparisonChar(At(after)) && after - p <= 2) ++after;
      if (after > p + 1 && (p == 0 || !IsArithmetic(At(p - 1)))) {
        auto ref = RefStartingAt(after);
        if (ref && HoldsDates(*ref)) Choose(p);
      }
    }
  }

  // column [NOT] BETWEEN 'low' AND 'high'
  void RewriteBetween() {
    for (size_t b = 1; b + 3 < sig_.size(); ++b) {
      if (!At(b).IsWord("between") || !At(b + 2).IsWord("and")) continue;
      size_t column_end = At(b - 1).IsWord("not") && b >= 2 ? b - 2 : b - 1;
      auto ref = RefEndingAt(column_end);
      if (!ref || !HoldsDates(*ref)) continue;
      Choose(b + 1);
      if (!IsArithmetic(At(b + 4))) Choose(b + 3);
    }
  }

  // INSERT INTO t [(columns)] VALUES (...)[, (...)]: each value that is a literal alone goes to the
  // column at its position.
  void RewriteInsertValues() {
    if (!At(0).IsWord("insert") && !At(0).IsWord("replace")) return;
    size_t p = 1;
    while (p < sig_.size() && !At(p).IsWord("into")) ++p;
    if (++p >= sig_.size() || !IsName(p)) return;
    std::string table = LCase(SqlNameOf(At(p++)));
    if (At(p).IsPunct('.') && IsName(p + 1)) {
      table = LCase(SqlNameOf(At(p + 1)));
      p += 2;
    }
    std::vector<bool> holds_dates;
    if (At(p).IsPunct('(')) {
      for (++p; p < sig_.size() && !At(p).IsPunct(')'); ++p) {
        if (At(p).IsPunct(',')) continue;
        holds_dates.push_back(HoldsDates({table, SqlNameOf(At(p))}));
      }
      ++p;
    } else {
      for (const TableColumn& column : ColumnsOf(table)) holds_dates.push_back(column.holds_dates);
    }
    if (!At(p).IsWord("values")) return;
    for (++p; At(p).IsPunct('('); ++p) {
      size_t position = 0, value_start = p + 1;
      int depth = 0;
      for (; p < sig_.size(); ++p) {
        const SqlToken& t = At(p);
        if (t.IsPunct('(')) ++depth;
        bool ends = (t.IsPunct(',') && depth == 1) || (t.IsPunct(')') && depth == 1);
        if (ends) {
          if (p == value_start + 1 && position < holds_dates.size() && holds_dates[position]) Choose(value_start);
          ++position;
          value_start = p + 1;
        }
        if (t.IsPunct(')') && --depth == 0) break;
      }
      if (!At(p + 1).IsPunct(',')) return;
      ++p;
    }
  }

  std::vector<SqlToken> tokens_;
  TableColumnSource& source_;
  std::vector<size_t> sig_;
  std::vector<std::optional<std::string>> sortable_;  // by significant position: the new literal
  std::set<size_t> chosen_;  // significant positions whose literal is rewritten
  std::vector<std::string> tables_;
  std::map<std::string, std::string> aliases_;  // alias or table, lower case: table
  std::map<std::string, std::vector<TableColumn>> columns_;
};

}  // namespace

std::string MakeDateLiteralsSortable(std::string_view sql, TableColumnSource& columns) {
  Rewriter rewriter(sql, columns);
  if (!rewriter.FindCandidates()) return std::string(sql);
  return rewriter.Run();
}

}  // namespace vrel
