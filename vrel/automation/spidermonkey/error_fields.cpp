#include "vrel/automation/spidermonkey/error_fields.h"

#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/PropertyAndElement.h>
#include <jsfriendapi.h>

#include <cmath>

#include "vrel/automation/spidermonkey/native.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/text.h"

namespace vrel::js {
namespace {

constexpr uint32_t kFacility = 0x800A0000u;

// "'a' is null or not an object": what JScript says when a property of a value that is no object
// is read or written, naming the expression.
JscriptError NotAnObject(std::string_view subject) {
  return {5007, "'" + std::string(subject) + "' is null or not an object"};
}

// The engine's own words for a fault, where they map clearly onto one of JScript's errors: its
// code and description; code 0 when they do not.
JscriptError TypeErrorOf(std::string_view message) {
  // "a is undefined", "a.b is null", "null has no properties"
  for (std::string_view tail : {std::string_view(" is undefined"), std::string_view(" is null"),
                                std::string_view(" has no properties")}) {
    if (message.ends_with(tail) && message.find(' ') == message.size() - tail.size()) {
      return NotAnObject(message.substr(0, message.size() - tail.size()));
    }
  }
  // "can't access property "x", a is undefined"
  if (message.starts_with("can't access property ")) {
    size_t comma = message.find(", ");
    size_t is = message.rfind(" is ");
    if (comma != std::string_view::npos && is != std::string_view::npos && is > comma) {
      return NotAnObject(message.substr(comma + 2, is - comma - 2));
    }
  }
  // A member that is not there, called (o.foo()), is a missing method to JScript; a variable
  // that holds no function, called, is "Function expected".
  if (message.ends_with(" is not a function")) {
    std::string_view callee = message.substr(0, message.size() - 18);
    if (callee.find('.') != std::string_view::npos || callee.ends_with("]")) {
      return {438, "Object doesn't support this property or method"};
    }
    return {5002, "Function expected"};
  }
  if (message.starts_with("invalid 'instanceof' operand")) return {5002, "Function expected"};
  if (message.starts_with("right-hand side of 'in' should be an object")) return {5007, "Object expected"};
  // "Date.prototype.getTime called on incompatible number"
  if (message.find(" called on incompatible ") != std::string_view::npos) {
    struct Expected {
      std::string_view prefix;
      int code;
      const char* description;
    };
    static constexpr Expected kExpected[] = {
        {"Date.", 5006, "Date object expected"},   {"RegExp.", 5016, "Regular Expression object expected"},
        {"Boolean.", 5010, "Boolean expected"},    {"Number.", 5001, "Number expected"},
        {"String.", 5005, "String expected"},      {"Function.", 5002, "Function expected"},
    };
    for (const Expected& expected : kExpected) {
      if (message.starts_with(expected.prefix)) return {expected.code, expected.description};
    }
  }
  return {};
}

// Compile errors: the engine's "missing ; before statement" is JScript's 1004 "Expected ';'".
JscriptError SyntaxErrorOf(std::string_view message) {
  struct Rule {
    std::string_view start;
    int code;
    const char* description;
  };
  static constexpr Rule kRules[] = {
      {"missing ; ", 1004, "Expected ';'"},
      {"missing ( ", 1005, "Expected '('"},
      {"missing ) ", 1006, "Expected ')'"},
      {"missing ] ", 1007, "Expected ']'"},
      {"missing { ", 1008, "Expected '{'"},
      {"missing } ", 1009, "Expected '}'"},
      {"missing : ", 1003, "Expected ':'"},
      {"missing = ", 1011, "Expected '='"},
      {"missing variable name", 1010, "Expected identifier"},
      {"missing name after . operator", 1010, "Expected identifier"},
      {"missing formal parameter", 1010, "Expected identifier"},
      {"function statement requires a name", 1010, "Expected identifier"},
      {"invalid property id", 1028, "Expected identifier, string or number"},
      {"expected property name", 1028, "Expected identifier, string or number"},
      {"unterminated string literal", 1015, "Unterminated string constant"},
      {"unterminated comment", 1016, "Unterminated comment"},
      {"unterminated regular expression literal", 1012, "Expected '/'"},
      {"illegal character", 1014, "Invalid character"},
      {"malformed hexadecimal character escape sequence", 1023, "Expected hexadecimal digit"},
      {"malformed Unicode character escape sequence", 1023, "Expected hexadecimal digit"},
      {"identifier starts immediately after numeric literal", 1013, "Invalid number"},
      {"missing exponent", 1013, "Invalid number"},
      {"missing hexadecimal digits", 1013, "Invalid number"},
      {"return not in function", 1018, "'return' statement outside of function"},
      {"unlabeled break must be inside loop or switch", 1019, "Can't have 'break' outside of loop"},
      {"continue must be inside loop", 1020, "Can't have 'continue' outside of loop"},
      {"duplicate label", 1025, "Label redefined"},
      {"label not found", 1026, "Label not found"},
      {"more than one switch default", 1027, "'default' can only appear once in a 'switch' statement"},
      {"missing while after do-loop body", 1024, "Expected 'while'"},
      {"missing catch or finally after try", 1033, "Expected 'catch'"},
      {"no line break is allowed between 'throw' and its expression", 1035,
       "Throw must be followed by an expression on the same line"},
      // Patterns of new RegExp(...), and literals the compiler reads.
      {"nothing to repeat", 5018, "Unexpected quantifier"},
      {"unterminated parenthetical", 5020, "Expected ')' in regular expression"},
      {"unterminated character class", 5019, "Expected ']' in regular expression"},
      {"invalid regular expression flag", 5017, "Syntax error in regular expression"},
  };
  for (const Rule& rule : kRules) {
    if (message.starts_with(rule.start)) return {rule.code, rule.description};
  }
  // A string that does not end: "... literal contains an unescaped line break", "... literal not
  // terminated before end of script".
  if (message.find("literal contains an unescaped line break") != std::string_view::npos ||
      message.find("literal not terminated") != std::string_view::npos) {
    return {1015, "Unterminated string constant"};
  }
  return {};
}

// `this` as an accessor that is not strict code sees it: the global object for none, an object
// for a primitive.
JSObject* ThisObject(JSContext* cx, const JS::CallArgs& args) {
  if (args.thisv().isNullOrUndefined()) return JS::CurrentGlobalOrNull(cx);
  JS::RootedValue self(cx, args.thisv());
  JSObject* object = JS::ToObject(cx, self);
  if (!object) ThrowPending(cx);
  return object;
}

std::string StringProperty(JSContext* cx, JS::HandleObject object, const char* name) {
  JS::RootedValue value(cx);
  if (!JS_GetProperty(cx, object, name, &value)) ThrowPending(cx);
  if (value.isUndefined()) return "";
  JS::RootedString text(cx, JS::ToString(cx, value));
  if (!text) ThrowPending(cx);
  return ScriptStringText(cx, text);
}

JscriptError ErrorOfThis(JSContext* cx, JS::HandleObject self) {
  return JscriptErrorOf(StringProperty(cx, self, "name"), StringProperty(cx, self, "message"));
}

// One function is both the getter and the setter of a field (a setter is called with the value):
// a page's global makes two functions for the fields instead of four.
template <bool IsNumber>
void Field(JSContext* cx, JS::CallArgs& args) {
  JS::RootedObject self(cx, ThisObject(cx, args));
  if (args.length() > 0) {
    // The value as the object's own: writable, configurable, not enumerable.
    if (!JS_DefineProperty(cx, self, IsNumber ? "number" : "description", args[0], 0)) ThrowPending(cx);
    return;
  }
  JscriptError error = ErrorOfThis(cx, self);
  if (IsNumber) {
    args.rval().setInt32(JscriptNumber(error.code));
    return;
  }
  JSString* text = NewScriptString(cx, error.description);
  if (!text) ThrowPending(cx);
  args.rval().setString(text);
}

// JScript's Error constructor: new Error(number, description) and new Error(number) make an error
// of that number; any other arguments make one as the engine does. The engine's constructor is in
// the reserved slot.
void ConstructError(JSContext* cx, JS::CallArgs& args) {
  JS::RootedValue engine_error(cx, ::js::GetFunctionNativeReserved(&args.callee(), 0));
  JS::RootedObject error(cx);
  bool numbered = args.length() > 0 && args[0].isNumber();
  if (!numbered) {
    if (!JS::Construct(cx, engine_error, JS::HandleValueArray::fromMarkedLocation(args.length(), args.array()),
                       &error)) {
      ThrowPending(cx);
    }
    args.rval().setObject(*error);
    return;
  }
  JS::RootedValueArray<1> message(cx);
  message[0].set(args.get(1).isUndefined() ? JS_GetEmptyStringValue(cx) : args[1]);
  if (!JS::Construct(cx, engine_error, message, &error) || !JS_DefineProperty(cx, error, "number", args[0], 0)) {
    ThrowPending(cx);
  }
  args.rval().setObject(*error);
}

const JSErrorFormatString kTypeErrorFormat = {"JSMSG_JSCRIPT_TYPE_ERROR", "{0}", 1, JSEXN_TYPEERR};

const JSErrorFormatString* TypeErrorFormat(void*, const unsigned) { return &kTypeErrorFormat; }

}  // namespace

int32_t JscriptNumber(int code) {
  if (code <= 0 || code > 0xFFFF) return code;
  return static_cast<int32_t>(kFacility | static_cast<uint32_t>(code));
}

int JscriptCode(double number) {
  if (!std::isfinite(number)) return 0;
  int32_t value = JS::ToInt32(number);
  if ((static_cast<uint32_t>(value) & 0xFFFF0000u) == kFacility) return value & 0xFFFF;
  return value;
}

JscriptError JscriptErrorOf(std::string_view name, std::string_view message) {
  JscriptError error;
  if (name == "ReferenceError") {
    if (message.ends_with(" is not defined") && message.find(' ') == message.size() - 15) {
      return {5009, "'" + std::string(message.substr(0, message.size() - 15)) + "' is undefined"};
    }
    error.code = 5009;
  } else if (name == "TypeError") {
    error = TypeErrorOf(message);
    if (!error.code) error.code = 5007;
  } else if (name == "SyntaxError") {
    error = SyntaxErrorOf(message);
    if (!error.code) error.code = 1002;
  } else if (name == "InternalError" && message == "too much recursion") {
    return {28, "Out of stack space"};
  } else if (name == "RangeError") {
    if (message == "invalid array length") return {5029, "Array length must be a finite positive integer"};
    if (message.starts_with("precision ") && message.ends_with(" out of range")) {
      return {5027, "The precision is out of range"};
    }
  } else if (name == "URIError" && message == "malformed URI sequence") {
    return {5025, "The URI to be decoded is not a valid encoding"};
  }
  if (error.description.empty()) error.description = std::string(message);
  return error;
}

JscriptError JscriptErrorOf(JSContext* cx, JS::HandleObject error) {
  auto read = [&](const char* name) {
    JS::RootedValue value(cx);
    if (!JS_GetProperty(cx, error, name, &value)) {
      JS_ClearPendingException(cx);
      return std::string();
    }
    if (!value.isString()) return std::string();
    return ScriptStringText(cx, value.toString());
  };
  return JscriptErrorOf(read("name"), read("message"));
}

void DefineErrorFields(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject prototype(cx, JS::GetRealmErrorPrototype(cx));
  if (!prototype) ThrowPending(cx);
  JSFunction* number = JS_NewFunction(cx, Native<Field<true>>, 1, 0, "number");
  if (!number) ThrowPending(cx);
  JS::RootedObject number_field(cx, JS_GetFunctionObject(number));
  JSFunction* description = JS_NewFunction(cx, Native<Field<false>>, 1, 0, "description");
  if (!description) ThrowPending(cx);
  JS::RootedObject description_field(cx, JS_GetFunctionObject(description));
  if (!JS_DefineProperty(cx, prototype, "number", number_field, number_field, 0) ||
      !JS_DefineProperty(cx, prototype, "description", description_field, description_field, 0)) {
    ThrowPending(cx);
  }

  JS::RootedObject engine_error(cx);
  if (!JS_GetClassObject(cx, JSProto_Error, &engine_error)) ThrowPending(cx);
  JSFunction* constructor = ::js::NewFunctionWithReserved(cx, Native<ConstructError>, 1, JSFUN_CONSTRUCTOR, "Error");
  if (!constructor) ThrowPending(cx);
  JS::RootedObject constructor_object(cx, JS_GetFunctionObject(constructor));
  ::js::SetFunctionNativeReserved(constructor_object, 0, JS::ObjectValue(*engine_error));
  if (!JS_DefineProperty(cx, constructor_object, "prototype", prototype, JSPROP_PERMANENT | JSPROP_READONLY) ||
      !JS_DefineProperty(cx, prototype, "constructor", constructor_object, 0) ||
      !JS_DefineProperty(cx, global, "Error", constructor_object, 0)) {
    ThrowPending(cx);
  }
}

void RaiseJscriptError(JSContext* cx, int code, const std::string& description) {
  JS_ReportErrorNumberUTF8(cx, TypeErrorFormat, nullptr, 0, description.c_str());
  JS::RootedValue error(cx);
  if (JS_GetPendingException(cx, &error) && error.isObject()) {
    JS::RootedObject object(cx, &error.toObject());
    JS::RootedValue value(cx, JS::Int32Value(JscriptNumber(code)));
    if (!JS_DefineProperty(cx, object, "number", value, 0)) ThrowPending(cx);
    JSString* text = NewScriptString(cx, description);
    if (!text) ThrowPending(cx);
    value.setString(text);
    if (!JS_DefineProperty(cx, object, "description", value, 0)) ThrowPending(cx);
  }
  ThrowPending(cx);
}

}  // namespace vrel::js
