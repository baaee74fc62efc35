// Whole text files in a named character set (the text stream of the file members).
//
// The text is UTF-8 inside the library and the named set on disk (vrel/base/charset.h). No
// byte-order mark is written; one at the start of a file read as UTF-8 or UTF-16 is dropped, as
// the host's text stream does, so files saved by editors that write one read cleanly. A file is
// replaced whole: the new text goes to a temporary file beside it that is then renamed over it, so
// a failed write never leaves a half-written file.
//
// Paths are Windows-form physical paths (see file_system.h). Errors raise ScriptError: unknown
// character set 5, missing file 53 (read) or folder 76, permission 70.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

std::string ReadTextFile(std::string_view physical_path, std::string_view charset);
void WriteTextFile(std::string_view physical_path, std::string_view text, std::string_view charset);

}  // namespace vrel
