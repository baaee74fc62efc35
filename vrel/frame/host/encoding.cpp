/*
 * Converts text between UTF-8 and the encoded forms used in addresses, queries and HTML. Encoding
 * first turns the text into bytes of the page's charset and then escapes those bytes; decoding
 * goes the other way, and ParseUrlEncoded applies it to each name and value of a query.
 */
#include "vrel/frame/host/encoding.h"

#include "vrel/base/charset.h"

namespace vrel {
namespace {

// The -1 for other characters lets UrlDecodeIn test a digit before using it.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string UrlEncodeIn(std::string_view text, std::string_view charset) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes = FromUtf8(text, charset);
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      // The two halves of the byte pick the digits: 0xD0 gives 13 and 0, hence "%D0".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string PercentEncodeNonAscii(std::string_view text, std::string_view charset) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out += text[pos++];
      continue;
    }
    // The whole run of non-ASCII bytes is converted in one go, because a single byte of a
    // multi-byte UTF-8 character cannot be converted alone.
    size_t end = pos;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    for (unsigned char b : FromUtf8(text.substr(pos, end - pos), charset)) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    pos = end;
  }
  return out;
}

std::string HtmlEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UrlDecodeIn(std::string_view encoded, std::string_view charset) {
  std::string bytes;
  bytes.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    // A plus turns into a space only when written literally; "%2B" decodes to a real plus.
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
               HexValue(encoded[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
      // The loop's own increment passes the third character of the escape.
      i += 2;
    } else {
      bytes += c;
    }
  }
  // Conversion waits until all bytes are collected, since one character may span several escapes,
  // as in "%D0%C2".
  return ToUtf8(bytes, charset);
}

// Splitting comes before decoding, so an encoded "%26" or "%3D" inside a value is not taken for a
// separator. Empty pairs, as in "a=1&&b=2", are skipped.
void ParseUrlEncoded(std::string_view raw, std::string_view charset, ValueCollection& into) {
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('&', start);
    if (end == std::string_view::npos) end = raw.size();
    std::string_view pair = raw.substr(start, end - start);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string_view name = pair.substr(0, eq);
      // Only the first "=" separates: "a=b=c" gives the value "b=c", and a bare "a" gets an empty
      // value.
      std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
      into.Add(UrlDecodeIn(name, charset), UrlDecodeIn(value, charset));
    }
    start = end + 1;
  }
}

}  // namespace vrel
