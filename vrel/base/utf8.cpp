/*
 * Measures, decodes, checks and builds UTF-8 text. CharSize decides which byte sequences are
 * well-formed, and the decoding, validating, counting and offset functions take their step length
 * from it, so they agree on where characters start even in broken text. AsciiPrefix lets the
 * longer loops skip plain ASCII in bulk before they go character by character. No state is kept
 * between calls.
 */
#include "vrel/base/utf8.h"

#include <cstdint>
#include <cstring>

namespace vrel::utf8 {
namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Returns 1 for ASCII and also for a byte that starts no sequence, so callers must look at the
// byte itself to tell the two apart.
std::size_t CharSize(std::string_view s, std::size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  const std::size_t left = s.size() - pos;
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return 1;
  // The second-byte ranges exclude overlong forms (E0, F0), surrogates (ED) and values above
  // U+10FFFF (F4), so that every accepted sequence is well-formed.
  if (b0 < 0xC2) return 1;
  // The length test comes before p[1] is read, so a lead byte at the very end of the text counts
  // as one invalid byte.
  if (b0 < 0xE0) return left >= 2 && IsContinuation(p[1]) ? 2 : 1;
  if (b0 < 0xF0) {
    if (left < 3) return 1;
    // ED A0 80 would decode to U+D800; the upper bound 9F rejects it, and its three bytes then
    // count as three invalid characters.
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    return p[1] >= lo && p[1] <= hi && IsContinuation(p[2]) ? 3 : 1;
  }
  if (b0 < 0xF5) {
    if (left < 4) return 1;
    // F0 8F BF BF would be U+FFFF, which fits in three bytes, and F4 90 80 80 would be U+110000.
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= lo && p[1] <= hi && IsContinuation(p[2]) && IsContinuation(p[3]) ? 4 : 1;
  }
  return 1;
}

Char DecodeAt(std::string_view s, std::size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  const std::size_t size = CharSize(s, pos);
  switch (size) {
    // C3 A9 gives 3 << 6 | 29 = E9 in hex.
    case 2: return {char32_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F)), pos, 2, true};
    case 3:
      return {char32_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), pos, 3, true};
    case 4:
      return {char32_t((p[0] & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 |
                       (p[3] & 0x3F)),
              pos, 4, true};
    default:
      if (p[0] < 0x80) return {p[0], pos, 1, true};
      return {kReplacement, pos, 1, false};
  }
}

char32_t Next(std::string_view s, std::size_t& pos) {
  const Char c = DecodeAt(s, pos);
  pos += c.size;
  return c.code;
}

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  // Replaced before the length is chosen, so the substitute takes the three-byte branch and comes
  // out as EF BF BD.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > kMaxCodePoint) cp = kReplacement;
  char buf[4];
  std::size_t n;
  if (cp < 0x800) {
    buf[0] = static_cast<char>(0xC0 | cp >> 6);
    buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | cp >> 12);
    buf[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | cp >> 18);
    buf[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    buf[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  out.append(buf, n);
}

std::string Encode(char32_t cp) {
  std::string out;
  Append(out, cp);
  return out;
}

std::size_t AsciiPrefix(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    // memcpy reads at any alignment. The mask tests the top bit of all eight bytes, and the byte
    // loop below then finds the exact end of the run.
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

bool IsAscii(std::string_view s) { return AsciiPrefix(s) == s.size(); }

bool IsValid(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Afterwards s[pos] is a non-ASCII byte or the end, which is why a size of 1 below can only
    // mean invalid.
    pos += AsciiPrefix(s.substr(pos));
    if (pos == s.size()) break;
    const std::size_t n = CharSize(s, pos);
    if (n == 1) return false;  // a non-ASCII byte that starts no well-formed sequence
    pos += n;
  }
  return true;
}

std::string Sanitize(std::string_view s) {
  if (IsValid(s)) return std::string(s);
  std::string out;
  // An invalid byte grows from one byte to three, so the spare 16 bytes cover eight replacements.
  out.reserve(s.size() + 16);
  for (std::size_t pos = 0; pos < s.size();) {
    const Char c = DecodeAt(s, pos);
    if (c.valid) {
      out.append(s.substr(pos, c.size));
    } else {
      Append(out, kReplacement);
    }
    pos += c.size;
  }
  return out;
}

std::size_t Count(std::string_view s) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t run = AsciiPrefix(s.substr(pos));
    count += run;
    pos += run;
    // Walk the non-ASCII stretch character by character until ASCII resumes.
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) >= 0x80) {
      pos += CharSize(s, pos);
      ++count;
    }
  }
  return count;
}

std::size_t Offset(std::string_view s, std::size_t n) {
  std::size_t pos = 0;
  while (n > 0 && pos < s.size()) {
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      // The view is cut to n bytes so that the run cannot pass the wanted character. With n = 3
      // and "ab" followed by a two-byte character, the run is 2, then one character of two bytes
      // is stepped over, giving offset 4.
      const std::size_t run = AsciiPrefix(s.substr(pos, n));
      pos += run;
      n -= run;
    } else {
      pos += CharSize(s, pos);
      --n;
    }
  }
  return pos;
}

}  // namespace vrel::utf8
