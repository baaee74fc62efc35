#include "vrel/automation/spidermonkey/enumerator.h"

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include <optional>
#include <vector>

#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/automation/spidermonkey/error_fields.h"
#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/proxy.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/values.h"
#include "vrel/automation/spidermonkey/vbarray.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"

namespace vrel::js {
namespace {

constexpr int kNotACollection = 451;
constexpr int kEnumeratorExpected = 5015;

// Slot 0: the items, a script array; slot 1: the position.
enum Slot { kItems, kPosition, kSlotCount };
constexpr JSClass kEnumeratorClass = {"Enumerator", JSCLASS_HAS_RESERVED_SLOTS(kSlotCount), nullptr, nullptr, nullptr,
                                      nullptr};

std::optional<Variant> TryInvoke(Object& object, std::string_view name, CallKind kind, std::vector<Variant> args) {
  try {
    return object.Invoke(name, kind, args);
  } catch (const ScriptError&) {
    return std::nullopt;
  }
}

// The items of a library collection, found by the members collections have: Count, then Key(i)
// from 1 where there are keys, Keys() for a dictionary, or Item(i) from 0 or from 1. Nothing for
// an object without a count.
std::optional<std::vector<Variant>> CollectionItems(Object& object) {
  std::optional<Variant> count = TryInvoke(object, "Count", CallKind::PropertyGet, {});
  if (!count || !count->IsNumber()) return std::nullopt;
  int32_t n = count->ToLong();
  std::vector<Variant> items;
  if (n <= 0) return items;
  if (std::optional<Variant> first = TryInvoke(object, "Key", CallKind::PropertyGet, {Variant(1)})) {
    items.push_back(*first);
    for (int32_t i = 2; i <= n; ++i) {
      std::vector<Variant> index = {Variant(i)};
      items.push_back(object.Invoke("Key", CallKind::PropertyGet, index));
    }
    return items;
  }
  if (std::optional<Variant> keys = TryInvoke(object, "Keys", CallKind::Method, {}); keys && keys->IsArray()) {
    for (const Variant& key : keys->Array().Elements()) items.push_back(key);
    return items;
  }
  int32_t base = TryInvoke(object, "Item", CallKind::PropertyGet, {Variant(0)}) ? 0 : 1;
  for (int32_t i = 0; i < n; ++i) {
    std::vector<Variant> index = {Variant(base + i)};
    items.push_back(object.Invoke("Item", CallKind::PropertyGet, index));
  }
  return items;
}

bool IsPropertyFunction(JSContext* cx, JS::HandleObject object) {
  JS::RootedObject proto(cx);
  if (!JS_GetPrototype(cx, object, &proto)) ThrowPending(cx);
  RealmValues& realm = ThreadEngine().realm();
  return proto && realm.property_function_prototype.initialized() && proto == realm.property_function_prototype;
}

// The script array of what `source` enumerates.
JSObject* ItemsOf(JSContext* cx, JS::HandleValue source) {
  JS::RootedObject items(cx, JS::NewArrayObject(cx, 0));
  if (!items) ThrowPending(cx);
  if (source.isNullOrUndefined()) return items;
  if (!source.isObject()) RaiseJscriptError(cx, kNotACollection, "Object not a collection");
  JS::RootedObject object(cx, &source.toObject());
  JS::RootedValue item(cx);
  // A property of a library object read without its index (Request.Form): its value.
  if (IsPropertyFunction(cx, object)) {
    if (!JS::Call(cx, JS::UndefinedHandleValue, source, JS::HandleValueArray::empty(), &item)) {
      if (!JS_IsExceptionPending(cx)) ThrowPending(cx);  // the page has ended
      JS_ClearPendingException(cx);
      RaiseJscriptError(cx, kNotACollection, "Object not a collection");
    }
    JS::RootedObject value(cx, item.isObject() ? &item.toObject() : nullptr);
    if (value && IsPropertyFunction(cx, value)) RaiseJscriptError(cx, kNotACollection, "Object not a collection");
    return ItemsOf(cx, item);
  }
  bool is_array = false;
  if (!JS::IsArrayObject(cx, object, &is_array)) ThrowPending(cx);
  if (is_array) {
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, object, &length)) ThrowPending(cx);
    for (uint32_t i = 0; i < length; ++i) {
      if (!JS_GetElement(cx, object, i, &item) || !JS_SetElement(cx, items, i, item)) ThrowPending(cx);
    }
    return items;
  }
  std::optional<std::vector<Variant>> values;
  if (const Variant* array = VBArrayOf(object)) {
    values.emplace();
    if (array->IsArray()) values->assign(array->Array().Elements().begin(), array->Array().Elements().end());
  } else if (ObjectPtr proxied = ProxiedObject(object)) {
    values = CollectionItems(*proxied);
  }
  if (!values) RaiseJscriptError(cx, kNotACollection, "Object not a collection");
  for (uint32_t i = 0; i < values->size(); ++i) {
    ToScriptValue(cx, (*values)[i], &item);
    if (!JS_SetElement(cx, items, i, item)) ThrowPending(cx);
  }
  return items;
}

JSObject* This(JSContext* cx, const JS::CallArgs& args) {
  if (args.thisv().isObject() && JS::GetClass(&args.thisv().toObject()) == &kEnumeratorClass) {
    return &args.thisv().toObject();
  }
  RaiseJscriptError(cx, kEnumeratorExpected, "Enumerator object expected");
}

uint32_t Position(JSObject* self) { return JS::GetReservedSlot(self, kPosition).toInt32(); }

uint32_t Length(JSContext* cx, JSObject* self) {
  JS::RootedObject items(cx, &JS::GetReservedSlot(self, kItems).toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, items, &length)) ThrowPending(cx);
  return length;
}

void AtEnd(JSContext* cx, JS::CallArgs& args) {
  JSObject* self = This(cx, args);
  args.rval().setBoolean(Position(self) >= Length(cx, self));
}

void MoveNext(JSContext* cx, JS::CallArgs& args) {
  JSObject* self = This(cx, args);
  args.rval().setUndefined();
  if (Position(self) < Length(cx, self)) JS::SetReservedSlot(self, kPosition, JS::Int32Value(Position(self) + 1));
}

void MoveFirst(JSContext* cx, JS::CallArgs& args) {
  JS::SetReservedSlot(This(cx, args), kPosition, JS::Int32Value(0));
  args.rval().setUndefined();
}

// The current item; undefined past the end.
void Item(JSContext* cx, JS::CallArgs& args) {
  JS::RootedObject self(cx, This(cx, args));
  args.rval().setUndefined();
  if (Position(self) >= Length(cx, self)) return;
  JS::RootedObject items(cx, &JS::GetReservedSlot(self, kItems).toObject());
  if (!JS_GetElement(cx, items, Position(self), args.rval())) ThrowPending(cx);
}

void Construct(JSContext* cx, JS::CallArgs& args) {
  JS::RootedObject items(cx, ItemsOf(cx, args.get(0)));
  JS::RootedObject self(cx, JS_NewObjectForConstructor(cx, &kEnumeratorClass, args));
  if (!self) ThrowPending(cx);
  JS::SetReservedSlot(self, kItems, JS::ObjectValue(*items));
  JS::SetReservedSlot(self, kPosition, JS::Int32Value(0));
  args.rval().setObject(*self);
}

}  // namespace

JSObject* NewEnumeratorConstructor(JSContext* cx) {
  static const JSFunctionSpec kMethods[] = {
      JS_FN("atEnd", Native<AtEnd>, 0, 0),         JS_FN("moveNext", Native<MoveNext>, 0, 0),
      JS_FN("moveFirst", Native<MoveFirst>, 0, 0), JS_FN("item", Native<Item>, 0, 0),
      JS_FS_END};
  JSFunction* constructor = JS_NewFunction(cx, Native<Construct>, 1, JSFUN_CONSTRUCTOR, "Enumerator");
  if (!constructor) ThrowPending(cx);
  JS::RootedObject constructor_object(cx, JS_GetFunctionObject(constructor));
  JS::RootedObject proto(cx, JS_NewPlainObject(cx));
  if (!proto || !JS_DefineFunctions(cx, proto, kMethods) ||
      !JS_DefineProperty(cx, constructor_object, "prototype", proto, JSPROP_PERMANENT | JSPROP_READONLY) ||
      !JS_DefineProperty(cx, proto, "constructor", constructor_object, 0)) {
    ThrowPending(cx);
  }
  return constructor_object;
}

}  // namespace vrel::js
