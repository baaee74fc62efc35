/*
 * Reserves a uniquely named file next to the target, lets the caller fill it by path, and then
 * either renames it to the target or unlinks it on destruction.
 */
#include "vrel/migration/staged_file.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "vrel/migration/import_error.h"

namespace vrel {

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {
  // mkstemp replaces the X's in place, so pattern afterwards holds the real name. Staying in the
  // target's folder keeps the rename within one file system.
  std::string pattern = target_ + ".partial-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw ImportError("cannot create '" + target_ + "': " + std::strerror(errno));
  // mkstemp makes the file private; the database gets the permissions any new file would.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  temporary_ = pattern;
}

StagedFile::~StagedFile() {
  if (committed_) return;
  ::unlink(temporary_.c_str());
  ::unlink((temporary_ + "-journal").c_str());
}

void StagedFile::Commit(bool replace) {
  int rc = replace ? ::rename(temporary_.c_str(), target_.c_str())
                   : ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
  if (rc != 0) {
    if (errno == EEXIST) throw OutputExistsError(target_);
    throw ImportError("cannot write '" + target_ + "': " + std::strerror(errno));
  }
  committed_ = true;
}

}  // namespace vrel
