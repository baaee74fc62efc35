#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <set>

#include "tests/support/lib_page.h"
#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/text/base64_text.h"
#include "vrel/text/md5.h"

namespace vrel {
namespace {

using testing::RunLibPage;

void OnPage(const std::function<void(Lib&)>& page, PageRequest request = {},
            testing::PageEnding ending = testing::RunsToItsEnd()) {
  PageResult r = RunLibPage(request, page, ending);
  ASSERT_EQ(r.status, 200) << r.body;
}

std::string OpenSslMd5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

TEST(Md5Test, Rfc1321Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (auto [text, digest] : vectors) EXPECT_EQ(MD5Hex(text, 32), digest) << text;
  EXPECT_EQ(MD5Hex("abc", 16), "3cd24fb0d6963f7d");
}

// The byte form of texts of ASCII and GBK characters is their GBK encoding; lengths around the
// 55/56/64-byte padding edges are covered by the random sizes.
TEST(Md5Test, EqualsOpenSslOnGbkBytesOfRandomTexts) {
  std::mt19937 random(20091012);
  for (int round = 0; round < 300; ++round) {
    std::string gbk;
    int size = static_cast<int>(random() % 150);
    for (int i = 0; i < size; ++i) {
      if (random() % 3 == 0) {
        gbk.push_back(static_cast<char>(0x20 + random() % 0x5f));
      } else {
        // Lead 0xB0-0xD6, trail 0xA1-0xFE: the level-1 hanzi of GB2312, all inside GBK.
        gbk.push_back(static_cast<char>(0xB0 + random() % 0x27));
        gbk.push_back(static_cast<char>(0xA1 + random() % 0x5e));
      }
    }
    std::string text = ToUtf8(gbk, "gbk");
    ASSERT_EQ(FromUtf8(text, "gbk"), gbk);
    EXPECT_EQ(MD5Hex(text, 32), OpenSslMd5Hex(gbk)) << text;
  }
}

TEST(Md5Test, ByteFormOfOtherCharacters) {
  // A character outside GBK gives the low byte of its UTF-16 code unit; beyond U+FFFF, of each unit.
  EXPECT_EQ(Md5ByteForm("中a"), "\xd6\xd0" "a");
  EXPECT_EQ(Md5ByteForm("\xc3\xbf"), "\xff");  // U+00FF is not in GBK
  EXPECT_EQ(Md5ByteForm("\xf0\x9f\x98\x80"), std::string("\x3d\x00", 2));
}

TEST(Md5Test, LibMembers) {
  PageRequest site1;
  site1.server_variables = {{"INSTANCE_ID", "1"}};
  PageRequest site2;
  site2.server_variables = {{"INSTANCE_ID", "2"}};
  PageRequest by_path;
  by_path.server_variables = {{"INSTANCE_ID", ""}, {"INSTANCE_META_PATH", "/LM/W3SVC/1"}};
  std::string salted1, salted2, salted_path;
  OnPage(
      [&](Lib& lib) {
        EXPECT_EQ(lib.MD5("abc").Str(), "900150983cd24fb0d6963f7d28e17f72");
        EXPECT_EQ(lib.MD5("abc", 16).Str(), "3cd24fb0d6963f7d");
        EXPECT_EQ(lib.MD5("abc", "16").Str(), "3cd24fb0d6963f7d");
        for (Variant n : {Variant(40), Variant(8), Variant(0), Variant("32")}) {
          EXPECT_EQ(lib.MD5("abc", n).Str(), "900150983cd24fb0d6963f7d28e17f72");
        }
        EXPECT_EQ(lib.MD5("中国").Str(), OpenSslMd5Hex("\xd6\xd0\xb9\xfa"));
        salted1 = lib.MD5("secret", "key").Str();
        EXPECT_EQ(salted1.size(), 32u);
        EXPECT_NE(salted1, lib.MD5("secret").Str());
        EXPECT_EQ(lib.MD5("secret", "key").Str(), salted1);
        EXPECT_NE(lib.MD5("secret", "other").Str(), salted1);
        EXPECT_THROW(lib.MD5(Variant::Null()), ScriptError);
      },
      site1);
  OnPage([&](Lib& lib) { EXPECT_EQ(lib.MD5("secret", "key").Str(), salted1); }, site1);
  OnPage([&](Lib& lib) { salted2 = lib.MD5("secret", "key").Str(); }, site2);
  OnPage([&](Lib& lib) { salted_path = lib.MD5("secret", "key").Str(); }, by_path);
  EXPECT_NE(salted1, salted2);
  EXPECT_NE(salted_path, salted1);
  EXPECT_NE(salted_path, salted2);
}

TEST(Base64Test, Rfc4648VectorsThroughUtf16) {
  // RFC 4648's vectors are of bytes; a text whose UTF-16LE units are those bytes encodes to them.
  // "f" "fo" ... as bytes 66 6f 6f 62 61 72: pairs make the characters U+6F66, U+626F, U+7261.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"\xe6\xbd\xa6", "Zm8="},           // U+6F66: bytes 66 6f = "fo"
      {"\xe6\xbd\xa6\xe6\x89\xaf", "Zm9vYg=="},  // 66 6f 6f 62 = "foob"
      {"\xe6\xbd\xa6\xe6\x89\xaf\xe7\x89\xa1", "Zm9vYmFy"},  // "foobar"
  };
  for (const auto& [text, base64] : vectors) {
    EXPECT_EQ(EncodeBase64Utf16(text), base64);
    if (!text.empty()) {
      EXPECT_EQ(DecodeBase64Utf16(base64), text);
    }
  }
}

TEST(Base64Test, LibMembers) {
  OnPage([](Lib& lib) {
    EXPECT_EQ(lib.EnCode("abc").Str(), "YQBiAGMA");
    EXPECT_EQ(lib.DeCode("YQBiAGMA").Str(), "abc");
    EXPECT_TRUE(lib.EnCode("").IsEmpty());
    EXPECT_TRUE(lib.DeCode("").IsEmpty());
    EXPECT_TRUE(lib.DeCode("YWJjZ").IsEmpty());  // length 5
    EXPECT_EQ(lib.DeCode("YWJj").Str(), "\xe6\x89\xa1");  // 61 62 make U+6261; 63 is left incomplete
    for (std::string text : {"中文 mixed ½", "\xf0\x9f\x98\x80 beyond the BMP", "a", "ab"}) {
      EXPECT_EQ(lib.DeCode(lib.EnCode(text)).Str(), text);
    }
  });
}

TEST(RandTest, NumberMode) {
  OnPage([](Lib& lib) {
    std::set<double> dice, swapped;
    for (int i = 0; i < 2000; ++i) {
      dice.insert(lib.Rand(1, 6).ToDouble());
      swapped.insert(lib.Rand(10, 1).ToDouble());
    }
    EXPECT_EQ(dice, (std::set<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_GE(*swapped.begin(), 2);
    EXPECT_LE(*swapped.rbegin(), 10);
    EXPECT_GE(swapped.size(), 8u);
  });
}

TEST(RandTest, TextMode) {
  OnPage([](Lib& lib) {
    std::string digits = lib.Rand(6, "num").Str();
    ASSERT_EQ(digits.size(), 6u);
    for (char c : digits) EXPECT_TRUE(c >= '0' && c <= '9');
    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
      std::string letters = lib.Rand(8).Str();
      ASSERT_EQ(letters.size(), 8u);
      for (char c : letters) {
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
        seen.insert(c);
      }
    }
    EXPECT_EQ(seen.size(), 52u);
    EXPECT_NE(lib.Rand(20).Str(), lib.Rand(20).Str());
    EXPECT_TRUE(lib.Rand(0).IsEmpty());
    EXPECT_TRUE(lib.Rand(-3, "num").IsEmpty());
    EXPECT_EQ(lib.Rand(2.7, "num").Str().size(), 2u);
    try {
      lib.Rand("many");
      ADD_FAILURE() << "a length that is no number must fail";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kTypeMismatch);
    }
  });
}

}  // namespace
}  // namespace vrel
