#include "tools/vrel/run_command.h"

#include <filesystem>
#include <optional>
#include <utility>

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

std::optional<std::pair<std::string, std::string>> SplitPair(const std::string& text) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return std::nullopt;
  return std::make_pair(text.substr(0, eq), text.substr(eq + 1));
}

// Parses the words; on a mistake writes it to `err` and returns nullopt.
std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (options_done || !arg.starts_with("--")) {
      o.pages.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--headers") {
      o.headers = true;
      continue;
    }
    std::string name = arg, value;
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      err << "vrel run: " << arg << " needs a value\n";
      return std::nullopt;
    }
    NameValues* list = name == "--form"     ? &o.form
                       : name == "--cookie"  ? &o.cookies
                       : name == "--server"  ? &o.server
                       : name == "--session" ? &o.session
                                             : nullptr;
    if (list) {
      auto pair = SplitPair(value);
      if (!pair) {
        err << "vrel run: " << name << " takes NAME=VALUE, not '" << value << "'\n";
        return std::nullopt;
      }
      list->push_back(std::move(*pair));
    } else if (name == "--site") {
      o.site = value;
    } else if (name == "--codepage") {
      o.codepage = value;
    } else if (name == "--query") {
      o.query = value;
    } else {
      err << "vrel run: unknown option " << name << "\n" << kRunUsage;
      return std::nullopt;
    }
  }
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

// The site path of a page, or nullopt when it lies outside the site.
std::optional<std::string> SitePath(const fs::path& site, const fs::path& page) {
  fs::path relative = page.lexically_relative(site);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return "/" + relative.generic_string();
}

void WriteHead(const PageResult& r, size_t length, std::ostream& out) {
  out << "HTTP/1.1 " << r.status << ' ' << r.status_text << "\r\n";
  out << "Content-Type: " << r.content_type << (r.charset.empty() ? "" : "; Charset=" + r.charset) << "\r\n";
  if (!r.location.empty()) out << "Location: " << r.location << "\r\n";
  for (const auto& [name, value] : r.headers) out << name << ": " << value << "\r\n";
  for (const ResponseCookie& c : r.cookies) {
    out << "Set-Cookie: " << c.name << '=' << c.value << "; path=" << c.path;
    if (!c.expires.empty()) out << "; expires=" << c.expires;
    if (c.http_only) out << "; HttpOnly";
    out << "\r\n";
  }
  out << "Content-Length: " << length << "\r\n\r\n";
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
    std::optional<std::string> site_path = SitePath(site, pages[i]);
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
