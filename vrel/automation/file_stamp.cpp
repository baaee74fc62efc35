#include "vrel/automation/file_stamp.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

namespace vrel {
namespace {

// How recent a modification time must be for its file to be compared by content.
constexpr int64_t kRacyWindowNs = 3'000'000'000;

bool Stat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

int64_t MtimeNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

uint64_t Hash(const std::string& bytes) { return std::hash<std::string>{}(bytes); }

}  // namespace

std::optional<std::string> ReadStampedFile(const std::string& path, FileStamp& stamp) {
  struct stat st;
  // The stamp is taken before the read: a change during the read then shows as a changed file.
  if (!Stat(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  std::optional<std::string> bytes = ReadAll(path);
  if (!bytes) return std::nullopt;
  stamp.path = path;
  stamp.mtime_ns = MtimeNs(st);
  stamp.size = st.st_size;
  stamp.inode = st.st_ino;
  stamp.content_hash = Hash(*bytes);
  return bytes;
}

bool FileStamp::Unchanged() const {
  struct stat st;
  if (!Stat(path, st) || MtimeNs(st) != mtime_ns || st.st_size != size || st.st_ino != inode) return false;
  if (NowNs() - mtime_ns >= kRacyWindowNs) return true;
  std::optional<std::string> bytes = ReadAll(path);
  return bytes && Hash(*bytes) == content_hash;
}

}  // namespace vrel
