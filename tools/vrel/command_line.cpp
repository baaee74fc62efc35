#include "tools/vrel/command_line.h"

#include <utility>

namespace vrel::tool {

CommandLine::CommandLine(std::string command, std::string_view usage) : command_(std::move(command)), usage_(usage) {}

void CommandLine::Flag(const std::string& name, bool& target) { flags_[name] = &target; }

void CommandLine::Option(const std::string& name, std::string& target) {
  Option(name, [&target](const std::string& value) {
    target = value;
    return std::string();
  });
}

void CommandLine::Option(const std::string& name, ValueReader read) { options_[name] = std::move(read); }

CommandLine::Words CommandLine::Parse(const std::vector<std::string>& args) const {
  Words words;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || !arg.starts_with("--")) {
      words.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (auto flag = flags_.find(arg); flag != flags_.end()) {
      *flag->second = true;
      continue;
    }
    std::string name = arg, value;
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      words.error = command_ + ": " + arg + " needs a value\n";
      return words;
    }
    auto option = options_.find(name);
    if (option == options_.end()) {
      words.error = command_ + ": unknown option " + name + "\n" + usage_;
      return words;
    }
    if (std::string complaint = option->second(value); !complaint.empty()) {
      words.error = command_ + ": " + name + " " + complaint + "\n";
      return words;
    }
  }
  return words;
}

}  // namespace vrel::tool
