// Property access on script values that may run script code (getters, proxies, toString), made
// in a protected call so that an error thrown there cannot unwind the caller's C++ frames.
// Each returns false when the access threw, with the error on the stack top in place of the result.
#pragma once

#include <duktape.h>

#include <string_view>

namespace vrel::js {

// Pushes obj[key] (key in CESU-8).
bool SafeGet(duk_context* ctx, duk_idx_t obj, std::string_view key);
// Pushes obj[index].
bool SafeGetIndex(duk_context* ctx, duk_idx_t obj, duk_uarridx_t index);
// obj[key] = the value on the stack top, which is consumed; on failure the error takes its place.
bool SafePut(duk_context* ctx, duk_idx_t obj, std::string_view key);

}  // namespace vrel::js
