#include "vrel/data/db/sqlite_thread_sessions.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vrel {
namespace {

// Pages of several worker threads may write one file: a session waits this long for a lock.
constexpr int kLockTimeoutMs = 5000;

struct Entry {
  const SqliteThreadSession* session;
  sqlite3* db;
  std::thread::id thread;
  std::weak_ptr<PendingResults> pending;
};

// A session may be released on another thread than its own (a recordset kept in Application), so
// the list is shared and guarded, and each entry names the thread that opened it.
std::mutex sessions_mutex;
std::vector<Entry>& Sessions() {
  static std::vector<Entry> sessions;
  return sessions;
}

void HoldOtherSessionsOfThisThread(sqlite3* waiting) {
  std::vector<std::shared_ptr<PendingResults>> others;
  {
    std::lock_guard lock(sessions_mutex);
    for (const Entry& e : Sessions()) {
      if (e.db == waiting || e.thread != std::this_thread::get_id()) continue;
      if (auto pending = e.pending.lock()) others.push_back(std::move(pending));
    }
  }
  // Outside the lock: holding may release the last reference to a session, which unregisters it.
  for (const auto& pending : others) pending->HoldAll();
}

// The waits of SQLite's own busy time-out, in milliseconds.
int WaitBeforeAttempt(int attempt) {
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kCount = sizeof kDelays / sizeof kDelays[0];
  return attempt < kCount ? kDelays[attempt] : kDelays[kCount - 1];
}

int WaitedBefore(int attempt) {
  int total = 0;
  for (int i = 0; i < attempt; ++i) total += WaitBeforeAttempt(i);
  return total;
}

int WaitForLock(void* db, int attempt) {
  if (attempt == 0) {
    HoldOtherSessionsOfThisThread(static_cast<sqlite3*>(db));
    return 1;  // try again at once: the lock may have been ours
  }
  int delay = WaitBeforeAttempt(attempt - 1);
  int waited = WaitedBefore(attempt - 1);
  if (waited >= kLockTimeoutMs) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(delay, kLockTimeoutMs - waited)));
  return 1;
}

}  // namespace

SqliteThreadSession::SqliteThreadSession(sqlite3* db, std::weak_ptr<PendingResults> pending) {
  {
    std::lock_guard lock(sessions_mutex);
    Sessions().push_back(Entry{this, db, std::this_thread::get_id(), std::move(pending)});
  }
  sqlite3_busy_handler(db, WaitForLock, db);
}

SqliteThreadSession::~SqliteThreadSession() {
  std::lock_guard lock(sessions_mutex);
  auto& sessions = Sessions();
  sessions.erase(std::remove_if(sessions.begin(), sessions.end(), [&](const Entry& e) { return e.session == this; }),
                 sessions.end());
}

}  // namespace vrel
