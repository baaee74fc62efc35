#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/support/lib_page.h"
#include "vrel/data/db/db_components.h"
#include "vrel/frame/settings.h"
#include "vrel/text/pinyin_database.h"

namespace vrel {
namespace {

using testing::RunLibPage;

// Runs `page` with the dialect of the site database set to `dialect`, and puts it back afterwards.
void OnPage(const std::string& dialect, const std::function<void(Lib&)>& page,
            testing::PageEnding ending = testing::RunsToItsEnd()) {
  std::string saved = ThreadSettings().Dialect;
  PageResult r = RunLibPage(
      PageRequest{},
      [&](Lib& lib) {
        ThreadSettings().Dialect = dialect;
        page(lib);
      },
      ending);
  ThreadSettings().Dialect = saved;
  ASSERT_EQ(r.status, 200) << r.body;
}

TEST(LetterFilterTest, FullWidthToAscii) {
  OnPage("", [](Lib& lib) {
    EXPECT_EQ(lib.LetterFilter("ＡＢＣ１２３").Str(), "ABC123");
    EXPECT_EQ(lib.LetterFilter("你好。《书》‘引’［ｘ］").Str(), "你好.<书>'引'[x]");
    EXPECT_EQ(lib.LetterFilter("！（）").Str(), "！（）");
    EXPECT_EQ(lib.LetterFilter("ｑｗｅｒｔｙ－＝＋｜").Str(), "qwerty-=+|");
    EXPECT_EQ(lib.LetterFilter(12).Str(), "12");
  });
}

TEST(JapanTest, ReferencesOnlyForAccess) {
  OnPage("mysql", [](Lib& lib) { EXPECT_EQ(lib.Japan("ガ").Str(), "ガ"); });
  OnPage("mssql", [](Lib& lib) { EXPECT_EQ(lib.Japan("ガ").Str(), "ガ"); });
  OnPage("", [](Lib& lib) { EXPECT_EQ(lib.Japan("ガ").Str(), "ガ"); });
  OnPage("access", [](Lib& lib) {
    EXPECT_EQ(lib.Japan("ガカア・ヴ").Str(), "&#12460;カ&#12450;・&#12532;");
    EXPECT_EQ(lib.Japan("ヅデ").Str(), "&#12485;&#12487;");
    EXPECT_TRUE(lib.Japan(Variant::Null()).IsNull());  // never fails
  });
}

TEST(PinyinDatabaseTest, ParsesMandarinReadings) {
  std::istringstream readings(
      "# Unihan_Readings.txt\n"
      "U+4E2D\tkCantonese\tzung1\n"
      "U+4E2D\tkMandarin\tzhōng\n"
      "U+56FD\tkMandarin\tguó\n"
      "U+570B\tkMandarin\tguó\n"
      "U+7EFF\tkMandarin\tlǜ lù\n"
      "U+20000\tkMandarin\thē\n");
  auto syllables = MandarinSyllables(readings);
  EXPECT_EQ(syllables, (std::map<std::string, std::string>{{"zhong", "中"}, {"guo", "国國"}, {"lv", "绿"}}));
  EXPECT_EQ(TonelessSyllable("Ǹ"), "");  // capitals with marks are not in readings
  std::istringstream bad("U+XYZ\tkMandarin\tzhōng\n");
  EXPECT_THROW(MandarinSyllables(bad), std::runtime_error);
}

class PinyinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vrel_pinyin_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    db_ = (dir_ / "pinyin.mdb").string();
    std::filesystem::remove(db_);
    WritePinyinDatabase(db_, {{"zhong", "中种"}, {"guo", "国"}, {"wen", "文"}});
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string db_;
};

TEST_F(PinyinTest, Slugs) {
  OnPage("mysql", [&](Lib& lib) {
    EXPECT_EQ(lib.Pinyin("中国 2008!", db_).Str(), "zhongguo_2008");
    EXPECT_EQ(lib.Pinyin("ABC", db_).Str(), "abc");
    EXPECT_EQ(lib.Pinyin("it's 中文", db_).Str(), "its_zhongwen");
    EXPECT_EQ(lib.Pinyin("中龘国", db_).Str(), "zhong_guo");  // no row for the middle one
    EXPECT_EQ(lib.Pinyin("龘中龘", db_).Str(), "zhong");
    EXPECT_EQ(lib.Pinyin("  a -- b  ", db_).Str(), "a_b");
    EXPECT_EQ(lib.Pinyin("", db_).Str(), "");
  });
  OnPage("access", [&](Lib& lib) { EXPECT_EQ(lib.Pinyin("ガ", db_).Str(), "12460"); });
}

TEST_F(PinyinTest, MissingDatabaseGivesEmpty) {
  OnPage("mysql", [&](Lib& lib) {
    EXPECT_TRUE(lib.Pinyin("中国", (dir_ / "none.mdb").string()).IsEmpty());
    EXPECT_TRUE(lib.Pinyin("中国").IsEmpty());
  });
}

TEST_F(PinyinTest, DatabaseWithoutTableAddsNothing) {
  std::string other = (dir_ / "empty.mdb").string();
  Catalog().Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + other);
  OnPage("mysql", [&](Lib& lib) {
    EXPECT_EQ(lib.Pinyin("a中b", other).Str(), "ab");
    EXPECT_EQ(lib.Pinyin("a中b", db_).Str(), "azhongb");
  });
}

}  // namespace
}  // namespace vrel
