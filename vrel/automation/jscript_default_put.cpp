#include "vrel/automation/jscript_default_put.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "vrel/automation/jscript_tokens.h"

namespace vrel {
namespace {

// Reserved words but `this`: none of them starts or ends a callee.
bool IsReservedWord(std::string_view word) {
  static constexpr std::array<std::string_view, 36> kWords = {
      "break", "case",   "catch", "class",      "const",   "continue", "debugger", "default", "delete",
      "do",    "else",   "enum",  "export",     "extends", "false",    "finally",  "for",     "function",
      "if",    "import", "in",    "instanceof", "new",     "null",     "return",   "super",   "switch",
      "throw", "true",   "try",   "typeof",     "var",     "void",     "while",    "with",    "yield"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// The operators that may stand before "=" in a compound assignment.
bool IsCompoundPrefix(std::string_view op) {
  static constexpr std::array<std::string_view, 15> kOps = {"+",  "-",  "*",   "/",  "%",  "&",  "|", "^",
                                                            "<<", ">>", ">>>", "**", "&&", "||", "??"};
  return std::find(kOps.begin(), kOps.end(), op) != kOps.end();
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\n\r") != std::string_view::npos || text.find("\u2028") != std::string_view::npos ||
         text.find("\u2029") != std::string_view::npos;
}

struct Edit {
  size_t pos;
  size_t erase;  // characters of the code replaced
  std::string text;
};

// A call on the left of an assignment, by indexes into the significant tokens: the first token
// of the whole expression, and the parentheses of the call's arguments.
struct CallTarget {
  size_t start;
  size_t open;
  size_t close;
};

class Rewriter {
 public:
  explicit Rewriter(std::string_view code) : code_(code), all_(TokenizeJscript(code)) {
    for (size_t i = 0; i < all_.size(); ++i) {
      if (all_[i].Significant()) sig_.push_back(i);
    }
    MatchBrackets();
  }

  std::string Run() {
    for (size_t i = 0; i < sig_.size(); ++i) {
      std::optional<CallTarget> target;
      if (Punct(i, "=")) {
        target = AssignedCall(i);
      } else if (Punct(i, "++") || Punct(i, "--")) {
        target = IncrementedCall(i);
      }
      if (target) Rewrite(*target);
    }
    if (edits_.empty()) return std::string(code_);
    return Apply();
  }

 private:
  const JscriptToken& Tok(size_t i) const { return all_[sig_[i]]; }
  size_t Pos(size_t i) const { return static_cast<size_t>(Tok(i).text.data() - code_.data()); }
  bool Punct(size_t i, std::string_view text) const {
    return i < sig_.size() && Tok(i).kind == JscriptTokenKind::kPunctuation && Tok(i).text == text;
  }
  bool Word(size_t i) const { return i < sig_.size() && Tok(i).kind == JscriptTokenKind::kWord; }
  // Significant tokens i and i + 1 touch, with no blank or comment between them.
  bool Touching(size_t i) const { return sig_[i + 1] == sig_[i] + 1; }
  bool LineBreakBefore(size_t i) const {
    for (size_t a = sig_[i - 1] + 1; a < sig_[i]; ++a) {
      if (HasLineBreak(all_[a].text)) return true;
    }
    return false;
  }

  void MatchBrackets() {
    match_.assign(sig_.size(), kNone);
    std::vector<size_t> open;
    for (size_t i = 0; i < sig_.size(); ++i) {
      if (Tok(i).kind != JscriptTokenKind::kPunctuation) continue;
      char c = Tok(i).text[0];
      if (c == '(' || c == '[' || c == '{') {
        open.push_back(i);
      } else if (c == ')' || c == ']' || c == '}') {
        if (open.empty()) continue;
        char expected = c == ')' ? '(' : c == ']' ? '[' : '{';
        // An unbalanced bracket leaves the rest unmatched rather than pairing the wrong ones.
        if (Tok(open.back()).text[0] != expected) {
          open.clear();
          continue;
        }
        match_[i] = open.back();
        match_[open.back()] = i;
        open.pop_back();
      }
    }
  }

  // The call before the "=" at i when the "=" assigns (alone or after the operator of a compound
  // assignment), not when it is part of "==", "!=", "<=", ">=", "=>".
  std::optional<CallTarget> AssignedCall(size_t i) const {
    if (i + 1 < sig_.size() && Touching(i) && (Punct(i + 1, "=") || Punct(i + 1, ">"))) return std::nullopt;
    size_t first = i;  // the first token of the operator
    std::string prefix;
    while (first > 0 && i - first < 3 && Touching(first - 1) && Tok(first - 1).kind == JscriptTokenKind::kPunctuation &&
           Tok(first - 1).text.find_first_not_of("+-*/%&|^<>?=!") == std::string_view::npos) {
      --first;
      prefix.insert(0, Tok(first).text);
    }
    if (!prefix.empty() && !IsCompoundPrefix(prefix)) return std::nullopt;
    if (first == 0 || !Punct(first - 1, ")")) return std::nullopt;
    return CallEndingAt(first - 1);
  }

  // The call that "++" or "--" at i increments: the one before it on the same line, or else the
  // one after it.
  std::optional<CallTarget> IncrementedCall(size_t i) const {
    if (i > 0 && !LineBreakBefore(i) && EndsOperand(i - 1)) {
      if (Punct(i - 1, ")")) return CallEndingAt(i - 1);
      return std::nullopt;  // a postfix operator of something else
    }
    return CallStartingAt(i + 1);
  }

  // The call expression whose arguments close at `close`, when the expression before them is a
  // callee: a name, a member chain, another call, or a parenthesized expression.
  std::optional<CallTarget> CallEndingAt(size_t close) const {
    size_t open = match_[close];
    if (open == kNone || open == 0) return std::nullopt;
    std::optional<size_t> start = ChainStart(open - 1);
    if (!start) return std::nullopt;
    // `new X(a)(b)` is a call of what `new` made: no reference can take the place of its callee.
    if (*start > 0 && Word(*start - 1) && Tok(*start - 1).text == "new") return std::nullopt;
    return CallTarget{*start, open, close};
  }

  // The first token of the member chain or call that ends at `end`.
  std::optional<size_t> ChainStart(size_t end) const {
    size_t k = end;
    while (true) {
      const JscriptToken& t = Tok(k);
      if (Punct(k, ")") || Punct(k, "]")) {
        size_t j = match_[k];
        if (j == kNone || ClosesStatementHead(k)) return std::nullopt;
        if (j == 0 || !EndsOperand(j - 1)) return j;  // a parenthesized expression or an array
        k = j - 1;
        continue;
      }
      if (t.kind == JscriptTokenKind::kWord) {
        if (k >= 2 && Punct(k - 1, ".")) {
          k -= 2;
          continue;
        }
        if (IsReservedWord(t.text)) return std::nullopt;
        return k;
      }
      if (t.kind == JscriptTokenKind::kString || t.kind == JscriptTokenKind::kNumber) return k;
      return std::nullopt;
    }
  }

  // Whether the token at k ends an operand, so that a bracket after it indexes or calls it.
  bool EndsOperand(size_t k) const {
    const JscriptToken& t = Tok(k);
    if (t.kind == JscriptTokenKind::kWord) return !IsReservedWord(t.text);
    if (Punct(k, ")")) return !ClosesStatementHead(k);
    return t.kind == JscriptTokenKind::kString || t.kind == JscriptTokenKind::kNumber ||
           t.kind == JscriptTokenKind::kRegularExpression || Punct(k, "]");
  }

  // Whether the ")" at k closes the head of a statement or the parameters of a function:
  // `if (a) (b)("k") = 1` assigns to (b)("k").
  bool ClosesStatementHead(size_t k) const {
    size_t open = match_[k];
    if (open == kNone || open == 0 || !Word(open - 1)) return false;
    static constexpr std::array<std::string_view, 7> kHeads = {"if",     "while", "for",     "with",
                                                               "switch", "catch", "function"};
    std::string_view word = Tok(open - 1).text;
    if (std::find(kHeads.begin(), kHeads.end(), word) != kHeads.end()) return true;
    return open >= 2 && Word(open - 2) && Tok(open - 2).text == "function";
  }

  // The call that a member chain starting at `start` ends with, when it ends with a call.
  std::optional<CallTarget> CallStartingAt(size_t start) const {
    if (start >= sig_.size()) return std::nullopt;
    size_t k = start;
    if (Word(k)) {
      if (IsReservedWord(Tok(k).text)) return std::nullopt;
      ++k;
    } else if (Punct(k, "(") && match_[k] != kNone) {
      k = match_[k] + 1;
    } else {
      return std::nullopt;
    }
    std::optional<CallTarget> last;
    while (k < sig_.size()) {
      if (Punct(k, ".") && Word(k + 1)) {
        k += 2;
        last.reset();
      } else if ((Punct(k, "[") || Punct(k, "(")) && match_[k] != kNone) {
        if (Punct(k, "(")) {
          last = CallTarget{start, k, match_[k]};
        } else {
          last.reset();
        }
        k = match_[k] + 1;
      } else {
        break;
      }
    }
    return last;
  }

  void Replace(size_t i, std::string text) { edits_.push_back({Pos(i), Tok(i).text.size(), std::move(text)}); }
  void Insert(size_t pos, std::string text) { edits_.push_back({pos, 0, std::move(text)}); }

  void Rewrite(const CallTarget& target) {
    size_t callee_end = target.open - 1;
    Insert(Pos(target.start), std::string(kReferenceFunction) + "(");
    bool by_name = true;
    if (Punct(callee_end, "]") && match_[callee_end] > target.start) {
      // a[i](k): the member named by an expression, which may hold a comma of its own.
      Replace(match_[callee_end], ",(");
      Replace(callee_end, ")");
    } else if (Word(callee_end) && callee_end > target.start + 1 && Punct(callee_end - 1, ".")) {
      Replace(callee_end - 1, ",");
      Replace(callee_end, "\"" + std::string(Tok(callee_end).text) + "\"");
    } else {
      by_name = false;
    }
    std::string open = by_name ? "" : ",void 0";
    Replace(target.open, target.close == target.open + 1 ? open : open + ",");
    Replace(target.close, ")." + std::string(kReferenceValue));
  }

  std::string Apply() {
    // Insertions before replacements at one place: a reference opens before the token it starts with.
    std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) {
      return a.pos != b.pos ? a.pos < b.pos : (a.erase == 0 && b.erase != 0);
    });
    std::string out;
    out.reserve(code_.size() + edits_.size() * 8);
    size_t copied = 0;
    for (const Edit& e : edits_) {
      if (e.pos < copied) continue;  // overlaps an edit already made; valid code has none
      out.append(code_.substr(copied, e.pos - copied));
      out.append(e.text);
      copied = e.pos + e.erase;
    }
    out.append(code_.substr(copied));
    return out;
  }

  static constexpr size_t kNone = static_cast<size_t>(-1);

  std::string_view code_;
  std::vector<JscriptToken> all_;
  std::vector<size_t> sig_;    // indexes of the significant tokens in all_
  std::vector<size_t> match_;  // for each significant bracket, the significant index of its partner
  std::vector<Edit> edits_;
};

// The position after the blanks and comments at `pos`.
size_t SkipBlanksAndComments(std::string_view code, size_t pos) {
  while (pos < code.size()) {
    char c = code[pos];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++pos;
    } else if (code.substr(pos, 2) == "/*") {
      size_t end = code.find("*/", pos + 2);
      pos = end == std::string_view::npos ? code.size() : end + 2;
    } else if (code.substr(pos, 2) == "//") {
      pos = code.find('\n', pos);
    } else {
      break;
    }
  }
  return std::min(pos, code.size());
}

// Whether the code may hold an assignment to a call, judged from its characters alone, strings
// and comments not told apart: tokenizing a program costs more than reading it, and most
// programs have none. It errs only towards yes.
bool MayAssignToCall(std::string_view code) {
  for (size_t at = code.find(')'); at != std::string_view::npos; at = code.find(')', at + 1)) {
    size_t pos = SkipBlanksAndComments(code, at + 1);
    std::string_view rest = code.substr(pos);
    if (rest.starts_with("++") || rest.starts_with("--")) return true;
    size_t op = rest.find_first_not_of("+-*/%&|^<>?");
    if (op == std::string_view::npos || op > 3 || rest[op] != '=') continue;
    std::string_view prefix = rest.substr(0, op);
    if (prefix == "<" || prefix == ">") continue;  // <= and >=
    if (op + 1 < rest.size() && (rest[op + 1] == '=' || rest[op + 1] == '>')) continue;  // == and =>
    return true;
  }
  // ++f(x) and --a.b[c](d): a name or a parenthesis after the operator, then a call or an index.
  for (char sign : {'+', '-'}) {
    for (size_t at = code.find(sign); at != std::string_view::npos; at = code.find(sign, at + 1)) {
      if (at + 1 >= code.size() || code[at + 1] != sign) continue;
      ++at;
      size_t pos = SkipBlanksAndComments(code, at + 1);
      size_t name = pos;
      while (pos < code.size() && (IsJscriptNameChar(code[pos]) || code[pos] == '.')) {
        pos = SkipBlanksAndComments(code, pos + 1);
      }
      if (pos < code.size() && (code[pos] == '(' || (code[pos] == '[' && pos > name))) return true;
    }
  }
  return false;
}

}  // namespace

std::string RewriteAssignmentsToCalls(std::string_view code) {
  if (!MayAssignToCall(code)) return std::string(code);
  return Rewriter(code).Run();
}

}  // namespace vrel
