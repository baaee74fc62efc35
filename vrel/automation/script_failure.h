// What a host learns about a page script that failed: the error and the place it came from.
#pragma once

#include <string>

#include "vrel/base/error.h"

namespace vrel {

struct ScriptFailure {
  int number = 0;
  std::string description;
  std::string file;  // site path of the page or included file ("/inc/config.asp"); may be empty
  int line = 0;      // from 1; 0 when unknown

  // "/news.asp, line 4: error 13: Type mismatch"
  std::string Text() const;
};

// A ScriptError that knows where in a page it arose: an error thrown by script code that a call
// back into the script passed on, or a fault in a page's source (a missing include).
class LocatedScriptError : public ScriptError {
 public:
  LocatedScriptError(int number, std::string description, std::string file, int line)
      : ScriptError(number, std::move(description)), file_(std::move(file)), line_(line) {}

  const std::string& file() const { return file_; }
  int line() const { return line_; }
  ScriptFailure Failure() const { return {number(), description(), file_, line_}; }

 private:
  std::string file_;
  int line_;
};

}  // namespace vrel
