/*
 * Keeps the site's shared values and the page-level Lock around them. The lock is an owner thread
 * and a depth guarded by lock_mutex_, while data_mutex_ guards the values and their key order.
 * Writers take lock_mutex_ first and data_mutex_ second, and that order must stay the same to rule
 * out deadlock.
 */
#include "vrel/frame/host/application.h"

#include "vrel/base/error.h"
#include "vrel/base/text.h"

namespace vrel {

Variant SharedApplication::Get(std::string_view name) const {
  std::shared_lock read(data_mutex_);
  auto it = values_.find(LCase(name));
  return it == values_.end() ? Variant() : it->second;
}

void SharedApplication::WaitForOthers(std::unique_lock<std::mutex>& lock) const {
  // The owner passes at once, so a page can write between its own Lock and UnLock.
  lock_released_.wait(lock, [&] { return depth_ == 0 || owner_ == std::this_thread::get_id(); });
}

void SharedApplication::Set(std::string_view name, Variant value) {
  std::unique_lock lock(lock_mutex_);
  WaitForOthers(lock);
  std::unique_lock write(data_mutex_);
  auto [it, inserted] = values_.insert_or_assign(LCase(name), std::move(value));
  // Overwriting a value keeps the key's first place and first spelling.
  if (inserted) order_.emplace_back(name);
}

void SharedApplication::Remove(std::string_view name) {
  std::unique_lock lock(lock_mutex_);
  WaitForOthers(lock);
  std::unique_lock write(data_mutex_);
  std::string key = LCase(name);
  if (values_.erase(key) == 0) return;
  std::erase_if(order_, [&](const std::string& k) { return LCase(k) == key; });
}

std::vector<std::string> SharedApplication::Keys() const {
  std::shared_lock read(data_mutex_);
  return order_;
}

// Calls nest: after two Locks the first UnLock only lowers the depth from 2 to 1, and others go on
// waiting.
void SharedApplication::Lock() {
  std::unique_lock lock(lock_mutex_);
  WaitForOthers(lock);
  owner_ = std::this_thread::get_id();
  ++depth_;
}

void SharedApplication::UnLock() {
  std::unique_lock lock(lock_mutex_);
  // UnLock without Lock is harmless, as in the classic host.
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = {};
    lock_released_.notify_all();
  }
}

// Drops every nesting level at once, however many UnLocks are still due.
void SharedApplication::ReleaseLocksOfThisThread() {
  std::unique_lock lock(lock_mutex_);
  if (depth_ > 0 && owner_ == std::this_thread::get_id()) {
    depth_ = 0;
    owner_ = {};
    lock_released_.notify_all();
  }
}

bool SharedApplication::LockedByThisThread() const {
  std::unique_lock lock(lock_mutex_);
  return depth_ > 0 && owner_ == std::this_thread::get_id();
}

}  // namespace vrel
