// A line writer for the access log: lines are gathered in memory and written to the stream by a
// background thread a few times a second, so that busy workers do not wait on a write per request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace vrel::web {

class LogWriter {
 public:
  explicit LogWriter(std::ostream& out, std::chrono::milliseconds interval = std::chrono::milliseconds(100));
  ~LogWriter();  // writes what is left
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  void Line(const std::string& line);  // any thread

 private:
  void Run();

  std::ostream& out_;
  std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string pending_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vrel::web
