// The tokens of JScript source text, as far as tools that read a program without compiling it need
// them: blanks, comments, string and regular-expression literals, words, numbers and punctuation.
//
// A slash starts a regular expression where an expression may begin, as the language's grammar
// decides: at the start, after punctuation other than ")" and "]", and after the keywords that
// take an expression; elsewhere it divides. A postfix "++" or "--" is followed by an operator.
// Literals end at the end of their line when they are not closed, as the engine would refuse them.
#pragma once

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

// The tokens of `code`, which together are `code` again.
std::vector<JscriptToken> TokenizeJscript(std::string_view code);

// Only the significant tokens of `code` (no blanks, no comments).
std::vector<JscriptToken> SignificantJscriptTokens(std::string_view code);

// The index of the next significant token after `i`, or tokens.size().
size_t NextSignificant(const std::vector<JscriptToken>& tokens, size_t i);

}  // namespace vrel
