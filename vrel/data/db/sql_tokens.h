// A lexer for SQL text as the drivers need it: words, quoted names, string literals, numbers,
// punctuation, blanks and comments, each a view into the text. Concatenating the tokens gives the
// text back unchanged, so rewriters can edit token by token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrel {

enum class SqlTokenKind { Blank, Comment, Word, QuotedName, String, Number, Punct };

struct SqlToken {
  SqlTokenKind kind;
  std::string_view text;

  bool IsWord(std::string_view word) const;  // a Word equal to `word` without regard to ASCII case
  bool IsPunct(char c) const { return kind == SqlTokenKind::Punct && text.size() == 1 && text[0] == c; }
  bool Significant() const { return kind != SqlTokenKind::Blank && kind != SqlTokenKind::Comment; }
};

// Quoted names are [x], `x` and "x" (a doubled closing quote stands for itself); strings are '...'
// with '' for a quote. An unterminated literal runs to the end of the text.
std::vector<SqlToken> TokenizeSql(std::string_view sql);

// The name a Word or QuotedName token stands for, without its quotes.
std::string SqlNameOf(const SqlToken& token);

// The text a String token stands for, without its quotes and with '' read as one quote.
std::string SqlStringOf(const SqlToken& token);

}  // namespace vrel
