// Code-point helpers for UTF-8 text held in std::string.
//
// A "character" is one Unicode code point. Text that is not well-formed UTF-8 is handled
// deterministically: every byte that does not start a well-formed sequence (a stray continuation
// byte, a truncated sequence, an overlong form, a surrogate, a value above U+10FFFF) is one
// character of its own, decoded as U+FFFD. Nothing here reads past the end of the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vrel::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

// One decoded character: its code point, where it starts and how many bytes it takes.
// `valid` is false for an invalid byte (then code is kReplacement and size is 1).
struct Char {
  char32_t code;
  std::size_t offset;
  std::size_t size;
  bool valid;
};

// Byte length of the character that starts at s[pos]; pos must be below s.size().
std::size_t CharSize(std::string_view s, std::size_t pos);

// Decodes the character that starts at s[pos]; pos must be below s.size().
Char DecodeAt(std::string_view s, std::size_t pos);

// Decodes the character at s[pos] and moves pos past it.
char32_t Next(std::string_view s, std::size_t& pos);

// Appends the UTF-8 form of cp. Surrogates and values above U+10FFFF cannot be written in UTF-8
// and are appended as U+FFFD.
void Append(std::string& out, char32_t cp);
std::string Encode(char32_t cp);

bool IsValid(std::string_view s);
bool IsAscii(std::string_view s);

// Length of the run of ASCII bytes at the start of s (fast: eight bytes at a time).
std::size_t AsciiPrefix(std::string_view s);

// The text with every invalid byte replaced by U+FFFD; well-formed text comes back unchanged.
std::string Sanitize(std::string_view s);

// Number of characters.
std::size_t Count(std::string_view s);

// Byte offset of the character with 0-based index n; s.size() when the text has n characters or
// fewer.
std::size_t Offset(std::string_view s, std::size_t n);

// Iteration over the characters of a text: for (utf8::Char c : utf8::Chars(text)) ...
class Chars {
 public:
  class iterator {
   public:
    using value_type = Char;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(std::string_view s, std::size_t pos) : s_(s), pos_(pos) {}
    Char operator*() const { return DecodeAt(s_, pos_); }
    iterator& operator++() {
      pos_ += CharSize(s_, pos_);
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& o) const { return pos_ == o.pos_; }

   private:
    std::string_view s_;
    std::size_t pos_ = 0;
  };

  explicit Chars(std::string_view s) : s_(s) {}
  iterator begin() const { return {s_, 0}; }
  iterator end() const { return {s_, s_.size()}; }

 private:
  std::string_view s_;
};

}  // namespace vrel::utf8
