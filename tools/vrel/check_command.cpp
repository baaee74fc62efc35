#include "tools/vrel/check_command.h"
#include "tools/vrel/site_path.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "tools/vrel/command_line.h"
#include "vrel/automation/page_check.h"
#include "vrel/base/charset.h"
#include "web/site_files.h"

namespace vrel::tool {

const char* const kCheckUsage =
    "usage: vrel check [--site DIR] [--codepage NAME] [PAGE...]\n"
    "\n"
    "Reads each page and the files it includes and compiles its script without running it; lists\n"
    "every problem as FILE:LINE: message (FILE within the site): script syntax errors, includes that\n"
    "are missing or leave the site, directives the host does not know, text not valid in the page's\n"
    "code page, components (Server.CreateObject ProgIDs) the host does not provide, and pages in a\n"
    "language the host does not run. Without a PAGE, every page of the site is checked (the .asp\n"
    "and .js files the web host would run). The exit status is 1 when there is a problem.\n"
    "\n"
    "  --site DIR        the site's folder (default: the current folder)\n"
    "  --codepage NAME   the site's code page (default gbk)\n";

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string site = ".";
  std::string codepage = "gbk";
  std::vector<std::string> pages;
};

std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  CommandLine line("vrel check", kCheckUsage);
  line.Option("--site", o.site);
  line.Option("--codepage", o.codepage);
  CommandLine::Words words = line.Parse(args);
  if (!words.error.empty()) {
    err << words.error;
    return std::nullopt;
  }
  o.pages = std::move(words.positional);
  if (!IsKnownCharset(o.codepage)) {
    err << "vrel check: unknown code page " << o.codepage << "\n";
    return std::nullopt;
  }
  return o;
}

// Every page the web host would run, by site path.
std::vector<std::string> SitePages(const fs::path& site) {
  std::vector<std::string> pages;
  web::SiteRules rules;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(site, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::optional<std::string> path = SitePathOf(site, it->path());
    if (path && web::ClassifyPath(*path, rules) == web::PathKind::kPage) pages.push_back(*path);
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

// A PAGE names a file from the current folder ("site/news.asp") or from the site ("news.asp").
std::optional<std::string> PagePath(const fs::path& site, const std::string& page) {
  std::error_code ec;
  for (const fs::path& candidate : {fs::absolute(page), site / fs::path(page).relative_path()}) {
    fs::path file = fs::weakly_canonical(candidate, ec);
    if (!ec && fs::is_regular_file(file, ec)) return SitePathOf(site, file);
  }
  return std::nullopt;
}

std::string Plural(size_t n, const std::string& word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

int CheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kCheckUsage;
    return 0;
  }
  std::optional<Options> options = Parse(args, err);
  if (!options) return 2;
  std::error_code ec;
  fs::path site = fs::weakly_canonical(fs::absolute(options->site), ec);
  if (ec || !fs::is_directory(site)) {
    err << "vrel check: " << options->site << ": no such folder\n";
    return 2;
  }
  std::vector<std::string> pages;
  for (const std::string& page : options->pages) {
    std::optional<std::string> path = PagePath(site, page);
    if (!path) {
      err << "vrel check: " << page << ": not a page of the site " << site.string() << "\n";
      return 2;
    }
    pages.push_back(*path);
  }
  if (options->pages.empty()) pages = SitePages(site);

  // An include shared by many pages has its problems listed once.
  std::set<std::string> listed;
  for (const std::string& page : pages) {
    for (const PageProblem& problem : CheckPage(site.string(), page, options->codepage)) {
      std::string file = problem.file.starts_with('/') ? problem.file.substr(1) : problem.file;
      std::string text = file + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") + ": " + problem.message;
      if (listed.insert(text).second) out << text << "\n";
    }
  }
  out << Plural(pages.size(), "page") << " checked, "
      << (listed.empty() ? "no problems" : Plural(listed.size(), "problem")) << " found\n";
  return listed.empty() ? 0 : 1;
}

}  // namespace vrel::tool
