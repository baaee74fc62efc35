#include "vrel/automation/spidermonkey/default_put.h"

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vrel/automation/class_tables.h"
#include "vrel/automation/jscript_default_put.h"
#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/proxy.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/text.h"
#include "vrel/automation/spidermonkey/values.h"
#include "vrel/base/error.h"

namespace vrel::js {
namespace {

constexpr int kCannotAssignToFunctionResult = 5003;
// A default member whose value has a default member of its own, and so on: deeper than this is a
// loop (an object that is its own default value).
constexpr int kMostDefaultSteps = 8;

// A reference: the callee and arguments of the call on the left of an assignment.
enum Slot { kTarget, kName, kArguments, kSlotCount };
constexpr JSClass kReferenceClass = {"Object", JSCLASS_HAS_RESERVED_SLOTS(kSlotCount), nullptr, nullptr, nullptr,
                                     nullptr};
// The slot of the reference function that keeps the prototype of its references, once made.
constexpr size_t kPrototypeSlot = 0;

// Puts `value` through member `name` ("" for the default member) of `object` with `args`, as an
// automation client's put with arguments goes: to the member when it takes assignments; else,
// when the member is a property to read, to the default member of the object it reads, with the
// arguments that are not the property's own (Session.Contents("k") = v, rs("title") = t).
void PutThrough(Object& object, std::string_view name, std::vector<Variant> args, const Variant& value, int step = 0) {
  CallKind kind = value.IsObject() ? CallKind::PropertySet : CallKind::PropertyLet;
  auto with_value = [&] {
    args.push_back(value);
    return std::span<Variant>(args);
  };
  const MemberTable* table = MemberTableOf(object);
  if (!table) {
    object.Invoke(name, kind, with_value());
    return;
  }
  const Member* member = table->Find(name);
  if (!member) {
    table->Invoke(object, name, kind, with_value());
    return;
  }
  bool readable = (member->kinds & kGet) && !(member->kinds & kMethod);
  if ((member->kinds & (kLet | kSet)) || !readable || step >= kMostDefaultSteps) {
    MemberTable::Call(*member, object, kind, with_value());
    return;
  }
  // The property's own index arguments first; a member that checks none takes one when given one.
  size_t own = member->checks_arguments ? member->params.size() : std::min<size_t>(member->params.size(), 1);
  own = std::min(own, args.size());
  std::vector<Variant> index(args.begin(), args.begin() + own);
  Variant inner = MemberTable::Call(*member, object, CallKind::PropertyGet, index);
  ObjectPtr inner_object = inner.IsObject() ? inner.ToObject() : nullptr;
  if (!inner_object) Raise(err::kNoSuchMember);
  args.erase(args.begin(), args.begin() + own);
  PutThrough(*inner_object, "", std::move(args), value, step + 1);
}

JSObject* ReferenceOf(const JS::CallArgs& args) {
  if (!args.thisv().isObject() || JS::GetClass(&args.thisv().toObject()) != &kReferenceClass) {
    Raise(err::kObjectRequired);
  }
  return &args.thisv().toObject();
}

// What a reference holds: the callee or object, the member's name (undefined for the default
// member) and the call's arguments.
struct Reference {
  Reference(JSContext* cx, const JS::CallArgs& args)
      : object(cx, ReferenceOf(args)),
        target(cx, JS::GetReservedSlot(object, kTarget)),
        name(cx, JS::GetReservedSlot(object, kName)),
        arguments(cx) {
    JS::RootedObject list(cx, &JS::GetReservedSlot(object, kArguments).toObject());
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, list, &length) || !arguments.resize(length)) ThrowPending(cx);
    for (uint32_t i = 0; i < length; ++i) {
      if (!JS_GetElement(cx, list, i, arguments[i])) ThrowPending(cx);
    }
  }

  JS::RootedObject object;
  JS::RootedValue target;
  JS::RootedValue name;
  JS::RootedValueVector arguments;
};

// target[name], as the script would read it.
void ReadMember(JSContext* cx, JS::HandleValue target, JS::HandleValue name, JS::MutableHandleValue member) {
  JS::RootedObject object(cx, JS::ToObject(cx, target));
  JS::RootedId id(cx);
  if (!object || !JS_ValueToId(cx, name, &id) || !JS_GetPropertyById(cx, object, id, member)) ThrowPending(cx);
}

// reference.v: the call itself, callee(args) or object[name](args).
void ReadReference(JSContext* cx, JS::CallArgs& args) {
  Reference reference(cx, args);
  JS::RootedValue function(cx, reference.target);
  JS::RootedValue self(cx);
  if (!reference.name.isUndefined()) {
    ReadMember(cx, reference.target, reference.name, &function);
    self = reference.target;
  }
  if (!JS::Call(cx, self, function, reference.arguments, args.rval())) ThrowPending(cx);
}

// The library object a value stands for, or null.
ObjectPtr HostObject(JS::HandleValue value) { return value.isObject() ? ProxiedObject(&value.toObject()) : nullptr; }

// reference.v = value: the put through the callee's default member, or through the member named.
void AssignReference(JSContext* cx, JS::CallArgs& args) {
  Reference reference(cx, args);
  std::vector<Variant> arguments;
  arguments.reserve(reference.arguments.length());
  for (size_t i = 0; i < reference.arguments.length(); ++i) arguments.push_back(ToVariant(cx, reference.arguments[i]));
  Variant value = ToVariant(cx, args.get(0));

  ObjectPtr object = HostObject(reference.target);
  std::string member;
  if (!reference.name.isUndefined()) {
    if (object) {
      JS::RootedString text(cx, JS::ToString(cx, reference.name));
      if (!text) ThrowPending(cx);
      member = ScriptStringText(cx, text);
    } else {
      // A script object's member: the put goes to the default member of what it holds.
      JS::RootedValue held(cx);
      ReadMember(cx, reference.target, reference.name, &held);
      object = HostObject(held);
    }
  }
// A script function's result cannot be assigned to, as in JScript.
  if (!object) Raise(kCannotAssignToFunctionResult, "Cannot assign to a function result");
  PutThrough(*object, member, std::move(arguments), value);
}

// The prototype of references, with `v`: made by the first reference of a page, so that a page
// that assigns to no call pays nothing for it.
JSObject* ReferencePrototype(JSContext* cx, JS::HandleObject function) {
  const JS::Value& kept = ::js::GetFunctionNativeReserved(function, kPrototypeSlot);
  if (kept.isObject()) return &kept.toObject();
  JS::RootedObject prototype(cx, JS_NewObjectWithGivenProto(cx, nullptr, nullptr));
  std::string value_name(kReferenceValue);
  if (!prototype || !JS_DefineProperty(cx, prototype, value_name.c_str(), Native<ReadReference>,
                                       Native<AssignReference>, JSPROP_PERMANENT)) {
    ThrowPending(cx);
  }
  ::js::SetFunctionNativeReserved(function, kPrototypeSlot, JS::ObjectValue(*prototype));
  return prototype;
}

// __vrel_ref(object, name, args...): a reference to the member `name` of `object` called with
// `args`, or to the object's default member when `name` is undefined.
void MakeReference(JSContext* cx, JS::CallArgs& args) {
  constexpr unsigned kFixed = 2;
  JS::RootedObject function(cx, &args.callee());
  JS::RootedObject prototype(cx, ReferencePrototype(cx, function));
  JS::RootedObject reference(cx, JS_NewObjectWithGivenProto(cx, &kReferenceClass, prototype));
  if (!reference) ThrowPending(cx);
  unsigned count = args.length() > kFixed ? args.length() - kFixed : 0;
  JS::RootedObject list(cx, JS::NewArrayObject(cx, count));
  if (!list) ThrowPending(cx);
  for (unsigned i = 0; i < count; ++i) {
    if (!JS_SetElement(cx, list, i, args[kFixed + i])) ThrowPending(cx);
  }
  JS::SetReservedSlot(reference, kTarget, args.get(0));
  JS::SetReservedSlot(reference, kName, args.get(1));
  JS::SetReservedSlot(reference, kArguments, JS::ObjectValue(*list));
  args.rval().setObject(*reference);
}

}  // namespace

void DefineDefaultPut(JSContext* cx, JS::HandleObject global) {
  std::string name(kReferenceFunction);
  // A global that scripts can neither change nor delete.
  if (!::js::DefineFunctionWithReserved(cx, global, name.c_str(), Native<MakeReference>, 2,
                                        JSPROP_READONLY | JSPROP_PERMANENT)) {
    ThrowPending(cx);
  }
}

}  // namespace vrel::js
