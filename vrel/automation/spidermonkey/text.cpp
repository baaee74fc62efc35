#include "vrel/automation/spidermonkey/text.h"

#include <js/CharacterEncoding.h>
#include <js/GCAPI.h>
#include <js/String.h>

#include "vrel/base/utf8.h"

namespace vrel::js {

std::u16string ScriptUnits(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    utf8::Char ch = utf8::DecodeAt(utf8, pos);
    if (!ch.valid) {
      units += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(utf8[pos]));
    } else if (ch.code >= 0x10000) {
      char32_t v = ch.code - 0x10000;
      units += static_cast<char16_t>(0xD800 + (v >> 10));
      units += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      units += static_cast<char16_t>(ch.code);
    }
    pos += ch.size;
  }
  return units;
}

JSString* NewScriptString(JSContext* cx, std::string_view utf8) {
  if (utf8::IsValid(utf8)) return JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(utf8.data(), utf8.size()));
  std::u16string units = ScriptUnits(utf8);
  return JS_NewUCStringCopyN(cx, units.data(), units.size());
}

std::string ScriptStringText(JSContext* cx, JSString* text) {
  std::string out;
  JSLinearString* linear = text ? JS_EnsureLinearString(cx, text) : nullptr;
  if (!linear) return out;
  JS::AutoCheckCannotGC nogc;
  size_t length = JS::GetLinearStringLength(linear);
  if (JS::LinearStringHasLatin1Chars(linear)) {
    const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(nogc, linear);
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
      if (chars[i] < 0x80) {
        out += static_cast<char>(chars[i]);
      } else {
        utf8::Append(out, chars[i]);
      }
    }
    return out;
  }
  const char16_t* chars = JS::GetTwoByteLinearStringChars(nogc, linear);
  out.reserve(length * 3);
  for (size_t i = 0; i < length; ++i) {
    char16_t unit = chars[i];
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000) {
      utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (chars[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      out += static_cast<char>(unit - 0xDC00);
    } else if (unit >= 0xD800 && unit < 0xE000) {
      utf8::Append(out, utf8::kReplacement);
    } else {
      utf8::Append(out, unit);
    }
  }
  return out;
}

std::string KeyText(JSContext* cx, JS::HandleId id) {
  if (id.isInt()) return std::to_string(id.toInt());
  if (!id.isString()) return std::string();
  return ScriptStringText(cx, id.toString());
}

}  // namespace vrel::js
