// A site folder in a temporary directory served by a WebHost on an ephemeral port of 127.0.0.1,
// and a small HTTP client for it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>

#include "web/web_host.h"

namespace vrel::testing {

struct HttpReply {
  int status = 0;
  std::string body;
  Poco::Net::HTTPResponse response;  // the headers
  std::vector<std::string> set_cookies;
};

class WebSite {
 public:
  explicit WebSite(std::string codepage = "utf-8") {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-web-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    options_.site_root = root_;
    options_.port = 0;
    options_.threads = 4;
    options_.codepage = std::move(codepage);
    options_.log = [this](const std::string& line) {
      std::lock_guard lock(log_mutex_);
      log_ += line + "\n";
    };
  }
  ~WebSite() {
    host_.reset();
    std::filesystem::remove_all(root_);
  }
  WebSite(const WebSite&) = delete;
  WebSite& operator=(const WebSite&) = delete;

  web::WebOptions& options() { return options_; }

  void Write(const std::string& site_path, const std::string& content) const {
    std::filesystem::path path = root_ + site_path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // Starts the host on first use; handlers are registered through `setup` before the start.
  web::WebHost& Host(const std::function<void(web::WebHost&)>& setup = {}) {
    if (!host_) {
      host_ = std::make_unique<web::WebHost>(options_);
      if (setup) setup(*host_);
      host_->Start();
    }
    return *host_;
  }

  std::unique_ptr<Poco::Net::HTTPClientSession> Connect() {
    auto session = std::make_unique<Poco::Net::HTTPClientSession>("127.0.0.1", Host().port());
    session->setTimeout(Poco::Timespan(20, 0));
    session->setKeepAlive(true);
    return session;
  }

  // One request on `session` (kept alive for the next one).
  static HttpReply Send(Poco::Net::HTTPClientSession& session, const std::string& method, const std::string& uri,
                        const std::map<std::string, std::string>& headers = {}, const std::string& body = "") {
    Poco::Net::HTTPRequest request(method, uri, Poco::Net::HTTPMessage::HTTP_1_1);
    for (const auto& [name, value] : headers) request.set(name, value);
    if (!body.empty() || method == "POST") request.setContentLength(static_cast<std::streamsize>(body.size()));
    session.sendRequest(request) << body;
    HttpReply reply;
    std::istream& in = session.receiveResponse(reply.response);
    Poco::StreamCopier::copyToString(in, reply.body);
    reply.status = reply.response.getStatus();
    for (const auto& [name, value] : reply.response) {
      if (Poco::icompare(name, "Set-Cookie") == 0) reply.set_cookies.push_back(value);
    }
    return reply;
  }

  HttpReply Get(const std::string& uri, const std::map<std::string, std::string>& headers = {}) {
    return Send(*Connect(), "GET", uri, headers);
  }
  HttpReply Post(const std::string& uri, const std::string& content_type, const std::string& body) {
    return Send(*Connect(), "POST", uri, {{"Content-Type", content_type}}, body);
  }

  // The log so far. The access line of a request is written just after its answer is sent, so a
  // test waits briefly for the text it expects.
  std::string Log(const std::string& awaited = "") const {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard lock(log_mutex_);
        if (log_.find(awaited) != std::string::npos) return log_;
      }
      usleep(10000);
    }
    std::lock_guard lock(log_mutex_);
    return log_;
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  web::WebOptions options_;
  mutable std::mutex log_mutex_;
  std::string log_;
  std::unique_ptr<web::WebHost> host_;
};

}  // namespace vrel::testing
