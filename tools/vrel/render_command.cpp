#include "tools/vrel/render_command.h"

#include <charconv>
#include <exception>
#include <optional>
#include <utility>

#include "tools/vrel/command_line.h"
#include "vrel/base/charset.h"
#include "vrel/publish/site_publisher.h"

namespace vrel::tool {

const char* const kRenderUsage =
    "usage: vrel render --site DIR --out DIR [options] URL...\n"
    "\n"
    "Runs each page (a link from the site root: /index.asp, news.asp?id=5) as a GET request, with\n"
    "one Application and one Session, and writes what it answers as a static file under --out, in\n"
    "the page's own code page. Links between the pages written become relative links to their\n"
    "files. A page that fails (a script error, a redirect, a status other than 200) is reported and\n"
    "nothing is written for it; the exit status is then 1.\n"
    "\n"
    "Files: /index.asp -> index.html, /news/list.asp?p=2&id=5 -> news/list_id-5_p-2.html (the query's\n"
    "pairs ordered by name, bytes other than letters, digits and \".\" written ~XX).\n"
    "\n"
    "  --site DIR        the site's folder\n"
    "  --out DIR         the folder for the static files (made when missing; not the site's folder)\n"
    "  --codepage NAME   the site's code page (default gbk)\n"
    "  --crawl           follow the links of the pages to further pages of the site\n"
    "  --max-pages N     run at most N pages (default 1000)\n"
    "  --copy-assets     copy the site's static files the pages link (styles, scripts, pictures)\n"
    "                    into --out, and link them relatively\n"
    "  --origin URL      the site's own address (http://www.example.com): absolute links to it are\n"
    "                    links within the site\n";

namespace {

std::optional<publish::PublishOptions> Parse(const std::vector<std::string>& args, std::ostream& err) {
  publish::PublishOptions o;
  CommandLine line("vrel render", kRenderUsage);
  line.Flag("--crawl", o.crawl);
  line.Flag("--copy-assets", o.copy_assets);
  line.Option("--site", o.site_root);
  line.Option("--out", o.out_dir);
  line.Option("--codepage", o.codepage);
  line.Option("--origin", o.origin);
  line.Option("--max-pages", [&o](const std::string& value) {
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), o.max_pages);
    if (ec != std::errc() || end != value.data() + value.size() || o.max_pages == 0) {
      return "takes a whole number above 0, not '" + value + "'";
    }
    return std::string();
  });
  CommandLine::Words words = line.Parse(args);
  if (!words.error.empty()) {
    err << words.error;
    return std::nullopt;
  }
  o.addresses = std::move(words.positional);
  if (o.site_root.empty() || o.out_dir.empty() || o.addresses.empty()) {
    err << kRenderUsage;
    return std::nullopt;
  }
  if (!IsKnownCharset(o.codepage)) {
    err << "vrel render: unknown code page " << o.codepage << "\n";
    return std::nullopt;
  }
  return o;
}

}  // namespace

int RenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kRenderUsage;
    return 0;
  }
  std::optional<publish::PublishOptions> options = Parse(args, err);
  if (!options) return 2;
  publish::PublishReport report;
  try {
    report = publish::PublishSite(*options);
  } catch (const std::exception& e) {
    err << "vrel render: " << e.what() << "\n";
    return 2;
  }
  for (const publish::PublishedFile& page : report.pages) out << page.address << " -> " << page.file << "\n";
  for (const publish::PublishFailure& failure : report.failures) {
    err << "vrel render: " << failure.address << ": " << failure.reason << "\n";
  }
  if (report.unvisited) {
    err << "vrel render: stopped at --max-pages " << options->max_pages << "; " << report.unvisited
        << " pages found were not run\n";
  }
  out << report.pages.size() << " pages written to " << options->out_dir;
  if (options->copy_assets) out << ", " << report.assets.size() << " static files copied";
  if (!report.failures.empty()) out << ", " << report.failures.size() << " failed";
  out << "\n";
  return report.failures.empty() ? 0 : 1;
}

}  // namespace vrel::tool
