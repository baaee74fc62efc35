/*
 * Maps component names to factories for the whole process. Names are folded to lower case on every
 * access, readers share the mutex and changes take it exclusively. RegistryOverride sits on top:
 * it remembers the current factory, swaps it, and puts it back when destroyed.
 */
#include "vrel/frame/host/component_registry.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "vrel/base/error.h"
#include "vrel/base/text.h"

namespace vrel {
namespace {

struct Table {
  std::shared_mutex mutex;
  std::map<std::string, ComponentFactory, std::less<>> factories;  // keys in lower case
};

// The table is built on first use, so components that register during static initialisation find
// it ready.
Table& Factories() {
  static Table table;
  return table;
}

}  // namespace

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(std::string_view progid, ComponentFactory factory) {
  std::unique_lock lock(Factories().mutex);
  Factories().factories[LCase(progid)] = std::move(factory);
}

void ComponentRegistry::Unregister(std::string_view progid) {
  std::unique_lock lock(Factories().mutex);
  Factories().factories.erase(LCase(progid));
}

std::optional<ComponentFactory> ComponentRegistry::Find(std::string_view progid) const {
  std::shared_lock lock(Factories().mutex);
  auto it = Factories().factories.find(LCase(progid));
  if (it == Factories().factories.end()) return std::nullopt;
  // A copy leaves the lock, so Create runs the factory without holding the mutex and the factory
  // may use the registry itself.
  return it->second;
}

ObjectPtr ComponentRegistry::Create(std::string_view progid) const {
  auto factory = Find(progid);
  // A registered but empty factory, and one that returns null, end in the same error as an unknown
  // name.
  ObjectPtr object = factory && *factory ? (*factory)() : nullptr;
  if (!object) Raise(err::kCannotCreateObject);
  return object;
}

RegistryOverride::RegistryOverride(std::string progid, ComponentFactory factory)
    : progid_(std::move(progid)), previous_(ComponentRegistry::Instance().Find(progid_)) {
  if (factory) {
    ComponentRegistry::Instance().Register(progid_, std::move(factory));
  } else {
    ComponentRegistry::Instance().Unregister(progid_);
  }
}

// Overrides of one name must end in reverse order of creation, or an outer one's factory would be
// restored over the wrong state.
RegistryOverride::~RegistryOverride() {
  if (previous_) {
    ComponentRegistry::Instance().Register(progid_, std::move(*previous_));
  } else {
    ComponentRegistry::Instance().Unregister(progid_);
  }
}

}  // namespace vrel
