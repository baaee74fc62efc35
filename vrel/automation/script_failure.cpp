#include "vrel/automation/script_failure.h"

namespace vrel {

std::string ScriptFailure::Text() const {
  std::string text = file.empty() ? std::string("(page)") : file;
  if (line > 0) text += ", line " + std::to_string(line);
  return text + ": error " + std::to_string(number) + ": " + description;
}

}  // namespace vrel
