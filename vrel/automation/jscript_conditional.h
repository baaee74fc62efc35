// JScript's conditional compilation, applied to a program before the engine reads it.
//
// @cc_on turns it on, and so do @if and @set; until then the program stands as written, comments
// and all. Once on:
//   - the text of a comment opened with "/*@" (up to "@*/") or "//@" is code;
//   - @if (condition) ... [@elif (condition) ...] [@else ...] @end keeps the text of the branch
//     whose condition holds (nested as deep as need be) and blanks the others;
//   - @set @name = term defines a variable: a number or a boolean, from a constant, a variable or
//     a parenthesized expression, each after any unary operators;
//   - @name in the code is the variable's value; a variable never set is NaN.
// Conditions take numbers, true and false, variables and JavaScript's operators on them
// (! ~ - + * / % << >> >>> < <= > >= == != === !== & ^ | && ||, parentheses). The predefined
// variables are those of JScript 5.8 in a 32-bit worker process of a Windows server (the Jet
// provider that sites of this kind use for Access exists only in 32 bits): @_jscript (true),
// @_jscript_version (5.8), @_jscript_build (as ScriptEngineBuildVersion() gives it), @_win32 and
// @_x86 (true); the other platforms' (@_win16, @_win64, @_amd64, @_mac, ...) are NaN.
// Directives and delimiters become blanks and every line break stays, so that each line keeps its
// number.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

inline constexpr double kJscriptVersion = 5.8;
inline constexpr int kJscriptBuild = 16385;

// `code` as JScript compiles it; the same text when it does not use conditional compilation. A
// directive that is not well formed raises LocatedScriptError with the JScript syntax error
// (1029 "Expected '@end'", ...), no file and the line of `code` (from 1) where it stands.
std::string ApplyConditionalCompilation(std::string_view code);

}  // namespace vrel
