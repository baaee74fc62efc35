/*
 * Checks the UTF-8 helpers that turn bytes into code points and back. Invalid input follows one
 * rule: a byte that starts no valid sequence counts as one replacement character of size 1, and
 * decoding resumes at the next byte. Counting, iterating and sanitizing must therefore agree on
 * broken text, and none may read past the view it is given.
 */
#include "vrel/base/utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vrel::utf8 {
namespace {

TEST(Utf8Test, EncodeDecodeRoundTripsEveryLength) {
  for (char32_t cp : {U'A', U'\u00E9', U'\u4E2D', U'\U0001F600', U'\u0000', U'\U0010FFFF'}) {
    const std::string s = Encode(cp);
    std::size_t pos = 0;
    // Next decodes at pos and moves pos past the character, so pos must end at the size of the one
    // encoded character.
    EXPECT_EQ(Next(s, pos), cp);
    EXPECT_EQ(pos, s.size());
  }
  EXPECT_EQ(Encode(U'\u4E2D'), "中");
}

TEST(Utf8Test, UnencodableValuesBecomeReplacement) {
  EXPECT_EQ(Encode(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(Encode(0x110000), "\xEF\xBF\xBD");
}

// Each entry: bytes, expected characters (code, size) in order.
struct DecodeCase {
  std::string bytes;
  // A size of 1 with kReplacement marks an invalid byte; size 3 marks a U+FFFD really present in
  // the text, which the code alone cannot tell.
  std::vector<std::pair<char32_t, std::size_t>> chars;
};

TEST(Utf8Test, InvalidBytesAreSingleReplacementCharacters) {
  const std::vector<DecodeCase> cases = {
      {"a\x80" "b", {{'a', 1}, {kReplacement, 1}, {'b', 1}}},       // stray continuation
      {"\xE4\xB8", {{kReplacement, 1}, {kReplacement, 1}}},         // truncated at the end
      {"\xE4\xB8" "a", {{kReplacement, 1}, {kReplacement, 1}, {'a', 1}}},
      {"\xC0\xAF", {{kReplacement, 1}, {kReplacement, 1}}},         // overlong "/"
      {"\xE0\x80\xAF", {{kReplacement, 1}, {kReplacement, 1}, {kReplacement, 1}}},
      {"\xED\xA0\x80", {{kReplacement, 1}, {kReplacement, 1}, {kReplacement, 1}}},  // surrogate
      {"\xF4\x90\x80\x80", {{kReplacement, 1}, {kReplacement, 1}, {kReplacement, 1}, {kReplacement, 1}}},
      {"\xFF中", {{kReplacement, 1}, {U'\u4E2D', 3}}},
      {"\xEF\xBF\xBD", {{kReplacement, 3}}},  // a real U+FFFD is one valid character
  };
  for (const DecodeCase& c : cases) {
    std::vector<std::pair<char32_t, std::size_t>> got;
    for (const Char ch : Chars(c.bytes)) got.emplace_back(ch.code, ch.size);
    EXPECT_EQ(got, c.chars) << testing::PrintToString(c.bytes);
    EXPECT_EQ(Count(c.bytes), c.chars.size()) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8Test, ValidityAndSanitize) {
  EXPECT_TRUE(IsValid(""));
  EXPECT_TRUE(IsValid("abc 中文 \U0001F600"));
  EXPECT_FALSE(IsValid("abc\xE4\xB8"));
  EXPECT_FALSE(IsValid("\xED\xBF\xBF"));
  EXPECT_EQ(Sanitize("a\xE4\xB8" "b中"), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b中");
  EXPECT_EQ(Sanitize("中文"), "中文");
  EXPECT_TRUE(IsAscii("plain ASCII text that is longer than eight bytes"));
  EXPECT_FALSE(IsAscii("plain ASCII text with 中 after eight bytes"));
  EXPECT_EQ(AsciiPrefix("abcdefghij中"), 10u);
}

TEST(Utf8Test, CountAndOffsetInCodePoints) {
  const std::string s = "ab中文cd\U0001F600e";  // 8 characters
  EXPECT_EQ(Count(s), 8u);
  EXPECT_EQ(Offset(s, 0), 0u);
  EXPECT_EQ(Offset(s, 2), 2u);
  // Offsets are in bytes: two letters plus the three bytes of 中 make 5. An index beyond the eight
  // characters gives the size of s, 15.
  EXPECT_EQ(Offset(s, 3), 5u);
  EXPECT_EQ(Offset(s, 6), 10u);
  EXPECT_EQ(Offset(s, 7), 14u);
  EXPECT_EQ(Offset(s, 8), s.size());
  EXPECT_EQ(Offset(s, 100), s.size());
  EXPECT_EQ(Count(""), 0u);
}

TEST(Utf8Test, NeverReadsPastTheEndOfAView) {
  // The view stops in the middle of a sequence; the byte after it must not complete it.
  const std::string backing = "x\xE4\xB8\xAD";
  // Three bytes keep x and the first two of 中, so \xAD is in memory just behind the view; taking
  // it in would give a count of 2 instead of 3.
  const std::string_view cut(backing.data(), 3);
  EXPECT_EQ(Count(cut), 3u);
  EXPECT_EQ(CharSize(cut, 1), 1u);

  // A heap block that ends inside a four-byte sequence: ASan reports any read beyond it.
  std::unique_ptr<char[]> block(new char[2]{'\xF0', '\x9F'});
  const std::string_view tail(block.get(), 2);
  EXPECT_EQ(Count(tail), 2u);
  EXPECT_FALSE(IsValid(tail));
  EXPECT_EQ(Sanitize(tail), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vrel::utf8
