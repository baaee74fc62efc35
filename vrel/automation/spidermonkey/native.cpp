#include "vrel/automation/spidermonkey/native.h"

#include <js/PropertyAndElement.h>

#include <new>

#include "vrel/automation/spidermonkey/error_fields.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/object_context.h"

namespace vrel::js {
namespace {

constexpr int kInternalError = 51;

bool ResponseEnded() {
  auto context = CurrentObjectContext();
  return context && context->response && context->response->Ended();
}

}  // namespace

bool PageStops(JSContext*) {
  Engine* engine = ThreadEngineIfAlive();
  if (!engine || !engine->in_page()) return false;
  if (!engine->page_ended && ResponseEnded()) engine->page_ended = true;
  return engine->page_ended;
}

void SetPendingError(JSContext* cx, int number, const std::string& description) {
  JS_ReportErrorUTF8(cx, "%s", description.c_str());
  JS::RootedValue error(cx);
  if (!JS_GetPendingException(cx, &error) || !error.isObject()) return;
  JS_ClearPendingException(cx);
  JS::RootedObject object(cx, &error.toObject());
  // In JScript's form, as the classic host gave a component's error: e.number & 0xFFFF is the code.
  JS::RootedValue value(cx, JS::Int32Value(JscriptNumber(number)));
  // Own properties, defined rather than assigned: no setter a script put on Error.prototype runs.
  bool ok = JS_DefineProperty(cx, object, "number", value, 0);
  JS::RootedString text(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(description.data(), description.size())));
  if (ok && text) {
    value.setString(text);
    ok = JS_DefineProperty(cx, object, "description", value, 0);
  }
  if (!ok) return;  // the engine's own error (out of memory) is pending instead
  JS_SetPendingException(cx, error);
}

bool ReportCurrentException(JSContext* cx) {
  Engine* engine = ThreadEngineIfAlive();
  try {
    throw;
  } catch (const PageEnd&) {
    if (engine) engine->page_ended = true;
  } catch (const ScriptObjectError& e) {
    JS::RootedValue value(cx);
    if (engine && engine->GetKept(e.value_ref(), e.generation(), &value)) {
      JS_SetPendingException(cx, value);
    } else {
      SetPendingError(cx, e.number(), e.description());
    }
  } catch (const ScriptError& e) {
    SetPendingError(cx, e.number(), e.description());
  } catch (const std::bad_alloc&) {
    SetPendingError(cx, err::kOutOfMemory, ErrorDescription(err::kOutOfMemory));
  } catch (const std::exception& e) {
    SetPendingError(cx, kInternalError, std::string("Internal error: ") + e.what());
  } catch (...) {
    SetPendingError(cx, kInternalError, "Internal error");
  }
  return false;
}

}  // namespace vrel::js
