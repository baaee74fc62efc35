// Page scripts on a host: the entry point a host calls inside its Run callback.
//
//   MemoryHost host(site_root, "gbk");
//   std::optional<ScriptFailure> failure;
//   PageResult result = host.Run(request, [&] { failure = RunPageScript(site_root, "/news.asp", "gbk"); });
//
// The page (".js", or the page format of page_source.h) runs on the calling thread, in a fresh
// global environment of the thread's engine, with the host objects of the running page run. It is
// compiled once per process and again when the page or a file it includes changes. The page ends
// when its code does, or silently at Response.End, Die, Go or Alert. An error the page does not
// catch ends it too and comes back as a ScriptFailure: its number, description, and the file (the
// page or an included file) and line it arose at. A page that runs past Server.ScriptTimeout or
// its script heap fails with ASP 0113 or error 7 (page_limits.h). Objects the page created are
// released before the call returns (a Lib left without Term runs Term then).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vrel/automation/script_failure.h"

namespace vrel {

// `site_root`: the site's POSIX folder; `site_path`: the page's path in the site ("/news.asp");
// `codepage`: the character set of source files that are not UTF-8.
std::optional<ScriptFailure> RunPageScript(const std::string& site_root, std::string_view site_path,
                                           std::string_view codepage = "gbk");

}  // namespace vrel
