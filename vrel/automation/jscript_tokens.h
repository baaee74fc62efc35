// The tokens of JScript source text, as far as tools that read a program without compiling it need
// them: blanks, comments, string and regular-expression literals, words, numbers and punctuation.
//
// A slash starts a regular expression where an expression may begin, as the language's grammar
// decides: at the start, after punctuation other than ")" and "]", and after the keywords that
// take an expression; elsewhere it divides. A postfix "++" or "--" is followed by an operator.
// Literals end at the end of their line when they are not closed, as the engine would refuse them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vrel {

enum class JscriptTokenKind { kBlank, kComment, kString, kRegularExpression, kWord, kNumber, kPunctuation };

struct JscriptToken {
  JscriptTokenKind kind;
  std::string_view text;  // a view into the code
  bool Significant() const { return kind != JscriptTokenKind::kBlank && kind != JscriptTokenKind::kComment; }
  bool Is(std::string_view s) const { return Significant() && text == s; }
};

// Reads `code` one token at a time, as TokenizeJscript does, for a reader that takes some of the
// text for itself (the delimiters of conditional compilation) and reads on after it.
class JscriptLexer {
 public:
  explicit JscriptLexer(std::string_view code) : code_(code) {}

  bool AtEnd() const { return pos_ >= code_.size(); }
  size_t position() const { return pos_; }
  // The code from the current position.
  std::string_view rest() const { return code_.substr(pos_); }

  // The token at the current position; only before the end.
  JscriptToken Next();
  // Passes over `length` characters that the reader took for itself; what follows is read as it
  // would have been read after them had they been a comment.
  void Skip(size_t length);
  // Whether a slash that follows starts a regular expression.
  void ExpectExpression(bool expected) { regex_allowed_ = expected; }

 private:
  char At(size_t i) const { return i < code_.size() ? code_[i] : '\0'; }
  JscriptToken Take(JscriptTokenKind kind, size_t end);
  JscriptToken RegularExpression();

  std::string_view code_;
  size_t pos_ = 0;
  bool regex_allowed_ = true;
};

// A character of a name (letters, digits, "_", "$" and every byte of a non-ASCII character), and
// a decimal digit, as the tokenizer tells them.
inline bool IsJscriptDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsJscriptNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsJscriptDigit(c) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The tokens of `code`, which together are `code` again.
std::vector<JscriptToken> TokenizeJscript(std::string_view code);

// Only the significant tokens of `code` (no blanks, no comments).
std::vector<JscriptToken> SignificantJscriptTokens(std::string_view code);

// The index of the next significant token after `i`, or tokens.size().
size_t NextSignificant(const std::vector<JscriptToken>& tokens, size_t i);

}  // namespace vrel
