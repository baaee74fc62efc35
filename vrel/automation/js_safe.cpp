/*
 * Copies the object and key above the caller's values and makes the access inside duk_safe_call,
 * which swaps those copies for a single slot holding either the result or the thrown error.
 */
#include "vrel/automation/js_safe.h"

namespace vrel::js {
namespace {

// [obj key] -> [value]
duk_ret_t GetProp(duk_context* ctx, void*) {
  duk_get_prop(ctx, -2);
  return 1;
}

// [obj key value] -> []
duk_ret_t PutProp(duk_context* ctx, void*) {
  duk_put_prop(ctx, -3);
  return 0;
}

}  // namespace

bool SafeGet(duk_context* ctx, duk_idx_t obj, std::string_view key) {
  obj = duk_normalize_index(ctx, obj);
  duk_dup(ctx, obj);
  duk_push_lstring(ctx, key.data(), key.size());
  return duk_safe_call(ctx, GetProp, nullptr, 2, 1) == DUK_EXEC_SUCCESS;
}

bool SafeGetIndex(duk_context* ctx, duk_idx_t obj, duk_uarridx_t index) {
  obj = duk_normalize_index(ctx, obj);
  duk_dup(ctx, obj);
  duk_push_uint(ctx, index);
  return duk_safe_call(ctx, GetProp, nullptr, 2, 1) == DUK_EXEC_SUCCESS;
}

bool SafePut(duk_context* ctx, duk_idx_t obj, std::string_view key) {
  obj = duk_normalize_index(ctx, obj);
  duk_dup(ctx, obj);
  duk_push_lstring(ctx, key.data(), key.size());
  duk_pull(ctx, -3);  // [obj key value]
  // PutProp returns nothing, yet one result is requested so that an error has a slot to land in;
  // on success that slot holds undefined and is popped.
  if (duk_safe_call(ctx, PutProp, nullptr, 3, 1) != DUK_EXEC_SUCCESS) return false;
  duk_pop(ctx);
  return true;
}

}  // namespace vrel::js
