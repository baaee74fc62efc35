// ListCellPlan: a cell filled from its plan is the text the steps give one after the other.
#include "vrel/lists/list_cell_plan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vrel/base/text.h"

namespace vrel {
namespace {

// Steps as List makes them for the columns `names`: value 0 "$record", 1 "$delete",
// 2 + k column k.
std::vector<ListCellStep> StepsFor(const std::vector<std::string>& names) {
  std::vector<ListCellStep> steps = {{"$record", 0}, {"$delete", 1}};
  for (size_t k = 0; k < names.size(); ++k) {
    steps.push_back({"rs[" + std::to_string(k) + "]", 2 + k});
    steps.push_back({"rs[" + names[k] + "]", 2 + k});
  }
  return steps;
}

std::string StepByStep(std::string text, const std::vector<ListCellStep>& steps, const std::vector<std::string>& values) {
  for (const ListCellStep& step : steps) text = Replace(text, step.placeholder, values[step.value]);
  return text;
}

std::string FromPlan(const std::string& text, const std::vector<ListCellStep>& steps,
                     const std::vector<std::string>& values) {
  ListCellPlan plan(text, steps);
  ListCellText scratch;
  std::string out = "<td>";
  plan.AppendTo(out, [&](size_t v) -> const std::string& { return values[v]; }, scratch);
  return out;
}

TEST(ListCellPlanTest, GivesWhatTheStepsGiveOneAfterTheOther) {
  const std::vector<ListCellStep> steps = StepsFor({"id", "title", "hits"});
  struct Case {
    const char* text;
    std::vector<std::string> values;  // $record, $delete, rs[0], rs[1], rs[2]
  } cases[] = {
      {"<a href=\"e.asp?id=rs[0]\">rs[1]</a> $delete", {"record7", "<a id=7>del</a>", "7", "[原创] title", "3"}},
      {"rs[0]rs[1]|rs[id] rs[title]", {"r", "d", "1", "2", "3"}},
      {"", {"r", "d", "1", "2", "3"}},
      {"no placeholders $x rs[9]", {"r", "d", "1", "2", "3"}},
      // a value holds a later placeholder, or "$" before the "$delete" step
      {"rs[0]", {"r", "d", "rs[1]", "rs[hits]", "x"}},
      {"$record", {"$delete", "D", "1", "2", "3"}},
      // a value joins the text beside it into a later placeholder, or an empty one does
      {"rrs[0][1]", {"r", "d", "s", "v", "3"}},
      {"rs[rs[0]1]", {"r", "d", "", "v", "3"}},
      {"$dele$recordte", {"", "D", "1", "2", "3"}},
      {"rs[0]s[2]", {"r", "d", "r", "2", "v"}},
      {"rs[1]ti[title]", {"r", "d", "1", "rs", "v"}},
      // two values standing together make a later placeholder
      {"rs[0]rs[1]", {"r", "d", "r", "s[2]", "v"}},
      {"rs[0]rs[1]", {"r", "d", "[", "x]", "v"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromPlan(c.text, steps, c.values), "<td>" + StepByStep(c.text, steps, c.values)) << c.text;
  }
}

TEST(ListCellPlanTest, APlaceholderBeyondAsciiIsFilledLikeReplace) {
  const std::vector<ListCellStep> steps = StepsFor({"标题"});
  const std::vector<std::string> values = {"r", "d", "值rs[标题]"};
  for (const char* text : {"rs[标题]|rs[0]", "rs[0]", "标题rs[0]标题"}) {
    EXPECT_EQ(FromPlan(text, steps, values), "<td>" + StepByStep(text, steps, values)) << text;
  }
}

// Templates and values drawn from the bytes placeholders are made of, so that values meet the
// text and each other in every way: the plan must never differ from the steps.
TEST(ListCellPlanTest, RandomTextsAndValuesMatchTheSteps) {
  const std::vector<ListCellStep> steps = StepsFor({"a", "s"});
  const std::vector<std::string> pieces = {"r", "s", "[", "]", "0", "1", "a", "$", "rs[", "rs[0]", "rs[1]", "rs[a]",
                                           "rs[s]", "$record", "$delete", "$dele", "te", "x", ""};
  std::mt19937 random(7);
  auto draw = [&](int most) {
    std::string text;
    for (int n = static_cast<int>(random() % (most + 1)); n > 0; --n) text += pieces[random() % pieces.size()];
    return text;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string text = draw(6);
    const std::vector<std::string> values = {draw(2), draw(2), draw(2), draw(2)};
    ASSERT_EQ(FromPlan(text, steps, values), "<td>" + StepByStep(text, steps, values))
        << text << " | " << values[0] << " | " << values[1] << " | " << values[2] << " | " << values[3];
  }
}

}  // namespace
}  // namespace vrel
