#include "vrel/automation/spidermonkey/engine.h"

#include <js/BuildId.h>
#include <js/Context.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "vrel/automation/spidermonkey/page_limits.h"

namespace vrel::js {
namespace {

[[noreturn]] void Fatal(const char* message) {
  std::fprintf(stderr, "vrel: fatal error in the script engine: %s\n", message);
  std::abort();
}

// A context refuses every allocation beyond its heap limit, and with the engine's default limit
// every evaluation fails with "out of memory"; each page sets the limit it is held to (page_limits.h).
constexpr uint32_t kContextHeapBytes = 0xffffffffu;

// The stack the engine may use below its first call on this thread, before it raises "too much
// recursion": the thread's stack less a margin for the library's frames above the script's.
size_t NativeStackQuota() {
  constexpr size_t kMargin = 256 * 1024;
  constexpr size_t kMost = 8 * 1024 * 1024;
  pthread_attr_t attr;
  size_t quota = 512 * 1024;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0) {
      char here = 0;
      size_t left = static_cast<size_t>(&here - static_cast<char*>(low));
      if (left > 2 * kMargin) quota = std::min(left - kMargin, kMost);
    }
    pthread_attr_destroy(&attr);
  }
  return quota;
}

// Compiled pages are kept in the engine's transcoded form, which names the build that wrote it;
// a process only reads what it wrote itself.
bool BuildId(JS::BuildIdCharVector* id) {
  constexpr std::string_view kId = "vrelpad " VREL_VERSION " mozjs-102";
  return id->append(kId.data(), kId.size());
}

JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

thread_local Engine* this_thread_engine = nullptr;

struct EngineOwner {
  std::unique_ptr<Engine> engine;
  ~EngineOwner() {
    // Finalizers run while the context goes; what they release must find no engine any more.
    this_thread_engine = nullptr;
    engine.reset();
  }
};
thread_local EngineOwner engine_owner;

}  // namespace

Engine::Engine() : thread_(std::this_thread::get_id()) {
  static std::once_flag initialized;
  std::call_once(initialized, [] {
    if (!JS_Init()) Fatal("the engine could not be initialized");
    JS::SetProcessBuildIdOp(BuildId);
    // The engine's helper threads must stop before the library's own statics go. The calling
    // thread's engine is gone by then (thread-local objects are destroyed before exit handlers run).
    std::atexit(JS_ShutDown);
  });
  cx_ = JS_NewContext(kContextHeapBytes);
  if (!cx_) Fatal("cannot create a context");
  // With the baseline interpreter or a compiler enabled, contexts on several threads slow each
  // other down tenfold (every change to a code page takes the process-wide memory-map lock);
  // interpreted, a small page costs the same on each of eight threads as on one.
  JS_SetGlobalJitCompilerOption(cx_, JSJITCOMPILER_BASELINE_INTERPRETER_ENABLE, 0);
  JS_SetGlobalJitCompilerOption(cx_, JSJITCOMPILER_BASELINE_ENABLE, 0);
  JS_SetGlobalJitCompilerOption(cx_, JSJITCOMPILER_ION_ENABLE, 0);
  JS_SetGlobalJitCompilerOption(cx_, JSJITCOMPILER_NATIVE_REGEXP_ENABLE, 0);
  JS_SetNativeStackQuota(cx_, NativeStackQuota());
  // A page's garbage fills a few chunks of the heap; kept between collections, they are not taken
  // from the system and faulted in again for every page (a list page costs about a tenth less).
  JS_SetGCParameter(cx_, JSGC_MIN_EMPTY_CHUNK_COUNT, 4);
  JS_SetGCParameter(cx_, JSGC_MAX_EMPTY_CHUNK_COUNT, 8);
  if (!JS::InitSelfHostedCode(cx_)) Fatal("the engine's own code could not be loaded");
  JS::RealmOptions options;
  JS::RootedObject anchor(cx_, JS_NewGlobalObject(cx_, &kGlobalClass, nullptr, JS::DontFireOnNewGlobalHook, options));
  if (!anchor) Fatal("cannot create a global object");
  zone_anchor_ = std::make_unique<JS::PersistentRootedObject>(cx_, anchor);
  limits_ = std::make_unique<PageLimits>(*this, anchor);
}

Engine::~Engine() {
  if (in_page()) EndPage();
  limits_.reset();       // the watchdog lets go of the context, and roots go before their context
  zone_anchor_.reset();
  JS_DestroyContext(cx_);
}

JSObject* Engine::BeginPage(const LineMap* lines, std::string compile_name) {
  JS::RealmOptions options;
  // Every page's global lives in one zone: a zone of its own per page would take fresh memory
  // from the system for every page and give it back after.
  if (zone_anchor_) options.creationOptions().setNewCompartmentInExistingZone(*zone_anchor_);
  JS::RootedObject global(cx_, JS_NewGlobalObject(cx_, &kGlobalClass, nullptr, JS::DontFireOnNewGlobalHook, options));
  if (!global) Fatal("cannot create a global object");
  global_ = std::make_unique<JS::PersistentRootedObject>(cx_, global);
  realm_ = std::make_unique<JSAutoRealm>(cx_, global);
  realm_values_ = std::make_unique<RealmValues>();
  lines_ = lines;
  compile_name_ = std::move(compile_name);
  page_ended = false;
  return global;
}

void Engine::EndPage() {
  JS_ClearPendingException(cx_);
  // The page's objects let go of the library's now; the collector frees their own memory later.
  std::unordered_set<PageHeld*> held;
  held.swap(held_);
  for (PageHeld* h : held) h->Drop();
  kept_.clear();
  realm_values_.reset();
  realm_.reset();
  global_.reset();
  lines_ = nullptr;
  page_ended = false;
  ++generation_;
  next_ref_ = 1;
  limits_->End();
  JS_MaybeGC(cx_);
}

LineMap::Origin Engine::Locate(const std::string& file, int line) const {
  if (lines_ && file == compile_name_) return lines_->Locate(line);
  return {file, line};
}

uint64_t Engine::Keep(JS::HandleValue value) {
  uint64_t ref = next_ref_++;
  kept_.emplace(ref, std::make_unique<JS::PersistentRootedValue>(cx_, value));
  return ref;
}

bool Engine::GetKept(uint64_t ref, uint64_t generation, JS::MutableHandleValue value) const {
  if (generation != generation_ || !in_page()) return false;
  auto it = kept_.find(ref);
  if (it == kept_.end()) return false;
  value.set(*it->second);
  return true;
}

void Engine::Release(uint64_t ref, uint64_t generation) {
  if (generation != generation_ || std::this_thread::get_id() != thread_) return;
  kept_.erase(ref);
}

Engine& ThreadEngine() {
  if (!this_thread_engine) {
    engine_owner.engine = std::make_unique<Engine>();
    this_thread_engine = engine_owner.engine.get();
  }
  return *this_thread_engine;
}

Engine* ThreadEngineIfAlive() { return this_thread_engine; }

}  // namespace vrel::js
