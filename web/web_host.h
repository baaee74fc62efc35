// The web host: an embedded HTTP server that runs the page scripts of one site folder on a bounded
// pool of worker threads and sends its other files as static files.
//
//   WebOptions options;
//   options.site_root = "/srv/site";
//   WebHost host(options);
//   host.Handle("/api/ping", [] { HostResponse().Write("pong"); });   // a C++ page
//   host.Start();   // returns at once; host.port() is the bound port
//   ...
//   host.Stop();
//
// Each page runs on one worker thread with the five host objects installed; per-thread state of
// the library (settings, the script engine, the shared connection) carries over to the next page
// on that thread. A keep-alive connection holds its worker thread until it closes, so the number of
// requests per connection and the idle time between them are bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vrel/frame/host/server.h"
#include "web/site_files.h"

namespace vrel {
class SharedApplication;
}

namespace vrel::web {

struct WebOptions {
  std::string site_root;               // the site's folder
  std::string address = "127.0.0.1";  // the address to listen on
  uint16_t port = 8080;                // 0: a free port chosen by the system
  int threads = 16;                    // worker threads, each running one request at a time
  std::string codepage = "gbk";        // the site's code page: request decoding, default CharSet

  size_t max_body_bytes = 8 << 20;           // request bodies (forms and uploads) held in memory
  size_t max_form_fields = 1000;
  std::chrono::seconds io_timeout{15};       // a client that sends or reads nothing for this long
  std::chrono::seconds keep_alive_timeout{3};
  int max_keep_alive_requests = 100;
  int max_queued_connections = 256;
  // Each page's time (Server.ScriptTimeout, which a page may raise) and script heap. A page that
  // passes either is ended, answered with a 500 and logged; its worker serves the next request.
  ScriptLimits script_limits;

  SiteRules rules;
  // Receives each line of the access log and each error, one call at a time; null: standard error.
  std::function<void(const std::string& line)> log;
};

// A C++ page: runs on a worker thread with the request's host objects installed (HostRequest(),
// HostResponse(), ... or a Lib created inside it), exactly like a page script.
using PageHandler = std::function<void()>;

class WebHost {
 public:
  explicit WebHost(WebOptions options);
  ~WebHost();  // stops the server when it still runs
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Serves `path` ("/api/ping", matched exactly, before any file of the site) with `handler`.
  // Call before Start.
  void Handle(std::string path, PageHandler handler);

  // Binds and starts serving; throws when the address cannot be bound or the site is not a folder.
  void Start();
  // Stops accepting, lets running requests finish (up to a few seconds), and returns.
  void Stop();

  uint16_t port() const;  // the bound port, after Start
  SharedApplication& application();

  struct State;  // the host's shared state; defined and used only by its implementation

 private:
  std::shared_ptr<State> state_;
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace vrel::web
