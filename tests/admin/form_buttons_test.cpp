/*
 * Pins the exact HTML of the buttons and small scripts of a form. Each case runs on a page of its
 * own and its whole output is compared, so the order of attributes and the spacing matter.
 */
#include <gtest/gtest.h>

#include "tests/admin/admin_test_page.h"

namespace vrel {
namespace {

using testing::AdminPage;
using testing::Written;

struct Case {
  const char* what;
  std::function<void(Lib&)> call;
  std::string html;
};

TEST(FormButtonsTest, ButtonsAndScripts) {
  // The default class is added unless the attributes already contain "class=" in any letter case;
  // "class =" with a space is not recognised, so both appear. "$this" is replaced by the page's
  // file name only where "?" follows, which is why the bare one in the script case stays.
  const std::vector<Case> cases = {
      {"submit default", [](Lib& l) { l.Frm_Submit(); },
       "<input type=\"submit\" value=\"提交\" class=\"submit\" />"},
      {"button default", [](Lib& l) { l.Frm_Button(); },
       "<input type=\"button\" value=\"按钮\" class=\"button\" />"},
      {"reset default", [](Lib& l) { l.Frm_Reset(); },
       "<input type=\"reset\" value=\"重置\" class=\"button\" />"},
      {"own class in any case", [](Lib& l) { l.Frm_Submit("Go", "CLASS=\"big\""); },
       "<input type=\"submit\" value=\"Go\" CLASS=\"big\" />"},
      {"class with a space is not seen", [](Lib& l) { l.Frm_Button("Go", "class =\"big\""); },
       "<input type=\"button\" value=\"Go\" class =\"big\" class=\"button\" />"},
      {"$this in the attributes", [](Lib& l) { l.Frm_Button("Add", "onclick=\"location='$this?act=add'\""); },
       "<input type=\"button\" value=\"Add\" onclick=\"location='list.asp?act=add'\" class=\"button\" />"},
      {"caption unescaped", [](Lib& l) { l.Frm_Reset("<b>", Variant::Null()); },
       "<input type=\"reset\" value=\"<b>\" class=\"button\" />"},
      {"standard row", [](Lib& l) { l.Frm_Btns(); },
       "<input type=\"submit\" value=\"保存\" class=\"submit\" />"
       "<input type=\"reset\" value=\"重置\" class=\"button\" />"
       "<input type=\"button\" value=\"返回\" onclick=\"javascript:history.go(-1);\" class=\"button\" />"},
      {"script", [](Lib& l) { l.Frm_Js("location.href='$this?act=list';var s='$this'"); },
       "<script>location.href='list.asp?act=list';var s='$this'</script>"},
      {"JS is Frm_Js", [](Lib& l) { l.JS("f($this?)"); }, "<script>f(list.asp?)</script>"},
      {"Null script", [](Lib& l) { l.Frm_Js(Variant::Null()); }, "<script></script>"},
      {"no id: nothing locked", [](Lib& l) { l.Frm_State("title"); }, ""},
  };
  // The request has no query, so there is no id and Frm_State writes nothing here.
  for (const Case& c : cases) EXPECT_EQ(Written(AdminPage("/list.asp"), c.call), c.html) << c.what;

  // An id in the query makes the named field read-only.
  EXPECT_EQ(Written(AdminPage("/list.asp", "id=7"), [](Lib& l) { l.Frm_State("title"); }),
            "<script>$('title').readOnly=true;</script>");
  // An id of 0 counts as no id, so the field stays editable.
  EXPECT_EQ(Written(AdminPage("/list.asp", "id=0"), [](Lib& l) { l.Frm_State("title"); }), "");
}

}  // namespace
}  // namespace vrel
