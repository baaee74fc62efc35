#include "vrel/automation/js_error_fields.h"

#include <string_view>
#include <utility>

#include "vrel/automation/js_native.h"
#include "vrel/automation/js_safe.h"
#include "vrel/automation/js_script_object.h"

namespace vrel::js {
namespace {

constexpr char kNumber[] = "number";
constexpr char kDescription[] = "description";

// `this` as an accessor that is not strict code sees it: the global object for none, an object
// for a primitive (which cannot fail for anything but undefined and null).
void PushThisObject(duk_context* ctx) {
  duk_push_this(ctx);
  if (duk_is_null_or_undefined(ctx, -1)) {
    duk_pop(ctx);
    duk_push_global_object(ctx);
  } else {
    duk_to_object(ctx, -1);
  }
}

int NumberOfErrorName(duk_context* ctx, duk_idx_t index) {
  if (!duk_is_string(ctx, index) || duk_is_symbol(ctx, index)) return 0;
  duk_size_t length = 0;
  const char* text = duk_get_lstring(ctx, index, &length);
  std::string_view name(text, length);
  constexpr std::pair<std::string_view, int> kNumbers[] = {
      {"SyntaxError", 1002}, {"ReferenceError", 5009}, {"TypeError", 5007}};
  for (const auto& [error_name, number] : kNumbers) {
    if (name == error_name) return number;
  }
  return 0;
}

duk_ret_t GetNumber(duk_context* ctx) {
  PushThisObject(ctx);
  if (!SafeGet(ctx, -1, "name")) ThrowScriptValue(ctx);
  duk_push_int(ctx, NumberOfErrorName(ctx, -1));
  return 1;
}

duk_ret_t GetDescription(duk_context* ctx) {
  PushThisObject(ctx);
  if (!SafeGet(ctx, -1, "message")) ThrowScriptValue(ctx);
  return 1;
}

// [object value] -> []: the value as the object's own, writable, configurable, not enumerable.
duk_ret_t DefineOwn(duk_context* ctx, void* name) {
  duk_push_string(ctx, static_cast<const char*>(name));
  duk_insert(ctx, -2);
  duk_def_prop(ctx, -3,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                   DUK_DEFPROP_SET_CONFIGURABLE);
  return 0;
}

// A frozen error, or a script proxy, may refuse: the call is protected.
template <const char* Name>
duk_ret_t SetOwn(duk_context* ctx) {
  PushThisObject(ctx);
  duk_dup(ctx, 0);
  if (duk_safe_call(ctx, DefineOwn, const_cast<char*>(Name), 2, 1) != DUK_EXEC_SUCCESS) ThrowScriptValue(ctx);
  return 0;
}

}  // namespace

void DefineErrorFields(duk_context* ctx) {
  struct Field {
    const char* name;
    duk_c_function get;
    duk_c_function set;
  };
  const Field kFields[] = {
      {kNumber, Native<GetNumber>, Native<SetOwn<kNumber>>},
      {kDescription, Native<GetDescription>, Native<SetOwn<kDescription>>},
  };
  duk_get_global_string(ctx, "Error");
  duk_get_prop_string(ctx, -1, "prototype");
  for (const Field& field : kFields) {
    duk_push_string(ctx, field.name);
    duk_push_c_function(ctx, field.get, 0);
    duk_push_c_function(ctx, field.set, 1);
    duk_def_prop(ctx, -4,
                 DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_CLEAR_ENUMERABLE |
                     DUK_DEFPROP_SET_CONFIGURABLE);
  }
  duk_pop_2(ctx);
}

}  // namespace vrel::js
