// The watchdog: one thread per process that interrupts the context of every running page ten times
// a second, so that each page checks its own limits, on its own thread (page_limits.h). While no
// page runs the thread sleeps.
//
// It only asks: the engine calls back at its next check in script code, so a page inside a long
// native call (a query, a fetch) is interrupted only once that call returns to the script.
#pragma once

#include <jsapi.h>

#include <atomic>

namespace vrel::js {

class WatchedContext {
 public:
  // Watched until destroyed; the watchdog never touches the context after that.
  explicit WatchedContext(JSContext* cx);
  ~WatchedContext();
  WatchedContext(const WatchedContext&) = delete;
  WatchedContext& operator=(const WatchedContext&) = delete;

  void PageBegins();
  void PageEnds() { running_.store(false); }

 private:
  friend class Watchdog;
  JSContext* const cx_;
  std::atomic<bool> running_{false};
};

}  // namespace vrel::js
