// The late-bound object: what a Variant of subtype Object holds.
//
// Page scripts call components by member name. Each class answers Invoke for the members it has;
// names are matched without regard to case. The automation layer builds member tables on top.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vrel {

class Variant;

enum class CallKind { Method, PropertyGet, PropertyLet, PropertySet };

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // The class name a script sees from TypeName().
  virtual std::string TypeName() const = 0;

  // Calls a member by name. Arguments passed by reference may be written back into `args`.
  // The default knows no members and raises "Object doesn't support this property or method".
  virtual Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args);
};

// What an object that stands for one value wherever a value is needed (a recordset's field, an
// item of a request collection) adds to Object: scripts keep it as an object, but what they pass on
// to the library or the host is its value, as the classic host reads an object's default member
// when it needs a value.
class ValueObject {
 public:
  virtual ~ValueObject() = default;
  virtual Variant Value() const = 0;
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace vrel
