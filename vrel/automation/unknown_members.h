// The members a JScript program names on objects whose class it is sure of, that the class does
// not have: Request.X, Response.X and Server.X; lib.X where lib holds the library's Lib
// (Server.CreateObject("Vrel.Lib")) and nothing else; lib.DB.X, lib.DB1.X, lib.Prm.X and
// lib.Fck.X, and db.X where db holds one of those (var db = lib.DB) and nothing else.
//
// A checker must not cry wolf, so a name counts only where the program leaves no doubt: a global
// the program declares or assigns itself is not the host's, and a variable counts as a Lib only
// when every assignment to it is that CreateObject and it is no function's or catch clause's
// parameter. Only the member right after the object (or the companion) is looked at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrel {

struct UnknownMember {
  std::string object;  // "Response", or the class of the variable: "Vrel.Lib"
  std::string member;  // as written
  int line = 0;        // lines from the start of the code, from 0
};

std::vector<UnknownMember> UnknownMembers(std::string_view code);

}  // namespace vrel
