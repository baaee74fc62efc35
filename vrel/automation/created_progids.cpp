#include "vrel/automation/created_progids.h"

#include <algorithm>
#include <array>
#include <optional>

#include "vrel/base/text.h"

namespace vrel {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keywords after which an expression (and so a regular-expression literal) may begin.
bool OpensExpression(std::string_view word) {
  static constexpr std::array<std::string_view, 11> kWords = {"return", "typeof", "case", "do",    "else", "in",
                                                              "instanceof", "new", "delete", "void", "throw"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

class Scanner {
 public:
  explicit Scanner(std::string_view code) : code_(code) {}

  std::vector<CreatedProgId> Run() {
    while (pos_ < code_.size()) Step();
    return std::move(found_);
  }

 private:
  char At(size_t i) const { return i < code_.size() ? code_[i] : '\0'; }

  size_t CommentEnd(size_t i) const {
    if (At(i) != '/') return i;
    if (At(i + 1) == '/') return std::min(code_.find('\n', i), code_.size());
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

  // End of the string literal that starts at i (just past its closing quote).
  size_t StringEnd(size_t i) const {
    char quote = code_[i];
    ++i;
    while (i < code_.size() && code_[i] != quote && code_[i] != '\n') i += code_[i] == '\\' ? 2 : 1;
    return std::min(i + 1, code_.size());
  }

  size_t WordEnd(size_t i) const {
    while (IsIdentifierChar(At(i))) ++i;
    return i;
  }

  void Step() {
    char c = code_[pos_];
    if (IsSpace(c)) {
      ++pos_;
      return;
    }
    if (size_t end = CommentEnd(pos_); end != pos_) {
      pos_ = end;
      return;
    }
    if (c == '"' || c == '\'') {
      pos_ = StringEnd(pos_);
      regex_allowed_ = false;
      return;
    }
    if (c == '/' && regex_allowed_) return RegularExpression();
    if (IsIdentifierChar(c) && !IsDigit(c)) return Word();
    if (IsDigit(c)) {
      pos_ = WordEnd(pos_);
      regex_allowed_ = false;
      return;
    }
    regex_allowed_ = !(c == ')' || c == ']');
    ++pos_;
  }

  void RegularExpression() {
    size_t i = pos_ + 1;
    bool in_class = false;
    while (i < code_.size() && code_[i] != '\n') {
      char c = code_[i++];
      if (c == '\\') {
        ++i;
      } else if (c == '[') {
        in_class = true;
      } else if (c == ']') {
        in_class = false;
      } else if (c == '/' && !in_class) {
        break;
      }
    }
    pos_ = std::min(i, code_.size());
    regex_allowed_ = false;
  }

  void Word() {
    size_t end = WordEnd(pos_);
    std::string_view word = code_.substr(pos_, end - pos_);
    // Server's members are found in any letter case, as every host object's are.
    if (word == "Server") {
      size_t dot = SkipBlanks(end);
      if (At(dot) == '.') {
        size_t member = SkipBlanks(dot + 1);
        size_t member_end = WordEnd(member);
        if (LCase(code_.substr(member, member_end - member)) == "createobject") LiteralArgument(member_end);
      }
    } else if (word == "ActiveXObject") {
      LiteralArgument(end);
    }
    pos_ = end;
    regex_allowed_ = OpensExpression(word);
  }

  // Records the ProgID when a call's only argument, from `open` on, is a string literal.
  void LiteralArgument(size_t open) {
    open = SkipBlanks(open);
    if (At(open) != '(') return;
    size_t start = SkipBlanks(open + 1);
    if (At(start) != '"' && At(start) != '\'') return;
    size_t end = StringEnd(start);
    if (end < start + 2 || code_[end - 1] != code_[start] || At(SkipBlanks(end)) != ')') return;
    std::string_view progid = code_.substr(start + 1, end - start - 2);
    // An escape would need the engine to read it; such a name is not a plain literal.
    if (progid.find('\\') != std::string_view::npos) return;
    int line = static_cast<int>(std::count(code_.begin(), code_.begin() + start, '\n'));
    found_.push_back({std::string(progid), line});
  }

  std::string_view code_;
  size_t pos_ = 0;
  bool regex_allowed_ = true;
  std::vector<CreatedProgId> found_;
};

}  // namespace

std::vector<CreatedProgId> CreatedProgIds(std::string_view code) { return Scanner(code).Run(); }

}  // namespace vrel
