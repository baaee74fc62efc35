#include "vrel/automation/js_vbarray.h"

#include "vrel/automation/js_engine.h"
#include "vrel/automation/js_hidden_keys.h"
#include "vrel/automation/js_native.h"
#include "vrel/automation/js_realm.h"
#include "vrel/automation/js_values.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"

namespace vrel::js {
namespace {

const VariantArray& This(duk_context* ctx) {
  duk_push_this(ctx);
  const Variant* array = VBArrayOf(ctx, -1);
  duk_pop(ctx);
  if (!array) Raise(err::kTypeMismatch, "VBArray expected");
  return array->Array();
}

int Dimension(duk_context* ctx) {
  if (duk_is_undefined(ctx, 0)) return 1;
  return ToVariant(ctx, 0).ToInteger();
}

duk_ret_t UBound(duk_context* ctx) {
  duk_push_int(ctx, This(ctx).UBound(Dimension(ctx)));
  return 1;
}

duk_ret_t LBound(duk_context* ctx) {
  duk_push_int(ctx, This(ctx).LBound(Dimension(ctx)));
  return 1;
}

duk_ret_t Dimensions(duk_context* ctx) {
  duk_push_int(ctx, This(ctx).Dimensions());
  return 1;
}

duk_ret_t GetItem(duk_context* ctx) {
  const VariantArray& array = This(ctx);
  int32_t i = ToVariant(ctx, 0).ToLong();
  if (duk_get_top(ctx) > 1 && !duk_is_undefined(ctx, 1)) {
    PushVariant(ctx, array.At(i, ToVariant(ctx, 1).ToLong()));
  } else {
    PushVariant(ctx, array.At(i));
  }
  return 1;
}

duk_ret_t ToArray(duk_context* ctx) {
  const VariantArray& array = This(ctx);
  duk_push_array(ctx);
  duk_uarridx_t i = 0;
  for (const Variant& item : array.Elements()) {
    PushVariant(ctx, item);
    duk_put_prop_index(ctx, -2, i++);
  }
  return 1;
}

// new VBArray(vbarray): a VBArray again, sharing the elements.
duk_ret_t Construct(duk_context* ctx) {
  const Variant* array = VBArrayOf(ctx, 0);
  if (!array) Raise(err::kTypeMismatch, "VBArray expected");
  PushVBArray(ctx, *array);
  return 1;
}

duk_ret_t Finalize(duk_context* ctx) {
  if (GetHidden(ctx, 0, HiddenKey::Array)) delete static_cast<Variant*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  // A finalizer a script calls by hand must not free the array twice.
  duk_push_pointer(ctx, nullptr);
  PutHidden(ctx, 0, HiddenKey::Array);
  return 0;
}

}  // namespace

void PushVBArrayFinalizer(duk_context* ctx) { duk_push_c_function(ctx, Finalizer<Finalize>, 2); }

const Variant* VBArrayOf(duk_context* ctx, duk_idx_t index) {
  if (!duk_is_object(ctx, index)) return nullptr;
  const Variant* array = nullptr;
  if (GetHidden(ctx, index, HiddenKey::Array)) array = static_cast<const Variant*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  return array;
}

void PushVBArray(duk_context* ctx, const Variant& array) {
  duk_push_object(ctx);
  PushRealmValue(ctx, "VBArray");
  duk_set_prototype(ctx, -2);
  duk_push_pointer(ctx, new Variant(array));
  PutHidden(ctx, -2, HiddenKey::Array);
  ThreadEngine().PushStashed(ctx, "arrayFinalizer");
  duk_set_finalizer(ctx, -2);
}

void PushVBArrayPrototype(duk_context* ctx) {
  struct Method {
    const char* name;
    duk_c_function function;
    duk_idx_t nargs;
  };
  const Method kMethods[] = {
      {"ubound", Native<UBound>, 1},    {"lbound", Native<LBound>, 1},  {"getItem", Native<GetItem>, 2},
      {"toArray", Native<ToArray>, 0},  {"dimensions", Native<Dimensions>, 0},
  };
  duk_push_c_function(ctx, Native<Construct>, 1);
  duk_push_object(ctx);
  for (const Method& m : kMethods) {
    duk_push_c_function(ctx, m.function, m.nargs);
    duk_put_prop_string(ctx, -2, m.name);
  }
  duk_dup(ctx, -1);
  duk_put_prop_string(ctx, -3, "prototype");
  duk_dup(ctx, -2);
  duk_put_prop_string(ctx, -2, "constructor");
  duk_swap(ctx, -1, -2);
  duk_put_global_string(ctx, "VBArray");
}

}  // namespace vrel::js
