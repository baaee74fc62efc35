// A local HTTP server on 127.0.0.1 for the fetch tests: each path answers from a table of canned
// responses, and every request that arrives is recorded (method, path, query, headers, body).
#pragma once

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrel::testing {

// The constructor is not explicit and has defaults for all four fields, so Serve(path, {body}) is
// enough for an HTML page with status 200. A redirect needs the status and the location spelled
// out.
struct CannedResponse {
  CannedResponse(std::string body_bytes = "", std::string type = "text/html", int code = 200, std::string to = "")
      : body(std::move(body_bytes)), content_type(std::move(type)), status(code), location(std::move(to)) {}
  std::string body;
  std::string content_type;
  int status;
  std::string location;  // for a redirect
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string query;  // raw, without "?"
  std::string content_type;
  std::string body;
};

// Server threads and the test thread meet in one State, held by shared_ptr and guarded by its
// mutex, so Serve and Requests may be called while requests are being answered.
class LocalHttpServer {
 public:
  LocalHttpServer() : state_(std::make_shared<State>()) {
    // Port 0 lets the system choose a free port. The socket is bound at once, so the real port can
    // be read before the server starts.
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    port_ = socket.address().port();
    // The server takes ownership of both the parameters and the factory, so neither is deleted
    // here.
    auto* params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(4);
    params->setKeepAlive(false);
    params->setTimeout(Poco::Timespan(5, 0));
    server_ = std::make_unique<Poco::Net::HTTPServer>(new Factory(state_), socket, params);
    server_->start();
  }
  // Passing true aborts requests still in progress instead of letting them finish. From then on
  // the port no longer answers.
  ~LocalHttpServer() { server_->stopAll(true); }

  void Serve(const std::string& path, CannedResponse response) {
    std::lock_guard lock(state_->mutex);
    // A second call for the same path replaces its response. The key is the decoded path without
    // the query, because that is what the handler looks up.
    state_->routes[path] = std::move(response);
  }
  std::string Url(const std::string& path_and_query) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path_and_query;
  }
  std::vector<RecordedRequest> Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
  }

 private:
  struct State {
    std::mutex mutex;
    std::map<std::string, CannedResponse> routes;
    std::vector<RecordedRequest> requests;
  };

  class Handler : public Poco::Net::HTTPRequestHandler {
   public:
    explicit Handler(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
      try {
        RecordedRequest recorded;
        recorded.method = request.getMethod();
        Poco::URI uri(request.getURI());
        // getPath undoes percent escapes while getRawQuery keeps them, so a test can check how the
        // client escaped its values.
        recorded.path = uri.getPath();
        recorded.query = uri.getRawQuery();
        recorded.content_type = request.get("Content-Type", "");
        // The body is read before the lock is taken, so a slow client does not hold up the other
        // threads.
        Poco::StreamCopier::copyToString(request.stream(), recorded.body);
        CannedResponse canned{"not found", "text/plain", 404, ""};
        {
          // The request is recorded before the reply goes out, so a client that has its answer
          // will also find the request in Requests. A path with no route is recorded too and gets
          // the 404. The response is copied out so that sending needs no lock.
          std::lock_guard lock(state_->mutex);
          state_->requests.push_back(recorded);
          auto it = state_->routes.find(recorded.path);
          if (it != state_->routes.end()) canned = it->second;
        }
        response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(canned.status));
        if (!canned.location.empty()) response.set("Location", canned.location);
        response.setContentType(canned.content_type);
        response.setContentLength(static_cast<std::streamsize>(canned.body.size()));
        response.send().write(canned.body.data(), static_cast<std::streamsize>(canned.body.size()));
      } catch (...) {
        // Once the header has gone out the status can't change, so a failure during the body just
        // ends the reply.
        if (!response.sent()) {
          response.setStatus(Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
          response.setContentLength(0);
          response.send();
        }
      }
    }

   private:
    std::shared_ptr<State> state_;
  };

  class Factory : public Poco::Net::HTTPRequestHandlerFactory {
   public:
    explicit Factory(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
      return new Handler(state_);
    }

   private:
    std::shared_ptr<State> state_;
  };

  std::shared_ptr<State> state_;
  unsigned short port_ = 0;
  // Declared last and so destroyed first, before the port and this object's share of the state.
  std::unique_ptr<Poco::Net::HTTPServer> server_;
};

}  // namespace vrel::testing
