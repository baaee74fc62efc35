#include "vrel/automation/jscript_tokens.h"

#include <algorithm>
#include <array>

namespace vrel {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Keywords after which an expression (and so a regular expression) may begin.
bool OpensExpression(std::string_view word) {
  // Most words are names: those are told apart by their first letter without a comparison.
  if (word.size() < 2 || std::string_view("rtcdeinvy").find(word[0]) == std::string_view::npos) return false;
  static constexpr std::array<std::string_view, 12> kWords = {
      "return", "typeof", "case", "do", "else", "in", "instanceof", "new", "delete", "void", "throw", "yield"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

}  // namespace

JscriptToken JscriptLexer::Take(JscriptTokenKind kind, size_t end) {
  end = std::min(end, code_.size());
  JscriptToken token{kind, code_.substr(pos_, end - pos_)};
  pos_ = end;
  return token;
}

void JscriptLexer::Skip(size_t length) { pos_ = std::min(pos_ + length, code_.size()); }

JscriptToken JscriptLexer::Next() {
  const char c = code_[pos_];
  if (IsSpace(c)) {
    size_t i = pos_;
    while (IsSpace(At(i))) ++i;
    return Take(JscriptTokenKind::kBlank, i);
  }
  if (c == '/' && At(pos_ + 1) == '/') return Take(JscriptTokenKind::kComment, code_.find('\n', pos_));
  if (c == '/' && At(pos_ + 1) == '*') {
    size_t end = code_.find("*/", pos_ + 2);
    return Take(JscriptTokenKind::kComment, end == std::string_view::npos ? code_.size() : end + 2);
  }
  if (c == '"' || c == '\'') {
    size_t i = pos_ + 1;
    while (i < code_.size() && code_[i] != c && code_[i] != '\n') i += code_[i] == '\\' ? 2 : 1;
    regex_allowed_ = false;
    return Take(JscriptTokenKind::kString, i + 1);
  }
  if (c == '/' && regex_allowed_) return RegularExpression();
  if (IsJscriptNameChar(c) && !IsJscriptDigit(c)) {
    size_t i = pos_;
    while (IsJscriptNameChar(At(i))) ++i;
    regex_allowed_ = OpensExpression(code_.substr(pos_, i - pos_));
    return Take(JscriptTokenKind::kWord, i);
  }
  if (IsJscriptDigit(c) || (c == '.' && IsJscriptDigit(At(pos_ + 1)))) {
    size_t i = pos_ + 1;
    while (IsJscriptNameChar(At(i)) || At(i) == '.' ||
           ((At(i) == '+' || At(i) == '-') && (At(i - 1) == 'e' || At(i - 1) == 'E'))) {
      ++i;
    }
    regex_allowed_ = false;
    return Take(JscriptTokenKind::kNumber, i);
  }
  if ((c == '+' || c == '-') && At(pos_ + 1) == c) {
    // Taken as a postfix operator: after it comes an operator, so a slash divides.
    regex_allowed_ = false;
    return Take(JscriptTokenKind::kPunctuation, pos_ + 2);
  }
  regex_allowed_ = !(c == ')' || c == ']');
  return Take(JscriptTokenKind::kPunctuation, pos_ + 1);
}

JscriptToken JscriptLexer::RegularExpression() {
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
  return Take(JscriptTokenKind::kRegularExpression, i);
}

std::vector<JscriptToken> TokenizeJscript(std::string_view code) {
  JscriptLexer lexer(code);
  std::vector<JscriptToken> tokens;
  // About one token in five characters of page programs: one allocation for most.
  tokens.reserve(code.size() / 4 + 16);
  while (!lexer.AtEnd()) tokens.push_back(lexer.Next());
  return tokens;
}

std::vector<JscriptToken> SignificantJscriptTokens(std::string_view code) {
  std::vector<JscriptToken> tokens = TokenizeJscript(code);
  std::erase_if(tokens, [](const JscriptToken& t) { return !t.Significant(); });
  return tokens;
}

size_t NextSignificant(const std::vector<JscriptToken>& tokens, size_t i) {
  for (++i; i < tokens.size(); ++i) {
    if (tokens[i].Significant()) return i;
  }
  return tokens.size();
}

}  // namespace vrel
