#include "vrel/automation/js_realm.h"

#include <cstdint>

#include "vrel/automation/cesu8.h"
#include "vrel/automation/host_script_objects.h"
#include "vrel/automation/js_error_fields.h"
#include "vrel/automation/js_hidden_keys.h"
#include "vrel/automation/js_native.h"
#include "vrel/automation/js_proxy.h"
#include "vrel/automation/js_values.h"
#include "vrel/automation/js_vbarray.h"
#include "vrel/automation/page_source.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel::js {
namespace {

duk_ret_t ByRef(duk_context* ctx) {
  duk_push_object(ctx);
  duk_dup(ctx, 0);
  duk_put_prop_string(ctx, -2, "value");
  duk_push_true(ctx);
  PutHidden(ctx, -2, HiddenKey::ByRef);
  return 1;
}

duk_ret_t ActiveXObject(duk_context* ctx) {
  PushVariant(ctx, Variant(ComponentRegistry::Instance().Create(ToVariant(ctx, 0).ToString())));
  return 1;
}

// The writes of a page's text and of "<%= %>" values.
duk_ret_t Write(duk_context* ctx) {
  std::string text = ResponseText(ToVariant(ctx, 0));
  auto context = CurrentObjectContext();
  if (context && context->response) context->response->Write(text);
  return 0;
}

// Called first in every catch block: the entry check of Native throws again once the page ended.
duk_ret_t CatchHook(duk_context*) { return 0; }

// The realm of the page that runs now, so that the library's lookups of it need not go through
// the global object's names. Valid while the page's generation lasts: its global holds the realm.
struct CurrentRealm {
  uint64_t generation = 0;
  void* global = nullptr;
  void* realm = nullptr;
  void* proxies = nullptr;
};
thread_local CurrentRealm current_realm;

// Pushes the realm object of the global environment of `ctx`; false, with nothing pushed, for a
// global environment this layer did not prepare.
bool PushRealm(duk_context* ctx) {
  duk_push_global_object(ctx);
  void* global = duk_get_heapptr(ctx, -1);
  Engine* engine = ThreadEngineIfAlive();
  if (engine && current_realm.generation == engine->generation() && current_realm.global == global) {
    duk_pop(ctx);
    duk_push_heapptr(ctx, current_realm.realm);
    return true;
  }
  if (!GetHidden(ctx, -1, HiddenKey::Realm)) {
    duk_pop_2(ctx);
    return false;
  }
  duk_remove(ctx, -2);
  return true;
}

void DefineGlobal(duk_context* ctx, const char* name) {
  // [... value] -> a global that scripts can neither change nor delete.
  duk_push_global_object(ctx);
  duk_push_string(ctx, name);
  duk_pull(ctx, -3);
  duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_WRITABLE | DUK_DEFPROP_CLEAR_CONFIGURABLE);
  duk_pop(ctx);
}

}  // namespace

void InstallHeapObjects(Engine& engine) {
  duk_context* ctx = engine.heap();
  duk_push_heap_stash(ctx);
  PushProxyHandler(ctx);
  duk_put_prop_string(ctx, -2, "handler");
  PushHolderFinalizer(ctx);
  duk_put_prop_string(ctx, -2, "holderFinalizer");
  PushFunctionFinalizer(ctx);
  duk_put_prop_string(ctx, -2, "functionFinalizer");
  PushVBArrayFinalizer(ctx);
  duk_put_prop_string(ctx, -2, "arrayFinalizer");
  duk_pop(ctx);
}

void PrepareRealm(duk_context* ctx, const ObjectContext& context) {
  DefineErrorFields(ctx);
  duk_push_global_object(ctx);
  duk_del_prop_string(ctx, -1, "Duktape");
  duk_pop(ctx);

  duk_push_bare_object(ctx);
  duk_get_global_string(ctx, "Date");
  duk_put_prop_string(ctx, -2, "Date");
  PushVBArrayPrototype(ctx);
  duk_put_prop_string(ctx, -2, "VBArray");
  PushPropertyFunctionPrototype(ctx);
  duk_put_prop_string(ctx, -2, "PropertyFunction");
  PushProxyValueOf(ctx);
  duk_put_prop_string(ctx, -2, "valueOf");
  PushProxyToString(ctx);
  duk_put_prop_string(ctx, -2, "toString");
  // Dies with the page's global environment, and with it the proxies and what they hold.
  duk_push_bare_object(ctx);
  void* proxies = duk_get_heapptr(ctx, -1);
  duk_put_prop_string(ctx, -2, "Proxies");
  void* realm = duk_get_heapptr(ctx, -1);
  duk_put_global_string(ctx, HiddenKeyText(HiddenKey::Realm));
  duk_push_global_object(ctx);
  current_realm = {ThreadEngine().generation(), duk_get_heapptr(ctx, -1), realm, proxies};
  duk_pop(ctx);

  HostScriptObjects host = MakeHostScriptObjects(context);
  const std::pair<const char*, ObjectPtr> kHostObjects[] = {
      {"Request", host.request}, {"Response", host.response},       {"Server", host.server},
      {"Session", host.session}, {"Application", host.application},
  };
  for (const auto& [name, object] : kHostObjects) {
    if (!object) continue;
    PushProxy(ctx, object);
    duk_put_global_string(ctx, name);
  }
  duk_push_c_function(ctx, Native<ByRef>, 1);
  duk_put_global_string(ctx, "ByRef");
  duk_push_c_function(ctx, Native<ActiveXObject>, 1);
  duk_put_global_string(ctx, "ActiveXObject");
  duk_push_c_function(ctx, Native<Write>, 1);
  DefineGlobal(ctx, std::string(kWriteFunction).c_str());
  duk_push_c_function(ctx, Native<CatchHook>, 1);
  DefineGlobal(ctx, std::string(kCatchHook).c_str());
}

void PushRealmValue(duk_context* ctx, const char* name) {
  if (!PushRealm(ctx)) {
    duk_push_undefined(ctx);
    return;
  }
  duk_get_prop_string(ctx, -1, name);
  duk_remove(ctx, -2);
}

bool PushRealmProxies(duk_context* ctx) {
  if (!PushRealm(ctx)) return false;
  if (duk_get_heapptr(ctx, -1) == current_realm.realm) {
    duk_pop(ctx);
    duk_push_heapptr(ctx, current_realm.proxies);
    return true;
  }
  bool found = duk_get_prop_string(ctx, -1, "Proxies") != 0;
  duk_remove(ctx, -2);
  if (!found) duk_pop(ctx);
  return found;
}

bool IsByRefBox(duk_context* ctx, duk_idx_t index) {
  if (!duk_is_object(ctx, index)) return false;
  bool box = GetHidden(ctx, index, HiddenKey::ByRef);
  duk_pop(ctx);
  return box;
}

}  // namespace vrel::js
