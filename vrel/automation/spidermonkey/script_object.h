// Script values in the library's hands: a script object (or function) passed to a member becomes
// a ScriptObject, whose Invoke calls back into the script, and an error a call back into script
// throws becomes a ScriptObjectError, which carries the thrown value so that it reaches the
// script's own catch clauses unchanged.
//
// Both belong to one page run on one thread: the global they live in goes when the page ends.
// Used later (kept in Application or Session state) or from another thread, a ScriptObject
// raises 424 instead of touching the engine.
#pragma once

#include <jsapi.h>

#include <cstdint>
#include <string>
#include <thread>

#include "vrel/automation/script_failure.h"
#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/base/object.h"

namespace vrel::js {

class ScriptObjectError : public LocatedScriptError {
 public:
  ScriptObjectError(int number, std::string description, std::string file, int line, uint64_t value_ref,
                    uint64_t generation)
      : LocatedScriptError(number, std::move(description), std::move(file), line),
        value_ref_(value_ref),
        generation_(generation) {}

  uint64_t value_ref() const { return value_ref_; }
  uint64_t generation() const { return generation_; }

 private:
  uint64_t value_ref_;
  uint64_t generation_;
};

// After an engine call failed: throws the pending error as a ScriptObjectError (clearing it), or
// PageEnd when none is pending (the page has ended, or the engine stopped the script).
[[noreturn]] void ThrowPending(JSContext* cx);

// The failure of the error the engine has pending, which is cleared; out of memory when none is.
ScriptFailure TakePendingFailure(JSContext* cx, Engine& engine);

// The number, description and place of a thrown value.
ScriptFailure FailureOf(JSContext* cx, JS::HandleValue thrown, Engine& engine);

class ScriptObject : public Object {
 public:
  // Keeps `value` of the running page.
  ScriptObject(JSContext* cx, JS::HandleValue value);
  ~ScriptObject() override;

  std::string TypeName() const override { return "JScriptTypeInfo"; }
  // A name reads (PropertyGet without arguments), writes (let, set) or calls (Method, or a
  // PropertyGet with arguments) that property; "" calls the value itself when it is a function.
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  // The script value, when it belongs to the page that runs now on this thread.
  bool Get(JSContext* cx, JS::MutableHandleValue value) const;

 private:
  uint64_t ref_;
  uint64_t generation_;
  std::thread::id thread_;
};

}  // namespace vrel::js
