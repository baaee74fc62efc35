/*
 * Cuts SQL text into tokens in one left-to-right pass and recovers the plain text behind quoted
 * ones. The first bytes at each position pick the kind, and a rule for that kind finds the end; a
 * byte that fits no rule becomes a one-byte Punct, so the pass moves on at every step. Tokens are
 * views, so the SQL text must outlive them, while SqlNameOf() and SqlStringOf() return strings of
 * their own.
 */
#include "vrel/data/db/sql_tokens.h"

#include <cctype>

namespace vrel {
namespace {

// Bytes from 0x80 up count as word bytes, which keeps a multi-byte UTF-8 name in one token.
bool IsWordByte(unsigned char c) { return c == '_' || c == '$' || c >= 0x80 || std::isalnum(c); }

// The end of a literal that opened at `start` with `open` and closes with `close`, where a doubled
// closing character stands for itself.
size_t LiteralEnd(std::string_view s, size_t start, char close) {
  size_t i = start + 1;
  while (i < s.size()) {
    if (s[i] == close) {
      // In 'it''s' the doubled quote is skipped as a pair, so the literal ends at the last quote.
      if (i + 1 < s.size() && s[i + 1] == close) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return s.size();
}

}  // namespace

bool SqlToken::IsWord(std::string_view word) const {
  if (kind != SqlTokenKind::Word || text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i]))) {
      return false;
    }
  }
  return true;
}

std::vector<SqlToken> TokenizeSql(std::string_view s) {
  std::vector<SqlToken> tokens;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    size_t end = i + 1;
    SqlTokenKind kind = SqlTokenKind::Punct;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      kind = SqlTokenKind::Blank;
      while (end < s.size() && std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      kind = SqlTokenKind::Comment;
      // The newline stays out of the comment and starts the next Blank token.
      end = s.find('\n', i);
      end = end == std::string_view::npos ? s.size() : end;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      kind = SqlTokenKind::Comment;
      end = s.find("*/", i + 2);
      end = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '\'') {
      kind = SqlTokenKind::String;
      end = LiteralEnd(s, i, '\'');
    } else if (c == '[') {
      kind = SqlTokenKind::QuotedName;
      end = LiteralEnd(s, i, ']');
    } else if (c == '`' || c == '"') {
      kind = SqlTokenKind::QuotedName;
      end = LiteralEnd(s, i, static_cast<char>(c));
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // Tested before words, because IsWordByte() accepts digits too. 1.5e3 is one token, but 1e-5
      // gives 1e, - and 5.
      kind = SqlTokenKind::Number;
      while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '.')) ++end;
    } else if (IsWordByte(c)) {
      kind = SqlTokenKind::Word;
      while (end < s.size() && IsWordByte(static_cast<unsigned char>(s[end]))) ++end;
    }
    tokens.push_back({kind, s.substr(i, end - i)});
    i = end;
  }
  return tokens;
}

// The inside of a literal that opened with one character and closes with `close`, where a doubled
// closing character stands for itself.
std::string LiteralInside(std::string_view text, char close) {
  std::string inside;
  std::string_view inner = text.substr(1);
  // An unterminated literal may have no closing character to drop.
  if (!inner.empty() && inner.back() == close) inner.remove_suffix(1);
  for (size_t i = 0; i < inner.size(); ++i) {
    inside += inner[i];
    if (inner[i] == close && i + 1 < inner.size() && inner[i + 1] == close) ++i;
  }
  return inside;
}

std::string SqlNameOf(const SqlToken& token) {
  // A lone opening quote at the end of the text is returned as it is.
  if (token.kind != SqlTokenKind::QuotedName || token.text.size() < 2) return std::string(token.text);
  return LiteralInside(token.text, token.text[0] == '[' ? ']' : token.text[0]);
}

std::string SqlStringOf(const SqlToken& token) { return LiteralInside(token.text, '\''); }

}  // namespace vrel
