// Script values in the library's hands: a script object (or function) passed to a member becomes
// a ScriptObject, whose Invoke calls back into the script, and an error a call back into script
// throws becomes a ScriptObjectError, which carries the thrown value so that it reaches the
// script's own catch clauses unchanged.
//
// Both belong to one page run on one thread: the global environment they live in goes when the
// page ends. Used later (kept in Application or Session state) or from another thread, a
// ScriptObject raises 424 instead of touching the engine.
#pragma once

#include <cstdint>
#include <string>

#include "vrel/automation/js_engine.h"
#include "vrel/automation/script_failure.h"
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

// Takes the thrown value from the stack top (popping it) and throws it as a ScriptObjectError.
[[noreturn]] void ThrowScriptValue(duk_context* ctx);

// The number, description and place of a thrown value on the stack top (left there).
ScriptFailure FailureOf(duk_context* ctx, Engine& engine);

class ScriptObject : public Object {
 public:
  // Keeps the value at `index` of the running page.
  ScriptObject(duk_context* ctx, duk_idx_t index);
  ~ScriptObject() override;

  std::string TypeName() const override { return "JScriptTypeInfo"; }
  // A name reads (PropertyGet without arguments), writes (let, set) or calls (Method, or a
  // PropertyGet with arguments) that property; "" calls the value itself when it is a function.
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  // Pushes the script value when it belongs to the page that runs now on this thread.
  bool Push(duk_context* ctx) const;

 private:
  uint64_t ref_;
  uint64_t generation_;
  std::thread::id thread_;
};

}  // namespace vrel::js
