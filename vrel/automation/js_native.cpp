#include "vrel/automation/js_native.h"

#include <new>

#include "vrel/automation/cesu8.h"
#include "vrel/automation/js_script_object.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/object_context.h"

namespace vrel::js {
namespace {

constexpr int kInternalError = 51;

bool ResponseEnded() {
  auto context = CurrentObjectContext();
  return context && context->response && context->response->Ended();
}

// The engine's pending error as a script value, on the stack top. Nothing here holds a C++
// object with a destructor: the pushes may raise (memory exhaustion) and unwind through.
void PushPending(duk_context* ctx, Engine& engine) {
  if (engine.page_ended) {
    duk_push_error_object(ctx, DUK_ERR_ERROR, "The page has ended");
    return;
  }
  const PendingError& pending = engine.pending;
  if (pending.value_ref && engine.PushKept(ctx, pending.value_ref, pending.generation)) return;
  // Blamed on the calling script's line (no C file and line of its own).
  duk_push_error_object_raw(ctx, DUK_ERR_ERROR, nullptr, 0, "%s", pending.description.c_str());
  // Own properties, defined rather than assigned: no setter a script put on Error.prototype runs.
  constexpr duk_uint_t kFlags = DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE;
  duk_push_string(ctx, "number");
  duk_push_int(ctx, pending.number);
  duk_def_prop(ctx, -3, kFlags);
  duk_push_string(ctx, "description");
  duk_push_lstring(ctx, pending.description.data(), pending.description.size());
  duk_def_prop(ctx, -3, kFlags);
}

void Record(Engine& engine, int number, const std::string& description) {
  engine.pending.value_ref = 0;
  engine.pending.number = number;
  engine.pending.description = Utf8ToCesu8(description);
}

}  // namespace

duk_ret_t RunNative(duk_context* ctx, NativeFunction impl, bool after_end) {
  Engine* engine = ThreadEngineIfAlive();
  if (!engine) {
    // The heap is being destroyed: only finalizers run, and they release C++ objects.
    try {
      impl(ctx);
    } catch (...) {
    }
    return 0;
  }
  if (!after_end && (engine->page_ended || (engine->in_page() && ResponseEnded()))) {
    engine->page_ended = true;
  } else {
    try {
      return impl(ctx);
    } catch (const PageEnd&) {
      engine->page_ended = true;
    } catch (const ScriptObjectError& e) {
      Record(*engine, e.number(), e.description());
      engine->pending.value_ref = e.value_ref();
      engine->pending.generation = e.generation();
    } catch (const ScriptError& e) {
      Record(*engine, e.number(), e.description());
    } catch (const std::bad_alloc&) {
      Record(*engine, err::kOutOfMemory, ErrorDescription(err::kOutOfMemory));
    } catch (const std::exception& e) {
      Record(*engine, kInternalError, std::string("Internal error: ") + e.what());
    } catch (...) {
      Record(*engine, kInternalError, "Internal error");
    }
  }
  if (after_end) return 0;
  PushPending(ctx, *engine);
  return kNativeThrows;
}

}  // namespace vrel::js
