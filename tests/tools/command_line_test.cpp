// The option walk of the vrel subcommands, on a command of its own.
#include "tools/vrel/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrel::tool {
namespace {

constexpr const char* kUsage = "usage: vrel try [--all] [--name X] [--count N] WORD...\n";

struct Parsed {
  std::vector<std::string> positional;
  std::string error;
  bool all = false;
  std::string name;
  std::vector<std::string> counts;  // every value --count took, in order
};

Parsed ParseTry(const std::vector<std::string>& args) {
  Parsed p;
  CommandLine line("vrel try", kUsage);
  line.Flag("--all", p.all);
  line.Option("--name", p.name);
  line.Option("--count", [&p](const std::string& value) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
      return "takes a number, not '" + value + "'";
    }
    p.counts.push_back(value);
    return std::string();
  });
  CommandLine::Words words = line.Parse(args);
  p.positional = words.positional;
  p.error = words.error;
  return p;
}

TEST(CommandLineTest, SplitsWordsIntoPositionalFlagsAndValues) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> positional;
    bool all;
    std::string name;
    std::vector<std::string> counts;
  };
  const Case cases[] = {
      {{}, {}, false, "", {}},
      {{"a", "--all", "b"}, {"a", "b"}, true, "", {}},
      {{"--name", "x", "a"}, {"a"}, false, "x", {}},
      {{"--name=x", "a"}, {"a"}, false, "x", {}},
      // Only the first "=" splits; an empty value after it is a value.
      {{"--name=a=b"}, {}, false, "a=b", {}},
      {{"--name="}, {}, false, "", {}},
      // The word after a valued option is its value, even one that looks like an option.
      {{"--name", "--all"}, {}, false, "--all", {}},
      {{"--name", "--"}, {}, false, "--", {}},
      // Single-dash and empty words are positional.
      {{"-a", "", "-"}, {"-a", "", "-"}, false, "", {}},
      // After "--" every word is positional, "--" included.
      {{"--", "--all", "--", "--name"}, {"--all", "--", "--name"}, false, "", {}},
      // A repeated option reaches its reader each time; a stored one keeps the last.
      {{"--count", "1", "--count=2", "--name", "a", "--name", "b"}, {}, false, "b", {"1", "2"}},
  };
  for (const Case& c : cases) {
    std::string shown = ::testing::PrintToString(c.args);
    Parsed p = ParseTry(c.args);
    EXPECT_EQ(p.error, "") << shown;
    EXPECT_EQ(p.positional, c.positional) << shown;
    EXPECT_EQ(p.all, c.all) << shown;
    EXPECT_EQ(p.name, c.name) << shown;
    EXPECT_EQ(p.counts, c.counts) << shown;
  }
}

TEST(CommandLineTest, StopsAtTheFirstMistakeWithTheCommandsMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string unknown = std::string("\n") + kUsage;
  const Case cases[] = {
      {{"--name"}, "vrel try: --name needs a value\n"},
      {{"a", "--count"}, "vrel try: --count needs a value\n"},
      // An unknown word takes a value before its name is looked up.
      {{"--nope"}, "vrel try: --nope needs a value\n"},
      {{"--nope", "a"}, "vrel try: unknown option --nope" + unknown},
      {{"--nope=1"}, "vrel try: unknown option --nope" + unknown},
      // A flag is matched as a whole word; with a value it is no option at all.
      {{"--all=yes"}, "vrel try: unknown option --all" + unknown},
      {{"--count", "x"}, "vrel try: --count takes a number, not 'x'\n"},
      {{"--count="}, "vrel try: --count takes a number, not ''\n"},
      // Whichever mistake comes first is the one reported.
      {{"--count", "x", "--nope", "a"}, "vrel try: --count takes a number, not 'x'\n"},
      {{"--nope", "a", "--count", "x"}, "vrel try: unknown option --nope" + unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTry(c.args).error, c.error) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLineTest, ReadsNothingAfterAMistake) {
  Parsed p = ParseTry({"--count", "1", "--nope", "a", "--all", "--count", "2", "b"});
  EXPECT_NE(p.error, "");
  EXPECT_EQ(p.counts, std::vector<std::string>{"1"});
  EXPECT_FALSE(p.all);
}

}  // namespace
}  // namespace vrel::tool
