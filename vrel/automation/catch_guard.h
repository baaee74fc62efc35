// Makes the catch clauses of a program pass the end of the page on.
//
// When a page ends (Response.End, Die, Go, Alert) the script must not run another statement, yet
// the engine has no uncatchable exception: the end travels as an ordinary one. So every
// `catch (e) {` gets a call at the start of its block, `hook(e);`, which throws the end again
// once the page has ended. The call goes on the same line, so line numbers stay as they were.
// Strings, comments and regular-expression literals are skipped; a slash is read as the start
// of a regular expression where an expression may begin, as the language's grammar decides.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

std::string GuardCatchClauses(std::string_view code, std::string_view hook);

}  // namespace vrel
