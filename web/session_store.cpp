#include "web/session_store.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace vrel::web {

std::string NewSessionId() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed: no session identifier");
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

bool SessionStore::Expired(const Entry& entry, Clock::time_point now) {
  return entry.session->Abandoned() || now - entry.last_used > std::chrono::minutes(entry.session->Timeout());
}

std::shared_ptr<SessionData> SessionStore::Find(const std::string& id, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  SweepLocked(now);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  if (Expired(it->second, now)) {
    sessions_.erase(it);
    return nullptr;
  }
  it->second.last_used = now;
  return it->second.session;
}

void SessionStore::Add(std::shared_ptr<SessionData> session, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::string id = session->SessionID();
  sessions_[id] = Entry{std::move(session), now};
}

void SessionStore::Remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  sessions_.erase(id);
}

size_t SessionStore::Count() {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

void SessionStore::SweepLocked(Clock::time_point now) {
  if (now < next_sweep_) return;
  next_sweep_ = now + std::chrono::minutes(1);
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    it = Expired(it->second, now) ? sessions_.erase(it) : std::next(it);
  }
}

}  // namespace vrel::web
