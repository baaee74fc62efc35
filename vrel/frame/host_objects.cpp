#include "vrel/frame/host_objects.h"

#include "vrel/base/error.h"

namespace vrel {
namespace {

thread_local std::shared_ptr<ObjectContext> attached;

template <typename T>
T& Require(const std::shared_ptr<T>& object) {
  if (!object) Raise(err::kObjectRequired);
  return *object;
}

const ObjectContext& Attached() {
  if (!attached) Raise(err::kObjectRequired);
  return *attached;
}

}  // namespace

void AttachHostObjects() {
  auto context = CurrentObjectContext();
  if (!context) {
    Raise(err::kCannotCreateObject, "Lib can only be created while a page runs (no object context)");
  }
  attached = std::move(context);
}

void ReleaseHostObjects() { attached.reset(); }

bool HostObjectsAttached() { return attached != nullptr; }

Request& HostRequest() { return Require(Attached().request); }
Response& HostResponse() { return Require(Attached().response); }
Server& HostServer() { return Require(Attached().server); }
Session& HostSession() { return Require(Attached().session); }
Application& HostApplication() { return Require(Attached().application); }

bool PageEnded() {
  if (attached && attached->response) return attached->response->Ended();
  auto context = CurrentObjectContext();
  return context && context->response && context->response->Ended();
}

void ThrowIfPageEnded() {
  if (PageEnded()) throw PageEnd{};
}

}  // namespace vrel
