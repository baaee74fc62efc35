// The object context of a page run: the five host objects, installed by the host for the thread that
// runs the page.
#pragma once

#include <memory>

#include "vrel/frame/host/application.h"
#include "vrel/frame/host/request.h"
#include "vrel/frame/host/response.h"
#include "vrel/frame/host/server.h"
#include "vrel/frame/host/session.h"

namespace vrel {

struct ObjectContext {
  std::shared_ptr<Application> application;
  std::shared_ptr<Server> server;
  std::shared_ptr<Session> session;
  std::shared_ptr<Request> request;
  std::shared_ptr<Response> response;
};

// The context of the page run on this thread; null outside a page run.
std::shared_ptr<ObjectContext> CurrentObjectContext();

// Installs a context for the thread while it lives, and restores the one before.
class ObjectContextScope {
 public:
  explicit ObjectContextScope(std::shared_ptr<ObjectContext> context);
  ~ObjectContextScope();
  ObjectContextScope(const ObjectContextScope&) = delete;
  ObjectContextScope& operator=(const ObjectContextScope&) = delete;

 private:
  std::shared_ptr<ObjectContext> previous_;
};

}  // namespace vrel
