/*
 * Lets library code hold script values and call back into them through references the engine
 * keeps, each paired with the generation and thread it was made on. Invoke checks that pairing,
 * converts the arguments, makes a protected access on the running page's stack and converts the
 * result back. When the access throws, ThrowScriptValue describes the error through FailureOf,
 * keeps the thrown value and raises both as one C++ exception.
 */
#include "vrel/automation/js_script_object.h"

#include "vrel/automation/cesu8.h"
#include "vrel/automation/js_safe.h"
#include "vrel/automation/js_values.h"
#include "vrel/automation/member_table.h"
#include "vrel/base/error.h"

namespace vrel::js {
namespace {

[[noreturn]] void RaiseGone() {
  Raise(err::kObjectRequired, "The script object belongs to a page run that has ended");
}

// Puts the value stack back as it was, however the call ends.
class StackMark {
 public:
  // Invoke can leave through a C++ exception at many points, so the destructor, not each exit,
  // drops whatever was pushed since.
  explicit StackMark(duk_context* ctx) : ctx_(ctx), top_(duk_get_top(ctx)) {}
  ~StackMark() { duk_set_top(ctx_, top_); }
  StackMark(const StackMark&) = delete;
  StackMark& operator=(const StackMark&) = delete;

 private:
  duk_context* ctx_;
  duk_idx_t top_;
};

}  // namespace

ScriptFailure FailureOf(duk_context* ctx, Engine& engine) {
  ScriptFailure failure;
  duk_dup_top(ctx);
  duk_push_lstring(ctx, engine.compile_name().data(), engine.compile_name().size());
  // The helper answers with an array of number, description, file and line. Each element read
  // stays on the stack, so the array sinks one slot per read: -1, -2, -3, then -4.
  if (engine.CallHelper(ctx, "errorInfo", 2) && duk_is_array(ctx, -1)) {
    duk_get_prop_index(ctx, -1, 0);
    failure.number = static_cast<int>(duk_get_number(ctx, -1));
    duk_get_prop_index(ctx, -2, 1);
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, -1, &length);
    failure.description = Cesu8ToUtf8(text ? std::string_view(text, length) : std::string_view());
    duk_get_prop_index(ctx, -3, 2);
    text = duk_get_lstring(ctx, -1, &length);
    std::string file = Cesu8ToUtf8(text ? std::string_view(text, length) : std::string_view());
    duk_get_prop_index(ctx, -4, 3);
    int line = duk_get_int(ctx, -1);
    duk_pop_n(ctx, 4);
    // The reported place is passed through Locate, so the failure carries the file and line it
    // maps to.
    LineMap::Origin origin = engine.Locate(file, line);
    failure.file = std::move(origin.file);
    failure.line = origin.line;
  } else {
    failure.description = "An error that cannot be read was thrown";
  }
  duk_pop(ctx);
  return failure;
}

void ThrowScriptValue(duk_context* ctx) {
  Engine& engine = ThreadEngine();
  ScriptFailure failure = FailureOf(ctx, engine);
  // Keep must come before the pop: once the stack is unwound, this reference is what still leads
  // to the thrown value.
  uint64_t ref = engine.Keep(ctx, -1);
  duk_pop(ctx);
  throw ScriptObjectError(failure.number, std::move(failure.description), std::move(failure.file), failure.line,
                          ref, engine.generation());
}

ScriptObject::ScriptObject(duk_context* ctx, duk_idx_t index)
    : ref_(ThreadEngine().Keep(ctx, index)),
      generation_(ThreadEngine().generation()),
      thread_(std::this_thread::get_id()) {}

ScriptObject::~ScriptObject() {
  // The reference belongs to the creating thread's engine, so a destructor running on another
  // thread releases nothing.
  if (thread_ != std::this_thread::get_id()) return;
  if (Engine* engine = ThreadEngineIfAlive()) engine->Release(ref_, generation_);
}

bool ScriptObject::Push(duk_context* ctx) const {
  if (thread_ != std::this_thread::get_id()) return false;
  Engine* engine = ThreadEngineIfAlive();
  return engine && engine->PushKept(ctx, ref_, generation_);
}

Variant ScriptObject::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  Engine* engine = thread_ == std::this_thread::get_id() ? ThreadEngineIfAlive() : nullptr;
  if (!engine || !engine->in_page()) RaiseGone();
  duk_context* ctx = engine->page();
  StackMark mark(ctx);
  if (!engine->PushKept(ctx, ref_, generation_)) RaiseGone();
  // An absolute index, so it still names the object after the key and arguments are pushed above
  // it.
  duk_idx_t self = duk_get_top_index(ctx);
  std::string key = Utf8ToCesu8(name);

  if (kind == CallKind::PropertyLet || kind == CallKind::PropertySet) {
    if (args.empty()) RaiseWrongArgumentCount();
    if (name.empty()) Raise(err::kNoSuchMember);
    // The new value is the last argument.
    PushVariant(ctx, args.back());
    if (!SafePut(ctx, self, key)) ThrowScriptValue(ctx);
    return Variant();
  }
  if (kind == CallKind::PropertyGet && args.empty() && !name.empty()) {
    if (!SafeGet(ctx, self, key)) ThrowScriptValue(ctx);
    return ToVariant(ctx, -1);
  }
  if (name.empty()) {
    if (!duk_is_callable(ctx, self)) Raise(err::kNoSuchMember);
    duk_dup(ctx, self);
    // A function called by itself gets undefined as its this value, while duk_pcall_prop below
    // binds the object.
    duk_push_undefined(ctx);
    for (const Variant& arg : args) PushVariant(ctx, arg);
    if (duk_pcall_method(ctx, static_cast<duk_idx_t>(args.size())) != DUK_EXEC_SUCCESS) ThrowScriptValue(ctx);
  } else {
    duk_push_lstring(ctx, key.data(), key.size());
    for (const Variant& arg : args) PushVariant(ctx, arg);
    if (duk_pcall_prop(ctx, self, static_cast<duk_idx_t>(args.size())) != DUK_EXEC_SUCCESS) ThrowScriptValue(ctx);
  }
  // The result is converted before StackMark's destructor removes it from the stack.
  return ToVariant(ctx, -1);
}

}  // namespace vrel::js
