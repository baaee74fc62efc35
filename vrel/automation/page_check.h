// Checking a page script without running it, as a site owner does before moving a site here.
//
// The page is read by the page loader (page_source.h) and its program compiled, not run, by the
// engine; every problem is reported at the file (the page or an include) and line the author
// wrote it at:
//   - include directives that are malformed, missing, outside the site or including themselves
//     (each is listed and left out, and the rest is read on);
//   - what stops the loader: a block without "%>", a language other than JScript (then that is
//     the page's only problem: nothing else of it can be checked);
//   - script syntax errors;
//   - directive attributes the host does not know, and CodePage values it does not know;
//   - source text that is not valid in the page's code page (its CodePage directive, else the
//     site's): the line of the first bad byte sequence of each file;
//   - literal ProgIDs of Server.CreateObject and ActiveXObject that no component is registered for;
//   - members named on Request, Response, Server or a variable holding a Lib that the host does
//     not provide (unknown_members.h).
// When the loader stops, the files it had not reached yet are not known, so only the page itself
// is read for the other problems.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrel {

struct PageProblem {
  std::string file;  // site path: "/inc/config.asp"
  int line = 0;      // from 1; 0 when the problem has no line
  std::string message;

  bool operator==(const PageProblem&) const = default;
};

// `site_root`: the site's POSIX folder; `site_path`: the page ("/news.asp"); `codepage`: the
// site's code page for sources that are not UTF-8. Problems come in the order of the files the
// page reads (the page first), by line.
std::vector<PageProblem> CheckPage(const std::string& site_root, std::string_view site_path,
                                   std::string_view codepage = "gbk");

}  // namespace vrel
