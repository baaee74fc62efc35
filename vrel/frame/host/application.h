// Application state: one store per site, shared by every thread of the host.
//
// Lock gives one page run the right to change the store until UnLock; other page runs that write
// wait meanwhile. Reads take no lock. A lock still held when a page ends is released by the host
// (ReleaseLocksOfThisThread), so a page that forgets UnLock cannot stop the site.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vrel/base/variant.h"

namespace vrel {

class Application {
 public:
  virtual ~Application() = default;

  virtual Variant Get(std::string_view name) const = 0;  // Empty when never set
  virtual void Set(std::string_view name, Variant value) = 0;
  virtual void Remove(std::string_view name) = 0;
  virtual std::vector<std::string> Keys() const = 0;  // Application.Contents
  virtual void Lock() = 0;
  virtual void UnLock() = 0;
};

class SharedApplication : public Application {
 public:
  Variant Get(std::string_view name) const override;
  void Set(std::string_view name, Variant value) override;
  void Remove(std::string_view name) override;
  std::vector<std::string> Keys() const override;
  void Lock() override;
  void UnLock() override;

  void ReleaseLocksOfThisThread();
  bool LockedByThisThread() const;

 private:
  // Waits until no other thread holds Lock; returns with `lock` held on lock_mutex_.
  void WaitForOthers(std::unique_lock<std::mutex>& lock) const;

  mutable std::shared_mutex data_mutex_;
  std::map<std::string, Variant, std::less<>> values_;  // keys folded to lower case
  std::vector<std::string> order_;                      // original keys in insertion order

  mutable std::mutex lock_mutex_;
  mutable std::condition_variable lock_released_;
  std::thread::id owner_;
  int depth_ = 0;
};

}  // namespace vrel
