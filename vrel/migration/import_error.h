// The failures of an Access import, each with a message for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace vrel {

class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The output file exists and was not to be replaced.
class OutputExistsError : public ImportError {
 public:
  explicit OutputExistsError(const std::string& path) : ImportError("'" + path + "' already exists") {}
};

}  // namespace vrel
