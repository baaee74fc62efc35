#include "vrel/base/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vrel/base/error.h"

namespace vrel {
namespace {

const std::string kChinese = "简体中文，繁體";
const std::string kKana = "ひらがなカタカナ";
const std::string kFullWidth = "ＡＢＣ１２３，";
const std::string kPunctuation = "·—";  // U+00B7 and U+2014: in GBK, missing from EUC-CN GB2312

TEST(CharsetTest, GbkRoundTripsUnderEveryName) {
  const std::string text = "abc " + kChinese + kKana + kFullWidth + kPunctuation + "\r\n";
  for (const char* name : {"gbk", "GBK", "gb2312", "GB2312", "cp936", "Windows-936", " gb2312 "}) {
    const std::string bytes = FromUtf8(text, name);
    EXPECT_EQ(ToUtf8(bytes, name), text) << name;
  }
  EXPECT_EQ(FromUtf8("中·—", "gb2312"), "\xD6\xD0\xA1\xA4\xA1\xAA");
  EXPECT_EQ(FromUtf8("€", "gbk"), "\x80");  // code page 936 has the euro as one byte
  EXPECT_EQ(ToUtf8("\x80", "gbk"), "€");
}

TEST(CharsetTest, OtherSetsRoundTrip) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"gb18030", "abc" + kChinese + kKana + kFullWidth + kPunctuation + "\U00020000😀"},
      {"big5", "abc繁體中文"},
      {"utf-8", "abc" + kChinese + "😀"},
      {"UTF-16LE", "abc" + kChinese + "😀"},
      {"unicode", "abc" + kKana},
      {"utf-16be", "abc" + kKana + "😀"},
      {"iso-8859-1", "café ÿ"},
      {"windows-1252", "café €“”"},
      {"shift_jis", "abc" + kKana + "漢字"},
      {"euc-kr", "abc한국어"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(FromUtf8(c.text, c.name), c.name), c.text) << c.name;
  }
}

TEST(CharsetTest, Utf16LittleEndianBytes) {
  EXPECT_EQ(FromUtf8("a中", "utf-16le"), std::string("a\0\x2D\x4E", 4));
  EXPECT_EQ(FromUtf8("😀", "Unicode"), std::string("\x3D\xD8\x00\xDE", 4));  // low byte first
  EXPECT_EQ(FromUtf8("a中", "utf-16be"), std::string("\0a\x4E\x2D", 4));
  EXPECT_EQ(ToUtf8(std::string("a\0b\0", 4), "utf-16"), "ab");
  // No byte-order mark is written; one that is read stays for the caller to judge.
  EXPECT_EQ(ToUtf8(std::string("\xFF\xFE" "a\0", 4), "utf-16le"), "\uFEFFa");
}

TEST(CharsetTest, UnencodableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(FromUtf8("a😀b", "gbk"), "a?b");
  EXPECT_EQ(FromUtf8("泰\u0E01文", "gbk"), "\xCC\xA9?\xCE\xC4");  // Thai ko kai
  EXPECT_EQ(FromUtf8("中文", "iso-8859-1"), "??");
  EXPECT_EQ(FromUtf8("naïve", "us-ascii"), "na?ve");
  EXPECT_EQ(FromUtf8("€", "iso-8859-1"), "?");  // not "EUR" as a transliteration would write
  // Invalid UTF-8 input counts as U+FFFD: a "?" where that cannot be encoded, U+FFFD where it can.
  EXPECT_EQ(FromUtf8("a\xFF" "b", "gbk"), "a?b");
  EXPECT_EQ(FromUtf8("a\xFF", "utf-16le"), std::string("a\0\xFD\xFF", 4));
  EXPECT_EQ(FromUtf8("a\xE4\xB8", "utf-8"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CharsetTest, InvalidBytesDecodeToOneReplacementEach) {
  const std::string r = "\uFFFD";
  struct Case {
    const char* name;
    std::string bytes, text;
  };
  const std::vector<Case> cases = {
      // A lead byte with a bad trail byte: the ASCII that follows survives.
      {"gbk", "a\x81 b", "a" + r + " b"},
      {"gbk", "\xD6\xD0\xD6", "中" + r},  // truncated at the end
      {"gbk", "\xFF\xD6\xD0", r + "中"},
      // Bytes code page 936 rejects but GB18030 accepts are read as GB18030.
      {"gbk", "\x95\x32\x82\x36", "\U00020000"},
      {"gbk", "x\xAA\xA1y", "x\uE000y"},
      {"gbk", "\x81\x30\x81", r + "0" + r},  // an incomplete four-byte sequence
      {"big5", "\xA4 ab", r + " ab"},
      {"utf-8", "a\xC0\xAF" "b", "a" + r + r + "b"},
      {"windows-1252", "\x81" "a", r + "a"},
      {"us-ascii", "caf\xE9", "café"},  // read as windows-1252
      // UTF-16 loses one code unit per fault: an unpaired surrogate, a final odd byte.
      {"utf-16le", std::string("a\0\x00\xD8" "b\0", 6), "a" + r + "b"},
      {"utf-16le", std::string("a\0b", 3), "a" + r},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.bytes, c.name), c.text) << c.name << " " << testing::PrintToString(c.bytes);
  }
}

TEST(CharsetTest, Utf8BomIsKept) {
  EXPECT_EQ(ToUtf8("\xEF\xBB\xBF中", "utf-8"), "\xEF\xBB\xBF中");
  EXPECT_EQ(FromUtf8("\xEF\xBB\xBF中", "UTF-8"), "\xEF\xBB\xBF中");
}

TEST(CharsetTest, NamesAndUnknownCharset) {
  EXPECT_TRUE(IsKnownCharset("GB2312"));
  EXPECT_TRUE(IsKnownCharset("Utf-8"));
  EXPECT_FALSE(IsKnownCharset("klingon"));
  EXPECT_FALSE(IsKnownCharset(""));
  EXPECT_EQ(NormalizeCharset("GB2312"), "gbk");
  EXPECT_EQ(NormalizeCharset("Unicode"), "utf-16le");
  EXPECT_EQ(NormalizeCharset("UTF8"), "utf-8");
  EXPECT_EQ(NormalizeCharset("ASCII"), "us-ascii");
  EXPECT_EQ(NormalizeCharset("\"gbk"), "");  // a quote left over from a meta tag
  for (const char* name : {"klingon", "", "\"gb2312", "a-very-long-name-that-is-no-charset-at-all"}) {
    try {
      ToUtf8("abc", name);
      ADD_FAILURE() << name << ": no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kInvalidCall);
      EXPECT_NE(e.description().find("Unknown character set"), std::string::npos);
      EXPECT_NE(e.description().find(name), std::string::npos);
    }
  }
  EXPECT_THROW(FromUtf8("abc", "klingon"), ScriptError);
}

TEST(CharsetTest, LargeTextAndThreads) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "第" + std::to_string(i) + "行 line ·—\n";
  std::vector<std::thread> threads;
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        ok[t] += ToUtf8(FromUtf8(text, t % 2 ? "gbk" : "utf-16le"), t % 2 ? "gbk" : "utf-16le") == text;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(ok, std::vector<int>(4, 3));
}

}  // namespace
}  // namespace vrel
