// Page scripts as programs for the engine.
//
// A ".js" page is a program as it stands. Any other page is read in the classic page format with
// JScript as its language: text outside the delimiters is written to the response as it stands,
// "<% code %>" runs, "<%= expression %>" writes the expression's value, "<%@ ... %>" is a
// directive (only Language="JScript" is accepted) and <!--#include file="..."--> or
// <!--#include virtual="..."--> put in another file's contents, in the same format, once per
// directive. "file" is relative to the including file, "virtual" to the site root when it starts
// with "/"; neither may leave the site. Sources are UTF-8 (with or without a byte-order mark) or,
// when they are not valid UTF-8, in the code page the page's first directive declares (CodePage=936)
// or else the site's; a page's includes are read as the page is.
//
// The program is JScript as the classic engine reads it: conditional compilation is applied
// (jscript_conditional.h) and assignments to calls are rewritten (jscript_default_put.h), over the
// whole program, since a page's blocks are one script. Neither moves a line.
//
// The program keeps a map from its lines to the file and line each came from, so that an error
// is reported where the author wrote the code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vrel/automation/file_stamp.h"
#include "vrel/automation/script_failure.h"

namespace vrel {

// The name the program uses for its own writes of text and values.
inline constexpr std::string_view kWriteFunction = "__vrel_w";

class LineMap {
 public:
  // Index of a file (its site path) in files().
  int AddFile(std::string site_path);
  // The next line of the program comes from `line` of file `file`.
  void AddLine(int file, int line);

  struct Origin {
    std::string file;
    int line = 0;
  };
  // Where line `program_line` (from 1) came from; the page itself and line 0 when out of range.
  Origin Locate(int program_line) const;

  const std::vector<std::string>& files() const { return files_; }

 private:
  struct Line {
    int file;
    int line;
  };
  std::vector<std::string> files_;
  std::vector<Line> lines_;
};

struct PageProgram {
  std::string code;  // UTF-8
  // The code before assignments to calls are rewritten (conditional compilation applied): what a
  // checking tool reads, so that Response.Foo("x") = 1 still names Response.Foo.
  std::string code_as_written;
  LineMap lines;
  std::vector<FileStamp> files_read;  // the page and every file it includes
};

// The text of a page file's bytes as the loader reads it: without a UTF-8 byte-order mark, as it
// stands when it is valid UTF-8, else decoded from `codepage`.
std::string DecodePageSource(std::string bytes, std::string_view codepage);

// The file a site path ("/inc/config.asp") names in the site's folder.
std::string SiteFilePath(const std::string& site_root, const std::string& site_path);

// Reads the page at `site_path` ("/news.asp") of the site whose folder is `site_root`. A missing
// page or include, an include outside the site or including itself, a "<%" without "%>" and a
// language other than JScript raise LocatedScriptError.
// With `include_problems`, an include directive that is not well formed, leaves the site, includes
// itself or names a missing file is recorded there instead and left out, and the page is read on:
// a checker lists every one of them at once.
PageProgram LoadPageProgram(const std::string& site_root, std::string_view site_path, std::string_view codepage,
                            std::vector<LocatedScriptError>* include_problems = nullptr);

}  // namespace vrel
