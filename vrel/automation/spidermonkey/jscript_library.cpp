#include "vrel/automation/spidermonkey/jscript_library.h"

#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>

#include "vrel/automation/spidermonkey/enumerator.h"
#include "vrel/automation/spidermonkey/jscript_dates.h"
#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/vbarray.h"

namespace vrel::js {
namespace {

constexpr int kMajorVersion = 5;
constexpr int kMinorVersion = 8;
constexpr int kBuildVersion = 16385;

void ScriptEngine(JSContext* cx, JS::CallArgs& args) {
  JSString* name = JS_NewStringCopyZ(cx, "JScript");
  if (!name) ThrowPending(cx);
  args.rval().setString(name);
}
void MajorVersion(JSContext*, JS::CallArgs& args) { args.rval().setInt32(kMajorVersion); }
void MinorVersion(JSContext*, JS::CallArgs& args) { args.rval().setInt32(kMinorVersion); }
void BuildVersion(JSContext*, JS::CallArgs& args) { args.rval().setInt32(kBuildVersion); }
void CollectGarbage(JSContext*, JS::CallArgs& args) { args.rval().setUndefined(); }

const JSFunctionSpec kFunctions[] = {
    JS_FN("ScriptEngine", Native<ScriptEngine>, 0, 0),
    JS_FN("ScriptEngineMajorVersion", Native<MajorVersion>, 0, 0),
    JS_FN("ScriptEngineMinorVersion", Native<MinorVersion>, 0, 0),
    JS_FN("ScriptEngineBuildVersion", Native<BuildVersion>, 0, 0),
    JS_FN("CollectGarbage", Native<CollectGarbage>, 0, 0),
    JS_FS_END,
};

// Constructors, which come with a prototype of their own.
struct Constructor {
  const char* name;
  JSObject* (*make)(JSContext*);
};
constexpr Constructor kConstructors[] = {{"Enumerator", NewEnumeratorConstructor}, {"VBArray", NewVBArrayConstructor}};

// The holder keeps the host's table in its slot.
enum Slot { kHostFunctions, kSlotCount };

const JSFunctionSpec* FindSpec(const JSFunctionSpec* specs, JSLinearString* name) {
  for (; specs && specs->name.string(); ++specs) {
    if (JS_LinearStringEqualsAscii(name, specs->name.string())) return specs;
  }
  return nullptr;
}

// Makes the library's name `id` on the holder when it is one: called for every name the global
// itself does not have, so it only compares.
bool Resolve(JSContext* cx, JS::HandleObject holder, JS::HandleId id, bool* resolved) {
  *resolved = false;
  if (!id.isAtom()) return true;
  JSLinearString* name = JS::AtomToLinearString(id.toAtom());
  return Guarded(cx, [&] {
    for (const Constructor& constructor : kConstructors) {
      if (!JS_LinearStringEqualsAscii(name, constructor.name)) continue;
      JS::RootedObject function(cx, constructor.make(cx));
      if (!JS_DefinePropertyById(cx, holder, id, function, 0)) ThrowPending(cx);
      *resolved = true;
      return;
    }
    const auto* host = static_cast<const JSFunctionSpec*>(JS::GetReservedSlot(holder, kHostFunctions).toPrivate());
    const JSFunctionSpec* spec = FindSpec(kFunctions, name);
    if (!spec) spec = FindSpec(host, name);
    if (!spec) return;
    if (!JS_DefineFunctionById(cx, holder, id, spec->call.op, spec->nargs, spec->flags)) ThrowPending(cx);
    *resolved = true;
  });
}

constexpr JSClassOps kHolderOps = {nullptr, nullptr, nullptr, nullptr, Resolve, nullptr, nullptr, nullptr, nullptr,
                                   nullptr};
constexpr JSClass kHolderClass = {"Object", JSCLASS_HAS_RESERVED_SLOTS(kSlotCount), &kHolderOps, nullptr, nullptr,
                                  nullptr};

}  // namespace

void DefineJscriptLibrary(JSContext* cx, JS::HandleObject global, const JSFunctionSpec* host_functions) {
  JS::RootedObject object_prototype(cx, JS::GetRealmObjectPrototype(cx));
  if (!object_prototype) ThrowPending(cx);
  JS::RootedObject holder(cx, JS_NewObjectWithGivenProto(cx, &kHolderClass, object_prototype));
  if (!holder) ThrowPending(cx);
  JS::SetReservedSlot(holder, kHostFunctions, JS::PrivateValue(const_cast<JSFunctionSpec*>(host_functions)));
  if (!JS_SetPrototype(cx, global, holder)) ThrowPending(cx);
  DefineJscriptDates(cx, global);
}

}  // namespace vrel::js
