// The script engine of a worker thread: one SpiderMonkey context per thread, made on first use
// and destroyed with the thread, and a fresh global object for every page run. Internal to
// vrel/automation: nothing outside sees an engine type.
//
// The engine reports errors by return value, never by unwinding, so C++ exceptions and the
// engine meet in one place only: every native function is made with Native<> (native.h), which
// turns an exception into a pending script error. A page that has ended (Response.End, Die, Go)
// leaves its native call with no pending error at all, which the engine treats as an error that
// no catch clause sees: the script stops at once. A page that passes its time or heap limit is
// stopped the same way (page_limits.h).
#pragma once

#include <jsapi.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "vrel/automation/page_source.h"
#include "vrel/base/object.h"

namespace vrel::js {

class PageLimits;

// What a page's script objects hold of the library (a proxy's object, a member function's, a
// VBArray's elements): released when the page ends, so that a page's objects go with it as the
// classic host released them, not at some later collection. Not polymorphic: the proxy's pieces
// are compiled without run-time type information, as the engine is.
class PageHeld {
 public:
  using DropFunction = void (*)(PageHeld*);
  explicit PageHeld(DropFunction drop) : drop_(drop) {}
  void Drop() { drop_(this); }

 private:
  DropFunction drop_;
};

// The objects of the page's global that the library uses: made once per page run.
struct RealmValues {
  JS::PersistentRootedObject vbarray_prototype;
  JS::PersistentRootedObject property_function_prototype;
  JS::PersistentRootedObject function_prototype;
  JS::PersistentRootedObject value_of;
  JS::PersistentRootedObject to_string;
  // The page's proxies of the objects the library keeps (lib.Prm, Request), one each.
  std::unordered_map<const Object*, JS::PersistentRootedObject> proxies;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  JSContext* cx() const { return cx_; }

  // A page run: a fresh global, entered until EndPage.
  JSObject* BeginPage(const LineMap* lines, std::string compile_name);
  void EndPage();
  bool in_page() const { return realm_ != nullptr; }
  uint64_t generation() const { return generation_; }
  std::thread::id thread() const { return thread_; }
  RealmValues& realm() { return *realm_values_; }
  PageLimits& limits() { return *limits_; }

  // Set once the page has ended: from then on every native call stops the script.
  bool page_ended = false;

  // The file name the running page's program was compiled under, and where its lines came from.
  const std::string& compile_name() const { return compile_name_; }
  LineMap::Origin Locate(const std::string& file, int line) const;

  // Script values that C++ holds (script objects handed to the library, errors to rethrow), kept
  // alive until the page run ends.
  uint64_t Keep(JS::HandleValue value);
  bool GetKept(uint64_t ref, uint64_t generation, JS::MutableHandleValue value) const;
  void Release(uint64_t ref, uint64_t generation);

  // Library holdings of the page's script objects (see PageHeld).
  void Hold(PageHeld* held) { held_.insert(held); }
  void Forget(PageHeld* held) { held_.erase(held); }

 private:
  JSContext* cx_ = nullptr;
  std::unique_ptr<JS::PersistentRootedObject> zone_anchor_;  // a global of the zone every page uses
  std::unique_ptr<PageLimits> limits_;
  std::unique_ptr<JS::PersistentRootedObject> global_;
  std::unique_ptr<JSAutoRealm> realm_;
  std::unique_ptr<RealmValues> realm_values_;
  const LineMap* lines_ = nullptr;
  std::string compile_name_;
  uint64_t generation_ = 1;
  uint64_t next_ref_ = 1;
  std::unordered_map<uint64_t, std::unique_ptr<JS::PersistentRootedValue>> kept_;
  std::unordered_set<PageHeld*> held_;
  std::thread::id thread_;
};

// The engine of the calling thread, made on first use.
Engine& ThreadEngine();
// The engine of the calling thread when one exists and is not being destroyed.
Engine* ThreadEngineIfAlive();

// Frees a holding once the collector finalizes its script object.
template <class Held>
void FreeHeld(Held* held) {
  if (!held) return;
  if (Engine* engine = ThreadEngineIfAlive()) engine->Forget(held);
  delete held;
}

}  // namespace vrel::js
