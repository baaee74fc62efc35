// Text at the boundary of the script engine: the library's UTF-8 and the engine's CESU-8.
//
// The engine keeps strings as CESU-8: a character outside the Basic Multilingual Plane is a
// surrogate pair, each half written as a three-byte sequence. These conversions make both sides
// agree, so that "😀" made in a script reaches the library as one character and back.
// Bytes that are not well-formed UTF-8 survive the round trip: each becomes the lone surrogate
// U+DC80 + byte on the way in and that byte again on the way out. Any other lone surrogate coming
// from a script becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

std::string Utf8ToCesu8(std::string_view utf8);
// True when both forms of the text are the same bytes: well-formed UTF-8 without characters
// beyond the Basic Multilingual Plane. Such text crosses the boundary without a copy.
bool IsPlainBmpText(std::string_view text);
std::string Cesu8ToUtf8(std::string_view cesu8);

}  // namespace vrel
