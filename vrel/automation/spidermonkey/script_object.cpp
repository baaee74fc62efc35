#include "vrel/automation/spidermonkey/script_object.h"

#include <js/CallAndConstruct.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include <vector>

#include "vrel/automation/spidermonkey/error_fields.h"
#include "vrel/automation/spidermonkey/text.h"
#include "vrel/automation/spidermonkey/values.h"
#include "vrel/automation/member_table.h"
#include "vrel/base/error.h"

namespace vrel::js {
namespace {

[[noreturn]] void RaiseGone() {
  Raise(err::kObjectRequired, "The script object belongs to a page run that has ended");
}

// A property of a thrown value; a getter that throws leaves undefined (the value is being reported
// already, and its own error would hide it).
void ReadProperty(JSContext* cx, JS::HandleObject object, const char* name, JS::MutableHandleValue value) {
  if (JS_GetProperty(cx, object, name, value)) return;
  JS_ClearPendingException(cx);
  value.setUndefined();
}

std::string TextOf(JSContext* cx, JS::HandleValue value) {
  JS::RootedString text(cx, JS::ToString(cx, value));
  if (!text) {
    JS_ClearPendingException(cx);
    return "An error that cannot be read was thrown";
  }
  return ScriptStringText(cx, text);
}

}  // namespace

ScriptFailure FailureOf(JSContext* cx, JS::HandleValue thrown, Engine& engine) {
  ScriptFailure failure;
  std::string file;
  int line = 0;
  if (thrown.isObject()) {
    JS::RootedObject error(cx, &thrown.toObject());
    JS::RootedValue value(cx);
    ReadProperty(cx, error, "number", &value);
    // The page's error display names the code, as the classic host's did ("error 5007").
    failure.number = value.isNumber() ? JscriptCode(value.toNumber()) : 0;
    ReadProperty(cx, error, "description", &value);
    if (value.isUndefined()) ReadProperty(cx, error, "message", &value);
    failure.description = value.isUndefined() ? TextOf(cx, thrown) : TextOf(cx, value);
    if (JSErrorReport* report = JS_ErrorFromException(cx, error)) {
      file = report->filename ? report->filename : "";
      line = static_cast<int>(report->lineno);
    } else {
      ReadProperty(cx, error, "fileName", &value);
      if (value.isString()) file = ScriptStringText(cx, value.toString());
      ReadProperty(cx, error, "lineNumber", &value);
      if (value.isNumber()) line = static_cast<int>(value.toNumber());
    }
  } else {
    failure.description = TextOf(cx, thrown);
  }
  if (file != engine.compile_name()) {
    // Thrown where the page has no line (a value, not an error): the page's innermost frame.
    JS::AutoFilename caller;
    unsigned caller_line = 0;
    if (JS::DescribeScriptedCaller(cx, &caller, &caller_line) && caller.get() && caller.get() == engine.compile_name()) {
      file = caller.get();
      line = static_cast<int>(caller_line);
    }
  }
  LineMap::Origin origin = engine.Locate(file, line);
  failure.file = std::move(origin.file);
  failure.line = origin.line;
  return failure;
}

ScriptFailure TakePendingFailure(JSContext* cx, Engine& engine) {
  JS::RootedValue thrown(cx);
  bool pending = JS_GetPendingException(cx, &thrown);
  JS_ClearPendingException(cx);
  if (!pending) return ScriptFailure{err::kOutOfMemory, ErrorDescription(err::kOutOfMemory), engine.compile_name(), 0};
  return FailureOf(cx, thrown, engine);
}

void ThrowPending(JSContext* cx) {
  JS::RootedValue thrown(cx);
  if (!JS_IsExceptionPending(cx) || !JS_GetPendingException(cx, &thrown)) {
    JS_ClearPendingException(cx);
    throw PageEnd();
  }
  JS_ClearPendingException(cx);
  Engine& engine = ThreadEngine();
  ScriptFailure failure = FailureOf(cx, thrown, engine);
  uint64_t ref = engine.Keep(thrown);
  throw ScriptObjectError(failure.number, std::move(failure.description), std::move(failure.file), failure.line,
                          ref, engine.generation());
}

ScriptObject::ScriptObject(JSContext*, JS::HandleValue value)
    : ref_(ThreadEngine().Keep(value)), generation_(ThreadEngine().generation()), thread_(std::this_thread::get_id()) {}

ScriptObject::~ScriptObject() {
  if (thread_ != std::this_thread::get_id()) return;
  if (Engine* engine = ThreadEngineIfAlive()) engine->Release(ref_, generation_);
}

bool ScriptObject::Get(JSContext*, JS::MutableHandleValue value) const {
  if (thread_ != std::this_thread::get_id()) return false;
  Engine* engine = ThreadEngineIfAlive();
  return engine && engine->GetKept(ref_, generation_, value);
}

Variant ScriptObject::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  Engine* engine = thread_ == std::this_thread::get_id() ? ThreadEngineIfAlive() : nullptr;
  if (!engine || !engine->in_page()) RaiseGone();
  JSContext* cx = engine->cx();
  JS::RootedValue self(cx);
  if (!engine->GetKept(ref_, generation_, &self)) RaiseGone();
  JS::RootedId key(cx);
  if (!name.empty()) {
    JS::RootedString text(cx, NewScriptString(cx, name));
    if (!text || !JS_StringToId(cx, text, &key)) ThrowPending(cx);
  }

  if (kind == CallKind::PropertyLet || kind == CallKind::PropertySet) {
    if (args.empty()) RaiseWrongArgumentCount();
    if (name.empty()) Raise(err::kNoSuchMember);
    if (!self.isObject()) Raise(err::kObjectRequired);
    JS::RootedObject object(cx, &self.toObject());
    JS::RootedValue value(cx);
    ToScriptValue(cx, args.back(), &value);
    if (!JS_SetPropertyById(cx, object, key, value)) ThrowPending(cx);
    return Variant();
  }
  JS::RootedValue result(cx);
  if (kind == CallKind::PropertyGet && args.empty() && !name.empty()) {
    if (!self.isObject()) Raise(err::kObjectRequired);
    JS::RootedObject object(cx, &self.toObject());
    if (!JS_GetPropertyById(cx, object, key, &result)) ThrowPending(cx);
    return ToVariant(cx, result);
  }
  JS::RootedValueVector values(cx);
  if (!values.resize(args.size())) Raise(err::kOutOfMemory);
  for (size_t i = 0; i < args.size(); ++i) ToScriptValue(cx, args[i], values[i]);
  if (name.empty()) {
    if (!self.isObject() || !JS::IsCallable(&self.toObject())) Raise(err::kNoSuchMember);
    JS::RootedValue none(cx);
    if (!JS::Call(cx, none, self, values, &result)) ThrowPending(cx);
  } else {
    if (!self.isObject()) Raise(err::kObjectRequired);
    JS::RootedObject object(cx, &self.toObject());
    JS::RootedValue function(cx);
    if (!JS_GetPropertyById(cx, object, key, &function)) ThrowPending(cx);
    if (!JS::Call(cx, self, function, values, &result)) ThrowPending(cx);
  }
  return ToVariant(cx, result);
}

}  // namespace vrel::js
