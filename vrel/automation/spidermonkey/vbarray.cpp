#include "vrel/automation/spidermonkey/vbarray.h"

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/values.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"

namespace vrel::js {
namespace {

struct ArrayData : PageHeld {
  explicit ArrayData(const Variant& a)
      : PageHeld([](PageHeld* held) { static_cast<ArrayData*>(held)->array = Variant(); }), array(a) {}
  Variant array;
};

void Finalize(JS::GCContext*, JSObject* object) { FreeHeld(JS::GetMaybePtrFromReservedSlot<ArrayData>(object, 0)); }

constexpr JSClassOps kArrayOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, Finalize, nullptr, nullptr, nullptr};
constexpr JSClass kArrayClass = {"VBArray", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                                 &kArrayOps, nullptr, nullptr, nullptr};

const VariantArray& This(const JS::CallArgs& args) {
  const Variant* array = args.thisv().isObject() ? VBArrayOf(&args.thisv().toObject()) : nullptr;
  if (!array || !array->IsArray()) Raise(err::kTypeMismatch, "VBArray expected");
  return array->Array();
}

int Dimension(JSContext* cx, const JS::CallArgs& args) {
  if (args.length() == 0 || args[0].isUndefined()) return 1;
  return ToVariant(cx, args[0]).ToInteger();
}

void UBound(JSContext* cx, JS::CallArgs& args) { args.rval().setInt32(This(args).UBound(Dimension(cx, args))); }
void LBound(JSContext* cx, JS::CallArgs& args) { args.rval().setInt32(This(args).LBound(Dimension(cx, args))); }
void Dimensions(JSContext*, JS::CallArgs& args) { args.rval().setInt32(This(args).Dimensions()); }

void GetItem(JSContext* cx, JS::CallArgs& args) {
  const VariantArray& array = This(args);
  int32_t i = ToVariant(cx, args.get(0)).ToLong();
  if (args.length() > 1 && !args[1].isUndefined()) {
    ToScriptValue(cx, array.At(i, ToVariant(cx, args[1]).ToLong()), args.rval());
  } else {
    ToScriptValue(cx, array.At(i), args.rval());
  }
}

void ToArray(JSContext* cx, JS::CallArgs& args) {
  const VariantArray& array = This(args);
  JS::RootedObject out(cx, JS::NewArrayObject(cx, 0));
  if (!out) ThrowPending(cx);
  JS::RootedValue item(cx);
  uint32_t i = 0;
  for (const Variant& element : array.Elements()) {
    ToScriptValue(cx, element, &item);
    if (!JS_SetElement(cx, out, i++, item)) ThrowPending(cx);
  }
  args.rval().setObject(*out);
}

// new VBArray(vbarray): a VBArray again, sharing the elements.
void Construct(JSContext* cx, JS::CallArgs& args) {
  const Variant* array = args.get(0).isObject() ? VBArrayOf(&args[0].toObject()) : nullptr;
  if (!array) Raise(err::kTypeMismatch, "VBArray expected");
  args.rval().setObject(*NewVBArray(cx, *array));
}

// The prototype of the page's VBArrays, made when the page first needs it: most pages never do.
JSObject* Prototype(JSContext* cx) {
  RealmValues& values = ThreadEngine().realm();
  if (values.vbarray_prototype.initialized()) return values.vbarray_prototype;
  static const JSFunctionSpec kMethods[] = {
      JS_FN("ubound", Native<UBound>, 1, 0),       JS_FN("lbound", Native<LBound>, 1, 0),
      JS_FN("getItem", Native<GetItem>, 2, 0),     JS_FN("toArray", Native<ToArray>, 0, 0),
      JS_FN("dimensions", Native<Dimensions>, 0, 0), JS_FS_END};
  JS::RootedObject proto(cx, JS_NewPlainObject(cx));
  if (!proto || !JS_DefineFunctions(cx, proto, kMethods)) ThrowPending(cx);
  values.vbarray_prototype.init(cx, proto);
  return proto;
}

}  // namespace

const Variant* VBArrayOf(JSObject* object) {
  if (JS::GetClass(object) != &kArrayClass) return nullptr;
  auto* data = JS::GetMaybePtrFromReservedSlot<ArrayData>(object, 0);
  return data ? &data->array : nullptr;
}

JSObject* NewVBArray(JSContext* cx, const Variant& array) {
  JS::RootedObject proto(cx, Prototype(cx));
  JS::RootedObject object(cx, JS_NewObjectWithGivenProto(cx, &kArrayClass, proto));
  if (!object) ThrowPending(cx);
  auto* data = new ArrayData(array);
  JS::SetReservedSlot(object, 0, JS::PrivateValue(data));
  ThreadEngine().Hold(data);
  return object;
}

JSObject* NewVBArrayConstructor(JSContext* cx) {
  JSFunction* constructor = JS_NewFunction(cx, Native<Construct>, 1, JSFUN_CONSTRUCTOR, "VBArray");
  if (!constructor) ThrowPending(cx);
  JS::RootedObject constructor_object(cx, JS_GetFunctionObject(constructor));
  JS::RootedObject proto(cx, Prototype(cx));
  if (!JS_DefineProperty(cx, constructor_object, "prototype", proto, JSPROP_PERMANENT | JSPROP_READONLY) ||
      !JS_DefineProperty(cx, proto, "constructor", constructor_object, 0)) {
    ThrowPending(cx);
  }
  return constructor_object;
}

}  // namespace vrel::js
