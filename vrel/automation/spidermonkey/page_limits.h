// The limits of a page run: its time (Server.ScriptTimeout) and its heap (ScriptLimits).
//
// A running page is interrupted ten times a second by the watchdog (watchdog.h) and after every
// collection of its heap; at each interrupt it checks, on its own thread, whether it has run past
// its time or holds more heap than its limit. Either ends the page the way a page end does, with an
// error no catch clause sees, and the run fails with the classic error: ASP 0113 (script timed out)
// or 7 (out of memory). The thread's context stays sound for the next page.
//
// The collected heap is refused past the limit at once; memory outside it (string characters,
// array elements) is measured at the checks, so one large step (a string doubled) may pass the
// limit by its own size before the page is stopped.
#pragma once

#include <jsapi.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "vrel/automation/page_source.h"
#include "vrel/automation/script_failure.h"
#include "vrel/automation/spidermonkey/watchdog.h"
#include "vrel/frame/host/server.h"

namespace vrel::js {

class Engine;

class PageLimits {
 public:
  // Installs the engine's callbacks; `anchor` is a global of the engine's zone.
  PageLimits(Engine& engine, JS::HandleObject anchor);
  ~PageLimits();
  PageLimits(const PageLimits&) = delete;
  PageLimits& operator=(const PageLimits&) = delete;

  // The page run that begins now is held to the limits of `server` (the defaults when null), read
  // again at every check: a page that raises Server.ScriptTimeout has the longer time at once.
  void Begin(const Server* server);
  // Once the page's global is gone.
  void End();

  // The failure of a page that a limit ended, reported at `path` when the script's place is unknown.
  std::optional<ScriptFailure> Failure(const std::string& path) const;

  bool OnInterrupt();
  void OnOutOfMemory();
  void OnCollection();

 private:
  enum class Hit { kNone, kTime, kHeap };

  int TimeoutSeconds() const;
  size_t HeapBytes();
  bool Stop(Hit hit);

  Engine& engine_;
  JSContext* const cx_;
  JS::PersistentRootedObject memory_;  // the engine's own measure of its heap (gcBytes, mallocBytes)
  WatchedContext watched_;
  bool running_ = false;
  const Server* server_ = nullptr;
  std::chrono::steady_clock::time_point start_;
  size_t heap_limit_ = 0;  // also the context's JSGC_MAX_BYTES
  Hit hit_ = Hit::kNone;
  LineMap::Origin where_;  // the script's place when a limit ended it
  bool checking_ = false;
};

}  // namespace vrel::js
