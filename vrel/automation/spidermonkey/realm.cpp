#include "vrel/automation/spidermonkey/realm.h"

#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include <string>

#include "vrel/automation/host_script_objects.h"
#include "vrel/automation/page_source.h"
#include "vrel/automation/spidermonkey/default_put.h"
#include "vrel/automation/spidermonkey/error_fields.h"
#include "vrel/automation/spidermonkey/jscript_library.h"
#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/proxy.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/values.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel::js {
namespace {

constexpr JSClass kByRefClass = {"Object", 0, nullptr, nullptr, nullptr, nullptr};

void ByRef(JSContext* cx, JS::CallArgs& args) {
  JS::RootedObject box(cx, JS_NewObject(cx, &kByRefClass));
  JS::RootedValue value(cx, args.get(0));
  if (!box || !JS_DefineProperty(cx, box, "value", value, JSPROP_ENUMERATE)) ThrowPending(cx);
  args.rval().setObject(*box);
}

void ActiveXObject(JSContext* cx, JS::CallArgs& args) {
  ToScriptValue(cx, Variant(ComponentRegistry::Instance().Create(ToVariant(cx, args.get(0)).ToString())),
                args.rval());
}

// The writes of a page's text and of "<%= %>" values.
void Write(JSContext* cx, JS::CallArgs& args) {
  std::string text = ResponseText(ToVariant(cx, args.get(0)));
  auto context = CurrentObjectContext();
  if (context && context->response) context->response->Write(text);
}

// Made when a page first names them (jscript_library.h).
const JSFunctionSpec kHostFunctions[] = {
    JS_FN("ByRef", Native<ByRef>, 1, 0),
    JS_FN("ActiveXObject", Native<ActiveXObject>, 1, JSFUN_CONSTRUCTOR),
    JS_FS_END,
};

}  // namespace

void PrepareRealm(JSContext* cx, JS::HandleObject global, const ObjectContext& context) {
  Engine& engine = ThreadEngine();
  DefineErrorFields(cx, global);
  MakeProxyRealmValues(cx, engine.realm());
  DefineJscriptLibrary(cx, global, kHostFunctions);
  DefineDefaultPut(cx, global);

  HostScriptObjects host = MakeHostScriptObjects(context);
  const std::pair<const char*, ObjectPtr> kHostObjects[] = {
      {"Request", host.request}, {"Response", host.response},       {"Server", host.server},
      {"Session", host.session}, {"Application", host.application},
  };
  JS::RootedValue value(cx);
  for (const auto& [name, object] : kHostObjects) {
    if (!object) continue;
    ToScriptValue(cx, Variant(object), &value);
    if (!JS_DefineProperty(cx, global, name, value, JSPROP_ENUMERATE)) ThrowPending(cx);
  }
  // A global that scripts can neither change nor delete.
  const std::string write(kWriteFunction);
  if (!JS_DefineFunction(cx, global, write.c_str(), Native<Write>, 1, JSPROP_READONLY | JSPROP_PERMANENT)) {
    ThrowPending(cx);
  }
}

bool IsByRefBox(JSObject* object) { return JS::GetClass(object) == &kByRefClass; }

}  // namespace vrel::js
