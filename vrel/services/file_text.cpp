/*
 * Reads and writes whole text files, converting between UTF-8 in memory and a named character set
 * on disk. Both directions settle the character set before they open a file, so an unknown name is
 * refused with the disk untouched. Reading loads all bytes, drops a matching mark and converts the
 * rest; writing converts first and then replaces the target by a rename.
 */
#include "vrel/services/file_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/services/file_system.h"

namespace vrel {

namespace {

// Expects the spelling that Canonical returns. Sets without an entry get an empty view, which the
// reader takes as nothing to strip.
std::string_view ByteOrderMark(const std::string& canonical) {
  if (canonical == "utf-8") return "\xEF\xBB\xBF";
  if (canonical == "utf-16le") return "\xFF\xFE";
  if (canonical == "utf-16be") return "\xFE\xFF";
  return {};
}

std::string Canonical(std::string_view charset) {
  std::string canonical = NormalizeCharset(charset);
  if (canonical.empty()) Raise(err::kInvalidCall, "Unknown character set: " + std::string(charset));
  return canonical;
}

[[noreturn]] void FailErrno(int error, int fallback, std::string_view path) {
  // Permission errors win over the caller's fallback, which is 53 for reading and 76 for writing.
  int number = (error == EACCES || error == EPERM || error == EROFS) ? err::kPermissionDenied : fallback;
  Raise(number, std::string(number == err::kPermissionDenied ? "Permission denied" :
                            number == err::kFileNotFound     ? "File not found"
                                                        : "Path not found") +
                    ": " + std::string(path));
}

}  // namespace

std::string ReadTextFile(std::string_view physical_path, std::string_view charset) {
  std::string canonical = Canonical(charset);
  std::string posix = PosixFilePath(physical_path);
  std::ifstream in(posix, std::ios::binary);
  // errno is passed on at once, since further library calls could overwrite it.
  if (!in) FailErrno(errno, err::kFileNotFound, physical_path);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) FailErrno(errno, err::kFileNotFound, physical_path);
  std::string_view mark = ByteOrderMark(canonical);
  std::string_view body = bytes;
  if (!mark.empty() && body.starts_with(mark)) body.remove_prefix(mark.size());
  return ToUtf8(body, canonical);
}

void WriteTextFile(std::string_view physical_path, std::string_view text, std::string_view charset) {
  // The conversion comes before any disk access, so if it raises, the old file is still in place.
  std::string bytes = FromUtf8(text, Canonical(charset));
  std::string posix = PosixFilePath(physical_path);
  // The host's stream refuses to overwrite a write-protected file; renaming would not notice.
  struct stat st {};
  if (stat(posix.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) FailErrno(EACCES, err::kPathNotFound, physical_path);
  static std::atomic<unsigned> counter{0};
  // The process id keeps processes apart and the counter keeps calls within one process apart.
  // Staying in the target's folder keeps the rename on one file system, where it replaces the
  // target in a single step.
  std::string temporary = posix + ".vrel-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) FailErrno(errno, err::kPathNotFound, physical_path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk as late as this, so the stream is tested after closing; a
    // full disk can first show up here.
    out.close();
    if (!out) {
      int error = errno;
      std::remove(temporary.c_str());
      FailErrno(error, err::kPathNotFound, physical_path);
    }
  }
  if (std::rename(temporary.c_str(), posix.c_str()) != 0) {
    // Saved first, because the cleanup on the next line may change errno.
    int error = errno;
    std::remove(temporary.c_str());
    FailErrno(error, err::kPathNotFound, physical_path);
  }
}

}  // namespace vrel
