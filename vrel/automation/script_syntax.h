// Whether a page program compiles, without running it: what `vrel check` reports as a syntax
// error, at the line of the program the engine names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vrel {

struct ScriptSyntaxError {
  int line = 0;  // of the program
  std::string message;
};

std::optional<ScriptSyntaxError> CheckScriptSyntax(std::string_view code, const std::string& name);

}  // namespace vrel
