/*
 * Converts values between the script engine's stack and the library's Variant. ToVariant enters
 * Convert at depth zero, and Convert recurses through ObjectVariant and ArrayVariant, passing the
 * depth along. PushVariant goes the other way. Wrappers are opened on the way through, so a
 * proxied library object or a script object of the running page comes back as itself instead of
 * being wrapped twice. Errors thrown by script during a conversion leave as ScriptObjectError.
 */
#include "vrel/automation/js_values.h"

#include <cmath>
#include <ctime>

#include "vrel/automation/cesu8.h"
#include "vrel/automation/js_engine.h"
#include "vrel/automation/js_proxy.h"
#include "vrel/automation/js_realm.h"
#include "vrel/automation/js_safe.h"
#include "vrel/automation/js_script_object.h"
#include "vrel/automation/js_vbarray.h"
#include "vrel/base/date_value.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"

namespace vrel::js {
namespace {

// Deeper than any real data; an array that holds itself gets here.
constexpr int kMaxDepth = 64;
// More elements than a script array can sensibly be turned into (a sparse array's length).
constexpr double kMaxElements = 16 * 1024 * 1024;

Variant NumberVariant(double d) {
  // Whole numbers that fit 32 bits become integers: 3.0 gives 3, while 3.5 and 2147483648 stay
  // doubles. NaN fails the comparisons and stays a double too.
  if (d >= -2147483648.0 && d <= 2147483647.0 && std::trunc(d) == d) return Variant(static_cast<int32_t>(d));
  return Variant(d);
}

// Script time values count milliseconds since 1970 in universal time; their calendar parts in
// the host's local time are the parts of the library's date.
Variant DateVariant(double ms) {
  if (!std::isfinite(ms)) Raise(err::kTypeMismatch);
  // Rounds down, not toward zero, so times before 1970 fall in the right second: -1 ms gives
  // second -1, where truncation would give 0. The milliseconds are dropped.
  std::time_t seconds = static_cast<std::time_t>(std::floor(ms / 1000.0));
  std::tm parts{};
  if (!localtime_r(&seconds, &parts)) Raise(err::kOverflow);
  std::optional<double> serial = SerialFromParts(
      {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec});
  if (!serial) Raise(err::kOverflow);
  return Variant::Date(*serial);
}

double TimeValueOf(double serial) {
  DateParts parts = SplitSerial(serial);
  std::tm tm{};
  tm.tm_year = parts.year - 1900;
  tm.tm_mon = parts.month - 1;
  tm.tm_mday = parts.day;
  tm.tm_hour = parts.hour;
  tm.tm_min = parts.minute;
  tm.tm_sec = parts.second;
  // Lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm)) * 1000.0;
}

Variant BytesVariant(const unsigned char* data, size_t size) {
  std::vector<Variant> bytes;
  bytes.reserve(size);
  for (size_t i = 0; i < size; ++i) bytes.push_back(Variant::Byte(data[i]));
  return VariantArray(std::move(bytes));
}

Variant Convert(duk_context* ctx, duk_idx_t index, int depth);

Variant ArrayVariant(duk_context* ctx, duk_idx_t index, int depth) {
  if (!SafeGet(ctx, index, "length")) ThrowScriptValue(ctx);
  double length = duk_get_number(ctx, -1);
  duk_pop(ctx);
  // Written as a negation so that NaN, which duk_get_number gives for a length that is not a
  // number, also counts as zero.
  if (!(length >= 0)) length = 0;
  if (length > kMaxElements) Raise(err::kOutOfMemory);
  std::vector<Variant> items;
  items.reserve(static_cast<size_t>(length));
  for (duk_uarridx_t i = 0; i < static_cast<duk_uarridx_t>(length); ++i) {
    // A hole reads as undefined unless a prototype supplies a value, so [1,,3] becomes 1, Empty,
    // 3.
    if (!SafeGetIndex(ctx, index, i)) ThrowScriptValue(ctx);
    items.push_back(Convert(ctx, -1, depth + 1));
    duk_pop(ctx);
  }
  return VariantArray(std::move(items));
}

// The order of the tests matters: wrappers this layer made are recognised and opened first, then
// arrays and buffers are copied, then dates are tried. What remains, functions and plain objects,
// is not copied but held by reference as a ScriptObject.
Variant ObjectVariant(duk_context* ctx, duk_idx_t index, int depth) {
  if (ObjectPtr object = ProxiedObject(ctx, index)) return Variant(std::move(object));
  if (const Variant* array = VBArrayOf(ctx, index)) return *array;
  if (IsByRefBox(ctx, index)) {
    if (!SafeGet(ctx, index, "value")) ThrowScriptValue(ctx);
    // Counting the box as a level stops a box that holds itself at the depth limit.
    Variant value = Convert(ctx, -1, depth + 1);
    duk_pop(ctx);
    return value;
  }
  if (duk_is_array(ctx, index)) return ArrayVariant(ctx, index, depth);
  if (duk_is_buffer_data(ctx, index)) {
    duk_size_t size = 0;
    auto* data = static_cast<const unsigned char*>(duk_get_buffer_data(ctx, index, &size));
    return BytesVariant(data, size);
  }
  if (!duk_is_function(ctx, index)) {
    duk_dup(ctx, index);
    // An object counts as a date when the helper succeeds with a number; otherwise its result or
    // error is popped and the object is wrapped.
    if (ThreadEngine().CallHelper(ctx, "getTime", 1) && duk_is_number(ctx, -1)) {
      double ms = duk_get_number(ctx, -1);
      duk_pop(ctx);
      return DateVariant(ms);
    }
    duk_pop(ctx);
  }
  return ObjectPtr(std::make_shared<ScriptObject>(ctx, index));
}

Variant Convert(duk_context* ctx, duk_idx_t index, int depth) {
  // The outermost value has depth 0, so depth 64 still converts and 65 raises.
  if (depth > kMaxDepth) Raise(err::kOutOfStackSpace);
  // Nested conversions push onto the same stack, which would shift the meaning of a negative
  // index.
  index = duk_normalize_index(ctx, index);
  switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED: return Variant();
    case DUK_TYPE_NULL: return Variant::Null();
    case DUK_TYPE_BOOLEAN: return Variant(duk_get_boolean(ctx, index) != 0);
    case DUK_TYPE_NUMBER: return NumberVariant(duk_get_number(ctx, index));
    case DUK_TYPE_STRING: {
      // Duktape reports symbols as strings, but their internal bytes are not text.
      if (duk_is_symbol(ctx, index)) Raise(err::kTypeMismatch);
      duk_size_t length = 0;
      const char* text = duk_get_lstring(ctx, index, &length);
      return Variant(Cesu8ToUtf8(std::string_view(text, length)));
    }
    case DUK_TYPE_BUFFER: {
      duk_size_t size = 0;
      auto* data = static_cast<const unsigned char*>(duk_get_buffer(ctx, index, &size));
      return BytesVariant(data, size);
    }
    case DUK_TYPE_LIGHTFUNC: return ObjectPtr(std::make_shared<ScriptObject>(ctx, index));
    case DUK_TYPE_OBJECT: return ObjectVariant(ctx, index, depth);
    default: Raise(err::kTypeMismatch);
  }
}

void PushDate(duk_context* ctx, double serial) {
  // The realm's own reference to the constructor is used, so a page that reassigns the global Date
  // does not affect this.
  PushRealmValue(ctx, "Date");
  duk_push_number(ctx, TimeValueOf(serial));
  if (duk_pnew(ctx, 1) != DUK_EXEC_SUCCESS) ThrowScriptValue(ctx);
}

}  // namespace

Variant ToVariant(duk_context* ctx, duk_idx_t index) { return Convert(ctx, index, 0); }

void PushVariant(duk_context* ctx, const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty: duk_push_undefined(ctx); return;
    case VarType::Null: duk_push_null(ctx); return;
    case VarType::Boolean: duk_push_boolean(ctx, value.ToBool()); return;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    // Script has one number type, so the exact type is lost on a round trip: a Currency of 2.5
    // comes back as a Double.
    case VarType::Byte: duk_push_number(ctx, value.ToDouble()); return;
    case VarType::Date: PushDate(ctx, value.ToDate()); return;
    case VarType::String: {
      const std::string& text = value.Str();
      // Text within the basic plane has the same bytes in UTF-8 and CESU-8 and is pushed without a
      // copy. Other characters differ: U+1F600 takes four bytes in UTF-8 and six, as a surrogate
      // pair, in CESU-8.
      if (IsPlainBmpText(text)) {
        duk_push_lstring(ctx, text.data(), text.size());
        return;
      }
      std::string converted = Utf8ToCesu8(text);
      duk_push_lstring(ctx, converted.data(), converted.size());
      return;
    }
    case VarType::Object: {
      ObjectPtr object = value.ToObject();
      if (!object) {
        duk_push_null(ctx);
        return;
      }
      // Push fails for a script object of an ended page or another thread; it is then proxied like
      // other objects, and using it raises the error from Invoke.
      if (auto* script = dynamic_cast<ScriptObject*>(object.get()); script && script->Push(ctx)) return;
      PushProxy(ctx, std::move(object));
      return;
    }
    // Arrays go out as VBArray objects, so a script array that passed through ToVariant does not
    // return as a script array.
    case VarType::Array: PushVBArray(ctx, value); return;
  }
  duk_push_undefined(ctx);
}

}  // namespace vrel::js
