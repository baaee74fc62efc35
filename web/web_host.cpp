#include "web/web_host.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/ThreadPool.h>
#include <Poco/Timestamp.h>
#include <Poco/URI.h>

#include "vrel/automation/component_progids.h"
#include "vrel/automation/page_runner.h"
#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/application.h"
#include "vrel/frame/host/encoding.h"
#include "vrel/frame/host/object_context.h"
#include "vrel/frame/host/server.h"
#include "vrel/frame/host_objects.h"
#include "web/request_builder.h"
#include "web/session_store.h"

namespace vrel::web {
namespace {

namespace fs = std::filesystem;
using Poco::Net::HTTPResponse;
using Poco::Net::HTTPServerRequest;
using Poco::Net::HTTPServerResponse;

constexpr const char* kSessionCookie = "VRELSESSIONID";

std::string ErrorPage(int code, const std::string& reason, const std::string& text) {
  std::string title = std::to_string(code) + " " + reason;
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" +
         title + "</h1><p>" + text + "</p></body></html>\n";
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A C++ page reaches the host objects as a Lib does; they are dropped again when it returns.
struct HostObjectsForHandler {
  HostObjectsForHandler() { AttachHostObjects(); }
  ~HostObjectsForHandler() { ReleaseHostObjects(); }
  HostObjectsForHandler(const HostObjectsForHandler&) = delete;
  HostObjectsForHandler& operator=(const HostObjectsForHandler&) = delete;
};

}  // namespace

struct WebHost::State {
  WebOptions options;
  std::string root;  // canonical site folder, no trailing slash
  std::shared_ptr<SharedApplication> application = std::make_shared<SharedApplication>();
  SessionStore sessions;
  std::map<std::string, PageHandler, std::less<>> handlers;
  std::mutex log_mutex;

  void Log(const std::string& line) {
    std::lock_guard lock(log_mutex);
    if (options.log) {
      options.log(line);
    } else {
      std::cerr << line << std::endl;
    }
  }
};

namespace {

// What one request came to, for the access log.
struct Outcome {
  int status = 200;
  size_t bytes = 0;
};

class Exchange {
 public:
  Exchange(WebHost::State& state, HTTPServerRequest& request, HTTPServerResponse& response)
      : state_(state), request_(request), response_(response) {}

  Outcome Run() {
    try {
      Dispatch();
    } catch (const std::exception& e) {
      Fail("request " + request_.getURI() + ": " + e.what());
    } catch (...) {
      Fail("request " + request_.getURI() + ": an unknown exception");
    }
    return outcome_;
  }

 private:
  void Dispatch() {
    std::string path, raw_query;
    try {
      Poco::URI uri(request_.getURI());
      path = uri.getPath();
      raw_query = uri.getRawQuery();
    } catch (const Poco::Exception&) {
      return SendError(HTTPResponse::HTTP_BAD_REQUEST, "The address of the request is not valid.");
    }
    if (!ReadBody()) return;

    if (auto it = state_.handlers.find(path); it != state_.handlers.end()) {
      return RunPage(path, raw_query, &it->second);
    }
    // A folder's address serves its default document; the rules below still judge the result.
    if (!path.empty() && path.back() == '/' && ClassifyPath(path + "x", state_.options.rules) == PathKind::kStatic) {
      for (const char* name : kDefaultDocuments) {
        if (fs::is_regular_file(state_.root + path + name)) {
          path += name;
          break;
        }
      }
    }
    switch (ClassifyPath(path, state_.options.rules)) {
      case PathKind::kInvalid:
      case PathKind::kHidden: return NotFound();
      case PathKind::kPage:
        if (!fs::is_regular_file(state_.root + path)) return NotFound();
        return RunPage(path, raw_query, nullptr);
      case PathKind::kStatic: return SendStatic(path);
    }
  }

  // Takes the whole body, up to the limit; false when the request was answered already.
  bool ReadBody() {
    const size_t limit = state_.options.max_body_bytes;
    if (request_.hasContentLength() && request_.getContentLength64() > static_cast<Poco::Int64>(limit)) {
      TooLarge();
      return false;
    }
    if (!request_.hasContentLength() && !request_.getChunkedTransferEncoding()) return true;
    std::istream& in = request_.stream();
    char buffer[16384];
    while (in) {
      in.read(buffer, sizeof buffer);
      body_.append(buffer, static_cast<size_t>(in.gcount()));
      if (body_.size() > limit) {
        TooLarge();
        return false;
      }
    }
    return true;
  }

  void TooLarge() {
    // The rest of the body is still on the wire: the connection cannot carry another request.
    response_.setKeepAlive(false);
    SendError(HTTPResponse::HTTP_REQUEST_ENTITY_TOO_LARGE, "The request is larger than this server takes.");
  }

  void RunPage(const std::string& path, const std::string& raw_query, const PageHandler* handler) {
    const WebOptions& options = state_.options;
    auto request = std::make_shared<RequestData>();
    try {
      FillRequest(request_, path, raw_query, body_, options.codepage, {options.max_form_fields}, *request);
    } catch (const BadForm& e) {
      state_.Log("bad form on " + path + ": " + e.what());
      return SendError(HTTPResponse::HTTP_BAD_REQUEST, "The form of the request could not be read.");
    }

    std::string session_id = request->Cookies(kSessionCookie);
    std::shared_ptr<SessionData> session = session_id.empty() ? nullptr : state_.sessions.Find(session_id);
    const bool known_session = session != nullptr;
    if (!session) session = std::make_shared<SessionData>(NewSessionId());

    auto response = std::make_shared<BufferedResponse>();
    auto context = std::make_shared<ObjectContext>();
    context->application = state_.application;
    context->server = std::make_shared<SiteServer>(state_.root, path, options.codepage, options.script_limits);
    context->session = session;
    context->request = request;
    context->response = response;

    std::optional<ScriptFailure> failure;
    {
      ObjectContextScope scope(context);
      try {
        if (handler) {
          HostObjectsForHandler attached;
          (*handler)();
        } else {
          failure = RunPageScript(state_.root, path, options.codepage);
        }
      } catch (const PageEnd&) {
        // Die, Alert, Go or Response.End: the page is complete.
      } catch (const ScriptError& e) {
        failure = ScriptFailure{e.number(), e.description(), path, 0};
      } catch (const std::exception& e) {
        failure = ScriptFailure{0, e.what(), path, 0};
      } catch (...) {
        failure = ScriptFailure{0, "an unknown exception", path, 0};
      }
      // A page that ended while holding Application.Lock must not stop every other page.
      state_.application->ReleaseLocksOfThisThread();
    }

    // Sessions are kept only once a page has used them, so that visitors that never store anything
    // (crawlers, load tests) do not fill the store.
    std::vector<std::string> session_cookies;
    if (session->Abandoned()) {
      state_.sessions.Remove(session->SessionID());
      if (known_session) {
        session_cookies.push_back(std::string(kSessionCookie) +
                                  "=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly; SameSite=Lax");
      }
    } else if (!known_session && !session->Keys().empty()) {
      state_.sessions.Add(session);
      session_cookies.push_back(std::string(kSessionCookie) + "=" + session->SessionID() +
                                "; path=/; HttpOnly; SameSite=Lax");
    }

    if (failure) {
      state_.Log("error 500 " + path + ": " + failure->Text());
      for (const std::string& cookie : session_cookies) response_.add("Set-Cookie", cookie);
      return SendError(HTTPResponse::HTTP_INTERNAL_SERVER_ERROR,
                       "The page could not be completed. The details are in the server's log.");
    }
    SendPage(*response, session_cookies, path);
  }

  void SendPage(const BufferedResponse& page, const std::vector<std::string>& session_cookies,
                const std::string& path) {
    const std::string& codepage = state_.options.codepage;
    std::string charset = page.CharSet().empty() ? codepage : page.CharSet();
    response_.setStatusAndReason(static_cast<HTTPResponse::HTTPStatus>(page.status_code()),
                                 page.status_text().empty() ? HTTPResponse::getReasonForStatus(
                                                                  static_cast<HTTPResponse::HTTPStatus>(page.status_code()))
                                                            : page.status_text());
    std::string type = page.ContentType();
    if (type.find("charset") == std::string::npos) type += "; charset=" + charset;
    response_.setContentType(type);
    if (!page.location().empty()) response_.set("Location", page.location());
    for (const auto& [name, value] : page.headers()) {
      if (HasLineBreak(name) || HasLineBreak(value) || name.empty()) {
        state_.Log("dropped a header with a line break on " + path);
        continue;
      }
      response_.add(name, value);
    }
    for (const ResponseCookie& c : page.cookies()) {
      std::string line = SetCookieText(c, [&](std::string_view text) { return UrlEncodeIn(text, charset); });
      if (HasLineBreak(line)) continue;
      response_.add("Set-Cookie", line);
    }
    for (const std::string& cookie : session_cookies) response_.add("Set-Cookie", cookie);
    // Pages are per visitor; a page that names its own caching keeps it.
    if (!response_.has("Cache-Control")) response_.set("Cache-Control", "private");
    std::string body = FromUtf8(page.body(), charset);
    Send(page.status_code(), body);
  }

  void SendStatic(const std::string& path) {
    const std::string& method = request_.getMethod();
    if (method != "GET" && method != "HEAD") {
      response_.set("Allow", "GET, HEAD");
      return SendError(HTTPResponse::HTTP_METHOD_NOT_ALLOWED, "This address only serves files.");
    }
    std::error_code ec;
    fs::path file = fs::weakly_canonical(state_.root + path, ec);
    // A link inside the site may point outside it; such a file is not the site's to give.
    std::string text = file.string();
    if (ec || !text.starts_with(state_.root + "/") || !fs::is_regular_file(file, ec)) return NotFound();
    struct stat st {};
    if (::stat(text.c_str(), &st) != 0) return NotFound();
    Poco::Timestamp modified = Poco::Timestamp::fromEpochTime(st.st_mtime);
    std::string last_modified = Poco::DateTimeFormatter::format(modified, Poco::DateTimeFormat::HTTP_FORMAT);
    response_.set("Last-Modified", last_modified);
    if (request_.has("If-Modified-Since")) {
      int tz = 0;
      Poco::DateTime since;
      if (Poco::DateTimeParser::tryParse(request_.get("If-Modified-Since"), since, tz) &&
          since.timestamp().epochTime() >= st.st_mtime) {
        response_.setStatus(HTTPResponse::HTTP_NOT_MODIFIED);
        response_.setContentLength(0);
        response_.send();
        outcome_.status = 304;
        return;
      }
    }
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return NotFound();
    response_.setContentType(ContentTypeOf(path));
    Send(200, data);
  }

  void NotFound() { SendError(HTTPResponse::HTTP_NOT_FOUND, "There is no such page on this site."); }

  void SendError(HTTPResponse::HTTPStatus status, const std::string& text) {
    std::string reason = HTTPResponse::getReasonForStatus(status);
    response_.setStatusAndReason(status, reason);
    response_.setContentType("text/html; charset=utf-8");
    Send(status, ErrorPage(status, reason, text));
  }

  void Send(int status, const std::string& body) {
    outcome_.status = status;
    outcome_.bytes = body.size();
    response_.sendBuffer(body.data(), body.size());
  }

  // An exception escaped: answer 500 when nothing has been sent yet.
  void Fail(const std::string& what) {
    state_.Log("error 500 " + what);
    outcome_.status = 500;
    if (response_.sent()) return;
    try {
      SendError(HTTPResponse::HTTP_INTERNAL_SERVER_ERROR, "The request could not be completed.");
    } catch (...) {
      // The client is gone; nothing more can reach it.
    }
  }

  WebHost::State& state_;
  HTTPServerRequest& request_;
  HTTPServerResponse& response_;
  std::string body_;
  Outcome outcome_;
};

// The access log's time of now; requests of one second on one worker share its text.
const std::string& LogTimeNow() {
  thread_local std::time_t second = -1;
  thread_local std::string text;
  Poco::Timestamp now;
  if (now.epochTime() != second) {
    second = now.epochTime();
    text = Poco::DateTimeFormatter::format(now, "%d/%b/%Y:%H:%M:%S +0000");
  }
  return text;
}

class RequestHandler : public Poco::Net::HTTPRequestHandler {
 public:
  explicit RequestHandler(std::shared_ptr<WebHost::State> state) : state_(std::move(state)) {}

  void handleRequest(HTTPServerRequest& request, HTTPServerResponse& response) override {
    auto start = std::chrono::steady_clock::now();
    Outcome outcome = Exchange(*state_, request, response).Run();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // "%g" is how a stream writes a double by default.
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%g", static_cast<long>(ms * 1000) / 1000.0);
    std::string text = request.clientAddress().host().toString();
    text += " - - [";
    text += LogTimeNow();
    text += "] \"";
    text += request.getMethod();
    text += ' ';
    text += request.getURI();
    text += ' ';
    text += request.getVersion();
    text += "\" ";
    text += std::to_string(outcome.status);
    text += ' ';
    text += std::to_string(outcome.bytes);
    text += ' ';
    text += elapsed;
    text += "ms";
    // A request line may carry control characters; the log must stay one line per request.
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    state_->Log(text);
  }

 private:
  std::shared_ptr<WebHost::State> state_;
};

class HandlerFactory : public Poco::Net::HTTPRequestHandlerFactory {
 public:
  explicit HandlerFactory(std::shared_ptr<WebHost::State> state) : state_(std::move(state)) {}
  Poco::Net::HTTPRequestHandler* createRequestHandler(const HTTPServerRequest&) override {
    return new RequestHandler(state_);
  }

 private:
  std::shared_ptr<WebHost::State> state_;
};

}  // namespace

struct WebHost::Server {
  // Every worker thread is kept for the life of the server, so per-thread state is never lost to an
  // idle-thread collection.
  Poco::ThreadPool pool;
  Poco::Net::ServerSocket socket;
  std::unique_ptr<Poco::Net::HTTPServer> http;

  explicit Server(int threads) : pool(threads, threads, 3600 * 24 * 365) {}
};

WebHost::WebHost(WebOptions options) : state_(std::make_shared<State>()) { state_->options = std::move(options); }

WebHost::~WebHost() { Stop(); }

void WebHost::Handle(std::string path, PageHandler handler) { state_->handlers[std::move(path)] = std::move(handler); }

void WebHost::Start() {
  if (server_) return;
  const WebOptions& o = state_->options;
  std::error_code ec;
  fs::path root = fs::canonical(o.site_root, ec);
  if (ec || !fs::is_directory(root)) throw std::runtime_error("the site folder " + o.site_root + " does not exist");
  state_->root = root.string();
  if (state_->root.size() > 1 && state_->root.back() == '/') state_->root.pop_back();
  if (!IsKnownCharset(o.codepage)) throw std::runtime_error("unknown code page " + o.codepage);
  RegisterAutomationComponents();

  int threads = o.threads < 1 ? 1 : o.threads;
  auto server = std::make_unique<Server>(threads);
  server->socket.bind(Poco::Net::SocketAddress(o.address, o.port), true);
  server->socket.listen(128);

  auto params = new Poco::Net::HTTPServerParams;
  params->setMaxThreads(threads);
  params->setMaxQueued(o.max_queued_connections);
  params->setTimeout(Poco::Timespan(o.io_timeout.count(), 0));
  params->setKeepAlive(o.max_keep_alive_requests > 1);
  params->setKeepAliveTimeout(Poco::Timespan(o.keep_alive_timeout.count(), 0));
  params->setMaxKeepAliveRequests(o.max_keep_alive_requests);
  params->setServerName(o.address);
  params->setSoftwareVersion("vrelpad/" VREL_VERSION);
  server->http = std::make_unique<Poco::Net::HTTPServer>(new HandlerFactory(state_), server->pool, server->socket, params);
  server->http->start();
  server_ = std::move(server);
}

void WebHost::Stop() {
  if (!server_) return;
  // Running requests complete; idle keep-alive connections are closed.
  server_->http->stopAll(false);
  server_->pool.joinAll();
  server_.reset();
}

uint16_t WebHost::port() const { return server_ ? server_->socket.address().port() : state_->options.port; }

SharedApplication& WebHost::application() { return *state_->application; }

}  // namespace vrel::web
