#include "vrel/automation/spidermonkey/watchdog.h"

#include <js/Interrupt.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vrel::js {

// A page is checked this often: a page that runs past its time ends within a tick of it, and a
// heap that grows without a collection (an array of numbers, pushed in a loop) is measured at
// least this often. JS_RequestInterruptCallback from another thread stops `while (true) {}`
// within milliseconds here.
constexpr auto kTick = std::chrono::milliseconds(100);

class Watchdog {
 public:
  // Never destroyed: its thread runs until the process exits, and a context may be watched until then.
  static Watchdog& Instance() {
    static Watchdog* watchdog = new Watchdog;
    return *watchdog;
  }

  void Add(WatchedContext* context) {
    std::lock_guard lock(mutex_);
    contexts_.push_back(context);
    if (!started_) {
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
  }

  void Remove(WatchedContext* context) {
    std::lock_guard lock(mutex_);
    contexts_.erase(std::find(contexts_.begin(), contexts_.end(), context));
  }

  // A page began: the thread wakes if it sleeps. While pages run it does not, and this costs a load.
  void PageBegan() {
    if (!idle_.load()) return;
    std::lock_guard lock(mutex_);
    wake_.notify_one();
  }

 private:
  bool AnyRunning() const {
    return std::any_of(contexts_.begin(), contexts_.end(), [](const WatchedContext* c) { return c->running_.load(); });
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // Idle is announced before the running flags are read, and a page sets its flag before it
      // reads idle: either this scan sees the page, or the page sees idle and wakes the thread.
      idle_.store(true);
      while (!AnyRunning()) wake_.wait(lock);
      idle_.store(false);
      do {
        wake_.wait_for(lock, kTick);
        for (WatchedContext* c : contexts_) {
          if (c->running_.load()) JS_RequestInterruptCallback(c->cx_);
        }
      } while (AnyRunning());
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<WatchedContext*> contexts_;
  std::atomic<bool> idle_{false};
  bool started_ = false;
};

WatchedContext::WatchedContext(JSContext* cx) : cx_(cx) { Watchdog::Instance().Add(this); }

WatchedContext::~WatchedContext() { Watchdog::Instance().Remove(this); }

void WatchedContext::PageBegins() {
  running_.store(true);
  Watchdog::Instance().PageBegan();
}

}  // namespace vrel::js
