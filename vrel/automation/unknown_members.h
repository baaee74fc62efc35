// The members a JScript program names on objects whose class it is sure of, that the class does
// not have: Request.X, Response.X and Server.X; x.X where x holds nothing but one component the
// program creates by its ProgID (Server.CreateObject("Vrel.Lib"), new ActiveXObject("...")) whose
// class lists its members; lib.DB.X, lib.DB1.X, lib.Prm.X and lib.Fck.X of such a Lib, and db.X
// where db holds nothing but one of those (var db = lib.DB).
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
  std::string object;  // "Response", or what the variable holds: "Vrel.Lib", "ADODB.Connection"
  std::string member;  // as written
  int line = 0;        // lines from the start of the code, from 0
};

std::vector<UnknownMember> UnknownMembers(std::string_view code);

}  // namespace vrel
