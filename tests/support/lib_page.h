// Runs a page that creates one Lib, on the in-memory host: the usual shape of a test of a Lib member.
#pragma once

#include <functional>

#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"

namespace vrel::testing {

inline PageResult RunLibPage(MemoryHost& host, const PageRequest& request,
                             const std::function<void(Lib&)>& page) {
  return host.Run(request, [&] {
    Lib lib;
    page(lib);
  });
}

inline PageResult RunLibPage(const PageRequest& request, const std::function<void(Lib&)>& page) {
  MemoryHost host;
  return RunLibPage(host, request, page);
}

}  // namespace vrel::testing
