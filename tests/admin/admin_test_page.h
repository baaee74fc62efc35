// Helpers for the administration HTML tests: a request for a page of the administration area and
// the text a page wrote.
#pragma once

#include <functional>
#include <string>

#include "tests/support/lib_page.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"

namespace vrel::testing {

inline PageRequest AdminPage(std::string script = "/admin/news.asp", std::string query = "",
                             NameValues form = {}) {
  PageRequest request;
  request.script_name = std::move(script);
  request.query_string = std::move(query);
  request.form = std::move(form);
  return request;
}

// The body that `page` wrote when run for `request` on a fresh host. As a site's configuration
// include would, the page first assigns the settings that creating a Lib leaves as they were.
inline std::string Written(const PageRequest& request, const std::function<void(Lib&)>& page,
                           PageEnding ending = RunsToItsEnd()) {
  return RunLibPage(
             request,
             [&](Lib& lib) {
               lib.Prm->Help = "";
               lib.Prm->SearchValues = "";
               page(lib);
             },
             ending)
      .body;
}

inline std::string Written(const std::function<void(Lib&)>& page, PageEnding ending = RunsToItsEnd()) {
  return Written(AdminPage(), page, ending);
}

}  // namespace vrel::testing
