// The text conversions behind LetterFilter and Japan.
//
// FullWidthToAscii maps 80 full-width letters, digits and punctuation marks (and "。", "《", "》",
// "‘", "’") to their ASCII forms; other characters stay. KanaToReferences writes 27 voiced and
// other katakana as decimal character references ("ガ" -> "&#12460;"), which Jet databases of the
// GBK sites could not otherwise store.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

std::string FullWidthToAscii(std::string_view text);
std::string KanaToReferences(std::string_view text);

}  // namespace vrel
