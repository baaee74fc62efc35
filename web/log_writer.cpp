#include "web/log_writer.h"

namespace vrel::web {
namespace {

// Beyond this much text a write happens at once, so that a flood of requests cannot grow the buffer
// without bound between two ticks.
constexpr size_t kFlushBytes = 1 << 20;

}  // namespace

LogWriter::LogWriter(std::ostream& out, std::chrono::milliseconds interval)
    : out_(out), interval_(interval), thread_([this] { Run(); }) {}

LogWriter::~LogWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LogWriter::Line(const std::string& line) {
  bool full;
  {
    std::lock_guard lock(mutex_);
    pending_ += line;
    pending_ += '\n';
    full = pending_.size() >= kFlushBytes;
  }
  if (full) wake_.notify_one();
}

void LogWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, interval_, [this] { return stopping_ || pending_.size() >= kFlushBytes; });
    std::string text;
    text.swap(pending_);
    bool stop = stopping_;
    lock.unlock();
    if (!text.empty()) {
      out_ << text;
      out_.flush();
    }
    if (stop) return;
    lock.lock();
  }
}

}  // namespace vrel::web
