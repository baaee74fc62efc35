// Content paging: Paging puts markers after the paragraph that fills a page, getPaging cuts one
// page out.
#include <gtest/gtest.h>

#include "vrel/frame/lib.h"
#include "tests/support/lib_page.h"

namespace vrel {
namespace {

constexpr const char* kMarker =
    "<div style=\"page-break-after: always\"><span style=\"display: none\">&nbsp;</span></div>";

void WithLib(const std::function<void(Lib&)>& f, testing::PageEnding ending = testing::RunsToItsEnd()) {
  testing::RunLibPage(PageRequest(), f, ending);
}

TEST(ContentPagingTest, MarkersFollowTheParagraphThatFillsThePage) {
  WithLib([](Lib& lib) {
    struct Case {
      std::string text;
      Variant size;
      std::string want;
    } cases[] = {
        // The width reaches 18 at the second paragraph end (the tags count too).
        {"<p>aaaaaa</p><p>bbbbbb</p><p>cc</p>", 10,
         "<p>aaaaaa</p><p>bbbbbb</p>" + std::string(kMarker) + "<p>cc</p>"},
        // Four Chinese characters are 8 columns: with "<p>" the piece before the break is 11 wide.
        {"<p>中文汉字</p><p>x</p>", 11, "<p>中文汉字</p>" + std::string(kMarker) + "<p>x</p>"},
        {"<p>中文汉字</p><p>x</p>", 12, "<p>中文汉字</p><p>x</p>"},
        // Break points of any case are spelled as the key, also where no marker goes in.
        {"<p>a</P><p>b</p>", "", "<p>a</p><p>b</p>"},
        // A text that ends with a break point: no marker after the last one.
        {"<p>aaaaaaaaaaaa</p>", 5, "<p>aaaaaaaaaaaa</p>"},
        {"<p>aaaaaaaaaaaa</p>x", 5, "<p>aaaaaaaaaaaa</p>" + std::string(kMarker) + "x"},
        {"", 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lib.Paging(c.text, c.size).Text(), c.want) << c.text;
  });
}

TEST(ContentPagingTest, OwnKeyAndMarker) {
  WithLib([](Lib& lib) {
    EXPECT_EQ(lib.Paging("a<BR>bb<br>c", 1, "<BR>", "<HR>").Text(), "a<br><hr>bb<br><hr>c");
  });
}

TEST(ContentPagingTest, TextThatIsPagedAlreadyGivesNothing) {
  WithLib([](Lib& lib) {
    std::string upper = "<p>a</p><DIV style=\"page-break-after: always\"><SPAN style=\"display: none\">&nbsp;</SPAN></DIV>";
    EXPECT_TRUE(lib.Paging(upper).IsEmpty());
  });
}

TEST(ContentPagingTest, LongTextWithoutBreaksIsNoOverflow) {
  WithLib([](Lib& lib) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "汉";
    text += "</p>tail";
    EXPECT_EQ(lib.Paging(text).Text(), text.substr(0, text.size() - 4) + kMarker + "tail");
  });
}

TEST(ContentPagingTest, GetPagingCutsAtTheMarkers) {
  WithLib([](Lib& lib) {
    std::string text = "one" + std::string(kMarker) + "two" + kMarker + "three";
    struct Case {
      Variant page;
      const char* want;
    } cases[] = {{1, "one"}, {2, "two"}, {3, "three"}, {"3", "three"}, {4, ""}, {0, ""}, {"x", "one"}, {"", "one"}};
    for (const Case& c : cases) EXPECT_EQ(lib.getPaging(text, c.page).Text(), c.want) << c.page.Text();
    EXPECT_EQ(lib.getPaging("a<HR>b", 2, "<hr>").Text(), "");  // cut at the lower-case marker only
    EXPECT_EQ(lib.getPaging("a<hr>b", 2, "<HR>").Text(), "b");
    EXPECT_TRUE(lib.getPaging("", 1).IsEmpty());
  });
}

TEST(ContentPagingTest, PagingAndGetPagingMeet) {
  WithLib([](Lib& lib) {
    std::string article;
    for (int i = 0; i < 30; ++i) article += "<p>第" + std::to_string(i) + "段，内容内容内容内容内容内容内容内容内容内容。</p>";
    Variant paged = lib.Paging(article, 300);
    std::string joined;
    for (int page = 1; !lib.getPaging(paged, page).IsEmpty(); ++page) joined += lib.getPaging(paged, page).Text();
    EXPECT_EQ(joined, article);
    EXPECT_NE(lib.getPaging(paged, 1).Text().find("<p>第3段"), std::string::npos);
    EXPECT_EQ(lib.getPaging(paged, 1).Text().find("<p>第9段"), std::string::npos);  // more than one page
  });
}

}  // namespace
}  // namespace vrel
