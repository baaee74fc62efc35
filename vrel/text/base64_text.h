// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) of a text's UTF-16LE code units.
//
// Encoding takes two bytes per UTF-16 code unit, low byte first, so decoding gives the text back
// exactly. Decoding stops at the first "="; a character outside the alphabet contributes nothing;
// a final odd byte, which completes no code unit, is dropped; an unpaired surrogate becomes U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vrel {

std::string EncodeBase64Utf16(std::string_view text);

// nullopt when the length in characters is not a multiple of 4 or no byte comes out.
std::optional<std::string> DecodeBase64Utf16(std::string_view base64);

}  // namespace vrel
