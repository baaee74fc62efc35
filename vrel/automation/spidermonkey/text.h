// Text at the boundary of the script engine: the library's UTF-8 and the engine's UTF-16.
//
// A character outside the Basic Multilingual Plane is a surrogate pair in the engine and one
// character in the library. Bytes that are not well-formed UTF-8 survive the round trip: each
// becomes the lone surrogate U+DC80 + byte on the way in and that byte again on the way out. Any
// other lone surrogate coming from a script becomes U+FFFD.
#pragma once

#include <jsapi.h>

#include <string>
#include <string_view>

namespace vrel::js {

// The UTF-16 code units of a text.
std::u16string ScriptUnits(std::string_view utf8);
// Null, with the engine's error pending, when memory runs out.
JSString* NewScriptString(JSContext* cx, std::string_view utf8);
std::string ScriptStringText(JSContext* cx, JSString* text);
// The text of a property key: a name, or an index in its decimal form; "" for a symbol.
std::string KeyText(JSContext* cx, JS::HandleId id);

}  // namespace vrel::js
