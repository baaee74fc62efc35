// The script engine of a worker thread: one Duktape heap per thread, made on first use and
// destroyed with the thread. Internal to vrel/automation: nothing outside sees a Duktape type.
//
// Duktape raises errors with longjmp. A longjmp must never cross a C++ frame that holds objects
// with destructors, so the rules for every file that talks to the engine are:
//   - every C function the engine calls is made with Native<> (js_native.h), which catches every
//     C++ exception and raises it as a script error only once the C++ frames are gone;
//   - between, only calls that cannot raise are made directly: pushes, reads of primitive values,
//     and property access on objects this layer made itself. Anything that can run script code
//     (getters, proxies, calls, conversions of objects) goes through a protected call (js_safe.h).
// Memory exhaustion in a push is the one exception to the second rule; the heap's limit makes it
// a script error long before the process runs out.
#pragma once

#include <duktape.h>

#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>

#include "vrel/automation/js_heap_memory.h"
#include "vrel/automation/page_source.h"

namespace vrel::js {

// The error a native function raises once its C++ frames are gone.
struct PendingError {
  uint64_t value_ref = 0;  // a script value to throw again (an error a call back into script threw)
  uint64_t generation = 0;
  int number = 0;
  std::string description;  // CESU-8
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  duk_context* heap() const { return heap_; }
  // The thread of the page that runs now (its own global environment), or null.
  duk_context* page() const { return page_; }
  // The thread to use for a call: the page's while one runs, else the heap's.
  duk_context* current() const { return page_ ? page_ : heap_; }

  // A page run: a fresh global environment on the heap's stack, until EndPage.
  duk_context* BeginPage(const LineMap* lines, std::string compile_name);
  void EndPage();
  bool in_page() const { return page_ != nullptr; }
  uint64_t generation() const { return generation_; }
  std::thread::id thread() const { return thread_; }

  // The native data of this layer's objects (a proxy target's, a member function's) by their heap
  // pointers, from the object's making until its finalizer, so that a trap or a call finds its
  // data without reading a property (some hundreds of instructions in the engine each time).
  std::unordered_map<const void*, void*> native_data;

  // Set once the page has ended: from then on every native call and catch clause throws again.
  bool page_ended = false;
  PendingError pending;

  // The file name the running page's program was compiled under, and where its lines came from.
  const std::string& compile_name() const { return compile_name_; }
  LineMap::Origin Locate(const std::string& file, int line) const;

  // Script values that C++ holds (script objects handed to the library, errors to rethrow), kept
  // alive in the heap stash until the page run ends.
  uint64_t Keep(duk_context* ctx, duk_idx_t index);
  bool PushKept(duk_context* ctx, uint64_t ref, uint64_t generation) const;
  void Release(uint64_t ref, uint64_t generation);

  // Calls a helper written in script (see js_engine.cpp) with `nargs` arguments from the stack
  // top, protected; leaves its result (or the error) in their place. False when it threw.
  bool CallHelper(duk_context* ctx, const char* name, duk_idx_t nargs);
  // Pushes a value kept in the heap stash under `name` (the proxy handler, the finalizers).
  void PushStashed(duk_context* ctx, const char* name);

 private:
  HeapMemory memory_;  // outlives the heap, which frees its blocks as it goes
  duk_context* heap_ = nullptr;
  duk_context* page_ = nullptr;
  const LineMap* lines_ = nullptr;
  std::string compile_name_;
  uint64_t generation_ = 1;
  uint64_t next_ref_ = 1;
  std::thread::id thread_;
};

// The engine of the calling thread, made on first use.
Engine& ThreadEngine();
// The engine of the calling thread when one exists and is not being destroyed.
Engine* ThreadEngineIfAlive();

}  // namespace vrel::js
