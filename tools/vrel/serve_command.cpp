#include "tools/vrel/serve_command.h"

#include <signal.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>

#include "vrel/base/charset.h"
#include "web/log_writer.h"
#include "web/web_host.h"

namespace vrel::tool {

const char* const kServeUsage =
    "usage: vrel serve [options]\n"
    "\n"
    "Serves a site folder over HTTP: page scripts (.asp, .js) run, other files are sent as they\n"
    "stand. Stops cleanly on Ctrl-C (SIGINT) or SIGTERM.\n"
    "\n"
    "  --site DIR            the site's folder (default: site)\n"
    "  --listen HOST:PORT    the address to listen on (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --threads N           worker threads (default 16)\n"
    "  --codepage NAME       the site's code page, gbk or utf-8 (default gbk)\n"
    "  --max-body BYTES      the largest request body, uploads included (default 8388608)\n"
    "  --script-timeout S    the seconds a page may run (default 90); a page may raise its own time\n"
    "                        with Server.ScriptTimeout, not lower it. A page that runs longer is\n"
    "                        ended with ASP 0113 \"Script timed out\" (500, the details in the log)\n"
    "  --script-heap MB      the script heap a page may fill, in megabytes (default 256, 16 to 4095);\n"
    "                        a page that fills more is ended with error 7 \"Out of memory\"\n";

namespace {

bool ParseNumber(const std::string& text, long min, long max, long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

}  // namespace

int ServeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  web::WebOptions options;
  options.site_root = "site";
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    if (name == "--help" || name == "-h") {
      out << kServeUsage;
      return 0;
    }
    if (size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      err << "vrel serve: " << name << " needs a value\n" << kServeUsage;
      return 2;
    }
    long number = 0;
    if (name == "--site") {
      options.site_root = value;
    } else if (name == "--listen") {
      size_t colon = value.rfind(':');
      if (colon == std::string::npos || !ParseNumber(value.substr(colon + 1), 0, 65535, number)) {
        err << "vrel serve: --listen takes HOST:PORT, not '" << value << "'\n";
        return 2;
      }
      options.address = value.substr(0, colon);
      if (options.address.size() > 2 && options.address.front() == '[' && options.address.back() == ']') {
        options.address = options.address.substr(1, options.address.size() - 2);
      }
      options.port = static_cast<uint16_t>(number);
    } else if (name == "--threads") {
      if (!ParseNumber(value, 1, 1024, number)) {
        err << "vrel serve: --threads takes a number from 1 to 1024\n";
        return 2;
      }
      options.threads = static_cast<int>(number);
    } else if (name == "--codepage") {
      if (!IsKnownCharset(value)) {
        err << "vrel serve: unknown code page " << value << "\n";
        return 2;
      }
      options.codepage = value;
    } else if (name == "--max-body") {
      if (!ParseNumber(value, 0, 1L << 40, number)) {
        err << "vrel serve: --max-body takes a number of bytes\n";
        return 2;
      }
      options.max_body_bytes = static_cast<size_t>(number);
    } else if (name == "--script-timeout") {
      if (!ParseNumber(value, 1, INT32_MAX, number)) {
        err << "vrel serve: --script-timeout takes a number of seconds from 1\n";
        return 2;
      }
      options.script_limits.timeout_seconds = static_cast<int>(number);
    } else if (name == "--script-heap") {
      if (!ParseNumber(value, 16, 4095, number)) {
        err << "vrel serve: --script-heap takes a number of megabytes from 16 to 4095\n";
        return 2;
      }
      options.script_limits.heap_bytes = static_cast<size_t>(number) << 20;
    } else {
      err << "vrel serve: unknown option " << name << "\n" << kServeUsage;
      return 2;
    }
  }
  if (!std::filesystem::is_directory(options.site_root)) {
    err << "vrel serve: " << options.site_root << ": no such folder\n";
    return 2;
  }

  // A browser that goes away mid-answer must cost one connection, not the process.
  signal(SIGPIPE, SIG_IGN);
  // Blocked before any worker starts, so that every thread inherits the mask and the signals
  // reach only the sigwait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  web::LogWriter log(err);
  options.log = [&log](const std::string& line) { log.Line(line); };
  web::WebHost host(options);
  try {
    host.Start();
  } catch (const std::exception& e) {
    err << "vrel serve: cannot start: " << e.what() << "\n";
    return 1;
  }
  std::string shown = options.address.find(':') != std::string::npos ? "[" + options.address + "]" : options.address;
  out << "vrel: serving " << std::filesystem::absolute(options.site_root).lexically_normal().string()
      << " on http://" << shown << ":" << host.port() << "/\n";
  out.flush();

  int received = 0;
  sigwait(&signals, &received);
  err << "vrel serve: " << (received == SIGINT ? "SIGINT" : "SIGTERM") << ", shutting down\n";
  host.Stop();
  return 0;
}

}  // namespace vrel::tool
