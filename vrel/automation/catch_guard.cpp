#include "vrel/automation/catch_guard.h"

#include <algorithm>
#include <array>

namespace vrel {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keywords after which an expression (and so a regular expression) may begin.
bool OpensExpression(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kWords = {
      "return", "typeof", "case", "do", "else", "in", "instanceof", "new", "delete", "void", "throw", "yield"};
  for (std::string_view w : kWords) {
    if (w == word) return true;
  }
  return false;
}

class Scanner {
 public:
  Scanner(std::string_view code, std::string_view hook) : code_(code), hook_(hook) {}

  std::string Run() {
    out_.reserve(code_.size() + 64);
    while (pos_ < code_.size()) Step();
    return std::move(out_);
  }

 private:
  char At(size_t i) const { return i < code_.size() ? code_[i] : '\0'; }

  void Copy(size_t end) {
    out_.append(code_.substr(pos_, end - pos_));
    pos_ = end;
  }

  // End of the comment that starts at i, or i when there is none.
  size_t CommentEnd(size_t i) const {
    if (At(i) != '/') return i;
    if (At(i + 1) == '/') {
      size_t end = code_.find('\n', i);
      return end == std::string_view::npos ? code_.size() : end;
    }
    if (At(i + 1) == '*') {
      size_t end = code_.find("*/", i + 2);
      return end == std::string_view::npos ? code_.size() : end + 2;
    }
    return i;
  }

  size_t SkipBlanks(size_t i) const {
    for (;;) {
      while (IsSpace(At(i))) ++i;
      size_t end = CommentEnd(i);
      if (end == i) return i;
      i = end;
    }
  }

  void Step() {
    char c = code_[pos_];
    if (IsSpace(c)) return Copy(pos_ + 1);
    if (size_t end = CommentEnd(pos_); end != pos_) return Copy(end);
    if (c == '"' || c == '\'') {
      size_t i = pos_ + 1;
      while (i < code_.size() && code_[i] != c && code_[i] != '\n') i += code_[i] == '\\' ? 2 : 1;
      regex_allowed_ = false;
      return Copy(std::min(i + 1, code_.size()));
    }
    if (c == '/' && regex_allowed_) return RegularExpression();
    if (IsIdentifierChar(c) && !IsDigit(c)) return Word();
    if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1)))) {
      size_t i = pos_ + 1;
      while (IsIdentifierChar(At(i)) || At(i) == '.' ||
             ((At(i) == '+' || At(i) == '-') && (At(i - 1) == 'e' || At(i - 1) == 'E'))) {
        ++i;
      }
      regex_allowed_ = false;
      return Copy(i);
    }
    if ((c == '+' || c == '-') && At(pos_ + 1) == c) {
      // Taken as a postfix operator: after it comes an operator, so a slash divides.
      regex_allowed_ = false;
      return Copy(pos_ + 2);
    }
    regex_allowed_ = !(c == ')' || c == ']');
    Copy(pos_ + 1);
  }

  void RegularExpression() {
    size_t i = pos_ + 1;
    bool in_class = false;
    while (i < code_.size() && code_[i] != '\n') {
      char c = code_[i];
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '[') in_class = true;
      if (c == ']') in_class = false;
      ++i;
      if (c == '/' && !in_class) break;
    }
    regex_allowed_ = false;
    Copy(std::min(i, code_.size()));
  }

  void Word() {
    size_t i = pos_;
    while (IsIdentifierChar(At(i))) ++i;
    std::string_view word = code_.substr(pos_, i - pos_);
    Copy(i);
    regex_allowed_ = OpensExpression(word);
    if (word == "catch") GuardClause();
  }

  // After "catch": "(" name ")" "{", with blanks between; the hook goes right after the brace.
  void GuardClause() {
    size_t i = SkipBlanks(pos_);
    if (At(i) != '(') return;
    i = SkipBlanks(i + 1);
    size_t name_start = i;
    while (IsIdentifierChar(At(i))) ++i;
    if (i == name_start || IsDigit(code_[name_start])) return;
    std::string_view name = code_.substr(name_start, i - name_start);
    i = SkipBlanks(i);
    if (At(i) != ')') return;
    i = SkipBlanks(i + 1);
    if (At(i) != '{') return;
    Copy(i + 1);
    out_.append(hook_).append("(").append(name).append(");");
    regex_allowed_ = true;
  }

  std::string_view code_;
  std::string_view hook_;
  std::string out_;
  size_t pos_ = 0;
  bool regex_allowed_ = true;
};

}  // namespace

std::string GuardCatchClauses(std::string_view code, std::string_view hook) {
  return Scanner(code, hook).Run();
}

}  // namespace vrel
