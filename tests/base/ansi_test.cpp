#include "vrel/base/ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vrel/base/error.h"

namespace vrel {
namespace {

TEST(AnsiTest, CodesAndWidths) {
  struct Case {
    char32_t c;
    int code;
    int width;
  };
  const std::vector<Case> cases = {
      {U'A', 65, 1},
      {U'~', 126, 1},
      {U' ', 32, 1},
      {U'\0', 0, 2},  // codes 0 and 1 count double, as the width rule says
      {U'\x01', 1, 2},
      {U'\x02', 2, 1},
      {U'中', 0xD6D0 - 0x10000, 2},  // lead D6, trail D0, read as signed 16 bits
      {U'国', 0xB9FA - 0x10000, 2},
      {U'ひ', 0xA4D2 - 0x10000, 2},
      {U'カ', 0xA5AB - 0x10000, 2},
      {U'Ａ', 0xA3C1 - 0x10000, 2},
      {U'１', 0xA3B1 - 0x10000, 2},
      {U'，', 0xA3AC - 0x10000, 2},
      {U'·', 0xA1A4 - 0x10000, 2},
      {U'—', 0xA1AA - 0x10000, 2},
      {U'€', 128, 1},  // a single byte in code page 936
      {U'\u0E01', 63, 1},  // Thai: not in GBK
      {U'\U0001F600', 63, 1},
      {0xD800, 63, 1},    // a lone surrogate
      {0x110000, 63, 1},  // beyond Unicode
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiCode(c.c), c.code) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(CharWidth(c.c), c.width) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(AnsiTest, AscAndTextWidth) {
  EXPECT_EQ(Asc("中文"), 0xD6D0 - 0x10000);
  EXPECT_EQ(Asc("A"), 65);
  EXPECT_THROW(Asc(""), ScriptError);
  EXPECT_EQ(TextWidth("abc中文"), 7);
  EXPECT_EQ(TextWidth(""), 0);
  EXPECT_EQ(TextWidth("ＡＢ\x01"), 6);
  EXPECT_EQ(TextWidth("a\xFF"), 2);  // an invalid byte is U+FFFD, which GBK lacks: width 1
}

TEST(AnsiTest, ConcurrentFirstUseAgrees) {
  // Several threads fill the cache at once; every one must see the same codes.
  std::vector<std::thread> threads;
  std::vector<long long> sums(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (char32_t c = 0x3000; c < 0x5000; ++c) sums[t] += AnsiCode(c);
    });
  }
  for (std::thread& th : threads) th.join();
  long long expected = 0;
  for (char32_t c = 0x3000; c < 0x5000; ++c) expected += AnsiCode(c);
  EXPECT_EQ(sums, std::vector<long long>(4, expected));
}

}  // namespace
}  // namespace vrel
