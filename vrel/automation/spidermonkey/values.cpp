#include "vrel/automation/spidermonkey/values.h"

#include <js/Array.h>
#include <js/Date.h>
#include <js/PropertyAndElement.h>
#include <js/experimental/TypedData.h>
#include <jsfriendapi.h>

#include <cmath>

#include "vrel/automation/spidermonkey/proxy.h"
#include "vrel/automation/spidermonkey/realm.h"
#include "vrel/automation/spidermonkey/jscript_dates.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/text.h"
#include "vrel/automation/spidermonkey/vbarray.h"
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
  if (d >= -2147483648.0 && d <= 2147483647.0 && std::trunc(d) == d) return Variant(static_cast<int32_t>(d));
  return Variant(d);
}

// Script time values count milliseconds since 1970 in universal time; their calendar parts in
// the host's local time are the parts of the library's date.
Variant DateVariant(double ms) {
  if (!std::isfinite(ms)) Raise(err::kTypeMismatch);
  std::optional<double> serial = LocalSerialOfEpochSeconds(static_cast<int64_t>(std::floor(ms / 1000.0)));
  if (!serial) Raise(err::kOverflow);
  return Variant::Date(*serial);
}

// NaN (an invalid Date) for a date the system's clock cannot place.
double TimeValueOf(double serial) {
  std::optional<int64_t> seconds = EpochSecondsOfLocalParts(SplitSerial(serial));
  return seconds ? static_cast<double>(*seconds) * 1000.0 : std::nan("");
}

Variant Convert(JSContext* cx, JS::HandleValue value, int depth);

Variant ArrayVariant(JSContext* cx, JS::HandleObject array, int depth) {
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) ThrowPending(cx);
  if (length > kMaxElements) Raise(err::kOutOfMemory);
  std::vector<Variant> items;
  items.reserve(length);
  JS::RootedValue item(cx);
  for (uint32_t i = 0; i < length; ++i) {
    if (!JS_GetElement(cx, array, i, &item)) ThrowPending(cx);
    items.push_back(Convert(cx, item, depth + 1));
  }
  return VariantArray(std::move(items));
}

Variant BytesVariant(JSObject* view) {
  std::vector<Variant> bytes;
  JS::AutoCheckCannotGC nogc;
  bool shared = false;
  size_t size = JS_GetArrayBufferViewByteLength(view);
  auto* data = static_cast<const unsigned char*>(JS_GetArrayBufferViewData(view, &shared, nogc));
  bytes.reserve(size);
  for (size_t i = 0; i < size; ++i) bytes.push_back(Variant::Byte(data[i]));
  return VariantArray(std::move(bytes));
}

Variant ObjectVariant(JSContext* cx, JS::HandleValue value, int depth) {
  JS::RootedObject object(cx, &value.toObject());
  if (ObjectPtr proxied = ProxiedObject(object)) {
    if (auto* stands_for = dynamic_cast<const ValueObject*>(proxied.get())) return stands_for->Value();
    return Variant(std::move(proxied));
  }
  if (const Variant* array = VBArrayOf(object)) return *array;
  if (IsByRefBox(object)) {
    JS::RootedValue boxed(cx);
    if (!JS_GetProperty(cx, object, "value", &boxed)) ThrowPending(cx);
    return Convert(cx, boxed, depth + 1);
  }
  bool is_array = false;
  if (!JS::IsArrayObject(cx, object, &is_array)) ThrowPending(cx);
  if (is_array) return ArrayVariant(cx, object, depth);
  if (JS_IsArrayBufferViewObject(object)) return BytesVariant(object);
  bool is_date = false;
  if (!JS::ObjectIsDate(cx, object, &is_date)) ThrowPending(cx);
  if (is_date) {
    double ms = 0;
    if (!::js::DateGetMsecSinceEpoch(cx, object, &ms)) ThrowPending(cx);
    return DateVariant(ms);
  }
  return ObjectPtr(std::make_shared<ScriptObject>(cx, value));
}

Variant Convert(JSContext* cx, JS::HandleValue value, int depth) {
  if (depth > kMaxDepth) Raise(err::kOutOfStackSpace);
  if (value.isUndefined()) return Variant();
  if (value.isNull()) return Variant::Null();
  if (value.isBoolean()) return Variant(value.toBoolean());
  if (value.isInt32()) return Variant(value.toInt32());
  if (value.isDouble()) return NumberVariant(value.toDouble());
  if (value.isString()) return Variant(ScriptStringText(cx, value.toString()));
  if (value.isObject()) return ObjectVariant(cx, value, depth);
  Raise(err::kTypeMismatch);  // a symbol or a big integer
}

}  // namespace

Variant ToVariant(JSContext* cx, JS::HandleValue value) { return Convert(cx, value, 0); }

void ToScriptValue(JSContext* cx, const Variant& value, JS::MutableHandleValue out) {
  switch (value.Type()) {
    case VarType::Empty: out.setUndefined(); return;
    case VarType::Null: out.setNull(); return;
    case VarType::Boolean: out.setBoolean(value.ToBool()); return;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte: out.setNumber(value.ToDouble()); return;
    case VarType::Date: {
      JSObject* date = NewPageDate(cx, JS::TimeClip(TimeValueOf(value.ToDate())));
      if (!date) ThrowPending(cx);
      out.setObject(*date);
      return;
    }
    case VarType::String: {
      JSString* text = NewScriptString(cx, value.Str());
      if (!text) ThrowPending(cx);
      out.setString(text);
      return;
    }
    case VarType::Object: {
      ObjectPtr object = value.ToObject();
      if (!object) {
        out.setNull();
        return;
      }
      if (auto* script = dynamic_cast<ScriptObject*>(object.get()); script && script->Get(cx, out)) return;
      out.setObject(*ProxyFor(cx, std::move(object)));
      return;
    }
    case VarType::Array: out.setObject(*NewVBArray(cx, value)); return;
  }
  out.setUndefined();
}

}  // namespace vrel::js
