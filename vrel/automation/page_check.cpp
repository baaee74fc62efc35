#include "vrel/automation/page_check.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "vrel/automation/component_progids.h"
#include "vrel/automation/created_progids.h"
#include "vrel/automation/page_directives.h"
#include "vrel/automation/unknown_members.h"
#include "vrel/automation/page_source.h"
#include "vrel/automation/script_failure.h"
#include "vrel/automation/script_syntax.h"
#include "vrel/base/charset.h"
#include "vrel/base/drive_map.h"
#include "vrel/base/text.h"
#include "vrel/base/utf8.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

int CountLines(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::optional<std::string> ReadSiteFile(const std::string& site_root, const std::string& site_path) {
  std::ifstream in(SiteFilePath(site_root, site_path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// The line (from 1) of the first byte sequence not valid in `charset`, nullopt when there is none.
// UTF-8 text is always read as such (see page_source.h), whatever the page declares.
std::optional<int> FirstInvalidLine(std::string_view bytes, std::string_view charset) {
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  if (utf8::IsValid(bytes)) return std::nullopt;
  if (NormalizeCharset(charset) == "utf-8") {
    for (size_t pos = 0; pos < bytes.size();) {
      utf8::Char c = utf8::DecodeAt(bytes, pos);
      if (!c.valid) return CountLines(bytes.substr(0, pos)) + 1;
      pos += c.size;
    }
    return std::nullopt;
  }
  // The decoder marks each bad sequence with U+FFFD. Line by line, since no byte of a multi-byte
  // character of these code pages is a line feed.
  int line = 1;
  for (size_t start = 0; start < bytes.size(); ++line) {
    size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (ToUtf8(bytes.substr(start, end - start), charset).find("\xEF\xBF\xBD") != std::string::npos) return line;
    start = end + 1;
  }
  return std::nullopt;
}

// Calls visit(inner text, line) for each "<% ... %>" block of a file in the page format, the line
// (from 1) being the one its text starts on, as the loader walks them.
template <typename Visit>
void ForEachBlock(std::string_view text, Visit visit) {
  size_t pos = 0;
  int line = 1;
  for (size_t open; (open = text.find("<%", pos)) != std::string_view::npos;) {
    line += CountLines(text.substr(pos, open - pos));
    size_t close = text.find("%>", open + 2);
    if (close == std::string_view::npos) return;  // the loader reports it
    std::string_view inner = text.substr(open + 2, close - open - 2);
    visit(inner, line);
    line += CountLines(inner);
    pos = close + 2;
  }
}

bool IsJScript(std::string_view language) {
  std::string lower = LCase(Trim(language));
  return lower == "jscript" || lower == "javascript";
}

class PageChecker {
 public:
  PageChecker(const std::string& site_root, std::string_view codepage)
      : site_root_(site_root), site_codepage_(codepage), page_codepage_(codepage) {}

  std::vector<PageProblem> Check(const std::string& page) {
    order_.push_back(page);
    std::optional<std::string> page_bytes = ReadSiteFile(site_root_, page);
    bool plain_code = LCase(page).ends_with(".js");
    std::optional<std::string> language;
    if (page_bytes && !plain_code) {
      // The page and its includes are read in the code page the page declares, as the loader reads them.
      if (std::string declared = DeclaredCharset(*page_bytes); !declared.empty()) page_codepage_ = declared;
      ForEachDirective(DecodePageSource(*page_bytes, page_codepage_), [&](const DirectiveAttribute& a, int) {
        if (LCase(a.name) == "language") language = a.value;
      });
    }

    std::vector<std::string> files = {page};
    std::vector<LocatedScriptError> include_problems;
    try {
      PageProgram program = LoadPageProgram(site_root_, page, site_codepage_, &include_problems);
      for (const LocatedScriptError& e : include_problems) Add(e.file(), e.line(), e.description());
      files = program.lines.files();
      if (std::optional<ScriptSyntaxError> error = CheckScriptSyntax(program.code, page)) {
        LineMap::Origin origin = program.lines.Locate(error->line);
        Add(origin.file, origin.line, "syntax error: " + error->message);
      } else {
        // The whole program at once: a variable the configuration include sets is used by the page.
        for (const UnknownMember& m : UnknownMembers(program.code_as_written)) {
          LineMap::Origin origin = program.lines.Locate(m.line + 1);
          Add(origin.file, origin.line, "the member \"" + m.member + "\" of " + m.object + " is not provided by the host");
        }
      }
    } catch (const LocatedScriptError& e) {
      for (const LocatedScriptError& problem : include_problems) Add(problem.file(), problem.line(), problem.description());
      Add(e.file(), e.line(), e.description());
      // The loader turns away a page in another language: nothing else of it can be checked.
      if (language && !IsJScript(*language)) return Sorted();
    } catch (const ScriptError& e) {
      Add(page, 0, e.description());
    }

    std::vector<std::string> seen;
    for (const std::string& file : files) {
      if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
      seen.push_back(file);
      if (!Contains(order_, file)) order_.push_back(file);
      std::optional<std::string> bytes = file == page ? page_bytes : ReadSiteFile(site_root_, file);
      if (bytes) CheckFile(file, *bytes, plain_code && file == page);
    }
    return Sorted();
  }

 private:
  static bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }

  void Add(const std::string& file, int line, std::string message) {
    if (!Contains(order_, file)) order_.push_back(file);
    PageProblem problem{file, line, std::move(message)};
    if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end()) problems_.push_back(problem);
  }

  // Calls visit(attribute, line) for each attribute of each well-formed directive of `text`.
  template <typename Visit>
  void ForEachDirective(std::string_view text, Visit visit, const std::string* file = nullptr) {
    ForEachBlock(text, [&](std::string_view inner, int line) {
      if (!inner.starts_with('@')) return;
      std::optional<std::vector<DirectiveAttribute>> attributes = ParseDirective(inner.substr(1));
      if (!attributes) {
        if (file) Add(*file, line, "the directive is not well formed (name=value pairs are expected)");
        return;
      }
      for (const DirectiveAttribute& a : *attributes) visit(a, line + a.line);
    });
  }

  void CheckFile(const std::string& file, std::string_view bytes, bool plain_code) {
    if (std::optional<int> line = FirstInvalidLine(bytes, page_codepage_)) {
      Add(file, *line, "the text is not valid " + page_codepage_ + ": the first bad byte sequence is on this line");
    }
    std::string text = DecodePageSource(std::string(bytes), page_codepage_);
    if (plain_code) {
      CheckProgIds(file, text, 1);
      return;
    }
    ForEachDirective(
        text,
        [&](const DirectiveAttribute& a, int line) {
          if (!IsKnownDirectiveAttribute(a.name)) {
            Add(file, line, "the directive " + a.name + " is not known");
          } else if (LCase(a.name) == "codepage" && CharsetOfCodePage(a.value).empty()) {
            Add(file, line, "the code page " + a.value + " is not known");
          }
        },
        &file);
    ForEachBlock(text, [&](std::string_view inner, int line) {
      if (inner.starts_with('@')) return;
      CheckProgIds(file, inner.starts_with('=') ? inner.substr(1) : inner, line);
    });
  }

  void CheckProgIds(const std::string& file, std::string_view code, int first_line) {
    for (const CreatedProgId& created : CreatedProgIds(code)) {
      if (!ComponentRegistry::Instance().Find(created.progid)) {
        Add(file, first_line + created.line, "the component \"" + created.progid + "\" is not provided by the host");
      }
    }
  }

  std::vector<PageProblem> Sorted() {
    auto rank = [&](const PageProblem& p) {
      return std::pair(std::find(order_.begin(), order_.end(), p.file) - order_.begin(), p.line);
    };
    std::stable_sort(problems_.begin(), problems_.end(),
                     [&](const PageProblem& a, const PageProblem& b) { return rank(a) < rank(b); });
    return std::move(problems_);
  }

  const std::string& site_root_;
  std::string site_codepage_;
  std::string page_codepage_;
  std::vector<std::string> order_;  // the files in the order the page reads them
  std::vector<PageProblem> problems_;
};

}  // namespace

std::vector<PageProblem> CheckPage(const std::string& site_root, std::string_view site_path,
                                   std::string_view codepage) {
  RegisterAutomationComponents();
  std::string path(site_path);
  std::optional<std::string> normal = NormalizeSlashPath(path.starts_with('/') ? path : "/" + path);
  if (!normal) return {{path, 0, "The page " + path + " lies outside the site"}};
  return PageChecker(site_root, codepage).Check(*normal);
}

}  // namespace vrel
