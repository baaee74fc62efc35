/*
 * Pins the exact HTML that the form helpers of Lib write. Each table pairs a call with its full
 * expected output, and ExpectWrites runs the calls one by one and compares the whole body, so a
 * changed space or attribute order fails. The last test calls ParseValueList and ColourStyle
 * without a page; they handle the label, value and colour lists that the select, radio, checkbox
 * and quick-fill cases also use.
 */
#include <gtest/gtest.h>

#include "tests/admin/admin_test_page.h"
#include "vrel/admin/value_list.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

using testing::AdminPage;
using testing::Written;

// One expectation: "html" is the entire output of "call", not a part of it, and "what" names the
// case when it fails.
struct Case {
  const char* what;
  std::function<void(Lib&)> call;
  std::string html;
};

// The cases share the request, but each one gets a fresh host and Lib, so nothing a call leaves
// behind reaches the next. An empty expected text means that the call must write nothing.
void ExpectWrites(const PageRequest& request, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Written(request, c.call), c.html) << c.what;
}

TEST(FormFieldsTest, FormFrame) {
  // The default action repeats these three values. The key arrives as "a%20b", is decoded to "a b"
  // and encoded again for the action, where the space becomes "+".
  PageRequest request = AdminPage("/admin/news.asp", "id=5&p=2&key=a%20b");
  // An action that starts with "?" gets the page's file name in front, so "?act=save" becomes
  // "news.asp?act=save", and "$this" stands for the same name. The second argument is both the id
  // and the name of the form. The check after the table has no id or page in its query and shows
  // the defaults 0 and 1.
  ExpectWrites(
      request,
      {
          {"defaults post back for saving, key URL-encoded", [](Lib& l) { l.Frm_Init(); },
           "<form id=\"frm\" name=\"frm\" method=\"post\" action=\"news.asp?act=up&id=5&p=2&key=a+b\">"},
          {"query action gets the page in front", [](Lib& l) { l.Frm_Init("?act=save", "f1"); },
           "<form id=\"f1\" name=\"f1\" method=\"post\" action=\"news.asp?act=save\">"},
          {"$this", [](Lib& l) { l.Frm_Init("$this?act=del"); },
           "<form id=\"frm\" name=\"frm\" method=\"post\" action=\"news.asp?act=del\">"},
          {"other page unchanged", [](Lib& l) { l.Frm_Init("save.asp"); },
           "<form id=\"frm\" name=\"frm\" method=\"post\" action=\"save.asp\">"},
          {"term", [](Lib& l) { l.Frm_Term(); }, "</form>"},
      });
  // The key is URL-encoded in the page's code page.
  EXPECT_EQ(Written(AdminPage("/news.asp", "key=%D0%C2"), [](Lib& l) { l.Frm_Init(); }),
            "<form id=\"frm\" name=\"frm\" method=\"post\" action=\"news.asp?act=up&id=0&p=1&key=%D0%C2\">");
}

TEST(FormFieldsTest, Labels) {
  // The second argument has two readings. Text that starts with an underscore is the id of the
  // label and writes no help; other text becomes a help span after the caption. A third argument
  // is then the id, and the span gets it with "_help" added, so "t" leads to "t_help". Null for
  // either counts as not given. The caption is written as HTML, so escaping it is up to the
  // caller.
  ExpectWrites(
      AdminPage(),
      {
          {"help starting with _ is the id", [](Lib& l) { l.Frm_Label("Title", "_t"); },
           "<label class=\"inline\" id=\"_t\">Title</label>"},
          {"help with id", [](Lib& l) { l.Frm_Label("Title", "Hint", "t"); },
           "<label class=\"inline\" id=\"t\">Title<span id=\"t_help\">Hint</span></label>"},
          {"help without id", [](Lib& l) { l.Frm_Label("Title", "Hint"); },
           "<label class=\"inline\">Title<span>Hint</span></label>"},
          {"empty", [](Lib& l) { l.Frm_Label(); }, "<label class=\"inline\"></label>"},
          {"markup passes", [](Lib& l) { l.Frm_Label("<b>T</b>", Variant::Null(), Variant::Null()); },
           "<label class=\"inline\"><b>T</b></label>"},
      });
}

// Field values are escaped for a double-quoted attribute, and Null gives an empty value. A
// quick-fill link puts its value into a single-quoted script string, so apostrophes and
// backslashes get a backslash there, while the label in brackets shows the text unchanged.
TEST(FormFieldsTest, HiddenAndTextInputs) {
  // The third argument of Frm_Input is the width if it is numeric, as a number or as text: 300
  // wins over the 100 after it, and "250" gives 250px. Otherwise it is the list of quick-fill
  // links. Frm_PassWord always reads it as a list, so the same 300 becomes a link and the width
  // stays 100, or 200 by default. A width that is not a number falls back to 200, while 12.5 is
  // kept.
  ExpectWrites(
      AdminPage(),
      {
          {"hidden escapes", [](Lib& l) { l.Frm_Hidden("h", "a\"b<c>&"); },
           "<input type=\"hidden\" name=\"h\" id=\"h\" value=\"a&quot;b&lt;c&gt;&amp;\" />"},
          {"hidden Null", [](Lib& l) { l.Frm_Hidden("h", Variant::Null()); },
           "<input type=\"hidden\" name=\"h\" id=\"h\" value=\"\" />"},
          {"input defaults", [](Lib& l) { l.Frm_Input("title"); },
           "<input type=\"text\" name=\"title\" id=\"title\" value=\"\" style=\"width:200px;\" />"},
          {"input value escaped", [](Lib& l) { l.Frm_Input("t", "say \"hi\"", "", 300); },
           "<input type=\"text\" name=\"t\" id=\"t\" value=\"say &quot;hi&quot;\" style=\"width:300px;\" />"},
          {"numeric list is the width", [](Lib& l) { l.Frm_Input("t", "", 300, 100); },
           "<input type=\"text\" name=\"t\" id=\"t\" value=\"\" style=\"width:300px;\" />"},
          {"numeric text list is the width", [](Lib& l) { l.Frm_Input("t", "", "250"); },
           "<input type=\"text\" name=\"t\" id=\"t\" value=\"\" style=\"width:250px;\" />"},
          {"fractional width", [](Lib& l) { l.Frm_Input("t", "", "", 12.5); },
           "<input type=\"text\" name=\"t\" id=\"t\" value=\"\" style=\"width:12.5px;\" />"},
          {"bad width", [](Lib& l) { l.Frm_Input("t", "", "", "wide\""); },
           "<input type=\"text\" name=\"t\" id=\"t\" value=\"\" style=\"width:200px;\" />"},
          {"quick-fill links", [](Lib& l) { l.Frm_Input("t", "", "A:1;it's"); },
           "<input type=\"text\" name=\"t\" id=\"t\" value=\"\" style=\"width:200px;\" />"
           "<span class=\"values\" id=\"values_t\">"
           "<a href=\"javascript:;\" onclick=\"$('t').value='1';\">[A]</a>"
           "<a href=\"javascript:;\" onclick=\"$('t').value='it\\'s';\">[it's]</a></span>"},
          // A backslash would start an escape in the single-quoted script string.
          {"quick-fill backslash", [](Lib& l) { l.Frm_Input("t", "", "d\\'x"); },
           "<input type=\"text\" name=\"t\" id=\"t\" value=\"\" style=\"width:200px;\" />"
           "<span class=\"values\" id=\"values_t\">"
           "<a href=\"javascript:;\" onclick=\"$('t').value='d\\\\\\'x';\">[d\\'x]</a></span>"},
          {"date", [](Lib& l) { l.Frm_Date("d", "2009-10-12", 120); },
           "<input type=\"text\" name=\"d\" id=\"d\" value=\"2009-10-12\" style=\"width:120px;\" "
           "onclick=\"datecontrol(this);\" />"},
          {"password: numeric list is a value list", [](Lib& l) { l.Frm_PassWord("p", "", 300, 100); },
           "<input type=\"password\" name=\"p\" id=\"p\" value=\"\" style=\"width:100px;\" />"
           "<span class=\"values\" id=\"values_p\">"
           "<a href=\"javascript:;\" onclick=\"$('p').value='300';\">[300]</a></span>"},
          {"password default width", [](Lib& l) { l.Frm_PassWord("p", "", 300); },
           "<input type=\"password\" name=\"p\" id=\"p\" value=\"\" style=\"width:200px;\" />"
           "<span class=\"values\" id=\"values_p\">"
           "<a href=\"javascript:;\" onclick=\"$('p').value='300';\">[300]</a></span>"},
      });
}

TEST(FormFieldsTest, TextArea) {
  // The height is written twice, in the style and as the threshold of the growing script, and the
  // two must agree: "120" appears in both. Width and height fall back separately, to 400 and 80,
  // so "abc" with "120" gives 400 by 120, and 300 with an empty height gives 300 by 80.
  ExpectWrites(AdminPage(),
               {
                   {"defaults", [](Lib& l) { l.Frm_TextArea("c", "<p>a & b</p>"); },
                    "<textarea name=\"c\" id=\"c\" style=\"width:400px;height:80px;\" "
                    "onpropertychange=\"if(this.scrollHeight>80){this.style.posHeight=this.scrollHeight}\">"
                    "&lt;p&gt;a &amp; b&lt;/p&gt;</textarea>"},
                   {"bad width, given height", [](Lib& l) { l.Frm_TextArea("c", "", "abc", "120"); },
                    "<textarea name=\"c\" id=\"c\" style=\"width:400px;height:120px;\" "
                    "onpropertychange=\"if(this.scrollHeight>120){this.style.posHeight=this.scrollHeight}\"><"
                    "/textarea>"},
                   {"empty height", [](Lib& l) { l.Frm_TextArea("c", Variant::Null(), 300, ""); },
                    "<textarea name=\"c\" id=\"c\" style=\"width:300px;height:80px;\" "
                    "onpropertychange=\"if(this.scrollHeight>80){this.style.posHeight=this.scrollHeight}\"></"
                    "textarea>"},
               });
}

// When no list is given, the value argument is taken as the list, so "x;y" makes two options and
// selects neither. An entry without a colon is its own value, as "C" is; "N:" has an empty value,
// which matches the empty current value and is selected.
TEST(FormFieldsTest, SelectLists) {
  // One colour sets the background, a second one after a comma the text colour, and a part after
  // the colours is dropped. A size of 3 allows several choices: the current value is split at
  // commas, and spaces and letter case are ignored, so "a, B" selects a and b. With a single
  // choice, the current value "a&b" does not select the option "a&b", unlike in a radio group.
  ExpectWrites(
      AdminPage(),
      {
          {"single choice with colours", [](Lib& l) { l.Frm_Select("s", 2, "A:1;B:2:red;C"); },
           "<select name=\"s\" id=\"s\"><option value=\"1\">A</option>"
           "<option value=\"2\" selected=\"selected\" style=\"background-color:red;\">B</option>"
           "<option value=\"C\">C</option></select>"},
          {"the value is the list", [](Lib& l) { l.Frm_Select("s", "x;y"); },
           "<select name=\"s\" id=\"s\"><option value=\"x\">x</option><option "
           "value=\"y\">y</option></select>"},
          {"two colours, extra part ignored", [](Lib& l) { l.Frm_Select("s", "", "M:2:#ff0,#000:z;N:"); },
           "<select name=\"s\" id=\"s\"><option value=\"2\" "
           "style=\"background-color:#ff0;color:#000;\">M</option>"
           "<option value=\"\" selected=\"selected\">N</option></select>"},
          {"compared after escaping", [](Lib& l) { l.Frm_Select("s", "a&b", "x:a&b;y:b"); },
           "<select name=\"s\" id=\"s\"><option value=\"a&b\">x</option><option "
           "value=\"b\">y</option></select>"},
          {"size: multiple choice", [](Lib& l) { l.Frm_Select("s", "a, B", "a;b;c", 3); },
           "<select name=\"s\" id=\"s\" size=\"3\" multiple><option value=\"a\" "
           "selected=\"selected\">a</option>"
           "<option value=\"b\" selected=\"selected\">b</option><option value=\"c\">c</option></select>"},
          {"Empty size is 0", [](Lib& l) { l.Frm_Select("s", "1", "1", Variant()); },
           "<select name=\"s\" id=\"s\"><option value=\"1\" selected=\"selected\">1</option></select>"},
      });
}

// Ids are the field name and a counter from 0 (r0, r1), so each label points at its own button
// although the group shares one name.
TEST(FormFieldsTest, RadioAndCheckboxGroups) {
  // A radio group compares its one current value exactly: "a&b" checks "a&b" but not "A&B", and
  // the number 0 matches the text "0". A checkbox group splits the current value at commas and
  // ignores spaces and case, but compares whole items, so "ab" does not check "a". Colours in the
  // list are accepted and not written, and an empty list writes nothing.
  ExpectWrites(
      AdminPage(),
      {
          {"radio", [](Lib& l) { l.Frm_Radio("r", 0, "Yes:1;No:0"); },
           "<input type=\"radio\" name=\"r\" id=\"r0\" value=\"1\" /><label for=\"r0\" "
           "class=\"setval\">Yes</label>"
           "<input type=\"radio\" name=\"r\" id=\"r1\" checked=\"checked\" value=\"0\" />"
           "<label for=\"r1\" class=\"setval\">No</label>"},
          {"radio compares unescaped, case-sensitive", [](Lib& l) { l.Frm_Radio("r", "a&b", "X:a&b;Y:A&B"); },
           "<input type=\"radio\" name=\"r\" id=\"r0\" checked=\"checked\" value=\"a&b\" />"
           "<label for=\"r0\" class=\"setval\">X</label>"
           "<input type=\"radio\" name=\"r\" id=\"r1\" value=\"A&B\" /><label for=\"r1\" "
           "class=\"setval\">Y</label>"},
          {"checkbox, several chosen, colour ignored",
           [](Lib& l) { l.Frm_Checkbox("c", "a, B", "a;b:b:red;c"); },
           "<input type=\"checkbox\" name=\"c\" id=\"c0\" checked=\"checked\" value=\"a\" />"
           "<label for=\"c0\" class=\"setval\">a</label>"
           "<input type=\"checkbox\" name=\"c\" id=\"c1\" checked=\"checked\" value=\"b\" />"
           "<label for=\"c1\" class=\"setval\">b</label>"
           "<input type=\"checkbox\" name=\"c\" id=\"c2\" value=\"c\" /><label for=\"c2\" "
           "class=\"setval\">c</label>"},
          {"checkbox: whole items only", [](Lib& l) { l.Frm_Checkbox("c", "ab", "a;ab"); },
           "<input type=\"checkbox\" name=\"c\" id=\"c0\" value=\"a\" /><label for=\"c0\" "
           "class=\"setval\">a</label>"
           "<input type=\"checkbox\" name=\"c\" id=\"c1\" checked=\"checked\" value=\"ab\" />"
           "<label for=\"c1\" class=\"setval\">ab</label>"},
          {"Null current, empty list", [](Lib& l) { l.Frm_Radio("r", Variant::Null(), ""); }, ""},
      });
}

TEST(FormFieldsTest, ValueListItems) {
  struct ItemCase {
    const char* list;
    std::vector<ValueListItem> items;
  };
  // Text after the last semicolon is an item even when empty, so "a;" gives two items, yet an
  // empty list gives none. Without a colon the label doubles as the value, as in "Other"; with
  // one, either side may be empty, as in ":v". A pair of colours stays one string, which
  // ColourStyle splits later.
  const ItemCase cases[] = {
      {"Yes:1;No:0:red;Maybe:2:#ff0,#000;Other",
       {{"Yes", "1", ""}, {"No", "0", "red"}, {"Maybe", "2", "#ff0,#000"}, {"Other", "Other", ""}}},
      {"a;", {{"a", "a", ""}, {"", "", ""}}},
      {":v", {{"", "v", ""}}},
      {"", {}},
  };
  for (const ItemCase& c : cases) {
    std::vector<ValueListItem> items = ParseValueList(c.list);
    // Must be an assertion that stops the test: the loop below indexes both lists by the size of
    // the parsed one.
    ASSERT_EQ(items.size(), c.items.size()) << c.list;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].label, c.items[i].label) << c.list;
      EXPECT_EQ(items[i].value, c.items[i].value) << c.list;
      EXPECT_EQ(items[i].colour, c.items[i].colour) << c.list;
    }
  }
  // No colour gives no text at all, so a plain option carries no style attribute. Otherwise the
  // result starts with a space and can follow another attribute directly.
  EXPECT_EQ(ColourStyle(""), "");
  EXPECT_EQ(ColourStyle("red"), " style=\"background-color:red;\"");
  // Only the first two colours count; the "x" is dropped.
  EXPECT_EQ(ColourStyle("#ff0,#000,x"), " style=\"background-color:#ff0;color:#000;\"");
}

}  // namespace
}  // namespace vrel
