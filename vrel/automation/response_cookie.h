// A cookie of the response as scripts set it (Response.Cookies("u")): its value, or values under
// keys, and when it expires, for which path and domain, whether only over HTTPS.
//
//   Response.Cookies("u") = "a";                 // the cookie's value
//   Response.Cookies("u")("name") = "张三";       // a key: the cookie is sent as name=...&city=...
//   Response.Cookies("u").Expires = new Date(2030, 0, 1);
//   Response.Cookies("u").Path = "/admin"; .Domain = "example.com"; .Secure = true;
//   Response.Cookies("u").HasKeys                // true once a key is set
// Setting the value drops the keys and setting a key drops the value, as the classic host does.
#pragma once

#include <memory>
#include <string>

#include "vrel/base/object.h"

namespace vrel {

class Response;

ObjectPtr NewResponseCookie(std::shared_ptr<Response> response, std::string name);

}  // namespace vrel
