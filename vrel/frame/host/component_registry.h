// Server.CreateObject's registry: ProgID -> factory, matched without regard to case.
//
// The registry is process-wide. Components register themselves at start-up; tests remove or replace
// one (a missing mail component, a failing image component) with a RegistryOverride.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vrel/base/object.h"

namespace vrel {

using ComponentFactory = std::function<ObjectPtr()>;

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  void Register(std::string_view progid, ComponentFactory factory);
  void Unregister(std::string_view progid);
  std::optional<ComponentFactory> Find(std::string_view progid) const;
  // The factory's object, or the classic "ActiveX component can't create object" error.
  ObjectPtr Create(std::string_view progid) const;
};

// Replaces (or, with an empty factory, removes) one ProgID for the lifetime of the object.
class RegistryOverride {
 public:
  RegistryOverride(std::string progid, ComponentFactory factory);
  ~RegistryOverride();
  RegistryOverride(const RegistryOverride&) = delete;
  RegistryOverride& operator=(const RegistryOverride&) = delete;

 private:
  std::string progid_;
  std::optional<ComponentFactory> previous_;
};

}  // namespace vrel
