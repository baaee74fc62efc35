// The sessions of the web host: in memory, keyed by random 128-bit identifiers, forgotten after
// their time-out or when a page abandons them.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "vrel/frame/host/session.h"

namespace vrel::web {

// 32 hex digits from the operating system's random source (getrandom); throws when it fails.
std::string NewSessionId();

class SessionStore {
 public:
  using Clock = std::chrono::steady_clock;

  // The live session of `id`, its idle time reset; null when unknown, expired or abandoned.
  std::shared_ptr<SessionData> Find(const std::string& id, Clock::time_point now = Clock::now());
  // Keeps a session that a page has just begun to use.
  void Add(std::shared_ptr<SessionData> session, Clock::time_point now = Clock::now());
  void Remove(const std::string& id);
  size_t Count();

 private:
  struct Entry {
    std::shared_ptr<SessionData> session;
    Clock::time_point last_used;
  };
  static bool Expired(const Entry& entry, Clock::time_point now);
  // Drops expired sessions now and then, so that visitors who never come back do not pile up.
  void SweepLocked(Clock::time_point now);

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
  Clock::time_point next_sweep_{};
};

}  // namespace vrel::web
