#include "vrel/automation/js_engine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "vrel/automation/js_realm.h"

namespace vrel::js {
namespace {

[[noreturn]] void Fatal(void*, const char* message) {
  std::fprintf(stderr, "vrel: fatal error in the script engine: %s\n", message ? message : "");
  std::abort();
}

// Helpers written in script: reading arbitrary script values safely is easiest from inside.
constexpr const char* kHelpers = R"JS(({
  // [number, description, file, line] of any thrown value. A value without a number takes 0;
  // a place outside the page is replaced by the page's innermost frame on the stack.
  errorInfo: function (e, page) {
    var info = [0, '', '', 0];
    try {
      if (e !== null && (typeof e === 'object' || typeof e === 'function')) {
        info[0] = typeof e.number === 'number' ? e.number : 0;
        var d = e.description !== undefined ? e.description : e.message;
        info[1] = d === undefined ? String(e) : String(d);
        info[2] = e.fileName === undefined ? '' : String(e.fileName);
        info[3] = e.lineNumber | 0;
        if (info[2] !== page && typeof e.stack === 'string') {
          var frames = e.stack.split('\n');
          for (var i = 0; i < frames.length; i++) {
            var m = /\((.*):(\d+)\)/.exec(frames[i]);
            if (m && m[1] === page) { info[2] = page; info[3] = +m[2]; break; }
          }
        }
      } else {
        info[1] = String(e);
      }
    } catch (x) {
      info[1] = 'An error that cannot be read was thrown';
    }
    return info;
  },
  // The time value of a Date of any global environment; undefined for anything else.
  getTime: function (d) {
    try { return Date.prototype.getTime.call(d); } catch (x) { return undefined; }
  }
}))JS";

thread_local Engine* this_thread_engine = nullptr;

struct EngineOwner {
  std::unique_ptr<Engine> engine;
  ~EngineOwner() {
    // Finalizers run while the heap goes; what they release must find no engine any more.
    this_thread_engine = nullptr;
    engine.reset();
  }
};
thread_local EngineOwner engine_owner;

}  // namespace

Engine::Engine() : thread_(std::this_thread::get_id()) {
  heap_ = duk_create_heap(HeapMemory::Allocate, HeapMemory::Reallocate, HeapMemory::Free, &memory_, Fatal);
  if (!heap_) Fatal(nullptr, "cannot create a heap");
  duk_push_heap_stash(heap_);
  duk_push_object(heap_);
  duk_put_prop_string(heap_, -2, "refs");
  if (duk_peval_string(heap_, kHelpers) != 0) Fatal(nullptr, duk_safe_to_string(heap_, -1));
  duk_put_prop_string(heap_, -2, "helpers");
  duk_pop(heap_);
}

Engine::~Engine() { duk_destroy_heap(heap_); }

duk_context* Engine::BeginPage(const LineMap* lines, std::string compile_name) {
  duk_push_thread_new_globalenv(heap_);
  page_ = duk_get_context(heap_, -1);
  lines_ = lines;
  compile_name_ = std::move(compile_name);
  page_ended = false;
  return page_;
}

void Engine::EndPage() {
  page_ = nullptr;
  lines_ = nullptr;
  page_ended = false;
  ++generation_;
  next_ref_ = 1;
  duk_push_heap_stash(heap_);
  duk_push_object(heap_);
  duk_put_prop_string(heap_, -2, "refs");
  duk_pop(heap_);
  duk_set_top(heap_, 0);
  // The page's global environment holds cycles; one collection releases what the page created
  // (and with it the library objects it held) now rather than at some later allocation.
  duk_gc(heap_, 0);
  memory_.TrimAfterPage();
}

LineMap::Origin Engine::Locate(const std::string& file, int line) const {
  if (lines_ && file == compile_name_) return lines_->Locate(line);
  return {file, line};
}

uint64_t Engine::Keep(duk_context* ctx, duk_idx_t index) {
  index = duk_normalize_index(ctx, index);
  uint64_t ref = next_ref_++;
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, "refs");
  duk_dup(ctx, index);
  duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(ref));
  duk_pop_2(ctx);
  return ref;
}

bool Engine::PushKept(duk_context* ctx, uint64_t ref, uint64_t generation) const {
  if (generation != generation_ || !page_) return false;
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, "refs");
  bool found = duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(ref));
  duk_remove(ctx, -2);
  duk_remove(ctx, -2);
  if (!found) duk_pop(ctx);
  return found;
}

void Engine::Release(uint64_t ref, uint64_t generation) {
  if (generation != generation_ || std::this_thread::get_id() != thread_) return;
  duk_context* ctx = current();
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, "refs");
  duk_del_prop_index(ctx, -1, static_cast<duk_uarridx_t>(ref));
  duk_pop_2(ctx);
}

bool Engine::CallHelper(duk_context* ctx, const char* name, duk_idx_t nargs) {
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, "helpers");
  duk_get_prop_string(ctx, -1, name);
  duk_remove(ctx, -2);
  duk_remove(ctx, -2);
  duk_insert(ctx, -(nargs + 1));
  return duk_pcall(ctx, nargs) == DUK_EXEC_SUCCESS;
}

void Engine::PushStashed(duk_context* ctx, const char* name) {
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, name);
  duk_remove(ctx, -2);
}

Engine& ThreadEngine() {
  if (!this_thread_engine) {
    engine_owner.engine = std::make_unique<Engine>();
    this_thread_engine = engine_owner.engine.get();
    InstallHeapObjects(*this_thread_engine);
  }
  return *this_thread_engine;
}

Engine* ThreadEngineIfAlive() { return this_thread_engine; }

}  // namespace vrel::js
