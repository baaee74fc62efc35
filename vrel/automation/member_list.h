// MemberList<T>: typed helpers that build the member table of a class T.
//
//   MemberList<Lib> m;
//   m.Procedure("ECHO", {Arg("vStr"), Arg("vBr", false)}, [](Lib& lib, Args a) { lib.ECHO(a[0], a[1]); });
//   m.Method("IsNum", {Arg("vStr")}, [](Lib& lib, Args a) { return Variant(lib.IsNum(a[0])); });
//   m.Field("Errmsg", &Lib::Errmsg);
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vrel/automation/member_table.h"
#include "vrel/base/error.h"

namespace vrel {

using Args = std::span<Variant>;

template <class T>
class MemberList {
 public:
  using Function = std::function<Variant(T& self, Args args)>;
  using Put = std::function<void(T& self, Args args)>;

  MemberList& Method(std::string name, std::vector<Param> params, Function fn) {
    members_.push_back({std::move(name), kMethod, std::move(params),
                        [fn = std::move(fn)](Object& self, CallKind, Args args) {
                          return fn(static_cast<T&>(self), args);
                        }});
    return *this;
  }

  // A method whose result is Empty.
  MemberList& Procedure(std::string name, std::vector<Param> params, Put fn) {
    return Method(std::move(name), std::move(params), [fn = std::move(fn)](T& self, Args args) {
      fn(self, args);
      return Variant();
    });
  }

  // A property; `put` gets the index arguments and the value last. `kinds` says which calls it
  // answers (kGet, kLet, kSet).
  MemberList& Property(std::string name, unsigned kinds, Function get, Put put,
                       std::vector<Param> index = {}) {
    members_.push_back({std::move(name), kinds, std::move(index),
                        [get = std::move(get), put = std::move(put)](Object& self, CallKind kind, Args args) {
                          if (kind == CallKind::PropertyGet) return get(static_cast<T&>(self), args);
                          put(static_cast<T&>(self), args);
                          return Variant();
                        }});
    return *this;
  }

  MemberList& Getter(std::string name, Function get, std::vector<Param> index = {}) {
    return Property(std::move(name), kGet, std::move(get), nullptr, std::move(index));
  }

  // A Variant property held in a field of T.
  MemberList& Field(std::string name, Variant T::*field) {
    return Property(
        std::move(name), kVariantProperty, [field](T& self, Args) { return self.*field; },
        [field](T& self, Args args) { self.*field = args.back(); });
  }

  // Marks the member added last as the default member.
  MemberList& Default() {
    members_.back().is_default = true;
    return *this;
  }

  std::vector<Member>& members() { return members_; }
  std::vector<Member> Take() { return std::move(members_); }

 private:
  std::vector<Member> members_;
};

// The object assigned to an object property of class U: 424 for a value that is no object (Nothing
// included: the library's members rely on their companions being there), 13 for another class.
template <class U>
std::shared_ptr<U> AssignedObject(const Variant& value) {
  ObjectPtr object = value.IsObject() ? value.ToObject() : nullptr;
  if (!object) Raise(err::kObjectRequired);
  auto typed = std::dynamic_pointer_cast<U>(object);
  if (!typed) Raise(err::kTypeMismatch);
  return typed;
}

}  // namespace vrel
