#include "vrel/frame/host/object_context.h"

namespace vrel {
namespace {

thread_local std::shared_ptr<ObjectContext> current_context;

}  // namespace

std::shared_ptr<ObjectContext> CurrentObjectContext() { return current_context; }

ObjectContextScope::ObjectContextScope(std::shared_ptr<ObjectContext> context)
    : previous_(std::move(current_context)) {
  current_context = std::move(context);
}

ObjectContextScope::~ObjectContextScope() { current_context = std::move(previous_); }

}  // namespace vrel
