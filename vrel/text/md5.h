// MD5 (RFC 1321) of the classic byte form of a text, in lower-case hexadecimal.
//
// The byte form: every character that code page 936 writes in two bytes gives those two bytes
// (lead, trail); every other character gives the low eight bits of its UTF-16 code unit (ASCII
// gives itself). So text of ASCII and GBK characters digests as its GBK encoding, which keeps the
// digests that sites have stored (passwords) valid. The one single-byte GBK character that differs
// is the euro sign (0x80 in GBK, 0xAC here).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrel {

// The 16 digest bytes of raw bytes.
std::array<std::uint8_t, 16> Md5Digest(std::string_view bytes);

// The byte form of a UTF-8 text described above.
std::string Md5ByteForm(std::string_view text);

// The hexadecimal digest of the byte form of `text`: the 16 characters 9 to 24 of the 32-character
// form when length is 16, the 32-character form for any other length.
std::string MD5Hex(std::string_view text, int length = 32);

}  // namespace vrel
