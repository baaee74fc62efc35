#include "tools/vrel/run_command.h"
#include "tools/vrel/site_path.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "tools/vrel/command_line.h"
#include "vrel/automation/component_progids.h"
#include "vrel/automation/page_runner.h"
#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/encoding.h"
#include "vrel/frame/host/memory_host.h"

namespace vrel::tool {

const char* const kRunUsage =
    "usage: vrel run [options] PAGE...\n"
    "\n"
    "Runs each page script (.asp or .js) in order, with one Application and one Session, and writes\n"
    "the bodies to standard output as a browser receives them.\n"
    "\n"
    "  --site DIR            the site's folder (default: the folder of the first page)\n"
    "  --codepage NAME       the site's code page (default gbk)\n"
    "  --query TEXT          the raw query string, without \"?\"\n"
    "  --form NAME=VALUE     a posted value (repeatable; the request becomes a POST)\n"
    "  --cookie NAME=VALUE   a request cookie (repeatable)\n"
    "  --server NAME=VALUE   a server variable, e.g. HTTP_USER_AGENT or SCRIPT_NAME (repeatable)\n"
    "  --session NAME=VALUE  a session value set before the first page (repeatable)\n"
    "  --headers             print the status line and headers before each body\n";

namespace {

namespace fs = std::filesystem;

struct Options {
  std::optional<std::string> site;
  std::string codepage = "gbk";
  std::string query;
  NameValues form;
  NameValues cookies;
  NameValues server;
  NameValues session;
  bool headers = false;
  std::vector<std::string> pages;
};

// Reads a NAME=VALUE word into `list`.
CommandLine::ValueReader PairInto(NameValues& list) {
  return [&list](const std::string& value) {
    size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0) return "takes NAME=VALUE, not '" + value + "'";
    list.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    return std::string();
  };
}

// Parses the words; on a mistake writes it to `err` and returns nullopt.
std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  CommandLine line("vrel run", kRunUsage);
  line.Flag("--headers", o.headers);
  line.Option("--site", [&o](const std::string& value) {
    o.site = value;
    return std::string();
  });
  line.Option("--codepage", o.codepage);
  line.Option("--query", o.query);
  line.Option("--form", PairInto(o.form));
  line.Option("--cookie", PairInto(o.cookies));
  line.Option("--server", PairInto(o.server));
  line.Option("--session", PairInto(o.session));
  CommandLine::Words words = line.Parse(args);
  if (!words.error.empty()) {
    err << words.error;
    return std::nullopt;
  }
  o.pages = std::move(words.positional);
  if (o.pages.empty()) {
    err << kRunUsage;
    return std::nullopt;
  }
  if (!IsKnownCharset(o.codepage)) {
    err << "vrel run: unknown code page " << o.codepage << "\n";
    return std::nullopt;
  }
  return o;
}

void WriteHead(const PageResult& r, size_t length, std::ostream& out) {
  out << "HTTP/1.1 " << r.status << ' ' << r.status_text << "\r\n";
  out << "Content-Type: " << r.content_type << (r.charset.empty() ? "" : "; Charset=" + r.charset) << "\r\n";
  if (!r.location.empty()) out << "Location: " << r.location << "\r\n";
  for (const auto& [name, value] : r.headers) out << name << ": " << value << "\r\n";
  for (const ResponseCookie& c : r.cookies) {
    out << "Set-Cookie: " << SetCookieText(c, [](std::string_view text) { return std::string(text); }) << "\r\n";
  }
  out << "Content-Length: " << length << "\r\n\r\n";
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kRunUsage;
    return 0;
  }
  std::optional<Options> options = Parse(args, err);
  if (!options) return 2;
  std::error_code ec;
  std::vector<fs::path> pages;
  for (const std::string& page : options->pages) {
    fs::path path = fs::weakly_canonical(fs::absolute(page), ec);
    if (ec || !fs::is_regular_file(path)) {
      err << "vrel run: " << page << ": no such page\n";
      return 2;
    }
    pages.push_back(path);
  }
  fs::path site = options->site ? fs::weakly_canonical(fs::absolute(*options->site), ec) : pages.front().parent_path();
  if (ec || !fs::is_directory(site)) {
    err << "vrel run: " << options->site.value_or(site.string()) << ": no such folder\n";
    return 2;
  }

  RegisterAutomationComponents();
  MemoryHost host(site.string(), options->codepage);
  for (size_t i = 0; i < pages.size(); ++i) {
    std::optional<std::string> site_path = SitePathOf(site, pages[i]);
    if (!site_path) {
      err << "vrel run: " << options->pages[i] << " lies outside the site " << site.string() << "\n";
      return 2;
    }
    PageRequest request;
    request.script_name = *site_path;
    request.query_string = PercentEncodeNonAscii(options->query, options->codepage);
    request.form = options->form;
    request.cookies = options->cookies;
    request.server_variables = options->server;
    if (i == 0) request.session = options->session;
    if (!request.form.empty()) request.method = "POST";

    std::optional<ScriptFailure> failure;
    PageResult result;
    try {
      result = host.Run(request, [&] { failure = RunPageScript(site.string(), *site_path, options->codepage); });
    } catch (const ScriptError& e) {
      failure = ScriptFailure{e.number(), e.description(), *site_path, 0};
    }
    std::string body;
    try {
      body = result.EncodedBody(options->codepage);
    } catch (const ScriptError& e) {
      // A page may name a character set no converter knows; that is the page's failure, not ours.
      err << "vrel: " << ScriptFailure{e.number(), e.description(), *site_path, 0}.Text() << "\n";
      return 1;
    }
    if (options->headers) WriteHead(result, body.size(), out);
    out << body;
    out.flush();
    if (failure) {
      err << "vrel: " << failure->Text() << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace vrel::tool
