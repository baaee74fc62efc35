/*
 * Pins the HTML of the data table and its errors. Table_Init writes the head and fixes the number
 * of columns, Table_Item adds rows, and Table_Term closes the table, after which further rows are
 * refused.
 */
#include <gtest/gtest.h>

#include "tests/admin/admin_test_page.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

using testing::AdminPage;
using testing::RunLibPage;
using testing::Written;

Variant Row(std::vector<Variant> cells) { return Variant(VariantArray(std::move(cells))); }

TEST(DataTableTest, HeadRowsAndEnd) {
  PageRequest request = AdminPage("/admin/list.asp", "p=3");
  std::string html = Written(request, [](Lib& l) {
    // The part after the comma decides the attribute: a number is a width in pixels, a word a
    // class, and text with "=" is copied as it stands. A third part, the x after 12.5, is dropped.
    l.Table_Init(Row({"ID,40", "Title", "Op,center", "Date,align=right", "W,12.5,x"}));
    // Five headings, six cells: the extra cell is left out. $p takes the 3 from the query.
    l.Table_Item(Row({1, "<a href=\"$this?act=edit&p=$p\">a</a>", "", "2009-10-12", "w", "ignored"}));
    l.Table_Term();
  });
  EXPECT_EQ(html,
            "<table border=\"0\" cellspacing=\"1\" cellpadding=\"0\" class=\"table\"><tr>"
            "<th style=\"width:40px;\">ID</th><th class=\"\">Title</th><th class=\"center\">Op</th>"
            "<th align=right>Date</th><th style=\"width:12.5px;\">W</th></tr>"
            "<tr><td>1</td><td><a href=\"list.asp?act=edit&p=3\">a</a></td><td></td><td>2009-10-12</td>"
            "<td>w</td></tr></table>");
  EXPECT_EQ(Written([](Lib& l) { l.Table_Init(Row({}), "grid"); }),
            "<table border=\"0\" cellspacing=\"1\" cellpadding=\"0\" class=\"grid\"><tr></tr>");
}

TEST(DataTableTest, HeadThatIsNotAnArrayEndsThePage) {
  // Stays false only if Table_Init stops the page instead of returning.
  bool went_on = false;
  PageResult r = RunLibPage(
      AdminPage(),
      [&](Lib& l) {
        l.Table_Init("ID,Title");
        went_on = true;
      },
      testing::EndsEarly());
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.body, "Table_init 的参数只能是数组");
}

TEST(DataTableTest, BadRowsRaiseWithoutHalfARow) {
  struct Case {
    const char* what;
    std::function<void(Lib&)> before;
    Variant row;
    int error;
  };
  const Variant head = Row({"A", "B"});
  const std::vector<Case> cases = {
      {"after Table_Term",
       [&](Lib& l) {
         l.Table_Init(head);
         l.Table_Term();
       },
       Row({1, 2}), err::kTypeMismatch},
      {"not an array", [&](Lib& l) { l.Table_Init(head); }, "1,2", err::kTypeMismatch},
      {"too few cells", [&](Lib& l) { l.Table_Init(head); }, Row({1}), err::kSubscriptOutOfRange},
      {"Null cell", [&](Lib& l) { l.Table_Init(head); }, Row({1, Variant::Null()}), err::kInvalidUseOfNull},
  };
  for (const Case& c : cases) {
    // Zero stands for no error, so a row that is accepted fails the comparison below.
    int raised = 0;
    PageResult r = RunLibPage(AdminPage(), [&](Lib& l) {
      c.before(l);
      try {
        l.Table_Item(c.row);
      } catch (const ScriptError& e) {
        raised = e.number();
      }
    });
    EXPECT_EQ(raised, c.error) << c.what;
    // In the Null case the first cell is good, so this also shows that no cell is written before
    // the whole row has been checked.
    EXPECT_EQ(r.body.find("<tr><td>"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace vrel
