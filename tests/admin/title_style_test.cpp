#include <gtest/gtest.h>

#include <regex>

#include "tests/admin/admin_test_page.h"
#include "vrel/base/error.h"

namespace vrel {
namespace {

using testing::AdminPage;
using testing::RunLibPage;
using testing::Written;

TEST(TitleStyleTest, Getstyle) {
  struct Case {
    Variant code;
    Variant size;
    std::string html;
    std::string code_after;
  };
  const Case cases[] = {
      {"25", 0, "<font style=\"font-weight:bold;font-style:italic;color:red;\">T</font>", "25"},
      {"11", 0, "T", "11"},
      {"11", 14, "<font style=\"font-size:14px;\">T</font>", "11"},
      {"", 0, "T", "11"},
      {0, 0, "T", "11"},
      {Variant(), 0, "T", "11"},
      {"5", 0, "<font style=\"font-weight:bold;font-style:italic;color:green;\">T</font>", "5"},
      {"98", 12,
       "<font style=\"font-weight:bold;font-style:italic;text-decoration:underline;color:gray;"
       "font-size:12px;\">T</font>",
       "98"},
      {"36", 0, "<font style=\"font-weight:bold;text-decoration:underline;color:orange;\">T</font>", "36"},
      {"47", 0, "<font style=\"font-style:italic;text-decoration:underline;color:yellow;\">T</font>", "47"},
      {"64", 0, "<font style=\"text-decoration:underline;color:cyan;\">T</font>", "64"},
      {"73", 0, "<font style=\"font-style:italic;color:blue;\">T</font>", "73"},
      {"82", 0, "<font style=\"font-weight:bold;color:purple;\">T</font>", "82"},
      {"19", 0, "T", "19"},
      {"10", 0, "T", "10"},
      {"2x5", 0, "<font style=\"font-weight:bold;font-style:italic;color:red;\">T</font>", "2x5"},
      {25, 0, "<font style=\"font-weight:bold;font-style:italic;color:red;\">T</font>", "25"},
  };
  for (const Case& c : cases) {
    Variant code = c.code;
    Variant result;
    Written([&](Lib& l) { result = l.getstyle("T", code, c.size); });
    EXPECT_EQ(result.Text(), c.html) << c.code.Text();
    EXPECT_EQ(code.Text(), c.code_after) << c.code.Text();
  }
  // Without styling the text comes back as it was given, subtype and all.
  Variant code = "11";
  Variant result;
  Written([&](Lib& l) { result = l.getstyle(42, code); });
  EXPECT_EQ(result.Type(), VarType::Long);
}

TEST(TitleStyleTest, CodesThatDoNotStartAndEndWithADigitFail) {
  for (const char* code : {"a1", "1a", "x"}) {
    Variant c = code;
    int raised = 0;
    Written([&](Lib& l) {
      try {
        l.getstyle("T", c);
      } catch (const ScriptError& e) {
        raised = e.number();
      }
    });
    EXPECT_EQ(raised, err::kTypeMismatch) << code;
  }
  int raised = 0;
  Written([&](Lib& l) {
    try {
      l.initcolor("title", "");
    } catch (const ScriptError& e) {
      raised = e.number();
    }
  });
  EXPECT_EQ(raised, err::kTypeMismatch);
}

TEST(TitleStyleTest, Getstyleval) {
  struct Case {
    NameValues form;
    std::string code;
  };
  const Case cases[] = {
      {{{"style", "3"}, {"styleb", "1"}, {"stylei", "0"}, {"styleu", "1"}}, "36"},
      {{}, "1"},
      {{{"style", "2"}, {"styleb", "1"}, {"stylei", "1"}, {"styleu", "1"}}, "28"},
      {{{"style", "5"}, {"styleb", "0"}, {"stylei", "0"}, {"styleu", "0"}}, "51"},
      {{{"style", "9"}, {"styleb", "1"}, {"stylei", "1"}}, "91"},
      {{{"style", "4"}, {"styleb", "yes"}, {"stylei", "0"}, {"styleu", "0"}}, "41"},
  };
  for (const Case& c : cases) {
    Variant code;
    Written(AdminPage("/news.asp", "", c.form), [&](Lib& l) { code = l.getstyleval(); });
    EXPECT_EQ(code.Text(), c.code);
  }
}

TEST(TitleStyleTest, PickerMarkup) {
  std::string html = Written([](Lib& l) {
    l.Prm->Src = "skin";
    l.initcolor("title", "36");
  });
  std::string expected =
      "<img src='skin/images/style.gif' onclick='stylefor(this)' "
      "style='margin-bottom:-7px;*+margin-bottom:-4px;cursor:pointer'>"
      "<input type=\"hidden\" name=\"style\" id=\"style\" value=\"3\" />"
      "<input type=\"hidden\" name=\"styleb\" id=\"styleb\" value=\"1\" />"
      "<input type=\"hidden\" name=\"stylei\" id=\"stylei\" value=\"0\" />"
      "<input type=\"hidden\" name=\"styleu\" id=\"styleu\" value=\"1\" />";
  const char* colours[] = {"red", "orange", "yellow", "green", "cyan", "blue", "purple", "gray"};
  for (int digit = 2; digit <= 9; ++digit) {
    expected += "<script>if($('style').value==" + std::to_string(digit) + ") $('title').style.color='" +
                colours[digit - 2] + "';</script>";
  }
  expected +=
      "<script>if($('styleb').value==1) $('title').style.fontWeight='bold';</script>"
      "<script>if($('stylei').value==1) $('title').style.fontStyle='italic';</script>"
      "<script>if($('styleu').value==1) $('title').style.textDecoration='underline';</script>"
      "<div id=stylefor style='position:absolute;display:none'>"
      "<table border=0 cellpadding=0 cellspacing=1 bordercolor=#ffffff style='cursor:pointer' "
      "ondblclick=\"hide('stylefor');\">"
      "<tr><td width=23 height=23 bgcolor=black onclick=\"setcolor(1,'');\"></td>"
      "<td width=23 bgcolor=red onclick=\"setcolor(2,'red');\"></td>"
      "<td width=23 bgcolor=orange onclick=\"setcolor(3,'orange');\"></td>"
      "<td width=23 align=center valign=middle bgcolor=\"#dddddd\" onclick=\"hide('stylefor');\">X</td></tr>"
      "<tr><td height=23 bgcolor=yellow onclick=\"setcolor(4,'yellow');\"></td>"
      "<td bgcolor=green onclick=\"setcolor(5,'green');\"></td>"
      "<td bgcolor=cyan onclick=\"setcolor(6,'cyan');\"></td><td></td></tr>"
      "<tr><td height=23 bgcolor=blue onclick=\"setcolor(7,'blue');\"></td>"
      "<td bgcolor=purple onclick=\"setcolor(8,'purple');\"></td>"
      "<td bgcolor=gray onclick=\"setcolor(9,'gray');\"></td><td></td></tr>"
      "<tr><td height=23 align=center valign=middle bgcolor=\"#dddddd\" onclick=\"if($('styleb').value==1)"
      "{$('styleb').value=0;$('title').style.fontWeight='';}else{$('styleb').value=1;"
      "$('title').style.fontWeight='bold';}\"><strong>B</strong></td>"
      "<td align=center valign=middle bgcolor=\"#dddddd\" onclick=\"if($('stylei').value==1)"
      "{$('stylei').value=0;$('title').style.fontStyle='';}else{$('stylei').value=1;"
      "$('title').style.fontStyle='italic';}\"><em>I</em></td>"
      "<td align=center valign=middle bgcolor=\"#dddddd\" onclick=\"if($('styleu').value==1)"
      "{$('styleu').value=0;$('title').style.textDecoration='';}else{$('styleu').value=1;"
      "$('title').style.textDecoration='underline';}\"><u>U</u></td><td></td></tr>"
      "</table>"
      "<script>function setcolor(a,b){$('style').value=a;$('title').style.color=b;}</script>"
      "</div>";
  EXPECT_EQ(html, expected);
}

// Saving the picker's form unchanged gives the record's code back.
TEST(TitleStyleTest, PickerFieldsReadBackAsTheSameCode) {
  const std::regex hidden("name=\"(style[biu]?)\" id=\"[a-z]+\" value=\"([0-9]+)\"");
  for (int colour = 1; colour <= 9; ++colour) {
    for (int decoration = 1; decoration <= 9; ++decoration) {
      std::string code = std::to_string(colour) + std::to_string(decoration);
      std::string html = Written([&](Lib& l) { l.initcolor("title", code); });
      NameValues posted;
      for (auto it = std::sregex_iterator(html.begin(), html.end(), hidden); it != std::sregex_iterator();
           ++it) {
        posted.emplace_back((*it)[1], (*it)[2]);
      }
      ASSERT_EQ(posted.size(), 4u) << code;
      Variant back;
      Written(AdminPage("/news.asp", "", posted), [&](Lib& l) { back = l.getstyleval(); });
      // Decoration 9 means no decoration, as 1 does.
      std::string expected = std::to_string(colour) + (decoration == 9 ? "1" : std::to_string(decoration));
      EXPECT_EQ(back.Text(), expected) << code;
    }
  }
}

}  // namespace
}  // namespace vrel
