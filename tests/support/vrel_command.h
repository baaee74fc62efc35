// The `vrel` command built next to the test binary, run from a shell as a user runs it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vrel::testing {

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::filesystem::path VrelCommandPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "vrel";
}

// The suite builds the command, so there its absence is a failure; a test binary built alone skips.
#define VREL_REQUIRE_COMMAND()                                                                   \
  do {                                                                                           \
    if (!std::filesystem::exists(::vrel::testing::VrelCommandPath())) {                          \
      if (std::getenv("VREL_TEST_SUITE")) FAIL() << "the vrel command is not built at "          \
                                                 << ::vrel::testing::VrelCommandPath();          \
      GTEST_SKIP() << "the vrel command is not built at " << ::vrel::testing::VrelCommandPath(); \
    }                                                                                            \
  } while (0)

inline std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ShellWords(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += " " + ShellQuote(word);
  return line;
}

// Runs `vrel` with `arguments` (shell text) in `directory`; standard error is kept in `err_file`.
inline CommandResult RunVrelCommand(const std::string& directory, const std::string& arguments,
                                    const std::string& err_file) {
  std::string command = "cd " + ShellQuote(directory) + " && " + ShellQuote(VrelCommandPath().string()) +
                        " " + arguments + " 2>" + ShellQuote(err_file);
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream err;
  err << std::ifstream(err_file).rdbuf();
  result.err = err.str();
  return result;
}

}  // namespace vrel::testing
