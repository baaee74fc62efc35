#include "tools/vrel/pinyin_db_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "vrel/base/error.h"
#include "vrel/text/pinyin_database.h"

namespace vrel::tool {
namespace {

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The text of the readings file, unpacked with bzip2 when it is compressed.
std::string ReadReadings(const std::string& path) {
  if (!EndsWith(path, ".bz2")) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::FILE* pipe = popen(("bzip2 -dc " + ShellQuoted(path) + " 2>/dev/null").c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run bzip2");
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
    throw std::runtime_error("cannot unpack " + path + " with bzip2");
  }
  return text;
}

}  // namespace

int PinyinDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string readings(kDefaultUnihanReadings);
  std::string target;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--readings" && i + 1 < args.size()) {
      readings = args[++i];
    } else if (target.empty() && !args[i].empty() && args[i][0] != '-') {
      target = args[i];
    } else {
      err << kPinyinDbUsage;
      return 2;
    }
  }
  if (target.empty()) {
    err << kPinyinDbUsage;
    return 2;
  }
  try {
    std::istringstream text(ReadReadings(readings));
    std::map<std::string, std::string> syllables = MandarinSyllables(text);
    if (syllables.empty()) throw std::runtime_error(readings + " holds no kMandarin readings");
    WritePinyinDatabase(target, syllables);
    size_t characters = 0;
    for (const auto& [syllable, content] : syllables) characters += content.size() / 3;
    out << "vrel pinyin-db: " << syllables.size() << " syllables, " << characters << " characters -> " << target
        << "\n";
    return 0;
  } catch (const ScriptError& e) {
    err << "vrel pinyin-db: " << e.description() << "\n";
  } catch (const std::exception& e) {
    err << "vrel pinyin-db: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace vrel::tool
