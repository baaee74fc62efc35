/*
 * Turns UTF-8 text into Base64 and back by way of UTF-16LE bytes. Encoding cuts each three bytes
 * into four 6-bit indexes into kAlphabet; decoding gathers the values from SextetOf in a bit
 * buffer and emits a byte as soon as eight bits are held.
 */
#include "vrel/text/base64_text.h"

#include "vrel/base/charset.h"
#include "vrel/base/utf8.h"

namespace vrel {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 26;
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0') + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string EncodeBase64Utf16(std::string_view text) {
  std::string bytes = FromUtf8(text, "utf-16le");
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    unsigned v = at(i) << 16;
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (rest == 2) {
    // The text "A" is the bytes 41 00 in UTF-16LE, so it ends here and gives "QQA=".
    unsigned v = at(i) << 16 | at(i + 1) << 8;
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

std::optional<std::string> DecodeBase64Utf16(std::string_view base64) {
  // Characters that the loop skips, such as line breaks, count here too.
  if (utf8::Count(base64) % 4 != 0) return std::nullopt;
  std::string bytes;
  unsigned bits = 0;
  int held = 0;
  for (utf8::Char c : utf8::Chars(base64)) {
    if (c.code == '=') break;
    int sextet = SextetOf(c.code);
    if (sextet < 0) continue;
    // At most 6 bits wait from earlier rounds, so 12 are in use and the mask drops only bits
    // already emitted.
    bits = (bits << 6 | static_cast<unsigned>(sextet)) & 0xFFFFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<char>((bits >> held) & 0xff));
    }
  }
  if (bytes.empty()) return std::nullopt;
  if (bytes.size() % 2) bytes.pop_back();
  return ToUtf8(bytes, "utf-16le");
}

}  // namespace vrel
