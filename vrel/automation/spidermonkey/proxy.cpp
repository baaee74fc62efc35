#include "vrel/automation/spidermonkey/proxy.h"

#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/Proxy.h>
#include <js/TracingAPI.h>

#include <optional>
#include <string>
#include <vector>

#include "vrel/automation/class_tables.h"
#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/realm.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/text.h"
#include "vrel/automation/spidermonkey/values.h"
#include "vrel/base/error.h"

namespace vrel::js {
namespace {

struct ObjectHolder {
  ObjectPtr object;
  const MemberTable* table;  // null: the class answers Invoke on its own
};

// A member read as a function. It holds the object itself, so that it may outlive the proxy
// (var write = Response.Write).
struct FunctionData : PageHeld {
  FunctionData(ObjectHolder h, const Member* m, std::string n, CallKind k)
      : PageHeld([](PageHeld* held) { static_cast<FunctionData*>(held)->holder.object.reset(); }),
        holder(std::move(h)),
        member(m),
        name(std::move(n)),
        kind(k) {}

  ObjectHolder holder;
  const Member* member;  // null for a class without a table
  std::string name;
  CallKind kind;  // Method, or PropertyGet for a property with index parameters
};

// What a proxy keeps besides the object: the names its page read or wrote, and the member
// functions it handed out, so that a name used again goes to its member (and a method to its
// function) without being converted, folded and looked up again. Both are traced, so a name's
// key and a function live as long as the proxy.
struct ProxyTarget : PageHeld {
  struct KnownName {
    JS::Heap<jsid> key;
    const Member* member;
  };
  struct KnownFunction {
    const Member* member;  // null for a class without a table: then `folded` names it
    CallKind kind;
    std::string folded;
    JS::Heap<JSObject*> function;
  };
  // A proxy whose page uses more names than this looks the others up each time.
  static constexpr size_t kMostNames = 32;

  ProxyTarget(ObjectPtr object, const MemberTable* table, bool is_callable)
      : PageHeld([](PageHeld* held) { static_cast<ProxyTarget*>(held)->holder.object.reset(); }),
        holder{std::move(object), table},
        callable(is_callable) {}

  ObjectHolder holder;
  bool callable;
  std::vector<KnownName> names;
  std::vector<KnownFunction> functions;
};

ProxyTarget& TargetOf(JSObject* proxy);
const Member* MemberNamed(JSContext* cx, ProxyTarget& target, JS::HandleId key, std::string& name);

Object& ObjectOf(const ObjectHolder& holder) {
  if (!holder.object) Raise(err::kObjectRequired, "The object belongs to a page run that has ended");
  return *holder.object;
}

// A member of the table when one is named, else the table's or the object's own answer to the name.
Variant Dispatch(const ObjectHolder& holder, const Member* member, std::string_view name, CallKind kind,
                 std::span<Variant> args) {
  Object& object = ObjectOf(holder);
  if (member) return MemberTable::Call(*member, object, kind, args);
  if (holder.table) return holder.table->Invoke(object, name, kind, args);
  return object.Invoke(name, kind, args);
}

bool IsByRefArgument(JS::HandleValue value) { return value.isObject() && IsByRefBox(&value.toObject()); }

// Calls a member with the script arguments and sets `rval` to the result.
void CallFromScript(JSContext* cx, const ObjectHolder& holder, const Member* member, std::string_view name,
                    CallKind kind, const JS::CallArgs* call, JS::MutableHandleValue rval) {
  unsigned count = call ? call->length() : 0;
  // Most calls pass a few arguments: those need no vector.
  constexpr unsigned kInline = 8;
  Variant inline_args[kInline];
  std::vector<Variant> many;
  std::span<Variant> args;
  if (count <= kInline) {
    args = std::span<Variant>(inline_args, count);
  } else {
    many.resize(count);
    args = many;
  }
  bool boxes = false;
  for (unsigned i = 0; i < count; ++i) {
    if (IsByRefArgument((*call)[i])) boxes = true;
    args[i] = ToVariant(cx, (*call)[i]);
  }
  Variant result = Dispatch(holder, member, name, kind, args);
  if (boxes) {
    for (unsigned i = 0; i < count; ++i) {
      if (!IsByRefArgument((*call)[i])) continue;
      // A class without a table may have changed any argument; with one, only a by-reference one.
      bool by_ref = member ? i < member->params.size() && member->params[i].by_ref : !holder.table;
      if (!by_ref) continue;
      JS::RootedObject box(cx, &(*call)[i].toObject());
      JS::RootedValue value(cx);
      ToScriptValue(cx, args[i], &value);
      if (!JS_SetProperty(cx, box, "value", value)) ThrowPending(cx);
    }
  }
  ToScriptValue(cx, result, rval);
}

FunctionData* FunctionDataOf(JSObject* object);

void CallMember(JSContext* cx, JS::CallArgs& args) {
  FunctionData* data = FunctionDataOf(&args.callee());
  if (!data) Raise(err::kNoSuchMember);
  CallFromScript(cx, data->holder, data->member, data->name, data->kind, &args, args.rval());
}

void FinalizeFunction(JS::GCContext*, JSObject* object) {
  FreeHeld(JS::GetMaybePtrFromReservedSlot<FunctionData>(object, 0));
}

constexpr JSClassOps kFunctionOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     FinalizeFunction, Native<CallMember>, nullptr, nullptr};
constexpr JSClass kFunctionClass = {"Function", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                                    &kFunctionOps, nullptr, nullptr, nullptr};

FunctionData* FunctionDataOf(JSObject* object) {
  if (JS::GetClass(object) != &kFunctionClass) return nullptr;
  return JS::GetMaybePtrFromReservedSlot<FunctionData>(object, 0);
}

// The function of a member, made once per proxy: every spelling of a name in a table is one
// member, so a member is known by itself; a class without a table by the folded name.
JSObject* MemberFunction(JSContext* cx, ProxyTarget& target, const Member* member, const std::string& name,
                         CallKind kind) {
  std::string folded = member ? std::string() : FoldMemberName(name);
  for (const ProxyTarget::KnownFunction& known : target.functions) {
    if (known.member == member && known.kind == kind && known.folded == folded) return known.function;
  }
  RealmValues& realm = ThreadEngine().realm();
  JS::RootedObject proto(cx, kind == CallKind::PropertyGet ? realm.property_function_prototype.get()
                                                            : realm.function_prototype.get());
  JS::RootedObject function(cx, JS_NewObjectWithGivenProto(cx, &kFunctionClass, proto));
  if (!function) ThrowPending(cx);
  auto* data = new FunctionData(target.holder, member, name, kind);
  JS::SetReservedSlot(function, 0, JS::PrivateValue(data));
  ThreadEngine().Hold(data);
  target.functions.push_back({member, kind, std::move(folded), JS::Heap<JSObject*>(function.get())});
  return function;
}

bool IsConversionName(const std::string& name) { return name == "valueOf" || name == "toString"; }

// Names the engine and common scripts read on any object; without such a member they are
// undefined rather than an error (JSON.stringify asks for toJSON).
bool IsProbeName(const std::string& name) {
  return name == "toJSON" || name == "constructor" || name == "prototype";
}

void GetMember(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::MutableHandleValue vp) {
  ProxyTarget& target = TargetOf(proxy);
  ObjectHolder& holder = target.holder;
  std::string name;
  if (const MemberTable* table = holder.table) {
    if (const Member* m = MemberNamed(cx, target, id, name)) {
      if (m->kinds & kMethod) {
        vp.setObject(*MemberFunction(cx, target, m, name, CallKind::Method));
      } else if (!(m->kinds & kGet)) {
        Raise(err::kNoSuchMember);
      } else if (m->params.empty()) {
        CallFromScript(cx, holder, m, name, CallKind::PropertyGet, nullptr, vp);
      } else {
        vp.setObject(*MemberFunction(cx, target, m, name, CallKind::PropertyGet));
      }
      return;
    }
    if (name.empty()) name = KeyText(cx, id);
    if (table->has_fallback() && !IsConversionName(name) && !IsProbeName(name)) {
      CallFromScript(cx, holder, nullptr, name, CallKind::PropertyGet, nullptr, vp);
      return;
    }
  } else {
    name = KeyText(cx, id);
  }
  RealmValues& realm = ThreadEngine().realm();
  if (IsConversionName(name)) {
    vp.setObject(name == "valueOf" ? *realm.value_of : *realm.to_string);
    return;
  }
  if (IsProbeName(name)) {
    vp.setUndefined();
    return;
  }
  if (holder.table) Raise(err::kNoSuchMember);
  try {
    ToScriptValue(cx, ObjectOf(holder).Invoke(name, CallKind::PropertyGet, {}), vp);
  } catch (const ScriptError& e) {
    if (e.number() == err::kNoSuchMember) {
      vp.setObject(*MemberFunction(cx, target, nullptr, name, CallKind::Method));
    } else if (e.number() == err::kWrongArgumentCount) {
      vp.setObject(*MemberFunction(cx, target, nullptr, name, CallKind::PropertyGet));
    } else {
      throw;
    }
  }
}

void SetMember(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::HandleValue v) {
  ProxyTarget& target = TargetOf(proxy);
  ObjectHolder& holder = target.holder;
  std::string name;
  const Member* member = holder.table ? MemberNamed(cx, target, id, name) : nullptr;
  if (!member && name.empty()) name = KeyText(cx, id);
  Variant value = ToVariant(cx, v);
  CallKind kind = value.IsObject() ? CallKind::PropertySet : CallKind::PropertyLet;
  Dispatch(holder, member, name, kind, std::span<Variant>(&value, 1));
}

void CallDefault(JSContext* cx, JS::HandleObject proxy, const JS::CallArgs& args) {
  ObjectHolder& holder = TargetOf(proxy).holder;
  if (holder.table) {
    const Member* m = holder.table->Find("");
    if (!m) Raise(err::kNoSuchMember);
    CallFromScript(cx, holder, m, "", (m->kinds & kMethod) ? CallKind::Method : CallKind::PropertyGet, &args,
                   args.rval());
    return;
  }
  try {
    CallFromScript(cx, holder, nullptr, "", CallKind::PropertyGet, &args, args.rval());
  } catch (const ScriptError& e) {
    if (e.number() != err::kNoSuchMember) throw;
    CallFromScript(cx, holder, nullptr, "", CallKind::Method, &args, args.rval());
  }
}

bool IsNameKey(JS::HandleId id) { return id.isString() || id.isInt(); }

class ObjectProxyHandler final : public ::js::BaseProxyHandler {
 public:
  static const char kFamily;
  constexpr ObjectProxyHandler() : ::js::BaseProxyHandler(&kFamily) {}

  bool getOwnPropertyDescriptor(JSContext*, JS::HandleObject, JS::HandleId,
                                JS::MutableHandle<mozilla::Maybe<JS::PropertyDescriptor>> desc) const override {
    desc.set(mozilla::Nothing());
    return true;
  }
  bool defineProperty(JSContext*, JS::HandleObject, JS::HandleId, JS::Handle<JS::PropertyDescriptor>,
                      JS::ObjectOpResult& result) const override {
    return result.succeed();
  }
  bool ownPropertyKeys(JSContext*, JS::HandleObject, JS::MutableHandleIdVector) const override { return true; }
  bool delete_(JSContext*, JS::HandleObject, JS::HandleId, JS::ObjectOpResult& result) const override {
    return result.failCantDelete();
  }
  bool getPrototypeIfOrdinary(JSContext*, JS::HandleObject, bool* is_ordinary,
                              JS::MutableHandleObject proto) const override {
    *is_ordinary = true;
    proto.set(nullptr);
    return true;
  }
  bool preventExtensions(JSContext*, JS::HandleObject, JS::ObjectOpResult& result) const override {
    return result.failCantPreventExtensions();
  }
  bool isExtensible(JSContext*, JS::HandleObject, bool* extensible) const override {
    *extensible = true;
    return true;
  }
  bool has(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, bool* found) const override {
    *found = false;
    if (!IsNameKey(id)) return true;
    return Guarded(cx, [&] {
      const MemberTable* table = TargetOf(proxy).holder.table;
      *found = table && (table->Find(KeyText(cx, id)) || table->has_fallback());
    });
  }
  bool hasOwn(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, bool* found) const override {
    return has(cx, proxy, id, found);
  }
  bool get(JSContext* cx, JS::HandleObject proxy, JS::HandleValue, JS::HandleId id,
           JS::MutableHandleValue vp) const override {
    if (!IsNameKey(id)) {
      vp.setUndefined();
      return true;
    }
    return Guarded(cx, [&] { GetMember(cx, proxy, id, vp); });
  }
  bool set(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::HandleValue v, JS::HandleValue,
           JS::ObjectOpResult& result) const override {
    if (!IsNameKey(id)) return result.succeed();
    if (!Guarded(cx, [&] { SetMember(cx, proxy, id, v); })) return false;
    return result.succeed();
  }
  bool call(JSContext* cx, JS::HandleObject proxy, const JS::CallArgs& args) const override {
    return Guarded(cx, [&] { CallDefault(cx, proxy, args); });
  }
  bool construct(JSContext* cx, JS::HandleObject, const JS::CallArgs&) const override {
    return Guarded(cx, [] { Raise(err::kNoSuchMember); });
  }
  bool isCallable(JSObject* proxy) const override { return TargetOf(proxy).callable; }
  bool isConstructor(JSObject*) const override { return false; }
  const char* className(JSContext*, JS::HandleObject) const override { return "Object"; }
  bool finalizeInBackground(const JS::Value&) const override { return false; }

  void trace(JSTracer* trc, JSObject* proxy) const override {
    ProxyTarget* target = TargetIfAny(proxy);
    if (!target) return;
    for (ProxyTarget::KnownName& name : target->names) JS::TraceEdge(trc, &name.key, "proxy name");
    for (ProxyTarget::KnownFunction& f : target->functions) JS::TraceEdge(trc, &f.function, "proxy function");
  }
  void finalize(JS::GCContext*, JSObject* proxy) const override {
    FreeHeld(TargetIfAny(proxy));
  }

  static ProxyTarget* TargetIfAny(JSObject* proxy) {
    const JS::Value& priv = ::js::GetProxyPrivate(proxy);
    return priv.isUndefined() ? nullptr : static_cast<ProxyTarget*>(priv.toPrivate());
  }
};

const char ObjectProxyHandler::kFamily = 0;
const ObjectProxyHandler kHandler;

bool IsObjectProxy(const JSObject* object) {
  return ::js::IsProxy(object) && ::js::GetProxyHandler(object) == &kHandler;
}

ProxyTarget& TargetOf(JSObject* proxy) {
  ProxyTarget* target = ObjectProxyHandler::TargetIfAny(proxy);
  if (!target) Raise(err::kObjectRequired);
  return *target;
}

// The member of the table that `key` names, remembered on the target; null for "" and for a
// name the table lacks. `name` gets the name where it had to be read.
const Member* MemberNamed(JSContext* cx, ProxyTarget& target, JS::HandleId key, std::string& name) {
  for (const ProxyTarget::KnownName& known : target.names) {
    if (known.key.get() == key.get()) return known.member;
  }
  name = KeyText(cx, key);
  if (name.empty()) return nullptr;
  const Member* member = target.holder.table->Find(name);
  if (member && target.names.size() < ProxyTarget::kMostNames) target.names.push_back({JS::Heap<jsid>(key.get()), member});
  return member;
}

JSObject* NewProxy(JSContext* cx, ObjectPtr object) {
  const MemberTable* table = MemberTableOf(*object);
  // An object whose default member takes no argument (a field's Value) is read, never called:
  // `typeof rs("title")` is "object", as in the classic host. One whose default member takes an
  // index, even an optional one (a request item's Item), stays callable: Request.Form("tag")(2).
  const Member* default_member = table ? table->Find("") : nullptr;
  bool callable = !table || (default_member && ((default_member->kinds & kMethod) || !default_member->params.empty()));
  auto* target = new ProxyTarget(std::move(object), table, callable);
  JS::RootedValue priv(cx, JS::PrivateValue(target));
  ::js::ProxyOptions options;
  JSObject* proxy = ::js::NewProxyObject(cx, &kHandler, priv, nullptr, options);
  if (!proxy) {
    delete target;
    ThrowPending(cx);
  }
  ThreadEngine().Hold(target);
  return proxy;
}

// `this` of the conversions: a proxy, or a property function.
std::optional<Variant> ConversionValue(JSContext* cx, const JS::CallArgs& args, std::string& type_name) {
  JSObject* self = args.thisv().isObject() ? &args.thisv().toObject() : nullptr;
  if (self && IsObjectProxy(self)) {
    Object& object = ObjectOf(TargetOf(self).holder);
    type_name = object.TypeName();
    return DefaultValue(object);
  }
  FunctionData* data = self ? FunctionDataOf(self) : nullptr;
  if (!data) Raise(err::kNoSuchMember);
  type_name = ObjectOf(data->holder).TypeName();
  JS::RootedValue value(cx);
  CallFromScript(cx, data->holder, data->member, data->name, data->kind, nullptr, &value);
  return ToVariant(cx, value);
}

void ValueOf(JSContext* cx, JS::CallArgs& args) {
  std::string type_name;
  std::optional<Variant> value = ConversionValue(cx, args, type_name);
  if (value) {
    ToScriptValue(cx, *value, args.rval());
  } else {
    args.rval().set(args.thisv());
  }
}

void ToString(JSContext* cx, JS::CallArgs& args) {
  std::string type_name;
  std::optional<Variant> value = ConversionValue(cx, args, type_name);
  std::string text = !value || value->IsObject() || value->IsArray() ? "[object " + type_name + "]" : value->Text();
  ToScriptValue(cx, Variant(std::move(text)), args.rval());
}

JSObject* NewNative(JSContext* cx, JSNative native, unsigned nargs, const char* name) {
  JSFunction* function = JS_NewFunction(cx, native, nargs, 0, name);
  if (!function) ThrowPending(cx);
  return JS_GetFunctionObject(function);
}

}  // namespace

ObjectPtr ProxiedObject(JSObject* object) {
  if (!IsObjectProxy(object)) return nullptr;
  ProxyTarget* target = ObjectProxyHandler::TargetIfAny(object);
  return target ? target->holder.object : nullptr;
}

JSObject* ProxyFor(JSContext* cx, ObjectPtr object) {
  // This argument and the caller's value hold it: anything more means the object outlives the
  // call that handed it over. An object made for the call (a field, a new component) gets a
  // proxy of its own, so that a loop over such objects does not pile them up until the page ends.
  bool held_elsewhere = object.use_count() > 2;
  Engine& engine = ThreadEngine();
  if (!held_elsewhere || !engine.in_page()) return NewProxy(cx, std::move(object));
  auto& proxies = engine.realm().proxies;
  if (auto it = proxies.find(object.get()); it != proxies.end()) return it->second;
  const Object* address = object.get();
  JSObject* proxy = NewProxy(cx, std::move(object));
  proxies.emplace(std::piecewise_construct, std::forward_as_tuple(address), std::forward_as_tuple(cx, proxy));
  return proxy;
}

void MakeProxyRealmValues(JSContext* cx, RealmValues& values) {
  JS::RootedObject function_prototype(cx, JS::GetRealmFunctionPrototype(cx));
  if (!function_prototype) ThrowPending(cx);
  values.function_prototype.init(cx, function_prototype);
  JS::RootedObject property_function(cx, JS_NewObjectWithGivenProto(cx, nullptr, function_prototype));
  if (!property_function) ThrowPending(cx);
  JS::RootedObject value_of(cx, NewNative(cx, Native<ValueOf>, 0, "valueOf"));
  JS::RootedObject to_string(cx, NewNative(cx, Native<ToString>, 0, "toString"));
  if (!JS_DefineProperty(cx, property_function, "valueOf", value_of, 0) ||
      !JS_DefineProperty(cx, property_function, "toString", to_string, 0)) {
    ThrowPending(cx);
  }
  values.property_function_prototype.init(cx, property_function);
  values.value_of.init(cx, value_of);
  values.to_string.init(cx, to_string);
}

}  // namespace vrel::js
