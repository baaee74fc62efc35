// The option walk the vrel subcommands share: words that do not start with "--" are positional,
// "--" ends the options, a flag stands alone, and every other option takes its value as
// "--name=value" or as the next word.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vrel::tool {

class CommandLine {
 public:
  // Reads one value of an option; returns what is wrong with it ("takes a number, not 'x'"),
  // or an empty string when the value is taken.
  using ValueReader = std::function<std::string(const std::string& value)>;

  struct Words {
    std::vector<std::string> positional;
    // The whole message for standard error, empty when the words are right.
    std::string error;
  };

  // `command` opens every message ("vrel run"); `usage` follows the one about an unknown option.
  CommandLine(std::string command, std::string_view usage);

  // `name` includes its dashes: "--headers".
  void Flag(const std::string& name, bool& target);
  void Option(const std::string& name, std::string& target);
  void Option(const std::string& name, ValueReader read);

  // Walks the words in order, setting flags and handing values to their readers, and stops at the
  // first mistake. A word that is not a flag takes a value before its name is looked up, so an
  // unknown option as the last word is reported as needing a value.
  Words Parse(const std::vector<std::string>& args) const;

 private:
  std::string command_;
  std::string usage_;
  std::map<std::string, bool*, std::less<>> flags_;
  std::map<std::string, ValueReader, std::less<>> options_;
};

}  // namespace vrel::tool
