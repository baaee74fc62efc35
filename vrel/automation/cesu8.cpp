#include "vrel/automation/cesu8.h"

#include "vrel/base/utf8.h"

namespace vrel {
namespace {

void AppendThreeByte(std::string& out, char32_t unit) {
  out += static_cast<char>(0xE0 | (unit >> 12));
  out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (unit & 0x3F));
}

}  // namespace

// Coming from the engine, well-formed UTF-8 also excludes the three-byte forms of surrogates.
bool IsPlainBmpText(std::string_view s) {
  size_t ascii = utf8::AsciiPrefix(s);
  if (ascii == s.size()) return true;
  for (size_t pos = ascii; pos < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      ++pos;
      continue;
    }
    utf8::Char ch = utf8::DecodeAt(s, pos);
    if (!ch.valid || ch.size == 4) return false;
    pos += ch.size;
  }
  return true;
}

std::string Utf8ToCesu8(std::string_view utf8) {
  if (IsPlainBmpText(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + 8);
  for (size_t pos = 0; pos < utf8.size();) {
    utf8::Char ch = utf8::DecodeAt(utf8, pos);
    if (!ch.valid) {
      AppendThreeByte(out, 0xDC00 + static_cast<unsigned char>(utf8[pos]));
    } else if (ch.code >= 0x10000) {
      char32_t v = ch.code - 0x10000;
      AppendThreeByte(out, 0xD800 + (v >> 10));
      AppendThreeByte(out, 0xDC00 + (v & 0x3FF));
    } else {
      out.append(utf8.substr(pos, ch.size));
    }
    pos += ch.size;
  }
  return out;
}

namespace {

// A three-byte form of a surrogate (ED A0..BF xx), which UTF-8 decoding rejects.
bool SurrogateAt(std::string_view s, size_t pos, char32_t& unit) {
  if (pos + 3 > s.size()) return false;
  unsigned char b0 = s[pos], b1 = s[pos + 1], b2 = s[pos + 2];
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return false;
  unit = 0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
  return true;
}

}  // namespace

std::string Cesu8ToUtf8(std::string_view cesu8) {
  if (IsPlainBmpText(cesu8)) return std::string(cesu8);
  std::string out;
  out.reserve(cesu8.size());
  for (size_t pos = 0; pos < cesu8.size();) {
    char32_t unit = 0;
    if (SurrogateAt(cesu8, pos, unit)) {
      char32_t low = 0;
      if (unit < 0xDC00 && SurrogateAt(cesu8, pos + 3, low) && low >= 0xDC00) {
        utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        pos += 6;
      } else {
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
          out += static_cast<char>(unit - 0xDC00);
        } else {
          utf8::Append(out, utf8::kReplacement);
        }
        pos += 3;
      }
      continue;
    }
    utf8::Char ch = utf8::DecodeAt(cesu8, pos);
    if (ch.valid) {
      out.append(cesu8.substr(pos, ch.size));
    } else {
      // The engine's extended forms beyond U+10FFFF, or stray bytes: nothing a text can hold.
      utf8::Append(out, utf8::kReplacement);
    }
    pos += ch.size;
  }
  return out;
}

}  // namespace vrel
