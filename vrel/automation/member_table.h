// Member tables: what a class offers to late-bound callers (page scripts, Invoke by name).
//
// Each member has a name, the kinds of call it answers (method; property get, let, set) and its
// parameters with their defaults and by-reference flags. Names match without regard to case; the
// members are kept in interface order. One set of rules holds for every class, and the script
// binding relies on it:
//   - Method calls a method, or reads a property (passing its index arguments).
//   - PropertyGet reads a property; on a method it raises 438 and runs nothing, so a caller may
//     probe a name.
//   - PropertyLet and PropertySet take the value as the last argument; either reaches a property
//     that has only one of them (an object property checks the value it is given).
//   - Missing trailing arguments take their defaults; a missing argument without default, or too
//     many arguments, raises 450. By-reference arguments that the member changed are written back
//     into the caller's span.
//   - An unknown name raises 438, unless the table has a fallback (a collection whose items the
//     script names, as Session and Application have).
//   - The name "" is the default member.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

// The kinds of call a member answers, as bit flags.
enum MemberKind : unsigned { kMethod = 1, kGet = 2, kLet = 4, kSet = 8 };
// A Variant property takes a value (let) or an object (set); an object property only an object.
inline constexpr unsigned kVariantProperty = kGet | kLet | kSet;
inline constexpr unsigned kObjectProperty = kGet | kSet;

[[noreturn]] void RaiseWrongArgumentCount();

struct Param {
  std::string name;
  std::optional<Variant> default_value;  // none: the argument is required
  bool by_ref = false;
};

inline Param Arg(std::string name) { return {std::move(name), std::nullopt, false}; }
inline Param Arg(std::string name, Variant default_value) {
  return {std::move(name), std::move(default_value), false};
}
inline Param RefArg(std::string name) { return {std::move(name), std::nullopt, true}; }
inline Param RefArg(std::string name, Variant default_value) {
  return {std::move(name), std::move(default_value), true};
}

// `args` holds one value per parameter (defaults filled in) and, for a let or set, the value last.
// `kind` is PropertyGet when a property is called as a method.
using MemberFunction = std::function<Variant(Object& self, CallKind kind, std::span<Variant> args)>;

struct Member {
  std::string name;
  unsigned kinds = kMethod;
  std::vector<Param> params;  // for a property: its index parameters
  MemberFunction call;
  bool is_default = false;
  // False for a member that checks its arguments itself (one that forwards to a class's own
  // Invoke): its arguments pass as the caller gave them, and `params` only tell an indexed
  // property from a plain one.
  bool checks_arguments = true;

  size_t RequiredCount() const;
};

class MemberTable {
 public:
  using Fallback =
      std::function<Variant(Object& self, std::string_view name, CallKind kind, std::span<Variant> args)>;

  // Raises std::logic_error for two members whose names differ only in case, or two defaults.
  MemberTable(std::string class_name, std::vector<Member> members, Fallback fallback = nullptr);

  const std::string& class_name() const { return class_name_; }
  std::span<const Member> members() const { return members_; }
  // Without regard to case; "" finds the default member. Null when there is none.
  const Member* Find(std::string_view name) const;
  bool has_fallback() const { return static_cast<bool>(fallback_); }

  Variant Invoke(Object& self, std::string_view name, CallKind kind, std::span<Variant> args) const;
  // Calls one member of this kind of object with the rules above.
  static Variant Call(const Member& member, Object& self, CallKind kind, std::span<Variant> args);

 private:
  std::string class_name_;
  std::vector<Member> members_;
  std::unordered_map<std::string, size_t> index_;  // names folded to lower case
  std::optional<size_t> default_;
  Fallback fallback_;
};

// Member names are ASCII identifiers: folding them needs no Unicode tables.
std::string FoldMemberName(std::string_view name);

// An object whose class describes itself with a member table: Invoke and TypeName come from it.
class TableObject : public Object {
 public:
  virtual const MemberTable& Members() const = 0;
  std::string TypeName() const override { return Members().class_name(); }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override {
    return Members().Invoke(*this, name, kind, args);
  }
};

}  // namespace vrel
