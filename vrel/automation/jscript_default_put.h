// Assignment to a call, JScript's way of setting a default member: Session("x") = 5,
// Application("n") += 1, Session.Contents("k") = v, rs("title") = t, d("u")("name") = "a",
// Session("n")++. The engine refuses a call on the left of an assignment, so the page compiler
// turns the call into a reference whose property `v` reads the call and assigns through it:
//
//   Session("x") = 5             ->  __vrel_ref(Session,void 0,"x").v = 5
//   Session.Contents("k") += 1   ->  __vrel_ref(Session,"Contents","k").v += 1
//   a[i]("k") = 1                ->  __vrel_ref(a,(i),"k").v = 1
//
// Only the left-hand side changes: the engine itself evaluates the callee, the arguments and then
// the right-hand side, once each, reads before a compound assignment, and gives the assigned value
// as the expression's value. The rewrite inserts text and replaces single tokens, never a line
// break, so every line keeps its number. An "=" inside a string, comment or regular expression,
// and "==", "===", "!=", "<=", ">=" and "=>" are left alone.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

// The global the rewritten program calls, (object, member name, args...) with no name (undefined)
// for the object's default member, and the property of the reference it returns.
inline constexpr std::string_view kReferenceFunction = "__vrel_ref";
inline constexpr std::string_view kReferenceValue = "v";

// `code` with each assignment (plain or compound) and each increment or decrement of a call
// rewritten as above; the same text when there is none.
std::string RewriteAssignmentsToCalls(std::string_view code);

}  // namespace vrel
