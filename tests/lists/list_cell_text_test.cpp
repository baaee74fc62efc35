// ListCellText: filling placeholders step by step gives what Replace gives step by step.
#include "vrel/lists/list_cell_text.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "vrel/base/text.h"

namespace vrel {
namespace {

// The text is kept twice, in the cell through Fill and in a string through Replace, and compared
// after each step, so the first failure names the step where they part.
TEST(ListCellTextTest, EachStepSeesTheTextTheStepsBeforeLeft) {
  using Steps = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* text;
    // A vector of pairs because the order counts and a placeholder may come twice. In
    // "rrs[0]s[1]", emptying "rs[0]" leaves "rs[1]", which the next step turns into "x".
    Steps steps;
  } cases[] = {
      {"<a href=\"?id=rs[0]\">rs[1]</a> $delete", {{"$delete", "<a id=rs[0]>x</a>"}, {"rs[0]", "7"}, {"rs[1]", "t"}}},
      // a value put in holds a later placeholder
      {"$key|rs[1]", {{"$key", "rs[0]"}, {"rs[0]", "rs[1]"}, {"rs[1]", "v"}}},
      // replacing one placeholder joins the text around it into another
      {"rrs[0]s[1]", {{"rs[0]", ""}, {"rs[1]", "x"}}},
      {"$$pp|$keyx$key", {{"$p", "$"}, {"$keyx", "K"}, {"$key", "k"}}},
      {"rs[标题]|rs[0]", {{"rs[标题]", "值"}, {"rs[0]", "rs[标题]"}, {"rs[标题]", "again"}}},
      {"rs[0]rs[0]rs[", {{"rs[0]", "rs["}, {"rs[1]", "no"}}},
      {"no placeholders", {{"$p", "x"}, {"rs[0]", "y"}}},
  };
  for (const Case& c : cases) {
    ListCellText cell;
    cell.Start(c.text);
    std::string expected = c.text;
    for (const auto& [placeholder, with] : c.steps) {
      cell.Fill(placeholder, with);
      expected = Replace(expected, placeholder, with);
      EXPECT_EQ(cell.text(), expected) << c.text << " after " << placeholder;
      // Both flags must follow the text as it is now: filling "$key" with "rs[0]" removes the last
      // dollar. HoldsRs asks for "rs[" alone, without a complete placeholder.
      EXPECT_EQ(cell.HoldsDollar(), expected.find('$') != std::string::npos) << expected;
      EXPECT_EQ(cell.HoldsRs(), expected.find("rs[") != std::string::npos) << expected;
    }
  }
}

TEST(ListCellTextTest, AMadeTextIsMadeOnlyWhenItsPlaceholderIsThere) {
  ListCellText cell;
  cell.Start("rs[0]");
  int made = 0;
  const std::string value = "v";
  // The return type is spelled out because plain auto would return a copy of the string instead of
  // a reference to it.
  auto make = [&]() -> const std::string& {
    ++made;
    return value;
  };
  cell.FillMade("rs[1]", make);
  EXPECT_EQ(made, 0);
  cell.FillMade("rs[0]", make);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(cell.text(), "v");
}

}  // namespace
}  // namespace vrel
