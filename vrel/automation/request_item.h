// One item of a request collection as scripts get it (Request.QueryString("a"), Request.Form("a"),
// Request("a")): every value sent under the name, read as their text joined by ", " wherever a
// value is needed (Empty when nothing was sent), with Count and Item(i) from 1.
//
//   var tags = Request.Form("tag");      // tag=a&tag=b
//   tags.Count                           // 2
//   tags.Item(2)                         // "b"
//   tags + ""                            // "a, b"
#pragma once

#include <string>
#include <vector>

#include "vrel/base/object.h"

namespace vrel {

ObjectPtr NewRequestItem(std::vector<std::string> values);

}  // namespace vrel
