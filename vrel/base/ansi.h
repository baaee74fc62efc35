// The "ANSI code" of a character and the display width derived from it.
//
// The ANSI code is the character's value in the server's ANSI code page, GBK (code page 936), as
// the iconv table gives it: for a two-byte character lead byte * 256 + trail byte read as a
// signed 16-bit number (so below -255 for every Chinese character, kana and full-width form), for
// a single-byte character its byte (0 to 127 for ASCII, 128 for the euro sign), and 63 ("?") for
// a character the code page cannot encode (including everything beyond U+FFFF). The width is 2
// when the code's absolute value is above 255 or below 2, else 1; so the control characters 0
// and 1 count as double width, as they always have in this product.
//
// Codes are computed once per process and cached, so measuring long texts is cheap; all
// functions are safe to call from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace vrel {

std::int16_t AnsiCode(char32_t c);
int CharWidth(char32_t c);

// The ANSI code of the first character of s; an empty s raises ScriptError 5.
std::int16_t Asc(std::string_view s);

// The sum of the widths of the characters of s (an invalid byte counts as U+FFFD, width 1).
std::int64_t TextWidth(std::string_view s);

}  // namespace vrel
