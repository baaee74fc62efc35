#include "vrel/automation/spidermonkey/error_fields.h"

#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include <string_view>
#include <utility>

#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/text.h"

namespace vrel::js {
namespace {

constexpr char kNumber[] = "number";
constexpr char kDescription[] = "description";

// `this` as an accessor that is not strict code sees it: the global object for none, an object
// for a primitive.
JSObject* ThisObject(JSContext* cx, const JS::CallArgs& args) {
  if (args.thisv().isNullOrUndefined()) return JS::CurrentGlobalOrNull(cx);
  JS::RootedValue self(cx, args.thisv());
  JSObject* object = JS::ToObject(cx, self);
  if (!object) ThrowPending(cx);
  return object;
}

int NumberOfErrorName(JSContext* cx, JS::HandleValue name) {
  if (!name.isString()) return 0;
  std::string text = ScriptStringText(cx, name.toString());
  constexpr std::pair<std::string_view, int> kNumbers[] = {
      {"SyntaxError", 1002}, {"ReferenceError", 5009}, {"TypeError", 5007}};
  for (const auto& [error_name, number] : kNumbers) {
    if (text == error_name) return number;
  }
  return 0;
}

void GetNumber(JSContext* cx, JS::CallArgs& args) {
  JS::RootedObject self(cx, ThisObject(cx, args));
  JS::RootedValue name(cx);
  if (!JS_GetProperty(cx, self, "name", &name)) ThrowPending(cx);
  args.rval().setInt32(NumberOfErrorName(cx, name));
}

void GetDescription(JSContext* cx, JS::CallArgs& args) {
  JS::RootedObject self(cx, ThisObject(cx, args));
  if (!JS_GetProperty(cx, self, "message", args.rval())) ThrowPending(cx);
}

// The value as the object's own: writable, configurable, not enumerable.
template <const char* Name>
void SetOwn(JSContext* cx, JS::CallArgs& args) {
  JS::RootedObject self(cx, ThisObject(cx, args));
  JS::RootedValue value(cx, args.get(0));
  if (!JS_DefineProperty(cx, self, Name, value, 0)) ThrowPending(cx);
}

}  // namespace

void DefineErrorFields(JSContext* cx, JS::HandleObject global) {
  JS::RootedValue error(cx);
  JS::RootedValue proto(cx);
  if (!JS_GetProperty(cx, global, "Error", &error) || !error.isObject()) ThrowPending(cx);
  JS::RootedObject error_object(cx, &error.toObject());
  if (!JS_GetProperty(cx, error_object, "prototype", &proto) || !proto.isObject()) ThrowPending(cx);
  JS::RootedObject prototype(cx, &proto.toObject());
  if (!JS_DefineProperty(cx, prototype, kNumber, Native<GetNumber>, Native<SetOwn<kNumber>>, 0) ||
      !JS_DefineProperty(cx, prototype, kDescription, Native<GetDescription>, Native<SetOwn<kDescription>>, 0)) {
    ThrowPending(cx);
  }
}

}  // namespace vrel::js
