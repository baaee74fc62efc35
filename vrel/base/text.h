// The classic string functions on UTF-8 text, with positions and lengths counted in characters
// (code points) and starting at 1, as page scripts know them: Len, Mid, Left, Right, InStr,
// InStrRev, Replace, Split, Join, LCase, UCase, Trim, StrComp and friends.
//
// Bad arguments raise ScriptError 5 (invalid procedure call), as the classic functions do.
// "Text compare" (textCompare = true) compares characters without regard to case, for every
// script that has case pairs (Latin, Greek, Cyrillic, full-width Latin, ...). Bytes that are not
// well-formed UTF-8 count as one character each and are carried through unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrel {

// Number of characters.
std::int64_t Len(std::string_view s);

// The characters from position start (from 1) to the end, or at most `length` of them.
// start < 1 or length < 0 raise error 5; a start beyond the end gives "".
std::string Mid(std::string_view s, std::int64_t start);
std::string Mid(std::string_view s, std::int64_t start, std::int64_t length);

// The first / last n characters (all of s when it is shorter); n < 0 raises error 5.
std::string Left(std::string_view s, std::int64_t n);
std::string Right(std::string_view s, std::int64_t n);

// Position (from 1) of the first occurrence of find in s at or after position start, 0 when there
// is none. start < 1 raises error 5. A start beyond the end of s gives 0 (so an empty s always
// gives 0); otherwise an empty find gives start.
std::int64_t InStr(std::string_view s, std::string_view find, bool textCompare = false);
std::int64_t InStr(std::int64_t start, std::string_view s, std::string_view find,
                   bool textCompare = false);

// Position (from 1) of the last occurrence of find in s that ends at or before position start
// (-1: the end of s), 0 when there is none. start of 0 or below -1 raises error 5. An empty s or a
// start beyond its end gives 0; otherwise an empty find gives start.
std::int64_t InStrRev(std::string_view s, std::string_view find, std::int64_t start = -1,
                      bool textCompare = false);

// s from position start on, with the first `count` occurrences of find (-1: all) replaced by with,
// left to right without overlap. As the classic function does, the result leaves out the first
// start - 1 characters. start < 1 or count < -1 raise error 5. An empty find gives s unchanged.
std::string Replace(std::string_view s, std::string_view find, std::string_view with,
                    std::int64_t start = 1, std::int64_t count = -1, bool textCompare = false);

// The pieces of s between occurrences of delimiter; with limit > 0 at most limit pieces, the last
// holding the rest of s. An empty s or a limit of 0 gives no pieces; an empty delimiter gives s as
// the only piece. limit < -1 raises error 5.
std::vector<std::string> Split(std::string_view s, std::string_view delimiter = " ",
                               std::int64_t limit = -1, bool textCompare = false);
std::string Join(std::span<const std::string> parts, std::string_view delimiter = " ");

// Lower / upper case of every character that has one (Unicode simple case mapping).
std::string LCase(std::string_view s);
std::string UCase(std::string_view s);

// Without leading / trailing spaces (U+0020 only: tabs and line breaks stay).
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// -1, 0 or 1 as a sorts before, equal to or after b. Binary compare orders by code point; text
// compare orders by code point after folding case.
int StrComp(std::string_view a, std::string_view b, bool textCompare = false);

// n spaces; n copies of the character ch (of the first character of the text ch). A negative n, or
// an empty ch, raises error 5.
std::string Space(std::int64_t n);
std::string String(std::int64_t n, char32_t ch);
std::string String(std::int64_t n, std::string_view ch);

// The characters of s in reverse order.
std::string StrReverse(std::string_view s);

// Code point of the first character (error 5 for an empty text), and the character of a code
// point (negative values from -32768 count from 65536, as classic UTF-16 codes do; anything else
// outside 0 to U+10FFFF raises error 5; a surrogate gives U+FFFD, which UTF-8 cannot avoid).
std::int64_t AscW(std::string_view s);
std::string ChrW(std::int64_t code);

}  // namespace vrel
