// A new file written under a temporary name beside its target and moved into place only when it is
// complete, so that a failed or interrupted write leaves the target as it was and no partial file.
#pragma once

#include <string>

namespace vrel {

class StagedFile {
 public:
  // Creates the empty temporary file; throws ImportError when the target's folder cannot take it.
  explicit StagedFile(std::string target);
  // Removes the temporary file unless it was committed.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::string& temporary_path() const { return temporary_; }

  // Moves the file to the target in one step. Without `replace` an existing target is left alone
  // and the call throws OutputExistsError, even when the target appeared after the checks.
  void Commit(bool replace);

 private:
  std::string target_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace vrel
