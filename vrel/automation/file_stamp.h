// The version of a source file as it was read, to tell later whether the file has changed since.
//
// Modification times have a coarse tick: a file written twice within one tick keeps its time (and
// perhaps its size). So a file whose time lies within a few seconds of the check is compared by
// content as well, until its time is old enough to be trusted on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vrel {

struct FileStamp {
  std::string path;
  int64_t mtime_ns = 0;
  int64_t size = 0;
  uint64_t inode = 0;
  uint64_t content_hash = 0;

  bool Unchanged() const;
};

// Reads a whole file and records its stamp; nullopt when it cannot be read.
std::optional<std::string> ReadStampedFile(const std::string& path, FileStamp& stamp);

}  // namespace vrel
