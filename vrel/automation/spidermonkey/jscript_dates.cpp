#include "vrel/automation/spidermonkey/jscript_dates.h"

#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/Date.h>
#include <js/PropertyAndElement.h>
#include <jsfriendapi.h>

#include <cmath>
#include <memory>

#include "vrel/automation/member_list.h"
#include "vrel/automation/spidermonkey/error_fields.h"
#include "vrel/automation/spidermonkey/jscript_date_parse.h"
#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/text.h"
#include "vrel/automation/spidermonkey/values.h"
#include "vrel/base/date_value.h"
#include "vrel/base/error.h"

namespace vrel::js {
namespace {

constexpr int kDateExpected = 5006;

// A date as the library's value: what getVarDate gives. Its default member is the value, read
// without arguments: a script keeps it as an object, and writes it as the host writes dates.
class VarDate : public TableObject, public ValueObject {
 public:
  explicit VarDate(double serial) : serial_(serial) {}
  Variant Value() const override { return Variant::Date(serial_); }
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<VarDate> m;
      m.Getter("Value", [](VarDate& d, Args) { return d.Value(); }).Default();
      return MemberTable("Date", m.Take());
    }();
    return table;
  }

 private:
  double serial_;
};

// The function the engine gave, kept in the replacement's reserved slot.
JS::Value Original(const JS::CallArgs& args) { return ::js::GetFunctionNativeReserved(&args.callee(), 0); }

void Parse(JSContext* cx, JS::CallArgs& args) {
  JS::RootedValue original(cx, Original(args));
  JS::RootedValueArray<1> argv(cx);
  argv[0].set(args.get(0));
  if (!JS::Call(cx, JS::UndefinedHandleValue, original, argv, args.rval())) ThrowPending(cx);
  if (!args.rval().isNumber() || !std::isnan(args.rval().toNumber())) return;
  JS::RootedString text(cx, JS::ToString(cx, args.get(0)));
  if (!text) ThrowPending(cx);
  if (std::optional<double> time = ParseJscriptDate(ScriptStringText(cx, text))) args.rval().setNumber(*time);
}

void GetYear(JSContext* cx, JS::CallArgs& args) {
  JS::RootedValue full_year(cx, Original(args));
  if (!JS::Call(cx, args.thisv(), full_year, JS::HandleValueArray::empty(), args.rval())) ThrowPending(cx);
  double year = args.rval().toNumber();
  if (year >= 1900 && year <= 1999) args.rval().setNumber(year - 1900);
}

void GetVarDate(JSContext* cx, JS::CallArgs& args) {
  bool is_date = false;
  JS::RootedObject self(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);
  if (self && !JS::ObjectIsDate(cx, self, &is_date)) ThrowPending(cx);
  if (!is_date) RaiseJscriptError(cx, kDateExpected, "Date object expected");
  double ms = 0;
  if (!::js::DateGetMsecSinceEpoch(cx, self, &ms)) ThrowPending(cx);
  if (!std::isfinite(ms)) {
    args.rval().setNull();
    return;
  }
  // The library's dates are the calendar parts in the host's local time.
  std::optional<double> serial = LocalSerialOfEpochSeconds(static_cast<int64_t>(std::floor(ms / 1000.0)));
  if (!serial) Raise(err::kOverflow);
  ToScriptValue(cx, Variant(ObjectPtr(std::make_shared<VarDate>(*serial))), args.rval());
}

// Replaces `name` of `object` with `native`, which finds the engine's function as Original.
void Replace(JSContext* cx, JS::HandleObject object, const char* name, const char* original_name, JSNative native,
             unsigned nargs) {
  JS::RootedValue original(cx);
  if (!JS_GetProperty(cx, object, original_name, &original)) ThrowPending(cx);
  JSFunction* function = ::js::NewFunctionWithReserved(cx, native, nargs, 0, name);
  if (!function) ThrowPending(cx);
  JS::RootedObject function_object(cx, JS_GetFunctionObject(function));
  ::js::SetFunctionNativeReserved(function_object, 0, original);
  if (!JS_DefineProperty(cx, object, name, function_object, 0)) ThrowPending(cx);
}

void AddJscriptMembers(JSContext* cx, JS::HandleObject date) {
  JS::RootedValue proto_value(cx);
  if (!JS_GetProperty(cx, date, "prototype", &proto_value) || !proto_value.isObject()) ThrowPending(cx);
  JS::RootedObject proto(cx, &proto_value.toObject());
  Replace(cx, date, "parse", "parse", Native<Parse>, 1);
  Replace(cx, proto, "getYear", "getFullYear", Native<GetYear>, 0);
  if (!JS_DefineFunction(cx, proto, "getVarDate", Native<GetVarDate>, 0, 0)) ThrowPending(cx);
}

// The page run whose "Date" binding has been settled, on this thread.
thread_local uint64_t settled_generation = 0;

bool Settled() { return settled_generation == ThreadEngine().generation(); }

// Makes the page's "Date" an ordinary binding of the global: the value the page assigned, or the
// engine's Date with JScript's members.
void Settle(JSContext* cx, bool assigned, JS::MutableHandleValue value) {
  JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
  if (!assigned) {
    JS::RootedObject date(cx);
    if (!JS_GetClassObject(cx, JSProto_Date, &date)) ThrowPending(cx);
    AddJscriptMembers(cx, date);
    value.setObject(*date);
  }
  if (!JS_DefineProperty(cx, global, "Date", value, 0)) ThrowPending(cx);
  settled_generation = ThreadEngine().generation();
}

// The page's "Date" until the page first reads or assigns it. One function is both getter and
// setter (a setter is called with the value).
void DateBinding(JSContext* cx, JS::CallArgs& args) {
  bool assigned = args.length() > 0;
  JS::RootedValue value(cx, assigned ? args[0] : JS::UndefinedValue());
  if (!Settled()) Settle(cx, assigned, &value);
  args.rval().set(value);
}

}  // namespace

JSObject* NewPageDate(JSContext* cx, JS::ClippedTime time) {
  // Making a Date makes the engine's Date class, and the engine's own "Date" binding with it:
  // JScript's members go on first.
  if (!Settled()) {
    JS::RootedValue date(cx);
    Settle(cx, false, &date);
  }
  JSObject* date = JS::NewDateObject(cx, time);
  if (!date) ThrowPending(cx);
  return date;
}

void DefineJscriptDates(JSContext* cx, JS::HandleObject global) {
  JSFunction* binding = JS_NewFunction(cx, Native<DateBinding>, 1, 0, "Date");
  if (!binding) ThrowPending(cx);
  JS::RootedObject binding_object(cx, JS_GetFunctionObject(binding));
  // Defined without asking the global's resolve hook, which would make the engine's Date now.
  if (!JS_DefineProperty(cx, global, "Date", binding_object, binding_object, JSPROP_RESOLVING)) ThrowPending(cx);
}

}  // namespace vrel::js
