#include "vrel/automation/jscript_conditional.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "vrel/automation/jscript_tokens.h"
#include "vrel/automation/script_failure.h"

namespace vrel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();


// The text starts with the word `word`, not with a longer name.
bool StartsWithWord(std::string_view text, std::string_view word) {
  return text.starts_with(word) && (text.size() == word.size() || !IsJscriptNameChar(text[word.size()]));
}

// The directives that turn conditional compilation on.
bool Activates(std::string_view after_at) {
  return StartsWithWord(after_at, "cc_on") || StartsWithWord(after_at, "if") || StartsWithWord(after_at, "set");
}

// A value of conditional compilation: a number or a boolean (strings are not supported).
struct Value {
  bool is_boolean = false;
  bool boolean = false;
  double number = kNaN;

  static Value Number(double n) { return {false, false, n}; }
  static Value Boolean(bool b) { return {true, b, 0}; }
  double ToNumber() const { return is_boolean ? (boolean ? 1 : 0) : number; }
  bool ToBoolean() const { return is_boolean ? boolean : !(number == 0 || std::isnan(number)); }
};

int32_t ToInt32(double n) {
  if (!std::isfinite(n)) return 0;
  double m = std::fmod(std::trunc(n), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}
uint32_t ToUint32(double n) { return static_cast<uint32_t>(ToInt32(n)); }

// The value as the program text that stands for it.
std::string ValueText(const Value& v) {
  if (v.is_boolean) return v.boolean ? "true" : "false";
  if (std::isnan(v.number)) return "NaN";
  if (std::isinf(v.number)) return v.number > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v.number);
  return std::string(buffer, result.ptr);
}

Value PredefinedVariable(std::string_view name) {
  if (name == "_jscript" || name == "_win32" || name == "_x86") return Value::Boolean(true);
  if (name == "_jscript_version") return Value::Number(kJscriptVersion);
  if (name == "_jscript_build") return Value::Number(kJscriptBuild);
  return Value::Number(kNaN);
}

using Variables = std::map<std::string, Value, std::less<>>;

Value Lookup(const Variables& variables, std::string_view name) {
  auto it = variables.find(name);
  return it != variables.end() ? it->second : PredefinedVariable(name);
}

// A syntax error of conditional compilation, at an offset of the text being read.
struct Fault {
  int number;
  const char* description;
  size_t offset;
};

// Evaluates the text of a condition or of the term of @set.
class Expression {
 public:
  Expression(std::string_view text, const Variables& variables) : text_(text), variables_(variables) {}

  Value Evaluate() {
    Value v = Binary(0);
    SkipBlanks();
    if (pos_ < text_.size()) throw Fault{1002, "Syntax error", pos_};
    return v;
  }

  // The length of the term at the start of the text: unary operators, then a constant, a
  // variable or a parenthesized expression.
  size_t TermLength() {
    Unary();
    return pos_;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++pos_;
      } else if (text_.substr(pos_).starts_with("/*")) {
        size_t end = text_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // The binary operator at the current position and its precedence (from 1, loosest); 0 for none.
  std::pair<std::string_view, int> PeekOperator() {
    SkipBlanks();
    static constexpr std::pair<std::string_view, int> kOperators[] = {
        {"===", 6}, {"!==", 6}, {">>>", 8}, {"||", 1}, {"&&", 2}, {"==", 6}, {"!=", 6},
        {"<=", 7},  {">=", 7},  {"<<", 8},  {">>", 8}, {"|", 3},  {"^", 4},  {"&", 5},
        {"<", 7},   {">", 7},   {"+", 9},   {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
    std::string_view rest = text_.substr(pos_);
    for (const auto& [op, precedence] : kOperators) {
      if (rest.starts_with(op)) return {op, precedence};
    }
    return {"", 0};
  }

  Value Binary(int min_precedence) {
    Value left = Unary();
    while (true) {
      auto [op, precedence] = PeekOperator();
      if (precedence == 0 || precedence <= min_precedence) return left;
      pos_ += op.size();
      Value right = Binary(precedence);
      left = Apply(op, left, right);
    }
  }

  static Value Apply(std::string_view op, const Value& a, const Value& b) {
    if (op == "||") return a.ToBoolean() ? a : b;
    if (op == "&&") return a.ToBoolean() ? b : a;
    if (op == "===" || op == "!==") {
      bool same = a.is_boolean == b.is_boolean && (a.is_boolean ? a.boolean == b.boolean : a.number == b.number);
      return Value::Boolean(op == "===" ? same : !same);
    }
    if (op == "==" || op == "!=") {
      bool same = a.is_boolean && b.is_boolean ? a.boolean == b.boolean : a.ToNumber() == b.ToNumber();
      return Value::Boolean(op == "==" ? same : !same);
    }
    double x = a.ToNumber(), y = b.ToNumber();
    if (op == "<") return Value::Boolean(x < y);
    if (op == "<=") return Value::Boolean(x <= y);
    if (op == ">") return Value::Boolean(x > y);
    if (op == ">=") return Value::Boolean(x >= y);
    if (op == "+") return Value::Number(x + y);
    if (op == "-") return Value::Number(x - y);
    if (op == "*") return Value::Number(x * y);
    if (op == "/") return Value::Number(x / y);
    if (op == "%") return Value::Number(std::fmod(x, y));
    if (op == "&") return Value::Number(ToInt32(x) & ToInt32(y));
    if (op == "|") return Value::Number(ToInt32(x) | ToInt32(y));
    if (op == "^") return Value::Number(ToInt32(x) ^ ToInt32(y));
    uint32_t shift = ToUint32(y) & 31;
    if (op == "<<") return Value::Number(static_cast<int32_t>(ToUint32(x) << shift));
    if (op == ">>") return Value::Number(ToInt32(x) >> shift);
    return Value::Number(ToUint32(x) >> shift);  // >>>
  }

  Value Unary() {
    // Each nested parenthesis or unary operator is a call deeper: a page cannot take the stack.
    if (++depth_ > kMostNesting) throw Fault{kOutOfStackSpace, "Out of stack space", pos_};
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    SkipBlanks();
    if (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '!' || c == '~' || c == '-' || c == '+') {
        ++pos_;
        Value v = Unary();
        if (c == '!') return Value::Boolean(!v.ToBoolean());
        if (c == '~') return Value::Number(~ToInt32(v.ToNumber()));
        return Value::Number(c == '-' ? -v.ToNumber() : v.ToNumber());
      }
    }
    return Primary();
  }

  Value Primary() {
    SkipBlanks();
    std::string_view rest = text_.substr(pos_);
    if (rest.starts_with("(")) {
      ++pos_;
      Value v = Binary(0);
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != ')') throw Fault{1006, "Expected ')'", pos_};
      ++pos_;
      return v;
    }
    if (rest.starts_with("@")) {
      size_t end = 1;
      while (end < rest.size() && IsJscriptNameChar(rest[end])) ++end;
      if (end == 1) throw Fault{1010, "Expected identifier", pos_};
      pos_ += end;
      return Lookup(variables_, rest.substr(1, end - 1));
    }
    if (StartsWithWord(rest, "true") || StartsWithWord(rest, "false")) {
      bool value = rest[0] == 't';
      pos_ += value ? 4 : 5;
      return Value::Boolean(value);
    }
    if (!rest.empty() && (IsJscriptDigit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && IsJscriptDigit(rest[1])))) {
      size_t end = 0;
      while (end < rest.size() && (IsJscriptNameChar(rest[end]) || rest[end] == '.' ||
                                   ((rest[end] == '+' || rest[end] == '-') && end > 0 &&
                                    (rest[end - 1] == 'e' || rest[end - 1] == 'E') && !rest.starts_with("0x")))) {
        ++end;
      }
      std::string digits(rest.substr(0, end));
      double number = 0;
      char* parsed_end = nullptr;
      if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        number = static_cast<double>(std::strtoull(digits.c_str() + 2, &parsed_end, 16));
      } else {
        number = std::strtod(digits.c_str(), &parsed_end);
      }
      if (parsed_end != digits.c_str() + digits.size()) throw Fault{1013, "Invalid number", pos_};
      pos_ += end;
      return Value::Number(number);
    }
    throw Fault{1031, "Expected constant", pos_};
  }

  static constexpr int kMostNesting = 256;
  static constexpr int kOutOfStackSpace = 28;

  std::string_view text_;
  const Variables& variables_;
  size_t pos_ = 0;
  int depth_ = 0;
};

class Preprocessor {
 public:
  explicit Preprocessor(std::string_view code) : code_(code), lexer_(code) {}

  std::string Run() {
    out_.reserve(code_.size());
    while (!lexer_.AtEnd()) {
      std::string_view rest = lexer_.rest();
      if (in_comment_ && rest.starts_with("@*/")) {
        Drop(3);
        in_comment_ = false;
      } else if ((rest.starts_with("/*@") || rest.starts_with("//@")) && (on_ || Activates(rest.substr(3)))) {
        // The "@" opens the directive that follows it at once (/*@cc_on, //@if): only the
        // comment's own marks go.
        on_ = true;
        in_comment_ = in_comment_ || rest[1] == '*';
        Drop(rest.size() > 3 && IsJscriptNameChar(rest[3]) ? 2 : 3);
      } else if (rest[0] == '@' && (on_ || Activates(rest.substr(1)))) {
        on_ = true;
        Directive(rest);
      } else if (size_t close; in_comment_ && rest.starts_with("//") && (close = rest.find("@*/")) < rest.find('\n')) {
        // A line comment inside /*@ ... @*/ ends where the comment does.
        Keep(rest.substr(0, close));
        lexer_.Skip(close);
      } else {
        Keep(lexer_.Next().text);
      }
    }
    if (!branches_.empty()) Fail({1029, "Expected '@end'", branches_.back().offset});
    return std::move(out_);
  }

 private:
  struct Branch {
    bool active;  // this branch's text is kept
    bool taken;   // a branch of this @if was kept, or none may be
    bool seen_else;
    size_t offset;  // of the @if
  };

  bool Active() const { return branches_.empty() || branches_.back().active; }
  // Whether the @if of the innermost branch stands in kept text.
  bool EnclosingActive() const { return branches_.size() < 2 || branches_[branches_.size() - 2].active; }

  size_t Offset() const { return lexer_.position(); }

  [[noreturn]] void Fail(const Fault& fault) const {
    int line = 1 + static_cast<int>(std::count(code_.begin(), code_.begin() + fault.offset, '\n'));
    throw LocatedScriptError(fault.number, fault.description, "", line);
  }

  // Blanks in place of `text`, its line breaks kept.
  void Blank(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\n' || c == '\r') {
        out_ += c;
      } else if (c == '\xE2' && text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size() &&
                 (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
        out_.append(text.substr(i, 3));  // U+2028 and U+2029 end lines too
        i += 2;
      } else {
        out_ += ' ';
      }
    }
  }
  void Keep(std::string_view text) {
    if (Active()) {
      out_.append(text);
    } else {
      Blank(text);
    }
  }
  // Passes over text that conditional compilation takes for itself.
  void Drop(size_t length) {
    Blank(lexer_.rest().substr(0, length));
    lexer_.Skip(length);
  }
  void DropBlanks() {
    std::string_view rest = lexer_.rest();
    size_t n = 0;
    while (n < rest.size() && (rest[n] == ' ' || rest[n] == '\t' || rest[n] == '\r' || rest[n] == '\n')) ++n;
    Drop(n);
  }

  void Directive(std::string_view rest) {
    size_t length = 1;
    while (length < rest.size() && IsJscriptNameChar(rest[length])) ++length;
    std::string_view name = rest.substr(1, length - 1);
    size_t at = Offset();
    if (name.empty()) {
      // Not a directive: the engine reports the character.
      Keep("@");
      lexer_.Skip(1);
      return;
    }
    if (name == "cc_on") {
      Drop(length);
    } else if (name == "if") {
      Drop(length);
      bool enclosing = Active();
      Value condition = Condition(enclosing);
      bool holds = enclosing && condition.ToBoolean();
      branches_.push_back({holds, holds || !enclosing, false, at});
    } else if (name == "elif" || name == "else" || name == "end") {
      if (branches_.empty() || (name != "end" && branches_.back().seen_else)) {
        Fail({1002, "Syntax error", at});
      }
      Drop(length);
      Branch& branch = branches_.back();
      if (name == "end") {
        branches_.pop_back();
      } else if (name == "else") {
        branch.seen_else = true;
        branch.active = !branch.taken;
        branch.taken = true;
      } else {
        bool evaluate = !branch.taken;
        Value condition = Condition(evaluate);
        branch.active = evaluate && condition.ToBoolean();
        branch.taken = branch.taken || branch.active;
      }
    } else if (name == "set") {
      Drop(length);
      Set();
    } else {
      // A variable: its value in kept code.
      if (Active()) {
        out_ += ' ';
        out_ += ValueText(Lookup(variables_, name));
        out_ += ' ';
        lexer_.Skip(length);
        lexer_.ExpectExpression(false);
        return;
      }
      Drop(length);
    }
    lexer_.ExpectExpression(true);
  }

  // The parenthesized condition that follows @if or @elif, passed over; its value when `evaluate`.
  Value Condition(bool evaluate) {
    DropBlanks();
    std::string_view rest = lexer_.rest();
    if (!rest.starts_with("(")) Fail({1005, "Expected '('", Offset()});
    size_t depth = 0, end = 0;
    for (; end < rest.size(); ++end) {
      if (rest[end] == '(') ++depth;
      if (rest[end] == ')' && --depth == 0) break;
    }
    if (end == rest.size()) Fail({1006, "Expected ')'", Offset()});
    Value value;
    if (evaluate) value = Evaluate(rest.substr(1, end - 1), Offset() + 1);
    Drop(end + 1);
    return value;
  }

  Value Evaluate(std::string_view text, size_t offset) const {
    try {
      return Expression(text, variables_).Evaluate();
    } catch (const Fault& fault) {
      Fail({fault.number, fault.description, offset + fault.offset});
    }
  }

  // @set @name = term, after "@set".
  void Set() {
    DropBlanks();
    std::string_view rest = lexer_.rest();
    if (!rest.starts_with("@")) Fail({1032, "Expected '@'", Offset()});
    size_t length = 1;
    while (length < rest.size() && IsJscriptNameChar(rest[length])) ++length;
    if (length == 1) Fail({1010, "Expected identifier", Offset()});
    std::string name(rest.substr(1, length - 1));
    Drop(length);
    DropBlanks();
    if (!lexer_.rest().starts_with("=")) Fail({1011, "Expected '='", Offset()});
    Drop(1);
    rest = lexer_.rest();
    size_t term = 0;
    try {
      term = Expression(rest, variables_).TermLength();
    } catch (const Fault& fault) {
      Fail({fault.number, fault.description, Offset() + fault.offset});
    }
    if (Active()) variables_[name] = Evaluate(rest.substr(0, term), Offset());
    Drop(term);
  }

  std::string_view code_;
  JscriptLexer lexer_;
  std::string out_;
  bool on_ = false;
  bool in_comment_ = false;  // inside /*@ ... @*/
  std::vector<Branch> branches_;
  Variables variables_;
};

// Whether the code may use conditional compilation at all: most programs never name a directive.
bool MayUseConditionalCompilation(std::string_view code) {
  for (size_t at = code.find('@'); at != std::string_view::npos; at = code.find('@', at + 1)) {
    if (Activates(code.substr(at + 1))) return true;
  }
  return false;
}

}  // namespace

std::string ApplyConditionalCompilation(std::string_view code) {
  if (!MayUseConditionalCompilation(code)) return std::string(code);
  return Preprocessor(code).Run();
}

}  // namespace vrel
