/*
 * Hashes text with MD5 and writes the digest as lowercase hex. MD5Hex has Md5ByteForm turn the
 * UTF-8 text into the bytes to hash, then Md5Digest runs Block over the whole 64-byte pieces and a
 * padded tail, carrying four state words from one block to the next. The byte form follows
 * AnsiCode, so text outside ASCII need not hash like its UTF-8 bytes.
 */
#include "vrel/text/md5.h"

#include <cstring>

#include "vrel/base/ansi.h"
#include "vrel/base/utf8.h"

namespace vrel {
namespace {

constexpr std::uint32_t kK[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

inline std::uint32_t Rotl(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

void Block(std::uint32_t state[4], const unsigned char* p) {
  std::uint32_t m[16];
  // Words are built byte by byte, low byte first, so neither the machine's byte order nor the
  // alignment of p matters.
  for (int i = 0; i < 16; ++i) {
    m[i] = std::uint32_t(p[i * 4]) | std::uint32_t(p[i * 4 + 1]) << 8 | std::uint32_t(p[i * 4 + 2]) << 16 |
           std::uint32_t(p[i * 4 + 3]) << 24;
  }
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    // Each sixteen steps use their own mixing function and their own order of message words: step
    // 16 reads word 1, step 17 word 6.
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // Computed before the rotation of the four variables, because it needs the old a and b.
    std::uint32_t next = b + Rotl(a + f + kK[i] + m[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the incoming state, which chains the blocks together.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

std::array<std::uint8_t, 16> Md5Digest(std::string_view bytes) {
  std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t whole = bytes.size() / 64 * 64;
  for (std::size_t i = 0; i < whole; i += 64) Block(state, data + i);

  unsigned char tail[128] = {};
  std::size_t rest = bytes.size() - whole;
  if (rest) std::memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and the 8-byte length must fit behind the rest: 55 bytes just fill one block (55
  // + 1 + 8 = 64), 56 need a second.
  std::size_t tail_size = rest < 56 ? 64 : 128;
  std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[tail_size - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t i = 0; i < tail_size; i += 64) Block(state, tail + i);

  std::array<std::uint8_t, 16> out{};
  // Each state word is written low byte first, as the message words were read.
  for (int i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
  return out;
}

std::string Md5ByteForm(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t ascii = utf8::AsciiPrefix(text.substr(pos));
    out.append(text.substr(pos, ascii));
    pos += ascii;
    if (pos >= text.size()) break;
    char32_t c = utf8::Next(text, pos);
    int code = AnsiCode(c);
    // A code outside one byte gives two, high byte first; a negative one works too: -10544 is
    // 0xD6D0 in 16 bits and gives D6 D0.
    if (code < 0 || code > 255) {
      out.push_back(static_cast<char>((code >> 8) & 0xff));
      out.push_back(static_cast<char>(code & 0xff));
    } else if (c > 0xFFFF) {
      // Two UTF-16 code units, each giving its low byte.
      char32_t v = c - 0x10000;
      // U+1F600 is the pair D83D DE00, so it gives the bytes 3D 00.
      out.push_back(static_cast<char>((0xD800 + (v >> 10)) & 0xff));
      out.push_back(static_cast<char>((0xDC00 + (v & 0x3ff)) & 0xff));
    } else {
      // The byte comes from the code point, not from its ANSI code.
      out.push_back(static_cast<char>(c & 0xff));
    }
  }
  return out;
}

std::string MD5Hex(std::string_view text, int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::array<std::uint8_t, 16> digest = Md5Digest(Md5ByteForm(text));
  std::string hex;
  hex.reserve(32);
  for (std::uint8_t b : digest) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 15]);
  }
  // The short form is the middle of the digest, bytes 4 to 11; a length other than 16 gives all 32
  // digits.
  return length == 16 ? hex.substr(8, 16) : hex;
}

}  // namespace vrel
