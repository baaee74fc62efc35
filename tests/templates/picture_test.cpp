/*
 * Checks which addresses GetPicture pulls out of HTML text. Pictures makes the call inside a
 * library page and turns the returned Variant into a list of strings, so the address cases can
 * compare plain vectors. The failure cases call GetPicture directly, because they look at the
 * ScriptError it throws.
 */
#include <gtest/gtest.h>

#include "tests/support/lib_page.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

using testing::RunLibPage;

std::vector<std::string> Pictures(const std::string& html, const std::string& prefix = "") {
  std::vector<std::string> out;
  bool null = false;
  RunLibPage(PageRequest{}, [&](Lib& lib) {
    Variant found = lib.GetPicture(html, prefix);
    null = found.IsNull();
    if (null) return;
    const VariantArray& a = found.Array();
    EXPECT_EQ(a.LBound(1), 0);
    for (int32_t i = a.LBound(1); i <= a.UBound(1); ++i) out.push_back(a.At(i).Str());
  });
  // A Null result becomes this one-element list, so it can't be mistaken for an empty array, which
  // would leave the list empty.
  if (null) out.push_back("<null>");
  return out;
}

using Texts = std::vector<std::string>;

TEST(GetPictureTest, Addresses) {
  EXPECT_EQ(Pictures("<img src=\"http://a.cn/1.jpg\"><p>x</p><IMG SRC='http://b.cn/up/2.PNG'>"),
            (Texts{"http://a.cn/1.jpg", "http://b.cn/up/2.PNG"}));
  EXPECT_EQ(Pictures("<img src=\"https://a.cn/1.jpg\">"), (Texts{"<null>"}));
  EXPECT_EQ(Pictures("<img src=\"/uploadfile/13.gif\">"), (Texts{"<null>"}));
  // The same tag gives Null without a prefix; with one, the address that starts with it is found.
  EXPECT_EQ(Pictures("<img src=\"/uploadfile/13.gif\">", "/uploadfile/"), (Texts{"/uploadfile/13.gif"}));
  // No word boundary after the extension.
  EXPECT_EQ(Pictures("<a href=\"http://a.cn/gifts\">http://a.cn/x.gifts</a>"), (Texts{"http://a.cn/x.gif"}));
  EXPECT_EQ(Pictures("<a href=\"http://a.cn/page.jpg.html\">"), (Texts{"http://a.cn/page.jpg"}));
  // A match may run over quotes and spaces, as long as no ">" lies between.
  EXPECT_EQ(Pictures("<a href=\"http://a.cn/\" title=\"x\"><img src=\"b.png\">"), (Texts{"<null>"}));
  EXPECT_EQ(Pictures("<img alt=\"http://a.cn\" src=\"b.png\">"), (Texts{"http://a.cn\" src=\"b.png"}));
  EXPECT_EQ(Pictures("no pictures <b>here</b>"), (Texts{"<null>"}));
}

TEST(GetPictureTest, Failures) {
  RunLibPage(PageRequest{}, [](Lib& lib) {
    EXPECT_THROW(lib.GetPicture(Variant::Null()), ScriptError);
    try {
      // The prefix goes into the pattern unescaped, so a lone parenthesis leaves a group open and
      // the call fails with a syntax error.
      lib.GetPicture("<img src=x.jpg>", "(");
      ADD_FAILURE() << "a prefix that breaks the pattern must fail";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kSyntax);
    }
  });
}

}  // namespace
}  // namespace vrel
