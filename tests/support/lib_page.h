// Runs a page on the in-memory host (one that creates one Lib: the usual shape of a test of a Lib
// member), and fails the test unless the page ended as the test expects.
//
// Tests put their checks inside the page. A page end (Die, Alert, Go, Response.End, or a database
// that cannot be reached, which ends the page quietly) skips every later check while the host still
// answers 200, so a page must run to its last statement unless the test says it expects the end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <source_location>

#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"

namespace vrel::testing {

// What a test expects of its page's end, and the test's line, which a failure names. Helpers take it
// as their last argument and pass it on, so the line is the test's, not the helper's.
struct PageEnding {
  bool expects_end = false;
  std::source_location where;
};

inline PageEnding RunsToItsEnd(std::source_location where = std::source_location::current()) {
  return {false, where};
}
inline PageEnding EndsEarly(std::source_location where = std::source_location::current()) {
  return {true, where};
}

inline void ExpectEnding(const PageResult& result, const PageEnding& ending) {
  const char* file = ending.where.file_name();
  int line = static_cast<int>(ending.where.line());
  if (ending.expects_end) {
    if (!result.ended) ADD_FAILURE_AT(file, line) << "the page was expected to end early but ran to its end";
  } else if (!result.ran_to_end || result.ended) {
    ADD_FAILURE_AT(file, line) << "the page was ended (Die, Alert, Go, Response.End or a failed connection),"
                               << " so the checks after the end did not run; it wrote: " << result.body;
  }
}

inline PageResult RunPage(MemoryHost& host, const PageRequest& request, const std::function<void()>& page,
                          PageEnding ending = RunsToItsEnd()) {
  PageResult result = host.Run(request, page);
  ExpectEnding(result, ending);
  return result;
}

inline PageResult RunLibPage(MemoryHost& host, const PageRequest& request, const std::function<void(Lib&)>& page,
                             PageEnding ending = RunsToItsEnd()) {
  return RunPage(
      host, request,
      [&] {
        Lib lib;
        page(lib);
      },
      ending);
}

inline PageResult RunLibPage(const PageRequest& request, const std::function<void(Lib&)>& page,
                             PageEnding ending = RunsToItsEnd()) {
  MemoryHost host;
  return RunLibPage(host, request, page, ending);
}

}  // namespace vrel::testing
